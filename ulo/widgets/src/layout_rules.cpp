/*
 * Pure arithmetic for placing, sizing and animating controls, plus hex colour text: no function
 * keeps state, so results depend on the arguments alone. For a menu, the popup code rounds the
 * width first, places the surface with it, then turns one progress value into the surface's size
 * and opacity and each entry's fade. Typed colours are filtered first and parsed afterwards. Most
 * results are clamped, so out-of-range input lands on a limit.
 */
#include "ulo/widgets/layout_rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "murmel/ascii/ascii.h"
#include "ulo/routes/curves.h"

namespace ulo {

namespace {

bool isHexDigit(char c) {
  const char lower = murmel::ascii::toLower(c);
  return murmel::ascii::isDigit(c) || (lower >= 'a' && lower <= 'f');
}

}  // namespace

double radioLeadingPadding(double base, double iconSize) {
  // Base 16 with a 24 pixel icon gives 16 - 8 = 8; an icon above 40 still gets no more than base.
  return std::clamp(base - (40 - iconSize) / 2, 0.0, base);
}

MenuPlacement placeMenu(const MenuAnchor& a, double w, double h, double overlayWidth, double overlayHeight,
                        bool rightToLeft, double padLeft, double padTop, double padRight, double padBottom) {
  double x;
  // The anchor's right is its distance from the overlay's right edge, not a coordinate. With more
  // room on its left, the menu lines up with the anchor's right edge; equal room leaves it to the
  // text direction.
  if (a.left > a.right) {
    x = overlayWidth - a.right - w;
  } else if (a.left < a.right) {
    x = a.left;
  } else {
    x = rightToLeft ? overlayWidth - a.right - w : a.left;
  }
  double y = a.top;
  constexpr double kMargin = 8;
  if (x < kMargin + padLeft) {
    x = kMargin + padLeft;
  } else if (x + w > overlayWidth - kMargin - padRight) {
    x = overlayWidth - w - kMargin - padRight;
  }
  if (y < kMargin + padTop) {
    y = kMargin + padTop;
  } else if (y + h > overlayHeight - kMargin - padBottom) {
    y = overlayHeight - h - kMargin - padBottom;
  }
  return {x, y};
}

double menuWidth(double contentWidth) {
  // Rounds up to a multiple of 56, so 130 becomes 168; the limits are two and five such steps.
  return std::clamp(std::ceil(contentWidth / 56) * 56, 112.0, 280.0);
}

Interval menuEntryInterval(int index, int count) {
  // The count + 1.5 units let the last entry's 1.5-unit fade end exactly at 1. With 3 entries, the
  // first runs from 0.22 to 0.56 and the last from 0.67 to 1.
  const double unit = 1.0 / (count + 1.5);
  const double start = (index + 1) * unit;
  return {start, std::min(1.0, start + 1.5 * unit)};
}

double intervalProgress(const Interval& interval, double value) {
  // An empty interval acts as a step, which avoids dividing by zero.
  if (interval.end <= interval.start) return value >= interval.end ? 1 : 0;
  return std::clamp((value - interval.start) / (interval.end - interval.start), 0.0, 1.0);
}

MenuFrame menuFrame(double value, int count) {
  const double unit = 1.0 / (count + 1.5);
  return {intervalProgress({0, 1.0 / 3}, value), intervalProgress({0, unit}, value),
          intervalProgress({0, unit * count}, value)};
}

double menuClosingValue(double linear) {
  // Fed a value falling from 1 to 0, this stays at 1 for the first third, then drops evenly to 0.
  return intervalProgress({0, 2.0 / 3}, linear);
}

std::string unchangedPrefix(std::string_view oldText, std::string_view newText) {
  // Equal lengths also keep mismatch from reading past the new text. "12:34" to "12:39" gives
  // "12:3".
  if (oldText.size() != newText.size()) return {};
  const auto diff = std::mismatch(oldText.begin(), oldText.end(), newText.begin());
  if (diff.first == oldText.end()) return {};  // equal throughout: the whole text rolls
  return std::string(oldText.begin(), diff.first);
}

double tabSelectionValue(double animationValue, int index) {
  return std::abs(std::clamp(animationValue - index, -1.0, 1.0));
}

double centredScrollOffset(double tabStart, double tabWidth, double viewportWidth, double contentWidth) {
  const double wanted = tabStart + tabWidth / 2 - viewportWidth / 2;
  // The inner max keeps the upper limit at 0 when the content fits the viewport.
  return std::clamp(wanted, 0.0, std::max(0.0, contentWidth - viewportWidth));
}

std::optional<double> swipePages(double dx, double threshold, double pageWidth) {
  if (std::abs(dx) < threshold || pageWidth <= 0) return std::nullopt;
  // The swipe begins where the threshold was crossed, so the page does not jump by the threshold.
  const double moved = dx > 0 ? dx - threshold : dx + threshold;
  // Dragging left moves forward: dx -120, threshold 20 and width 400 give 0.25 pages.
  return -moved / pageWidth;
}

int settlePage(double value, double velocity, int count) {
  constexpr double kFlingPagesPerSecond = 0.8;
  double target = std::round(value);
  if (velocity > kFlingPagesPerSecond) {
    // floor + 1 rather than ceil, so a fling from exactly page 2 still reaches 3.
    target = std::floor(value) + 1;
  } else if (velocity < -kFlingPagesPerSecond) {
    target = std::ceil(value) - 1;
  }
  return static_cast<int>(std::clamp(target, 0.0, static_cast<double>(std::max(0, count - 1))));
}

ExpansionFrame expansionFrame(double openness) {
  const double t = std::clamp(openness, 0.0, 1.0);
  return {.opacity = transform(Curve::easeOut, t),
          .heightFactor = transform(Curve::easeOutCubic, t),
          .scale = 0.95 + 0.05 * transform(Curve::easeInOut, t)};
}

double expansionTurns(double from, double to, double share) {
  return from + (to - from) * transform(Curve::easeOut, std::clamp(share, 0.0, 1.0));
}

Color appBarLowerColor(const Color* colors, std::size_t count, double h, double screenHeight) {
  if (count == 0) return kBlack;
  if (count == 1 || screenHeight <= 0) return colors[0];
  // Colours are spaced evenly over the screen height. With three, a bar a tenth as high lies 0.2
  // of the way from the first to the second; beyond that it stays at the second.
  const double t = std::clamp(h / screenHeight * static_cast<double>(count - 1), 0.0, 1.0);
  const auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
  const Color a = colors[0];
  const Color b = colors[1];
  return Color::fromArgb(mix(a.alpha(), b.alpha()), mix(a.red(), b.red()), mix(a.green(), b.green()),
                         mix(a.blue(), b.blue()));
}

std::string hexText(Color c, bool withAlpha) {
  std::string out = fmt::format("#{:02x}{:02x}{:02x}", c.red(), c.green(), c.blue());
  if (withAlpha) out += fmt::format("{:02x}", c.alpha());
  return out;
}

std::string filterHexInput(std::string_view typed) {
  std::string out;
  std::size_t i = 0;
  if (!typed.empty() && typed[0] == '#') {
    out += '#';
    i = 1;
  }
  for (std::size_t digits = 0; i < typed.size() && digits < 8; ++i, ++digits) {
    const char c = murmel::ascii::toLower(typed[i]);
    // Stops at the first other character instead of skipping it: "12g4" becomes "12".
    if (!isHexDigit(c)) break;
    out += c;
  }
  return out;
}

std::optional<Color> parseHexInput(std::string_view text) {
  std::string digits(text);
  // "#rrggbbaa" as shown: alpha moves to the front.
  if (digits.size() == 9 && digits[0] == '#') digits = digits.substr(7, 2) + digits.substr(1, 6);
  if (!digits.empty() && digits[0] == '#') digits.erase(0, 1);
  // Checked before stoul, which would throw on some text and accept a sign or a numeric prefix.
  // Empty text passes here but fails on length below.
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return isHexDigit(c); })) {
    return std::nullopt;
  }
  if (digits.size() == 3) {
    std::string doubled;
    for (char c : digits) doubled += {c, c};
    // Short forms are opaque: "abc" becomes "ffaabbcc". Eight digits without '#' are read alpha
    // first.
    digits = "ff" + doubled;
  } else if (digits.size() == 6) {
    digits = "ff" + digits;
  } else if (digits.size() != 8) {
    return std::nullopt;
  }
  return Color(static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16)));
}

double endToStartOffset(double dx, double width, bool rtl) {
  // Movement towards the end counts as 0, so the row slides one way only.
  const double towardsStart = rtl ? std::max(0.0, dx) : std::min(0.0, dx);
  return std::clamp(towardsStart, -std::max(0.0, width), std::max(0.0, width));
}

bool swipeDismisses(double offset, double width) { return width > 0 && std::abs(offset) / width > 0.4; }

}  // namespace ulo
