// A new theme's page background and app bar take its colours over the theme's short duration, frame by
// frame, each colour on the straight way from the old one to the new; with the desktop's animations off
// they stand at once.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "murmel/testing/gtk_test.h"
#include "murmel/theme/brindle_theme.h"
#include "murmel/theme/brindle_theme_css.h"
#include "ulo/widgets/page_frame.h"

namespace murmel {
namespace {

BrindleThemeData record(const std::string& name, const std::string& colours) {
  return BrindleThemeData::fromJsonText(R"({"name":")" + name + R"(","backgroundColors":[)" + colours +
                                        R"(],"primaryColor":4280381166,"secondaryColor":4283141117,)"
                                        R"("cardColor":341937635,"statusBarColor":16777215,"navBarColor":16777215})");
}

struct Rgb {
  double r = 0, g = 0, b = 0;
};

// The colour at (x, y) of `widget` drawn alone, its alpha taken out (the bar is drawn at 80 %).
Rgb colourAt(Gtk::Widget& widget, int x, int y) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, widget.get_allocated_width(),
                                             widget.get_allocated_height());
  {
    auto cr = Cairo::Context::create(surface);
    gtk_widget_draw(widget.gobj(), cr->cobj());
  }
  surface->flush();
  const unsigned char* p = surface->get_data() + y * surface->get_stride() + x * 4;  // BGRA, premultiplied
  const double a = p[3] > 0 ? p[3] / 255.0 : 1.0;
  return {p[2] / a, p[1] / a, p[0] / a};
}

// How far `c` lies along the way from `from` to `to` (0 … 1), and how far beside that way it lies.
std::pair<double, double> along(Rgb from, Rgb to, Rgb c) {
  const double dr = to.r - from.r, dg = to.g - from.g, db = to.b - from.b;
  const double length2 = dr * dr + dg * dg + db * db;
  const double t = ((c.r - from.r) * dr + (c.g - from.g) * dg + (c.b - from.b) * db) / length2;
  const double er = from.r + t * dr - c.r, eg = from.g + t * dg - c.g, eb = from.b + t * db - c.b;
  return {t, std::sqrt(er * er + eg * eg + eb * eb)};
}

class PageBackground : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::gtk::initToolkit(); }
  void TearDown() override { Gtk::Settings::get_default()->property_gtk_enable_animations() = false; }
};

TEST_F(PageBackground, ANewThemesColoursGlideInOverTheShortDuration) {
  struct Case {
    const char* name;
    BrindleThemeData from, to;
    bool animations;
  };
  const std::vector<Case> cases = {
      {"one colour to two", record("Snow", "4294967295"), record("Dusk", "4281687165,4290800772"), true},
      {"two colours to two", record("Dusk", "4281687165,4290800772"), record("Moss", "4278215680,4294944000"), true},
      {"animations off", record("Dusk", "4281687165,4290800772"), record("Moss", "4278215680,4294944000"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BrindleTheme from(c.from, true, 0, "", "");
    const BrindleTheme to(c.to, true, 0, "", "");
    BrindleThemeCssProvider provider;
    ASSERT_TRUE(provider.apply(from));
    Gtk::Window window;
    window.set_default_size(360, 640);
    Gtk::Box body;
    auto* bar = Gtk::manage(
        new ulo::BrindleSliverAppBar(from.themeData(), "Theme", {}, ulo::AppBarLeading::none, [] {}));
    ulo::BrindleScaffold scaffold(body, bar);
    window.add(scaffold);
    window.show_all();
    testing::gtk::waitForPaint(window);
    const int h = scaffold.get_allocated_height();
    const auto page = [&] { return colourAt(scaffold, 2, h - 2); };  // below the bar: the page alone
    const auto barTop = [&] { return colourAt(*bar, 2, 1); };
    const Rgb pageFrom = page();
    const Rgb barFrom = barTop();

    Gtk::Settings::get_default()->property_gtk_enable_animations() = c.animations;
    struct Frame {
      std::int64_t us;
      Rgb page, bar;
    };
    std::vector<Frame> frames;
    const guint tick = window.add_tick_callback([&](const Glib::RefPtr<Gdk::FrameClock>& clock) {
      frames.push_back({clock->get_frame_time(), page(), barTop()});
      return true;
    });
    ASSERT_TRUE(provider.apply(to));
    ASSERT_TRUE(testing::runUntil([&] {
      return frames.size() > 2 && frames.back().us - frames.front().us > 500'000;
    }));
    window.remove_tick_callback(tick);
    const Rgb pageTo = page();
    const Rgb barTo = barTop();

    for (const auto& [what, fromColour, toColour, pick] :
         {std::tuple{"page", pageFrom, pageTo, &Frame::page}, std::tuple{"app bar", barFrom, barTo, &Frame::bar}}) {
      SCOPED_TRACE(what);
      if (!c.animations) {
        // No frame draws a colour between the old and the new.
        for (const Frame& f : frames) {
          const double t = along(fromColour, toColour, f.*pick).first;
          EXPECT_TRUE(t < 0.02 || t > 0.98) << t << ", " << (f.us - frames.front().us) / 1000 << " ms in";
        }
        EXPECT_NEAR(along(fromColour, toColour, frames.back().*pick).first, 1.0, 0.02);
        continue;
      }
      std::int64_t firstAtEnd = -1;
      double previous = 0;
      bool between = false;
      for (const Frame& f : frames) {
        const auto [t, beside] = along(fromColour, toColour, f.*pick);
        EXPECT_LE(beside, 3.0) << "a colour off the way between the two, " << (f.us - frames.front().us) / 1000
                               << " ms in";
        EXPECT_GE(t, previous - 0.02) << "the colour went back";
        previous = std::max(previous, t);
        if (t > 0.98 && firstAtEnd < 0) firstAtEnd = f.us;
        between = between || (t > 0.25 && t < 0.75);
      }
      EXPECT_TRUE(between) << "no frame half way";
      ASSERT_GE(firstAtEnd, 0) << "never reached the new colour";
      // Counted from the first frame after the change, where the glide begins at the earliest: frames that
      // come far apart on a loaded machine can make it end late, never early.
      const double ms = static_cast<double>(firstAtEnd - frames.front().us) / 1000.0;
      EXPECT_GE(ms, 240.0) << "over the theme's short duration (250 ms)";
      EXPECT_LE(ms, 450.0);
    }
  }
}

}  // namespace
}  // namespace murmel
