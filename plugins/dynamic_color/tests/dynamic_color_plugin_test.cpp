#include <gio/gio.h>
#include <gtest/gtest.h>

#include "plugins/dynamic_color.h"

namespace plugins {
namespace {

struct AccentCase {
  const char* text;  // GVariant text form
  std::optional<AccentColor> expected;
};

TEST(DynamicColor, ParsesThePortalValue) {
  const AccentCase cases[] = {
      {"(0.0, 0.0, 0.0)", AccentColor{0, 0, 0}},
      {"(1.0, 0.5, 0.2)", AccentColor{255, 128, 51}},
      {"<(1.0, 0.0, 1.0)>", AccentColor{255, 0, 255}},       // wrapped once (ReadOne)
      {"<<(0.0, 1.0, 0.0)>>", AccentColor{0, 255, 0}},       // wrapped twice (Read)
      {"(1.5, 0.0, 0.0)", std::nullopt},                     // out of range means unset
      {"(-1.0, -1.0, -1.0)", std::nullopt},
      {"'blue'", std::nullopt},
      {"(1, 2, 3)", std::nullopt},                           // integers are not the portal's shape
  };
  for (const auto& c : cases) {
    GVariant* value = g_variant_parse(nullptr, c.text, nullptr, nullptr, nullptr);
    ASSERT_NE(value, nullptr) << c.text;
    g_variant_ref_sink(value);
    EXPECT_EQ(parseAccentColor(value), c.expected) << c.text;
    g_variant_unref(value);
  }
  EXPECT_EQ(parseAccentColor(nullptr), std::nullopt);
}

}  // namespace
}  // namespace plugins
