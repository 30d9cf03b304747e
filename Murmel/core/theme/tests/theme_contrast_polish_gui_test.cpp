// Colours the user must be able to read or see, as GTK resolves them from the installed theme sheet, in
// the built-in themes and in themes whose colours make it hard (a gradient page with a yellow primary, a
// dark green page, a pink one, a black one): typed and selected text, a switch that is off, a failure
// bar, and the keyboard focus ring on the page, on a card and drawn around a focused row.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/theme/brindle_theme.h"
#include "murmel/theme/brindle_theme_css.h"
#include "murmel/theme/default_themes.h"
#include "ulo/theme/theme_css.h"
#include "ulo/widgets/controls.h"

namespace murmel {
namespace {

struct Node {
  const char* name;
  std::vector<const char*> classes = {};
  GtkStateFlags state = GTK_STATE_FLAG_NORMAL;
};

// The style GTK gives a node at the end of `path` (outermost first) on the default screen.
class Style {
 public:
  explicit Style(const std::vector<Node>& nodes) : context_(gtk_style_context_new()) {
    GtkWidgetPath* path = gtk_widget_path_new();
    for (const Node& node : nodes) {
      const gint at = gtk_widget_path_append_type(path, GTK_TYPE_WIDGET);
      gtk_widget_path_iter_set_object_name(path, at, node.name);
      for (const char* cls : node.classes) gtk_widget_path_iter_add_class(path, at, cls);
      gtk_widget_path_iter_set_state(path, at, node.state);
    }
    gtk_style_context_set_screen(context_, gdk_screen_get_default());
    gtk_style_context_set_path(context_, path);
    gtk_style_context_set_state(context_, nodes.back().state);
    gtk_widget_path_unref(path);
  }
  ~Style() { g_object_unref(context_); }
  Style(const Style&) = delete;
  Style& operator=(const Style&) = delete;

  [[nodiscard]] GdkRGBA color() const {
    GdkRGBA rgba;
    gtk_style_context_get_color(context_, gtk_style_context_get_state(context_), &rgba);
    return rgba;
  }
  [[nodiscard]] GdkRGBA property(const char* name) const {
    GdkRGBA* value = nullptr;
    gtk_style_context_get(context_, gtk_style_context_get_state(context_), name, &value, nullptr);
    GdkRGBA out = value != nullptr ? *value : GdkRGBA{0, 0, 0, 0};
    if (value != nullptr) gdk_rgba_free(value);
    return out;
  }
  [[nodiscard]] GdkRGBA background() const { return property("background-color"); }

 private:
  GtkStyleContext* context_;
};

ulo::Color toColor(const GdkRGBA& c) {
  const auto channel = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return ulo::Color::fromArgb(channel(c.alpha), channel(c.red), channel(c.green), channel(c.blue));
}

double contrast(ulo::Color a, ulo::Color b) {
  return ulo::contrastRatio(ulo::relativeLuminance(a), ulo::relativeLuminance(b));
}

const Node kWindow{"window", {"background"}};

// The page, and a colour as it shows on it.
ulo::Color page() { return toColor(Style({kWindow}).background()).withAlpha(255); }
ulo::Color onPage(const GdkRGBA& c) { return ulo::composite(toColor(c), page()); }

// Themes beyond the two built-in ones whose colours make contrast hard.
BrindleThemeData record(const char* name, std::vector<std::int64_t> backgrounds, std::int64_t primary,
                        std::int64_t secondary, std::int64_t card) {
  BrindleThemeData data;
  data.name = name;
  data.backgroundColors = std::move(backgrounds);
  data.primaryColor = primary;
  data.secondaryColor = secondary;
  data.cardColor = card;
  data.statusBarColor = 0;
  data.navBarColor = 0;
  return data;
}

class ThemeContrastTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::gtk::initToolkit(); }
};

