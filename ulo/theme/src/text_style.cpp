/*
 * Builds text themes in layers meant to be merged: a scale that sets only size, weight and letter
 * spacing, and colour sets that set only colour. As these layers share no field, merging one over
 * the other gives the same result either way round. One slot table drives both the theme merge and
 * the colour sets, which pair colours with styles by position.
 */
#include "ulo/theme/text_style.h"

namespace ulo {

// The order matters: colored() gives its i-th colour to the i-th slot, so moving a row here
// recolours styles in black() and white().
const std::array<TextTheme::Slot, 15> TextTheme::kSlots{{
    {&TextTheme::displayLarge, "display-large"},
    {&TextTheme::displayMedium, "display-medium"},
    {&TextTheme::displaySmall, "display-small"},
    {&TextTheme::headlineLarge, "headline-large"},
    {&TextTheme::headlineMedium, "headline-medium"},
    {&TextTheme::headlineSmall, "headline-small"},
    {&TextTheme::titleLarge, "title-large"},
    {&TextTheme::titleMedium, "title-medium"},
    {&TextTheme::titleSmall, "title-small"},
    {&TextTheme::bodyLarge, "body-large"},
    {&TextTheme::bodyMedium, "body-medium"},
    {&TextTheme::bodySmall, "body-small"},
    {&TextTheme::labelLarge, "label-large"},
    {&TextTheme::labelMedium, "label-medium"},
    {&TextTheme::labelSmall, "label-small"},
}};

TextStyle TextStyle::merge(const TextStyle& over) const {
  TextStyle out = *this;
  if (over.fontSize) out.fontSize = over.fontSize;
  if (over.fontWeight) out.fontWeight = over.fontWeight;
  if (over.letterSpacing) out.letterSpacing = over.letterSpacing;
  if (over.height) out.height = over.height;
  if (over.color) out.color = over.color;
  if (over.fontFamily) out.fontFamily = over.fontFamily;
  // An empty list counts as unset, so a merge cannot clear the fallbacks, whereas an empty family
  // name is a set value and replaces the old one.
  if (!over.fontFamilyFallback.empty()) out.fontFamilyFallback = over.fontFamilyFallback;
  return out;
}

TextTheme TextTheme::merge(const TextTheme& over) const {
  TextTheme out = *this;
  for (const Slot& slot : kSlots) out.*slot.member = (this->*slot.member).merge(over.*slot.member);
  return out;
}

namespace typography {
namespace {

// Letter spacing is set even when it is 0, so merging this over another style resets its spacing.
TextStyle style(double size, int weight, double letterSpacing) {
  TextStyle s;
  s.fontSize = size;
  s.fontWeight = weight;
  s.letterSpacing = letterSpacing;
  return s;
}

TextTheme colored(const std::array<Color, 15>& colors) {
  TextTheme theme;
  for (std::size_t i = 0; i < colors.size(); ++i)
    theme.*TextTheme::kSlots[i].member = TextStyle{.color = colors[i]};
  return theme;
}

}  // namespace

TextTheme englishLike() {
  return TextTheme{
      .displayLarge = style(57, 400, -0.25),
      .displayMedium = style(45, 400, 0.0),
      .displaySmall = style(36, 400, 0.0),
      .headlineLarge = style(32, 400, 0.0),
      .headlineMedium = style(28, 400, 0.0),
      .headlineSmall = style(24, 400, 0.0),
      .titleLarge = style(22, 400, 0.0),
      .titleMedium = style(16, 500, 0.15),
      .titleSmall = style(14, 500, 0.1),
      .bodyLarge = style(16, 400, 0.5),
      .bodyMedium = style(14, 400, 0.25),
      .bodySmall = style(12, 400, 0.4),
      .labelLarge = style(14, 500, 0.1),
      .labelMedium = style(12, 500, 0.5),
      .labelSmall = style(11, 500, 0.5),
  };
}

TextTheme black() {
  const Color b54 = kBlack.withAlpha(0x8A);
  const Color b87 = kBlack.withAlpha(0xDD);
  const Color b = kBlack;
  // In slot order: the ninth entry, full black, goes to titleSmall, and the twelfth, 54 %, to
  // bodySmall.
  return colored({b54, b54, b54, b54, b54, b87, b87, b87, b, b87, b87, b54, b87, b, b});
}

TextTheme white() {
  const Color w70 = kWhite.withAlpha(0xB3);
  const Color w = kWhite;
  return colored({w70, w70, w70, w70, w70, w, w, w, w, w, w, w70, w, w, w});
}

}  // namespace typography
}  // namespace ulo
