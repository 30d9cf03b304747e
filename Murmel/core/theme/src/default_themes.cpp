/*
 * Provides two fixed themes, each built on the first call and returned by reference to the same
 * constant object afterwards. The top byte of each colour is its alpha, so the 0xFF backgrounds
 * are opaque and the 0x00 bars fully transparent.
 */
#include "murmel/theme/default_themes.h"

namespace murmel {

const BrindleThemeData& freshSkyThemeData() {
  static const BrindleThemeData data{.name = "Fresh Sky",
                                     .backgroundColors = {0xFFFFFFFF},
                                     .primaryColor = 0xFF216EEE,
                                     .secondaryColor = 0xFF4B8BFD,
                                     .cardColor = 0x14618DE3,
                                     .statusBarColor = 0x00FFFFFF,
                                     .navBarColor = 0x00FFFFFF};
  return data;
}

// The card reuses the primary colour's 5E81AC at alpha 0x38, 56 of 255, or about 22 percent.
const BrindleThemeData& darkOceanThemeData() {
  static const BrindleThemeData data{.name = "Dark Ocean",
                                     .backgroundColors = {0xFF2E3440},
                                     .primaryColor = 0xFF5E81AC,
                                     .secondaryColor = 0xFF88C0D0,
                                     .cardColor = 0x385E81AC,
                                     .statusBarColor = 0x002E3440,
                                     .navBarColor = 0x002E3440};
  return data;
}

}  // namespace murmel
