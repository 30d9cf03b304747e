/*
 * Pins the predefined themes and their order to a table. The order matters because a theme's index
 * is the id that accounts have stored: inserting or moving a theme would change what a saved id
 * shows. Each theme is compared whole with its row, then its bar colours are checked against its
 * backgrounds, and last the two named accessors are checked against the list.
 */
#include <gtest/gtest.h>

#include "murmel/theme/default_themes.h"

namespace murmel {
namespace {

// The predefined themes exactly as the theme page and the stored theme ids know them.
TEST(PredefinedThemes, EveryColourOfEveryTheme) {
  // The fields stand in the order in which BrindleThemeData is initialised in the loop below.
  // Colours are alpha, red, green, blue in 64 bits, so an opaque one such as 0xFF216EEE stays
  // positive.
  struct Row {
    const char* name;
    std::vector<std::int64_t> backgrounds;
    std::int64_t primary, secondary, card, statusBar, navBar;
  };
  const std::vector<Row> table{
      {"Fresh Sky", {0xFFFFFFFF}, 0xFF216EEE, 0xFF4B8BFD, 0x14618DE3, 0x00FFFFFF, 0x00FFFFFF},
      {"Dark Ocean", {0xFF2E3440}, 0xFF5E81AC, 0xFF88C0D0, 0x385E81AC, 0x002E3440, 0x002E3440},
      {"Mystic Night", {0xFF282A36}, 0xFFBD93F9, 0xFFCAA9FA, 0x28BD93F9, 0x00282A36, 0x00282A36},
      {"Sunset Glow", {0xFFFF7F50, 0xFF6A5ACD}, 0xFFFFD700, 0xFFFF6347, 0x20FFD700, 0x00FF7F50, 0x006A5ACD},
      {"Enchanted Forest", {0xFF2F4F4F, 0xFF006400}, 0xFF32CD32, 0xFF00FF7F, 0x2000FF7F, 0x002F4F4F, 0x00006400},
      {"Autumn Whisper", {0xFF8B4513, 0xFFDEB887}, 0xFFD2691E, 0xFFCD853F, 0x20D2691E, 0x008B4513, 0x00DEB887},
      {"Arctic Frost", {0xFFF0F8FF, 0xFFE0FFFF}, 0xFF4682B4, 0xFF87CEEB, 0x204682B4, 0x00F0F8FF, 0x00E0FFFF},
      {"Cherry Blossom", {0xFFFFB7C5}, 0xFFFF69B4, 0xFFFFC0CB, 0x20FF69B4, 0x00FFB7C5, 0x00FFB7C5},
      {"Pristine Elegance", {0xFFF8F8FF}, 0xFF4169E1, 0xFF1E90FF, 0x154169E1, 0x00F8F8FF, 0x00F8F8FF},
      {"Nocturnal Depths", {0xFF2F4F4F}, 0xFFC0C0C0, 0xFFA9A9A9, 0x15C0C0C0, 0x002F4F4F, 0x002F4F4F},
      {"Obsidian Grace", {0xFF000000}, 0xFFD3D3D3, 0xFF808080, 0x15D3D3D3, 0x00000000, 0x00000000},
      {"Jade Lagoon", {0xFFE0FFFF}, 0xFF20B2AA, 0xFF48D1CC, 0x1520B2AA, 0x00E0FFFF, 0x00E0FFFF},
      {"Timber Essence", {0xFFDEB887}, 0xFF8B4513, 0xFFD2691E, 0x158B4513, 0x00DEB887, 0x00DEB887},
      {"Rustic Canvas", {0xFFF4A460}, 0xFF8B4513, 0xFFD2691E, 0x158B4513, 0x00F4A460, 0x00F4A460},
      {"Plum Blossom", {0xFFFFC0CB}, 0xFF8B008B, 0xFFFF1493, 0x158B008B, 0x00FFC0CB, 0x00FFC0CB},
      {"Natural Linen", {0xFFFAF0E6}, 0xFF8B4513, 0xFFD2691E, 0x158B4513, 0x00FAF0E6, 0x00FAF0E6},
      {"Pristine Snow", {0xFFFFFFFF}, 0xFF000000, 0xFF808080, 0x15000000, 0x00FFFFFF, 0x00FFFFFF},
      {"Emerald Depths", {0xFF006400}, 0xFF00FF00, 0xFF32CD32, 0x1500FF00, 0x00006400, 0x00006400},
  };
  const std::vector<BrindleThemeData>& themes = predefinedThemeData();
  // Stops the test on a mismatch, because the loop uses the table's size to index both lists.
  ASSERT_EQ(themes.size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Row& row = table[i];
    EXPECT_EQ(themes[i], (BrindleThemeData{row.name, row.backgrounds, row.primary, row.secondary, row.card,
                                           row.statusBar, row.navBar}))
        << i;
    // The bars are the first and the last background colour, fully transparent.
    EXPECT_EQ(themes[i].statusBarColor, themes[i].backgroundColors.front() & 0x00FFFFFF) << i;
    // Sunset Glow shows the difference between the bars: its first background 0xFFFF7F50 gives the
    // status bar 0x00FF7F50, its last 0xFF6A5ACD gives the navigation bar 0x006A5ACD. With a
    // single background both are equal.
    EXPECT_EQ(themes[i].navBarColor, themes[i].backgroundColors.back() & 0x00FFFFFF) << i;
  }
  // Addresses are compared, not values: the accessors must return the elements of the one shared
  // list, so a copy would fail here.
  EXPECT_EQ(&freshSkyThemeData(), &themes[0]);
  EXPECT_EQ(&darkOceanThemeData(), &themes[1]);
}

}  // namespace
}  // namespace murmel
