// The desktop portal's colour scheme, read from a fake portal on a private session bus.

#include <glib.h>
#include <gtest/gtest.h>

#include <optional>

#include "murmel/services/platform_brightness.h"
#include "murmel/testing/fake_portal.h"
#include "murmel/testing/main_loop.h"

namespace murmel {
namespace {

using testing::FakePortal;
using testing::PortalSettings;

class PortalBrightness : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { bus_.emplace(); }
  static void TearDownTestSuite() { bus_.reset(); }
  static std::optional<testing::PrivateSessionBus> bus_;

  // The source's brightness once its first answer (if any) has come in.
  static ulo::Brightness answered(BrightnessSource& source) {
    bool changed = false;
    auto sub = source.subscribe([&changed](ulo::Brightness) { changed = true; });
    (void)testing::runUntil([&] { return changed; }, 2000);
    return source.current();
  }
};
std::optional<testing::PrivateSessionBus> PortalBrightness::bus_;

PortalSettings scheme(std::uint32_t value, bool oldStyle = false) {
  PortalSettings settings;
  settings.colorScheme = value;
  settings.oldStyle = oldStyle;
  return settings;
}

TEST_F(PortalBrightness, WithoutAPortalTheDesktopIsLight) {
  auto source = makePortalBrightnessSource();
  // Nothing will change: give the bus a moment to say there is no portal.
  bool waited = false;
  g_timeout_add(300, +[](gpointer flag) -> gboolean {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
  }, &waited);
  ASSERT_TRUE(testing::runUntil([&] { return waited; }));
  EXPECT_EQ(source->current(), ulo::Brightness::light);
}

TEST_F(PortalBrightness, ReadsTheSchemeAndFollowsItsChanges) {
  FakePortal portal(scheme(1));
  auto source = makePortalBrightnessSource();
  EXPECT_EQ(answered(*source), ulo::Brightness::dark);

  std::vector<ulo::Brightness> heard;
  int witnessed = 0;
  auto sub = source->subscribe([&heard](ulo::Brightness b) { heard.push_back(b); });
  auto witness = source->subscribe([&witnessed](ulo::Brightness) { ++witnessed; });
  portal.change("accent-color", 1);  // another setting: ignored
  portal.change("color-scheme", 2);
  ASSERT_TRUE(testing::runUntil([&] { return witnessed == 1; }));
  EXPECT_EQ(heard, std::vector<ulo::Brightness>{ulo::Brightness::light});
  sub.close();
  portal.change("color-scheme", 1);
  ASSERT_TRUE(testing::runUntil([&] { return witnessed == 2; }));
  EXPECT_EQ(heard.size(), 1u) << "a closed subscription hears nothing more";
}

TEST_F(PortalBrightness, AnOlderPortalIsReadThroughRead) {
  FakePortal portal(scheme(1, true));
  auto source = makePortalBrightnessSource();
  EXPECT_EQ(answered(*source), ulo::Brightness::dark);
}

// The portal answers only once the caller's main loop turns: a read that blocks the loop while it waits
// never hears the answer. Until it comes, the window is light.
TEST_F(PortalBrightness, TheReadNeverHoldsUpTheMainLoop) {
  PortalSettings settings = scheme(1);
  settings.answerFromCallersLoop = true;
  FakePortal portal(settings);
  auto source = makePortalBrightnessSource();
  EXPECT_EQ(source->current(), ulo::Brightness::light);
  EXPECT_EQ(answered(*source), ulo::Brightness::dark);
}

TEST_F(PortalBrightness, ASourceGoneBeforeTheAnswerIsLeftAlone) {
  PortalSettings settings = scheme(1);
  settings.silent = true;
  FakePortal portal(settings);
  { auto source = makePortalBrightnessSource(); }
  testing::runUntilIdle();
  auto source = makePortalBrightnessSource();
  testing::runUntilIdle();
  EXPECT_EQ(source->current(), ulo::Brightness::light);
}

}  // namespace
}  // namespace murmel
