// A gliding value steps on the frame clock of the widget it moves: at each frame's time, and not while
// the widget is out of sight.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <chrono>
#include <vector>

#include "murmel/testing/main_loop.h"
#include "ulo/widgets/value_animation.h"

namespace ulo {
namespace {

using namespace std::chrono_literals;

constexpr auto kDuration = 200ms;

class ValueAnimationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // gtk_init_check() sets up GTK alone; the C++ wrappers have to be registered separately before
    // gtkmm widgets are made. Unlike gtk_init(), it returns false without a display instead of
    // ending the process.
    Gtk::Main::init_gtkmm_internals();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: run under xvfb-run";
  }
  // The setting belongs to the whole process, and glides land at once while it is off. Each test
  // here needs it on at the start; TearDown() leaves it off rather than restoring an earlier
  // value.
  void SetUp() override { Gtk::Settings::get_default()->property_gtk_enable_animations() = true; }
  void TearDown() override { Gtk::Settings::get_default()->property_gtk_enable_animations() = false; }

  // A shown window holding `area`.
  static void show(Gtk::Window& window, Gtk::Widget& area) {
    window.set_default_size(100, 100);
    window.add(area);
    // A widget has a frame clock only once it is realized, so the window has to be shown before a
    // glide can step.
    window.show_all();
  }
};

// The frame time is read inside the step callback, so it is the time of the frame that made the
// step, in microseconds.
struct Step {
  double value;
  gint64 frameTimeUs;
};

TEST_F(ValueAnimationTest, StepsOnceAFrameAtTheFramesTimeUntilItLands) {
  Gtk::Window window;
  Gtk::DrawingArea area;
  show(window, area);
  ValueAnimation animation(area);
  std::vector<Step> steps;
  bool done = false;
  animation.run(10, 110, kDuration, [&](double v) {
    steps.push_back({v, gdk_frame_clock_get_frame_time(gtk_widget_get_frame_clock(GTK_WIDGET(area.gobj())))});
  }, [&] { done = true; });
  EXPECT_TRUE(steps.empty()) << "nothing before the first frame";
  EXPECT_TRUE(animation.running());
  ASSERT_TRUE(murmel::testing::runUntil([&] { return done; }));
  EXPECT_FALSE(animation.running());

  // The checks below need a first step, a last one, and one before the last that falls within the
  // duration.
  ASSERT_GE(steps.size(), 3u);
  EXPECT_EQ(steps.front().value, 10) << "the first frame sets the time the glide counts from";
  EXPECT_EQ(steps.back().value, 110);
  EXPECT_EQ(animation.value(), 110);
  const gint64 start = steps.front().frameTimeUs;
  const double durationUs = std::chrono::duration<double, std::micro>(kDuration).count();
  for (std::size_t i = 1; i < steps.size(); ++i) {
    EXPECT_GT(steps[i].frameTimeUs, steps[i - 1].frameTimeUs) << "one step a frame, at step " << i;
    // The expected curve is 1 − (1 − t)³: at 100 of 200 ms, t = 0.5 and the value is 10 + 100 ×
    // 0.875 = 97.5. The last frame comes at or after the end, so t is held at 1.
    const double t = std::min(1.0, static_cast<double>(steps[i].frameTimeUs - start) / durationUs);
    EXPECT_NEAR(steps[i].value, 10 + 100 * (1 - (1 - t) * (1 - t) * (1 - t)), 1e-9) << "at step " << i;
  }
  EXPECT_GE(steps.back().frameTimeUs - start, durationUs) << "landed on the first frame past its duration";
  // Together with the line above, this shows that no frame past the duration went by without
  // landing.
  EXPECT_LT(steps[steps.size() - 2].frameTimeUs - start, durationUs);
}

