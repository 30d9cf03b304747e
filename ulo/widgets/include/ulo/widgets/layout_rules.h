#pragma once
// The arithmetic of the toolkit's views, kept apart from the widgets so it is tested with numbers:
// radio-tile alignment, popup-menu placement and its entry timing, the rolling digits of a number,
// the tab selection value, the app bar's background blend, the dismiss threshold and the colour
// picker's hexadecimal text.

#include <optional>
#include <string>
#include <string_view>

#include "ulo/color/color.h"

namespace ulo {

// Leading padding of a radio tile: aligns the 40 px radio with the icons of neighbouring tiles.
[[nodiscard]] double radioLeadingPadding(double base, double iconSize);

// Where a popup menu of `menu` size opens for an anchor given as distances from the overlay's edges.
struct MenuAnchor {
  double left = 0, top = 0, right = 0, bottom = 0;
};
struct MenuPlacement {
  double x = 0;
  double y = 0;
};
[[nodiscard]] MenuPlacement placeMenu(const MenuAnchor& anchor, double menuWidth, double menuHeight,
                                      double overlayWidth, double overlayHeight, bool rightToLeft,
                                      double padLeft = 0, double padTop = 0, double padRight = 0,
                                      double padBottom = 0);
// Menu width: the content's width rounded up to a multiple of 56, within 112 … 280.
[[nodiscard]] double menuWidth(double contentWidth);
// Entry i of n fades in over [start, end] of the opening animation.
struct Interval {
  double start = 0;
  double end = 0;
};
[[nodiscard]] Interval menuEntryInterval(int index, int count);
// Where `value` stands within an interval: 0 before it, 1 after it.
[[nodiscard]] double intervalProgress(const Interval& interval, double value);
// A menu of `count` entries at opening value v: it fades in over 0 … 1/3; its surface reaches full width at
// 1 / (count + 1.5) and full height at count times that.
struct MenuFrame {
  double opacity = 1;
  double widthFactor = 1;
  double heightFactor = 1;
};
[[nodiscard]] MenuFrame menuFrame(double value, int count);
// Closing runs the opening value back from 1 to 0 as `linear` falls from 1 to 0, along an interval curve
// over 0 … 2/3: during the first third of the closing time nothing moves.
[[nodiscard]] double menuClosingValue(double linear);

// The part of a changed number's text that stays still while the rest rolls.
[[nodiscard]] std::string unchangedPrefix(std::string_view oldText, std::string_view newText);

// A tab's selection value while the tab view moves: 0 selected, 1 not selected.
[[nodiscard]] double tabSelectionValue(double animationValue, int index);

// The scroll offset that puts a tab (from `tabStart`, `tabWidth` wide) in the middle of a bar
// `viewportWidth` wide over content `contentWidth` wide, kept within the content.
[[nodiscard]] double centredScrollOffset(double tabStart, double tabWidth, double viewportWidth, double contentWidth);
// A horizontal drag of `dx` pixels over pages `pageWidth` wide moves the tab view by the returned number of
// pages (positive: towards the next page); none while the drag is shorter than `threshold`.
[[nodiscard]] std::optional<double> swipePages(double dx, double threshold, double pageWidth);
// The page a released swipe settles on: the nearest one, or the next one in the direction of a fling
// (`velocity` in pages per second, positive towards the next page); within 0 … count − 1.
[[nodiscard]] int settlePage(double value, double velocity, int count);

// An expansion card at `openness` (0 closed … 1 open, moving evenly over the change): the children's
// opacity (ease-out), the body's share of their height (ease-out-cubic) and their scale (0.95 closed … 1
// open, ease-in-out).
struct ExpansionFrame {
  double opacity = 1;
  double heightFactor = 1;
  double scale = 1;
};
[[nodiscard]] ExpansionFrame expansionFrame(double openness);
// The chevron's turn `share` (0 … 1, evenly in time) of the way from `from` to `to` turns: ease-out
// whichever way it turns, where the body's frames mirror their curves on the way back.
[[nodiscard]] double expansionTurns(double from, double to, double share);

// The app bar's lower background colour: the page gradient's colour at the bar's height h.
[[nodiscard]] Color appBarLowerColor(const Color* colors, std::size_t count, double h, double screenHeight);

// A dismissible view released after moving `fraction` of its height is dismissed (else springs back).
[[nodiscard]] inline bool dismisses(double fraction) {
  return fraction > 0.05;
}

// A row that may only be swiped towards the start side: its offset for a sideways drag of `dx` pixels
// (positive to the right), towards the start only (left, or right in right-to-left text) and never
// further than the row's width.
[[nodiscard]] double endToStartOffset(double dx, double width, bool rtl);
// A swiped row released after moving `offset` of its `width` is dismissed beyond 40 %.
[[nodiscard]] bool swipeDismisses(double offset, double width);

// "#rrggbb", or "#rrggbbaa" with alpha.
[[nodiscard]] std::string hexText(Color color, bool withAlpha);
// Input as typed: lower-cased, then cut to an optional "#" and at most eight hexadecimal digits.
[[nodiscard]] std::string filterHexInput(std::string_view typed);
// "#" and 3, 6 or 8 digits (8: alpha first; with "#" and 8 digits the typed order rrggbbaa is taken).
[[nodiscard]] std::optional<Color> parseHexInput(std::string_view text);

}  // namespace ulo
