#pragma once
// Turns a theme into a GTK style sheet, so that installing the sheet restyles every view at once.
// Text styles become classes on labels ("display-large" ... "label-small"); button variants are the
// classes "outlined" and "elevated" (plain buttons are text buttons); cards are ".card", the message
// bar ".snackbar", app bars "headerbar" or ".app-bar", a failure bar inside a page ".error-banner", and a
// container whose text area holds the focus ".focus-within".

#include <string>
#include <string_view>

#include "ulo/theme/theme_data.h"

namespace ulo {

// Whoever replaces a sheet of the screen calls sheetChanging() first, so that what must act before GTK
// restyles the window can (ulo::DeferredStyleBox hides what is out of view and sets the hook). The hook
// is kept here so that a sheet's loader needs no widget library.
void setSheetChangingHook(void (*hook)());
void sheetChanging();
// How many times sheetChanging() has been called: a widget that keeps something GTK worked out from the
// sheets, and GTK does not work out again, tells by it that the sheets changed since.
[[nodiscard]] unsigned sheetGeneration();

// The chosen radio's colour on `page`: the accent, drawn toward the text colour until it stands out from
// the page as much as an unchosen ring (the text colour at 60 %), 4.5:1 at most and 3:1 at least; a
// dark theme's muted accent would otherwise read fainter than the choices not taken.
[[nodiscard]] Color chosenRadioColor(Color accent, Color page, Color text);

// A quoted CSS string; quotes, backslashes and line breaks in `family` cannot end it early.
[[nodiscard]] std::string cssString(std::string_view family);

// The declarations of a text style ("font-size: 16px; ..."), only for the fields it sets. An empty
// family leaves the inherited (platform default) font in place.
[[nodiscard]] std::string cssTextStyle(const TextStyle& style);

// "a b c d" radii in pixels.
[[nodiscard]] std::string cssRadius(const BorderRadius& radius);

// `over` laid on the opaque `under` (a see-through colour as it shows on the page).
[[nodiscard]] Color composite(Color over, Color under);

// The keyboard focus ring: the first of the primary colour, the secondary colour and the page's text
// colour that stands at least 3:1 against the page and against a card on it (the text colour when none
// does). Every focused control, row and text area is outlined in it.
[[nodiscard]] Color focusRingColor(const ThemeData& theme);

// The parts of a switch that is off: a track that shows on the page and a thumb that shows on the track.
struct SwitchOffColors {
  Color track;
  Color thumb;
};
[[nodiscard]] SwitchOffColors switchOffColors(const ThemeData& theme);

// A bar that reports a failure inside a page: the error colour as a light tint of the page, with the
// page's text colour on it.
[[nodiscard]] Color errorBannerColor(const ThemeData& theme);

[[nodiscard]] std::string themeCss(const ThemeData& theme);

}  // namespace ulo
