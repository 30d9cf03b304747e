#pragma once
// A theme ready to draw with: one record plus the user's display settings (compact spacing, text
// size, fonts) give the derived colours, the text theme and the complete toolkit theme. Immutable;
// a changed record or setting builds a new one.

#include <string>

#include "murmel/theme/brindle_text_theme.h"
#include "murmel/theme/brindle_theme_colors.h"
#include "murmel/theme/brindle_theme_data.h"
#include "murmel/theme/font_catalogue.h"
#include "ulo/theme/theme_data.h"

namespace murmel {

class BrindleTheme {
 public:
  // Throws std::invalid_argument for a record without background colours.
  BrindleTheme(BrindleThemeData data, bool compact, double fontSizeDelta, std::string displayFont,
               std::string bodyFont, const FontCatalogue& fonts = installedFonts());

  [[nodiscard]] const BrindleThemeData& data() const { return data_; }
  [[nodiscard]] const std::string& name() const { return data_.name; }
  [[nodiscard]] double fontSizeDelta() const { return fontSizeDelta_; }
  // The base spacing: 12 in compact mode, else 16.
  [[nodiscard]] double padding() const { return padding_; }
  [[nodiscard]] const BrindleThemeColors& colors() const { return colors_; }
  [[nodiscard]] const BrindleTextTheme& text() const { return text_; }
  [[nodiscard]] const ulo::ThemeData& themeData() const { return themeData_; }

  // "BrindleTheme: " and the name.
  [[nodiscard]] std::string toString() const { return "BrindleTheme: " + data_.name; }

  // Themes built from the same record and settings look the same.
  friend bool operator==(const BrindleTheme& a, const BrindleTheme& b) {
    return a.data_ == b.data_ && a.fontSizeDelta_ == b.fontSizeDelta_ && a.padding_ == b.padding_ &&
           a.text_.displayFont == b.text_.displayFont && a.text_.bodyFont == b.text_.bodyFont;
  }

 private:
  [[nodiscard]] ulo::ThemeData buildThemeData() const;

  BrindleThemeData data_;
  double fontSizeDelta_;
  double padding_;
  BrindleThemeColors colors_;
  BrindleTextTheme text_;
  ulo::ThemeData themeData_;
};

}  // namespace murmel
