#include "murmel/l10n/toolkit_language.h"

#include <gio/gio.h>
#include <glib.h>
#include <libintl.h>

#include <clocale>
#include <cstring>
#include <optional>

#include "desktop_language.h"

namespace murmel::l10n {

std::string gettextLanguages(const Locale& locale) {
  std::string language = locale.languageCode;
  if (language == "no" || language == "nb") language = "nb:no";
  if (!locale.countryCode || locale.countryCode->empty()) return language;
  return locale.languageCode + "_" + *locale.countryCode + ":" + language;
}

void useToolkitLanguage(const Locale& locale) {
  saveDesktopLanguage();
  // gettext ignores LANGUAGE in the plain C locale; its UTF-8 twin translates the same way.
  const char* messages = std::setlocale(LC_MESSAGES, nullptr);
  if (messages != nullptr && (std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)) {
    std::setlocale(LC_MESSAGES, "C.UTF-8");
  }
  const std::string languages = gettextLanguages(locale);
  const char* now = g_getenv("LANGUAGE");
  if (now != nullptr && languages == now) return;
  g_setenv("LANGUAGE", languages.c_str(), TRUE);
  // Drops the texts gettext has already looked up in the former language.
  textdomain(textdomain(nullptr));
}

void keepDesktopLanguage(GAppLaunchContext* context) {
  if (context == nullptr) return;
  const DesktopLanguage& desktop = savedDesktopLanguage();
  if (!desktop.saved) return;
  if (desktop.variable) {
    g_app_launch_context_setenv(context, "LANGUAGE", desktop.variable->c_str());
  } else {
    g_app_launch_context_unsetenv(context, "LANGUAGE");
  }
}

}  // namespace murmel::l10n
