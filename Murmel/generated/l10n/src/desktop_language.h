#pragma once
// The desktop's language as it was before the interface language was given to the toolkit.

#include <optional>
#include <string>

namespace murmel::l10n {

struct DesktopLanguage {
  bool saved = false;
  std::optional<std::string> variable;  // LANGUAGE, when set
  std::string firstName;                // the first of GLib's language names
};

// Keeps the desktop's setting, once.
void saveDesktopLanguage();
[[nodiscard]] const DesktopLanguage& savedDesktopLanguage();

}  // namespace murmel::l10n
