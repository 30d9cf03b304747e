// The accent colour read from a fake desktop portal on a private session bus, without ever holding up
// the main loop.

#include <gtest/gtest.h>

#include <optional>

#include "engine/plugin_registry.h"
#include "murmel/testing/fake_portal.h"
#include "murmel/testing/main_loop.h"
#include "plugins/dynamic_color.h"

namespace plugins {
namespace {

using murmel::testing::FakePortal;
using murmel::testing::PortalSettings;

class DynamicColorPortal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { bus_.emplace(); }
  static void TearDownTestSuite() { bus_.reset(); }
  static std::optional<murmel::testing::PrivateSessionBus> bus_;

  DynamicColorPortal() { registerDynamicColorPlugin(registry.registrarFor(kDynamicColorPluginName)); }

  // Requests the colour; the answer once it has come.
  std::optional<AccentColor> request() {
    bool answered = false;
    std::optional<AccentColor> colour;
    registry.get<DynamicColor>()->requestAccentColor([&](std::optional<AccentColor> c) {
      colour = c;
      answered = true;
    });
    EXPECT_FALSE(answered) << "answered from inside the request";
    EXPECT_TRUE(murmel::testing::runUntil([&] { return answered; }));
    return colour;
  }

  engine::PluginRegistry registry;
};
std::optional<murmel::testing::PrivateSessionBus> DynamicColorPortal::bus_;

PortalSettings accent(double r, double g, double b) {
  PortalSettings settings;
  settings.accentRed = r;
  settings.accentGreen = g;
  settings.accentBlue = b;
  return settings;
}

TEST_F(DynamicColorPortal, ReadsTheAccentColourFromNewAndOlderPortals) {
  {
    FakePortal portal(accent(1.0, 0.5, 0.2));
    EXPECT_EQ(request(), (AccentColor{255, 128, 51}));
  }
  PortalSettings older = accent(0.0, 1.0, 0.0);
  older.oldStyle = true;
  FakePortal portal(older);
  EXPECT_EQ(request(), (AccentColor{0, 255, 0}));
}

TEST_F(DynamicColorPortal, NoPortalOrNoAccentColourGivesNone) {
  EXPECT_EQ(request(), std::nullopt);
  FakePortal portal(PortalSettings{});
  EXPECT_EQ(request(), std::nullopt);
}

// The portal answers only once the caller's main loop turns: a read that blocks the loop while it waits
// never hears the answer.
TEST_F(DynamicColorPortal, TheReadNeverHoldsUpTheMainLoop) {
  PortalSettings settings = accent(1.0, 0.0, 1.0);
  settings.answerFromCallersLoop = true;
  FakePortal portal(settings);
  EXPECT_EQ(request(), (AccentColor{255, 0, 255}));
}

TEST_F(DynamicColorPortal, APortalThatNeverAnswersGivesNoneAfterAShortWait) {
  PortalSettings settings = accent(1.0, 0.0, 1.0);
  settings.silent = true;
  FakePortal portal(settings);
  EXPECT_EQ(request(), std::nullopt);
}

}  // namespace
}  // namespace plugins
