/*
 * Drives the brightness provider from a hand-made source: it starts with the source's current
 * value, passes changes on, and drops its subscription when the container goes. The mapping from
 * colour-scheme numbers to light or dark is checked on its own.
 */
#include "murmel/services/platform_brightness.h"

#include <gtest/gtest.h>

namespace murmel {
namespace {

class FakeBrightness final : public BrightnessSource {
 public:
  ulo::Brightness current() override { return now; }
  state::Subscription subscribe(Listener l) override {
    listener = std::move(l);
    // The closer captures this, so the source must outlive the subscription. An empty listener
    // afterwards is the sign that it was closed.
    return state::Subscription([this] { listener = nullptr; });
  }
  ulo::Brightness now = ulo::Brightness::dark;
  Listener listener;
};

TEST(PlatformBrightness, StartsWithTheDesktopsAndFollowsItsChanges) {
  auto source = std::make_shared<FakeBrightness>();
  {
    state::ProviderContainer container({brightnessSourceProvider.overrideWithValue(source)});
    std::vector<ulo::Brightness> heard;
    auto sub =
        container.listen(platformBrightnessProvider, [&](const ulo::Brightness& b) { heard.push_back(b); });
    EXPECT_EQ(container.read(platformBrightnessProvider), ulo::Brightness::dark);
    source->listener(ulo::Brightness::light);
    // A repeated value is not passed on: three calls leave two entries.
    source->listener(ulo::Brightness::light);
    source->listener(ulo::Brightness::dark);
    EXPECT_EQ(heard, (std::vector<ulo::Brightness>{ulo::Brightness::light, ulo::Brightness::dark}));
  }
  EXPECT_FALSE(source->listener) << "disposing the provider ends the subscription";
}

TEST(PlatformBrightness, ColorSchemes) {
  EXPECT_EQ(brightnessFromColorScheme(0), ulo::Brightness::light);  // no preference
  EXPECT_EQ(brightnessFromColorScheme(1), ulo::Brightness::dark);
  EXPECT_EQ(brightnessFromColorScheme(2), ulo::Brightness::light);
  EXPECT_EQ(brightnessFromColorScheme(7), ulo::Brightness::light);
}

}  // namespace
}  // namespace murmel