TEST_F(ValueAnimationTest, StandsStillWhileItsWidgetIsOutOfSightAndGoesOnWhenShown) {
  // Beside a shown one of the same length, so the wait ends with a glide that had every frame it needed.
  Gtk::Window shownWindow, hiddenWindow;
  Gtk::DrawingArea shownArea, hiddenArea;
  show(shownWindow, shownArea);
  hiddenWindow.add(hiddenArea);
  hiddenArea.show();  // shown, in a window that is not
  ValueAnimation shown(shownArea), hidden(hiddenArea);
  bool shownDone = false, hiddenDone = false;
  std::vector<double> hiddenValues;
  shown.run(0, 1, kDuration, [](double) {}, [&] { shownDone = true; });
  hidden.run(0, 1, kDuration, [&](double v) { hiddenValues.push_back(v); }, [&] { hiddenDone = true; });
  ASSERT_TRUE(murmel::testing::runUntil([&] { return shownDone; }));
  EXPECT_TRUE(hiddenValues.empty()) << "a widget out of sight got steps";
  EXPECT_FALSE(hiddenDone);
  EXPECT_TRUE(hidden.running());

  hiddenWindow.show();
  // The first step only sets the starting time and has the value 0, so a second, higher one is
  // needed to see the glide move.
  ASSERT_TRUE(murmel::testing::runUntil([&] { return hiddenValues.size() >= 2 && hiddenValues.back() > 0; }));
  // The shown glide has already used up the full 200 ms. If that time counted here, the first
  // steps would be at 1.
  EXPECT_LT(hiddenValues.back(), 1) << "the time out of sight does not count";

  // Hidden half-way: no step until shown again, and then it goes on from where it stood.
  hiddenWindow.hide();
  const std::size_t stepsBefore = hiddenValues.size();
  const double stoodAt = hiddenValues.back();
  shownDone = false;
  shown.run(0, 1, kDuration, [](double) {}, [&] { shownDone = true; });
  ASSERT_TRUE(murmel::testing::runUntil([&] { return shownDone; }));
  EXPECT_EQ(hiddenValues.size(), stepsBefore);
  EXPECT_FALSE(hiddenDone);
  hiddenWindow.show();
  ASSERT_TRUE(murmel::testing::runUntil([&] { return hiddenDone; }));
  // `stepsBefore` is the index of the first step after showing again. It may repeat the value the
  // glide stood at, but not fall back towards 0.
  EXPECT_GE(hiddenValues[stepsBefore], stoodAt);
  EXPECT_EQ(hiddenValues.back(), 1);
}

TEST_F(ValueAnimationTest, LandsAtOnceWithAnimationsOffOrWithoutAWidgetAndLetsGoOfADestroyedOne) {
  ValueAnimation unbound;
  std::vector<double> values;
  // With no widget there is no frame to wait for: the step callback is called inside run(), once,
  // with the end value.
  unbound.run(0, 5, kDuration, [&](double v) { values.push_back(v); });
  EXPECT_EQ(values, std::vector<double>{5});
  EXPECT_FALSE(unbound.running());

  Gtk::Window window;
  auto* area = Gtk::make_managed<Gtk::DrawingArea>();
  show(window, *area);
  ValueAnimation animation(*area);
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
  values.clear();
  animation.run(0, 5, kDuration, [&](double v) { values.push_back(v); });
  EXPECT_EQ(values, std::vector<double>{5});
  // Without this the next glide would land inside run(), and there would be nothing left to
  // interrupt.
  Gtk::Settings::get_default()->property_gtk_enable_animations() = true;

  // Its widget destroyed mid-glide: the glide ends there, and the next lands at once.
  values.clear();
  animation.run(0, 5, kDuration, [&](double v) { values.push_back(v); });
  ASSERT_TRUE(murmel::testing::runUntil([&] { return !values.empty(); }));
  // The window owns the managed area, so destroying it can free the C++ wrapper too; `area` is not
  // used after this. The animation has to notice by itself and drop its pointer.
  gtk_widget_destroy(GTK_WIDGET(area->gobj()));
  EXPECT_FALSE(animation.running());
  EXPECT_EQ(animation.widget(), nullptr);
  values.clear();
  animation.run(0, 5, kDuration, [&](double v) { values.push_back(v); });
  EXPECT_EQ(values, std::vector<double>{5});
}

TEST_F(ValueAnimationTest, ARunStartedFromAStepReplacesTheOneThatMadeIt) {
  Gtk::Window window;
  Gtk::DrawingArea area;
  show(window, area);
  ValueAnimation animation(area);
  std::vector<double> second;
  bool firstDone = false, secondDone = false;
  bool replaced = false;
  animation.run(0, 1, kDuration, [&](double) {
    if (replaced) return;
    // Set before the inner run(), so that a further call of this callback returns at once.
    // Otherwise it would start the second glide afresh at each step, and that one would never
    // finish.
    replaced = true;
    animation.run(100, 200, kDuration, [&](double v) { second.push_back(v); }, [&] { secondDone = true; });
  }, [&] { firstDone = true; });
  ASSERT_TRUE(murmel::testing::runUntil([&] { return secondDone; }));
  // A replaced run does not report that it is done; only the run that lands does.
  EXPECT_FALSE(firstDone);
  EXPECT_EQ(second.front(), 100);
  EXPECT_EQ(second.back(), 200);
  // Rising values from 100 to 200 show that the second glide ran through once, without starting
  // over.
  EXPECT_TRUE(std::is_sorted(second.begin(), second.end()));
}

}  // namespace
}  // namespace ulo