TEST_F(ThemeContrastTest, WhatTheUserReadsOrSeesStandsOutInEveryTheme) {
  std::vector<BrindleTheme> themes{
      BrindleTheme(freshSkyThemeData(), false, 0, "", ""),
      BrindleTheme(darkOceanThemeData(), false, 0, "", ""),
      BrindleTheme(record("Sunset Glow", {0xFFFF7F50, 0xFF6A5ACD}, 0xFFFFD700, 0xFFFF6347, 0x20FFD700), false, 0, "", ""),
      BrindleTheme(record("Emerald Depths", {0xFF006400}, 0xFF00FF00, 0xFF32CD32, 0x1500FF00), false, 0, "", ""),
      BrindleTheme(record("Cherry Blossom", {0xFFFFB7C5}, 0xFFFF69B4, 0xFFFFC0CB, 0x20FF69B4), false, 0, "", ""),
      BrindleTheme(record("Obsidian Grace", {0xFF000000}, 0xFFD3D3D3, 0xFF808080, 0x15D3D3D3), false, 0, "", ""),
  };

  struct Pair {
    const char* what;
    std::function<double()> ratio;
    double atLeast;
  };
  const Node frame{"box", {"field-frame"}};
  const Node banner{"box", {"error-banner"}};
  const std::vector<Pair> pairs{
      {"typed text in a text area",
       [&] { return contrast(onPage(Style({kWindow, frame, {"textview"}, {"text"}}).color()), page()); }, 4.5},
      {"selected text in a field",
       [&] {
         const Style selection({kWindow, {"entry"}, {"selection"}});
         return contrast(onPage(selection.color()), onPage(selection.background()));
       },
       4.5},
      {"text of a failure bar",
       [&] {
         return contrast(onPage(Style({kWindow, banner, {"label"}}).color()), onPage(Style({kWindow, banner}).background()));
       },
       4.5},
      {"the thumb of a switch that is off, on its track",
       [&] {
         const ulo::Color track = onPage(Style({kWindow, {"switch"}}).background());
         return contrast(ulo::composite(toColor(Style({kWindow, {"switch"}, {"slider"}}).background()), track), track);
       },
       2},
      {"the track of a switch that is off, on the page",
       [&] { return contrast(onPage(Style({kWindow, {"switch"}}).background()), page()); }, 1.5},
      {"the focus ring of a button, on the page",
       [&] {
         return contrast(onPage(Style({kWindow, {"button", {}, GTK_STATE_FLAG_FOCUSED}}).property("outline-color")), page());
       },
       3},
      {"the focus ring of a button, on a card",
       [&] {
         const ulo::Color card = onPage(Style({kWindow, {"box", {"card"}}}).background());
         return contrast(
             onPage(Style({kWindow, {"box", {"card"}}, {"button", {}, GTK_STATE_FLAG_FOCUSED}}).property("outline-color")),
             card);
       },
       3},
  };

  BrindleThemeCssProvider provider;
  for (const BrindleTheme& theme : themes) {
    ASSERT_TRUE(provider.apply(theme)) << theme.name();
    for (const Pair& pair : pairs) {
      EXPECT_GE(pair.ratio(), pair.atLeast) << theme.name() << ": " << pair.what;
    }
  }
}

// The ring as it is drawn: a focused row of a list shows a ring inside its edge that stands 3:1 against
// the page beside it, in every theme.
TEST_F(ThemeContrastTest, AFocusedRowIsOutlinedAsItIsDrawn) {
  BrindleThemeCssProvider provider;
  Gtk::Window window;
  window.set_default_size(300, 120);
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  column.set_border_width(20);
  ulo::UloListTileOptions options;
  options.titleText = "Bookmarks";
  ulo::UloListTile rowBox(BrindleTheme(freshSkyThemeData(), false, 0, "", "").themeData(), options);
  column.pack_start(rowBox, Gtk::PACK_SHRINK);
  window.add(column);
  window.show_all();
  for (const BrindleThemeData* data : {&freshSkyThemeData(), &darkOceanThemeData()}) {
    const BrindleTheme theme(*data, false, 0, "", "");
    ASSERT_TRUE(provider.apply(theme));
    // The state the keyboard gives it (an X server without a window manager gives no window the focus).
    rowBox.set_state_flags(Gtk::STATE_FLAG_FOCUSED, false);
    testing::gtk::waitForPaint(window);
    auto surface = testing::gtk::drawToPng(window, std::string("focused-row-") + (data == &freshSkyThemeData() ? "light" : "dark") + ".png");
    const auto pixel = [&](int x, int y) {
      const unsigned char* p = surface->get_data() + y * surface->get_stride() + x * 4;
      return ulo::Color::fromArgb(255, p[2], p[1], p[0]);
    };
    const Gtk::Allocation a = rowBox.get_allocation();
    const int y = a.get_y() + a.get_height() / 2;
    EXPECT_GE(contrast(pixel(a.get_x() + 1, y), pixel(a.get_x() - 6, y)), 3.0) << theme.name();
  }
}

}  // namespace
}  // namespace murmel
