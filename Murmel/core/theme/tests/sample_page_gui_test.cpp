// Draws a sample page in built themes through the style-sheet provider, saves each as a picture under
// test-artifacts/ and checks that switching the theme restyles the same window.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "murmel/testing/gtk_test.h"
#include "murmel/theme/brindle_theme.h"
#include "murmel/theme/brindle_theme_css.h"
#include "murmel/theme/default_themes.h"
#include "murmel/theme/font_catalogue.h"
#include "ulo/theme/theme_data.h"

namespace murmel {
namespace {

// A custom theme as the theme editor stores it.
constexpr const char* kCustomJson =
    R"({"name":"Dusk","backgroundColors":[4281687165,4290800772],"primaryColor":4294488469,)"
    R"("secondaryColor":4294341248,"cardColor":821604757,"statusBarColor":3497085,"navBarColor":12610692})";

class SamplePage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Gtk::Main::init_gtkmm_internals();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: run under xvfb-run";
    // The desktop theme animates some restyles (buttons fade to new colours); pictures want the end state.
    Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
  }

  static Gtk::Label* label(const std::string& text, const std::string& cls) {
    auto* l = Gtk::manage(new Gtk::Label(text));
    l->set_xalign(0);
    l->set_line_wrap(true);
    if (!cls.empty()) l->get_style_context()->add_class(cls);
    return l;
  }

  static Gtk::Button* button(const std::string& text, const std::string& cls, bool enabled = true) {
    auto* b = Gtk::manage(new Gtk::Button(text));
    if (!cls.empty()) b->get_style_context()->add_class(cls);
    b->set_sensitive(enabled);
    return b;
  }

  // The page is laid out with the theme's spacing; a theme change with other spacing rebuilds it.
  void build(const BrindleTheme& theme) {
    const ulo::ThemeData& data = theme.themeData();
    const ulo::UloSpacingTheme& spacing = ulo::UloSpacingThemeExtension::spacing(data);
    const int base = static_cast<int>(spacing.base);
    const int small = static_cast<int>(spacing.small);
    if (page_) window_.remove();
    page_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, small);
    Gtk::Box* page = page_.get();
    page->get_style_context()->add_class("brindle-scaffold");

