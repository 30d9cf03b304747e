// The scroll-driven state machines: published direction with hysteresis, the load-more gate, and
// visibility of keyed children.

#include <gtest/gtest.h>

#include <vector>

#include "ulo/sliver/scroll_state.h"

namespace ulo {
namespace {

using D = ScrollDirection;

TEST(ScrollDirectionTracker, PublishesOnlyBeyondTheHysteresis) {
  ScrollDirectionTracker t;
  struct Step {
    double pixels;
    D published;
  };
  // The change point is where the raw direction flipped: 15 px beyond it do not publish, 16 do.
  const std::vector<Step> steps = {{0, D::idle},      {10, D::idle},     {25, D::idle},
                                   {26, D::reverse},  {400, D::reverse}, {390, D::reverse},
                                   {375, D::reverse}, {374, D::forward}, {380, D::forward}};
  for (const Step& s : steps) {
    t.onScroll(s.pixels, 5000);
    EXPECT_EQ(t.published(), s.published) << s.pixels;
  }
}

TEST(ScrollDirectionTracker, ShortListsNeverPublishAndTheTopIsForward) {
  ScrollDirectionTracker shortList;
  EXPECT_FALSE(shortList.onScroll(150, 200));
  EXPECT_EQ(shortList.published(), D::idle);

  ScrollDirectionTracker t;
  t.onScroll(10, 1000);
  t.onScroll(100, 1000);
  EXPECT_EQ(t.published(), D::reverse);
  t.onScroll(80, 1000);
  // Pixel 0 is forward whatever the step before it.
  t.onScroll(0, 1000);
  EXPECT_EQ(t.published(), D::forward);
  EXPECT_TRUE(t.set(D::idle));
  EXPECT_FALSE(t.set(D::idle));
}

TEST(FloatingHeader, ScrollsAwayAndComesBackPixelForPixel) {
  FloatingHeader h;
  h.setExtent(60);
  struct Step {
    double pixels;
    double hidden;
  };
  const std::vector<Step> steps = {
      {0, 0},      {20, 20},    // scrolls away with the content
      {500, 60},               // and stays away far down
      {480, 40},               // the first 20 px back bring 20 px of it
      {490, 50},   {430, 0},   // down again hides it again; 60 px back shows it whole
      {300, 0},               // further up it stays whole
      {310, 10},  {2, 0},
      {0, 0}};
  for (const Step& s : steps) {
    h.onScroll(s.pixels);
    EXPECT_EQ(h.hidden(), s.hidden) << s.pixels;
  }
  EXPECT_EQ(h.shown(), 60);
}

TEST(FloatingHeader, CorrectionsKeepItAndANewExtentClampsIt) {
  FloatingHeader h;
  h.setExtent(60);
  h.onScroll(400);
  h.onScroll(390);
  ASSERT_EQ(h.hidden(), 50);
  h.onCorrection(1400);  // tweets arrived above: the view moved, the reader did not
  EXPECT_EQ(h.hidden(), 50);
  h.onScroll(1390);
  EXPECT_EQ(h.hidden(), 40) << "measured from where the correction left it";
  h.onCorrection(25);  // items removed above
  EXPECT_EQ(h.hidden(), 25);
  h.setExtent(20);
  EXPECT_EQ(h.hidden(), 20);
  h.setExtent(0);
  EXPECT_EQ(h.shown(), 0);
}

TEST(LoadMoreGate, OneLoadAtATimeWithinHalfAViewport) {
  LoadMoreGate gate;
  EXPECT_FALSE(gate.tryBegin(401, 800));
  EXPECT_TRUE(gate.tryBegin(400, 800));
  EXPECT_FALSE(gate.tryBegin(0, 800)) << "a second load while one runs";
  gate.end();
  EXPECT_TRUE(gate.tryBegin(100, 800));
  gate.end();
  gate.setListen(false);
  EXPECT_FALSE(gate.tryBegin(0, 800));
  gate.setListen(true);
  EXPECT_TRUE(gate.tryBegin(0, 800));
}

TEST(VisibilityTracker, VisibleOnFirstPixelHiddenOnlyWhenWhollyOut) {
  VisibilityTracker tracker;
  std::vector<std::pair<std::string, bool>> heard;
  tracker.addListener([&](const std::string& key, bool v) { heard.emplace_back(key, v); });
  tracker.report("v1", 0);
  tracker.report("v1", 1);
  tracker.report("v1", 200);
  tracker.report("v1", 30);  // half out of view: still visible
  tracker.report("v1", 0);
  tracker.report("v2", 10);
  tracker.forget("v2");  // its row was freed
  tracker.forget("v3");
  const std::vector<std::pair<std::string, bool>> expected = {
      {"v1", true}, {"v1", false}, {"v2", true}, {"v2", false}};
  EXPECT_EQ(heard, expected);
  EXPECT_FALSE(tracker.visible("v1"));
}

}  // namespace
}  // namespace ulo
