/*
 * Checks the theme extensions one by one, then the container that holds them. Each extension is
 * tested for the values it derives and for its lerp, which blends towards another instance and
 * returns its own values when given null. The container test covers lookup by type, replacement
 * and blending, and the exception for a type that was not added.
 */
#include "ulo/theme/animation_theme.h"
#include "ulo/theme/icon_data_theme.h"
#include "ulo/theme/shape_theme.h"
#include "ulo/theme/spacing_theme.h"
#include "ulo/theme/theme_data.h"
#include "ulo/theme/theme_extensions.h"

#include <gtest/gtest.h>

#include <typeindex>

namespace ulo {
namespace {

using namespace std::chrono_literals;

TEST(UloSpacingTheme, DerivedInsets) {
  const UloSpacingTheme spacing{6, 12, 24};
  EXPECT_EQ(spacing.edgeInsets(), EdgeInsetsDirectional::all(12));
  EXPECT_EQ(spacing.smallEdgeInsets(), EdgeInsetsDirectional::all(6));
  EXPECT_EQ(spacing.symmetric(), (EdgeInsetsDirectional{12, 0, 12, 0}));
  EXPECT_EQ(spacing.only({}), EdgeInsetsDirectional{});
  EXPECT_EQ(spacing.only({.start = true, .end = true, .top = true, .bottom = true}), spacing.edgeInsets());
  // The four insets run start, top, end, bottom, so choosing end and bottom fills the last two.
  EXPECT_EQ(spacing.only({.end = true, .bottom = true}), (EdgeInsetsDirectional{0, 0, 12, 12}));
}

TEST(UloSpacingTheme, LerpsEachLengthAndKeepsItselfWithoutAnOther) {
  const UloSpacingTheme compact{6, 12, 24};
  const UloSpacingTheme normal{8, 16, 32};
  // Halfway between the two: (6+8)/2 = 7, (12+16)/2 = 14, (24+32)/2 = 28.
  EXPECT_EQ(compact.lerp(&normal, 0.5), (UloSpacingTheme{7, 14, 28}));
  EXPECT_EQ(compact.lerp(nullptr, 0.5), compact);
}

TEST(UloShapeTheme, DerivesBorderRadiusAndShapeOnlyWhenNotGiven) {
  const UloShapeTheme plain(12);
  EXPECT_EQ(plain.borderRadius(), BorderRadius::circular(12));
  EXPECT_EQ(plain.shape(), (RoundedRectangleBorder{BorderRadius::circular(12), BorderSide::none()}));

  const BorderRadius given{1, 2, 3, 4};
  const RoundedRectangleBorder shape{BorderRadius::circular(5), BorderSide{kWhite, 2}};
  const UloShapeTheme custom(12, given, shape);
  EXPECT_EQ(custom.radius(), 12);
  EXPECT_EQ(custom.borderRadius(), given);
  EXPECT_EQ(custom.shape(), shape);

  const UloShapeTheme mid = plain.lerp(&custom, 0.5);
  EXPECT_EQ(mid.radius(), 12);
  // Corners blend from the derived 12 to the given values, (12+1)/2 = 6.5 up to (12+4)/2 = 8,
  // rather than being derived again from the blended radius, which stays 12. The shape blends
  // separately: (12+5)/2 = 8.5.
  EXPECT_EQ(mid.borderRadius(), (BorderRadius{6.5, 7, 7.5, 8}));
  EXPECT_EQ(mid.shape().borderRadius, BorderRadius::circular(8.5));
  EXPECT_EQ(plain.lerp(nullptr, 0.3), plain);
}

TEST(UloAnimationTheme, DefaultsAndLerpInRoundedMicroseconds) {
  const UloAnimationTheme standard;
  EXPECT_EQ(standard.short_, 250ms);
  EXPECT_EQ(standard.long_, 500ms);
  const UloAnimationTheme other{1us, 2us};
  EXPECT_EQ(UloAnimationTheme({0us, 0us}).lerp(&other, 0.5),
            (UloAnimationTheme{1us, 1us}));  // 0.5 → 1, 1 → 1
  EXPECT_EQ(standard.lerp(&other, 0.0), standard);
  EXPECT_EQ(standard.lerp(nullptr, 1.0), standard);
}

// Builders cannot be blended, so lerp switches to the other set even at 0.0. The counters show
// which set ran; the builders return null because no widget is needed.
TEST(UloIconDataTheme, TakesTheOtherBuildersAtOnce) {
  int mine = 0;
  int theirs = 0;
  const IconBuilder countMine = [&mine](const ThemeData&) -> Gtk::Widget* {
    ++mine;
    return nullptr;
  };
  const IconBuilder countTheirs = [&theirs](const ThemeData&) -> Gtk::Widget* {
    ++theirs;
    return nullptr;
  };
  const UloIconDataTheme a{countMine, countMine, countMine};
  const UloIconDataTheme b{countTheirs, countTheirs, countTheirs};
  const ThemeData theme;

  const UloIconDataTheme atStart = a.lerp(&b, 0.0);
  (void)atStart.close(theme);
  (void)atStart.back(theme);
  (void)atStart.expand(theme);
  EXPECT_EQ(theirs, 3);
  EXPECT_EQ(mine, 0);

  (void)a.lerp(nullptr, 1.0).close(theme);
  EXPECT_EQ(mine, 1);
}

TEST(ThemeExtensions, FoundByTypeBlendedByTypeAndMissingOnesFail) {
  ThemeExtensions ext;
  ext.add(UloSpacingTheme{6, 12, 24});
  ext.add(UloAnimationTheme{});
  // Adding a type again overwrites its entry: the size stays 2, spacing keeps index 0 and base
  // becomes 16.
  ext.add(UloSpacingTheme{8, 16, 32});  // replaces in place
  ASSERT_EQ(ext.size(), 2u);
  EXPECT_EQ(ext.typeAt(0), std::type_index(typeid(UloSpacingTheme)));
  EXPECT_EQ(ext.get<UloSpacingTheme>().base, 16);
  EXPECT_EQ(ext.find<UloShapeTheme>(), nullptr);
  // find reports a missing type with null, get by throwing. The cast to void marks the result as
  // deliberately dropped.
  EXPECT_THROW((void)ext.get<UloShapeTheme>(), std::logic_error);

  ThemeExtensions other;
  other.add(UloSpacingTheme{6, 12, 24});
  const ThemeExtensions mid = ext.lerp(other, 0.5);
  // ext now holds the second spacing, so base blends as (16+12)/2 = 14.
  EXPECT_EQ(mid.get<UloSpacingTheme>(), (UloSpacingTheme{7, 14, 28}));
  EXPECT_EQ(mid.get<UloAnimationTheme>(), UloAnimationTheme{});  // the other theme has none: unchanged

  const ThemeData bare;
  EXPECT_THROW((void)UloSpacingThemeExtension::spacing(bare), std::logic_error);
}

}  // namespace
}  // namespace ulo