    auto* appBar = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, small));
    appBar->get_style_context()->add_class("app-bar");
    appBar->set_border_width(small);
    const ulo::UloIconDataTheme& icons = ulo::UloIconDataThemeExtension::iconData(data);
    appBar->pack_start(*icons.back(data), Gtk::PACK_SHRINK);
    appBar->pack_start(*label(theme.name(), "title-large"), Gtk::PACK_EXPAND_WIDGET);
    appBar->pack_end(*icons.close(data), Gtk::PACK_SHRINK);
    page->pack_start(*appBar, Gtk::PACK_SHRINK);

    auto* body = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, small));
    body->set_margin_start(base);
    body->set_margin_end(base);
    body->pack_start(*label("Murmel", "display-small"), Gtk::PACK_SHRINK);
    body->pack_start(*label("Home timeline", "headline-medium"), Gtk::PACK_SHRINK);

    auto* card = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, small));
    card->get_style_context()->add_class("card");
    card->set_border_width(base);
    card->pack_start(*label("Ada Lovelace  @ada", "title-small"), Gtk::PACK_SHRINK);
    card->pack_start(
        *label("The engine weaves algebraic patterns just as the loom weaves flowers and leaves.",
               "body-medium"),
        Gtk::PACK_SHRINK);
    card->pack_start(*label("2 h · 1,024 views", "body-small"), Gtk::PACK_SHRINK);
    auto* actions = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, base));
    actions->pack_start(*label("♥ 128", "favorite"), Gtk::PACK_SHRINK);
    actions->pack_start(*label("⟲ 32", "retweet"), Gtk::PACK_SHRINK);
    actions->pack_start(*label("Translate", "translate"), Gtk::PACK_SHRINK);
    actions->pack_end(*icons.expand(data), Gtk::PACK_SHRINK);
    card->pack_start(*actions, Gtk::PACK_SHRINK);
    body->pack_start(*card, Gtk::PACK_SHRINK);

    auto* entry = Gtk::manage(new Gtk::Entry());
    entry->set_placeholder_text("What's happening?");
    body->pack_start(*entry, Gtk::PACK_SHRINK);

    auto* buttons = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, small));
    buttons->pack_start(*button("Cancel", ""), Gtk::PACK_SHRINK);
    buttons->pack_start(*button("Follow", "outlined"), Gtk::PACK_SHRINK);
    buttons->pack_start(*button("Tweet", "elevated"), Gtk::PACK_SHRINK);
    buttons->pack_start(*button("Posting...", "elevated", false), Gtk::PACK_SHRINK);
    body->pack_start(*buttons, Gtk::PACK_SHRINK);

    auto* toggles = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, base));
    auto* toggle = Gtk::manage(new Gtk::Switch());
    toggle->set_active(true);
    toggles->pack_start(*toggle, Gtk::PACK_SHRINK);
    toggles->pack_start(*label("Play videos muted", "title-medium"), Gtk::PACK_SHRINK);
    auto* check = Gtk::manage(new Gtk::CheckButton("Small image"));
    check->set_active(true);
    toggles->pack_start(*check, Gtk::PACK_SHRINK);
    body->pack_start(*toggles, Gtk::PACK_SHRINK);

    auto* scale = Gtk::manage(new Gtk::Scale(Gtk::ORIENTATION_HORIZONTAL));
    scale->set_range(0, 100);
    scale->set_value(40);
    scale->set_draw_value(false);
    body->pack_start(*scale, Gtk::PACK_SHRINK);

    body->pack_start(*Gtk::manage(new Gtk::Separator()), Gtk::PACK_SHRINK);
    body->pack_start(*label("Error loading", "error-text"), Gtk::PACK_SHRINK);
    body->pack_start(*label("LABEL SMALL · BODY LARGE BELOW", "label-small"), Gtk::PACK_SHRINK);
    body->pack_start(*label("Remember to set the translation language engine.", "body-large"),
                     Gtk::PACK_SHRINK);

    auto* bar = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, base));
    bar->get_style_context()->add_class("snackbar");
    bar->set_border_width(small);
    bar->pack_start(*label("Tweet sent successfully!", ""), Gtk::PACK_EXPAND_WIDGET);
    bar->pack_end(*button("Undo", ""), Gtk::PACK_SHRINK);
    body->pack_start(*bar, Gtk::PACK_SHRINK);

    page->pack_start(*body, Gtk::PACK_EXPAND_WIDGET);
    window_.add(*page);
    window_.show_all();
  }

  // Runs the main loop until the window is laid out and drawn; no timers, so no waiting.
  void settle() {
    for (int round = 0; round < 50; ++round) {
      while (Gtk::Main::events_pending()) Gtk::Main::iteration(false);
      if (window_.get_mapped() && window_.get_allocated_width() > 1) break;
    }
  }

  Cairo::RefPtr<Cairo::ImageSurface> snapshot(const std::string& file) {
    settle();
    return testing::gtk::drawToPng(window_, file);
  }

  static ulo::Color pixel(const Cairo::RefPtr<Cairo::ImageSurface>& s, int x, int y) {
    const unsigned char* p = s->get_data() + y * s->get_stride() + x * 4;  // BGRA in memory, premultiplied
    return ulo::Color::fromArgb(p[3], p[2], p[1], p[0]);
  }

  static void expectClose(ulo::Color got, ulo::Color want, int tolerance) {
    EXPECT_LE(std::abs(got.red() - want.red()), tolerance) << std::hex << got.value << " vs " << want.value;
    EXPECT_LE(std::abs(got.green() - want.green()), tolerance)
        << std::hex << got.value << " vs " << want.value;
    EXPECT_LE(std::abs(got.blue() - want.blue()), tolerance) << std::hex << got.value << " vs " << want.value;
  }

  Gtk::Window window_;
  std::unique_ptr<Gtk::Box> page_;  // the window's child, rebuilt per layout
};

