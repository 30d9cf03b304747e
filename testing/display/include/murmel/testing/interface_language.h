#pragma once
// The interface in another language for the length of a test: its catalogue, its number and date forms
// and its direction (right to left for Arabic). English, left to right, is put back at the end, as the
// test programs start. Header-only (link murmel_testing_display).
//
//   testing::InterfaceLanguage arabic("ar");

#include <gtkmm/widget.h>

#include <optional>
#include <string>

#include "murmel/l10n/s.h"
#include "ulo/text/twitter_text.h"

namespace murmel::testing {

class InterfaceLanguage {
 public:
  explicit InterfaceLanguage(const std::string& language) { use(language); }
  ~InterfaceLanguage() { use("en"); }
  InterfaceLanguage(const InterfaceLanguage&) = delete;
  InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;

  // Another language in its place; every window is laid out anew when the direction changes.
  static void use(const std::string& language) {
    S::load(l10n::Locale{language, std::nullopt, std::nullopt});
    Gtk::Widget::set_default_direction(ulo::TranslatedText::isRightToLeft(language) ? Gtk::TEXT_DIR_RTL
                                                                                     : Gtk::TEXT_DIR_LTR);
  }
};

}  // namespace murmel::testing
