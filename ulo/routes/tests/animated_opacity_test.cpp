/*
 * Drives the opacity widgets with a fake clock, so a delay passes through advance without any
 * waiting. Frames come from the window and not from that clock, so the tests look at the target
 * and the pending tick, not at opacities in between.
 */
#include <gtest/gtest.h>
#include <gtkmm.h>

#include "murmel/testing/fake_clock.h"
#include "ulo/routes/animated_opacity.h"

namespace ulo {
namespace {

class AnimatedOpacityTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Gtk::Main::init_gtkmm_internals();
    // gtk_init_check reports a missing display as false, where gtk_init would end the process.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: run under xvfb-run";
  }
  murmel::testing::FakeClock clock;
};

TEST_F(AnimatedOpacityTest, ShowsTheBeginValueUntilTheDelayHasPassed) {
  Gtk::Window window;
  ImmediateOpacityAnimation::Options options;
  options.delay = std::chrono::milliseconds(2200);
  auto* animation = Gtk::make_managed<ImmediateOpacityAnimation>(*Gtk::make_managed<Gtk::Label>("hi"), options, clock);
  window.add(*animation);
  window.show_all();
  EXPECT_DOUBLE_EQ(animation->get_opacity(), 0);
  // At 2199 of 2200 ms the target is still the begin value; the next millisecond fires the timer,
  // which calls setOpacity(1).
  clock.advance(std::chrono::milliseconds(2199));
  EXPECT_DOUBLE_EQ(animation->targetOpacity(), 0);
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_DOUBLE_EQ(animation->targetOpacity(), 1);
  EXPECT_TRUE(animation->animating());
}

TEST_F(AnimatedOpacityTest, AViewRemovedBeforeItsDelayNeverAnimates) {
  {
    ImmediateOpacityAnimation animation(*Gtk::make_managed<Gtk::Label>("gone"), ImmediateOpacityAnimation::Options(),
                                        clock);
    EXPECT_EQ(clock.pendingTimers(), 1u);
  }
  // The timer is a member of the animation and went with it, so the callback holding its this
  // pointer cannot run in the advance below.
  EXPECT_EQ(clock.pendingTimers(), 0u);
  clock.advance(std::chrono::seconds(1));
}

TEST_F(AnimatedOpacityTest, WithoutADurationTheTargetIsTakenAtOnce) {
  AnimatedOpacity fade(*Gtk::make_managed<Gtk::Label>("x"), 0, std::chrono::milliseconds(0), Curve::linear);
  fade.setOpacity(1);
  EXPECT_DOUBLE_EQ(fade.get_opacity(), 1);
  // With a zero duration setOpacity adds no tick callback; onTick would divide by that duration.
  EXPECT_FALSE(fade.animating());
}

}  // namespace
}  // namespace ulo