TEST_F(SamplePage, LightDarkAndCustomThemesRestyleTheRunningWindow) {
  std::vector<std::string> cssErrors;
  BrindleThemeCssProvider provider;
  window_.set_default_size(520, 820);
  window_.set_title("Murmel theme sample");

  // Parsing errors of our own sheet would silently drop rules; catch them through a second provider.
  auto probe = Gtk::CssProvider::create();
  probe->signal_parsing_error().connect(
      [&cssErrors](const Glib::RefPtr<const Gtk::CssSection>& section, const Glib::Error& error) {
        cssErrors.push_back(std::to_string(section->get_start_line() + 1) + ": " + error.what().raw());
      });

  const BrindleTheme light(freshSkyThemeData(), true, 0, "", "");
  const BrindleTheme dark(darkOceanThemeData(), true, 0, "", "");
  const std::string serif = installedFonts().find("Noto Serif").value_or("");
  const BrindleTheme custom(BrindleThemeData::fromJsonText(kCustomJson), false, 2, serif, "");

  for (const BrindleTheme* theme : {&light, &dark, &custom}) {
    try {
      probe->load_from_data(brindleThemeCss(*theme));
    } catch (const Glib::Error&) {
    }
  }
  EXPECT_TRUE(cssErrors.empty()) << ::testing::PrintToString(cssErrors);

  build(light);
  ASSERT_TRUE(provider.apply(light));
  auto lightShot = snapshot("theme-sample-light.png");
  const int h = lightShot->get_height();
  expectClose(pixel(lightShot, 1, h - 2), ulo::Color(0xFFFFFFFF), 2);

  // Same window, same widgets: only the sheet changes.
  ASSERT_TRUE(provider.apply(dark));
  auto darkShot = snapshot("theme-sample-dark.png");
  expectClose(pixel(darkShot, 1, darkShot->get_height() - 2), ulo::Color(0xFF2E3440), 2);

  build(custom);  // roomier spacing and a larger text size change the layout, so lay out again
  ASSERT_TRUE(provider.apply(custom));
  auto customShot = snapshot("theme-sample-custom.png");
  // The page background runs from the first background colour at the top to the last at the bottom.
  expectClose(pixel(customShot, 1, 1), ulo::Color(0xFF355C7D), 6);
  expectClose(pixel(customShot, 1, customShot->get_height() - 2), ulo::Color(0xFFC06C84), 6);
}

// The window's provider loads the rules with named colours apart from the colours, and a change of
// theme reloads what changed; drawn through it, the page must be the page drawn with the whole sheet,
// pixel for pixel. The whole sheet goes above it for the reference: every property the provider sets,
// the whole sheet sets too.
TEST_F(SamplePage, TheProviderDrawsAsTheWholeSheet) {
  window_.set_default_size(520, 820);
  const std::string serif = installedFonts().find("Noto Serif").value_or("");
  const BrindleTheme light(freshSkyThemeData(), true, 0, "", "");
  const BrindleTheme dark(darkOceanThemeData(), true, 0, "", "");  // from light: the colours change only
  const BrindleTheme custom(BrindleThemeData::fromJsonText(kCustomJson), false, 2, serif, "");  // all changes
  const std::pair<const char*, const BrindleTheme*> themes[] = {{"light", &light}, {"dark", &dark}, {"custom", &custom}};
  const auto screen = Gdk::Screen::get_default();
  BrindleThemeCssProvider provider;
  for (const auto& [name, theme] : themes) {
    build(*theme);
    ASSERT_TRUE(provider.apply(*theme));
    testing::gtk::waitForPaint(window_);
    const auto drawn = snapshot(std::string("theme-sample-named-") + name + ".png");

    auto whole = Gtk::CssProvider::create();
    whole->load_from_data(brindleThemeCss(*theme));
    Gtk::StyleContext::add_provider_for_screen(screen, whole, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    testing::gtk::waitForPaint(window_);
    const auto reference = snapshot(std::string("theme-sample-whole-") + name + ".png");
    Gtk::StyleContext::remove_provider_for_screen(screen, whole);

    ASSERT_EQ(drawn->get_width(), reference->get_width()) << name;
    ASSERT_EQ(drawn->get_height(), reference->get_height()) << name;
    int differing = 0;
    for (int y = 0; y < drawn->get_height(); ++y) {
      for (int x = 0; x < drawn->get_width(); ++x) differing += pixel(drawn, x, y) != pixel(reference, x, y);
    }
    EXPECT_EQ(differing, 0) << name;
  }
}

}  // namespace
}  // namespace murmel
