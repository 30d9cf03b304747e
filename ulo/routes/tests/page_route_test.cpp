/*
 * Covers the router page that createRoute builds from a UloPage, and the curves that animations
 * follow. Since no test calls the page's build function, no widget is made and no display is
 * needed.
 */
#include <gtest/gtest.h>

#include "ulo/routes/curves.h"
#include "ulo/routes/page_route.h"

namespace ulo {
namespace {

using murmel::router::Transition;

TEST(UloPage, FadesOrSlidesOverTheShortDuration) {
  struct Case {
    PageRouteType type;
    bool fullscreenDialog;
    Transition expected;
  };
  // Both types with both dialog flags: only a slide that is not a dialog can be swiped back.
  const std::vector<Case> cases{
      {PageRouteType::fade, false, {Transition::Kind::fade, std::chrono::milliseconds(250), false}},
      {PageRouteType::fade, true, {Transition::Kind::fade, std::chrono::milliseconds(250), false}},
      {PageRouteType::slide, false, {Transition::Kind::slide, std::chrono::milliseconds(250), true}},
      {PageRouteType::slide, true, {Transition::Kind::slide, std::chrono::milliseconds(250), false}},
  };
  for (const auto& c : cases) {
    UloPage page;
    page.type = c.type;
    page.fullscreenDialog = c.fullscreenDialog;
    const auto route = page.createRoute(std::chrono::milliseconds(250));
    // The streamed type and flag tell which row failed.
    EXPECT_EQ(route.transition, c.expected) << static_cast<int>(c.type) << " " << c.fullscreenDialog;
    EXPECT_EQ(route.fullscreenDialog, c.fullscreenDialog);
    EXPECT_TRUE(route.canPop);
  }
}

TEST(UloPage, CarriesWhatTheRouterGaveIt) {
  UloPage page;
  page.key = "/a/user/bob";
  page.screen = "UserPage";
  page.arguments = std::string("bob");
  page.contentKey = "bob";
  const auto route = page.createRoute();
  EXPECT_EQ(route.key, "/a/user/bob");
  // No restorationId was given, so the key stands in for it.
  EXPECT_EQ(route.restorationId, "/a/user/bob");
  EXPECT_EQ(route.screen, "UserPage");
  EXPECT_EQ(std::any_cast<std::string>(route.arguments), "bob");
  EXPECT_EQ(route.contentKey, "bob");
}

TEST(Curves, StartAndEndInPlaceAndEaseBetween) {
  for (Curve curve : {Curve::linear, Curve::easeIn, Curve::easeOut, Curve::easeInOut, Curve::easeOutCubic}) {
    EXPECT_DOUBLE_EQ(transform(curve, 0), 0);
    EXPECT_DOUBLE_EQ(transform(curve, 1), 1);
    // Progress is clamped first, so -3 counts as 0 and 7 as 1. Both ends are then returned as they
    // are, without the bisection, which would only come close to them.
    EXPECT_DOUBLE_EQ(transform(curve, -3), 0);
    EXPECT_DOUBLE_EQ(transform(curve, 7), 1);
    double previous = 0;
    for (int i = 1; i <= 20; ++i) {
      const double value = transform(curve, i / 20.0);
      // In steps of 0.05 the eased value may stand still but must not fall back.
      EXPECT_GE(value, previous);
      previous = value;
    }
  }
  // The control points (0.42, 0) and (0.58, 1) mirror each other about the centre, so half the
  // time is half the way. The tolerance leaves room for the bisection.
  EXPECT_NEAR(transform(Curve::easeInOut, 0.5), 0.5, 1e-6);
  EXPECT_LT(transform(Curve::easeIn, 0.25), 0.25);
  EXPECT_GT(transform(Curve::easeOut, 0.25), 0.25);
  // A tween may run downwards: 1 + (0 - 1) * 0.25 = 0.75. The extra parentheses keep the commas in
  // the braces from splitting the macro's arguments.
  EXPECT_NEAR((Tween{1, 0, Curve::linear}.at(0.25)), 0.75, 1e-12);
}

}  // namespace
}  // namespace ulo
