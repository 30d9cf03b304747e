// The settings pages in the running client: every page and dialog in the light and the dark theme
// (test-artifacts/settings-*.png), what the controls store, and cards already on screen following a changed
// setting.

#include "murmel/l10n/s.h"
#include "murmel/login/login_widgets.h"
#include "murmel/settings/font_selection_page.h"
#include "murmel/testing/pointer.h"
#include "settings_gui_fixture.h"
#include "ulo/image/brindle_image.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/widgets/page_frame.h"

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>

namespace murmel::test {
namespace {

TEST_F(SettingsPagesGuiTest, EveryPageAndDialogInTheLightAndTheDarkTheme) {
  struct Shown {
    std::string location, page, file;
  };
  for (const Shown& s : std::vector<Shown>{{"/a/settings", "SettingsPage", "root"},
                                           {"/a/settings/general", "GeneralSettingsPage", "general"},
                                           {"/a/settings/media", "MediaSettingsPage", "media"},
                                           {"/a/settings/display", "DisplaySettingsPage", "display"},
                                           {"/a/settings/customBottomActionButton", "CustomBottomActionButtonPage",
                                            "action-buttons"},
                                           {"/a/settings/language", "TranslateSettingsPage", "translate"},
                                           {"/a/settings/locale", "LocaleSettingsPage", "locale"},
                                           {"/a/settings/clear", "ClearPage", "clear"},
                                           {"/a/settings/hometab", "CustomHomeTabPage", "hometab"},
                                           {"/a/settings/ai", "MLSettingsPage", "ml"},
                                           {"/a/about", "AboutPage", "about"}}) {
    SCOPED_TRACE(s.location);
    router().go(s.location);
    settle();
    ASSERT_NE(named(s.page), nullptr);
    drawBoth(s.file);
  }

  router().push("/a/settings/display/font",
                ExtraMap{{"title", std::string("Display font")}, {"selectedFont", std::string("")},
                         {"onChanged", std::any(std::function<void(std::string)>([](std::string) {}))}});
  settle();
  ASSERT_NE(named("FontSelectionPage"), nullptr);
  drawBoth("font");

  router().go("/a/settings");
  settle();
  gtk::pointerClick(named<ulo::UloListCard>("switch-account")->tile());
  settle();
  ASSERT_NE(named("SwitchDialog"), nullptr);
  EXPECT_NE(named("account-picture"), nullptr) << "a stored account shows its picture";
  drawBoth("switch-dialog");
  gtk::pressKey(window, GDK_KEY_Escape);
  settle();
  EXPECT_EQ(named("SwitchDialog"), nullptr);

  router().go("/a/settings/language");
  settle();
  gtk::pointerClick(dynamic_cast<TranslateSettingsPage*>(named("TranslateSettingsPage"))->languageRow());
  settle();
  ASSERT_NE(named("choice-dialog"), nullptr);
  drawBoth("translate-dialog");
  gtk::pressKey(window, GDK_KEY_Escape);

  router().go("/a/settings/locale");
  settle();
  gtk::pointerClick(dynamic_cast<LocaleSettingsPage*>(named("LocaleSettingsPage"))->languageRow());
  settle();
  drawBoth("locale-dialog");
  gtk::pressKey(window, GDK_KEY_Escape);

  db::ChangelogData release;
  release.version = release.linuxVersion = "1.3.0";
  release.updateDesc = "Settings pages, the update notice and the about page.";
  release.linuxUpdateDesc = "Builds for Debian 12.";
  release.linuxUrl = "https://example.org/murmel-1.3.0.tar.gz";
  release.linuxForceUpgrade = true;
  (void)changelog::ChangelogDialog::open(*container, release, true);
  settle();
  ASSERT_NE(named("ChangelogDialog"), nullptr);
  EXPECT_EQ(gtk::findButton(*named("ChangelogDialog"), "cancel"), nullptr) << "a forced release has no cancel";
  EXPECT_NE(gtk::findButton(*named("ChangelogDialog"), "update"), nullptr);
  drawBoth("update-notice");
}

// The display page holds the text size alone: no font rows and no absolute-time switch. The font chooser
// still opens by its route.
TEST_F(SettingsPagesGuiTest, TheDisplayPageHoldsTheTextSizeAloneAndTheFontChooserKeepsItsRoute) {
  router().go("/a/settings/display");
  settle();
  Gtk::Widget* page = named("DisplaySettingsPage");
  ASSERT_NE(page, nullptr);
  EXPECT_NE(named("fontSizeDeltaId"), nullptr);
  for (const char* row : {"displayFontFamily", "bodyFontFamily", "showAbsoluteTime"}) {
    EXPECT_EQ(named(row), nullptr) << row;
  }
  for (const char* text : {"Display font", "Body font", "Default", "Show absolute time"}) {
    EXPECT_EQ(gtk::findLabel(*page, text), nullptr) << text;
  }
  // A dark theme for the dark picture: the account never chose one.
  container->read(darkThemeProvider.notifier()).set(testing::builtInDarkTheme());
  drawBoth("display-text-size-only");
  router().push("/a/settings/display/font",
                ExtraMap{{"title", std::string("Display font")}, {"selectedFont", std::string("")},
                         {"onChanged", std::any(std::function<void(std::string)>([](std::string) {}))}});
  settle();
  EXPECT_NE(named("FontSelectionPage"), nullptr);
}

// The font chooser hands its pick to whoever opened it: opened without its title, its selected family or
// the function that takes the pick, it is not built.
TEST_F(SettingsPagesGuiTest, TheFontChooserIsNotBuiltWithoutItsValues) {
  const std::any onChanged = std::function<void(std::string)>([](std::string) {});
  const std::vector<std::pair<const char*, ExtraMap>> cases = {
      {"no title", ExtraMap{{"selectedFont", std::string("")}, {"onChanged", onChanged}}},
      {"no selected family", ExtraMap{{"title", std::string("Display font")}, {"onChanged", onChanged}}},
      {"no function", ExtraMap{{"title", std::string("Display font")}, {"selectedFont", std::string("")}}},
      {"a function of another kind",
       ExtraMap{{"title", std::string("Display font")}, {"selectedFont", std::string("")},
                {"onChanged", std::any(std::function<void()>([] {}))}}},
  };
  for (const auto& [what, extra] : cases) {
    router().go("/a/settings/display");
    settle();
    router().push("/a/settings/display/font", extra);
    settle();
    EXPECT_EQ(named("FontSelectionPage"), nullptr) << what;
  }
}

// The text size slider names its step only while the pointer holds its thumb, on the theme's value
// indicator; the label's place is kept, so nothing moves when it shows.
TEST_F(SettingsPagesGuiTest, TheSlidersLabelShowsWhileItIsDraggedOnly) {
  container->read(darkThemeProvider.notifier()).set(testing::builtInDarkTheme());
  router().go("/a/settings/display");
  settle();
  for (const auto style : {ulo::Brightness::light, ulo::Brightness::dark}) {
    const std::string name = style == ulo::Brightness::light ? "light" : "dark";
    brightness->change(style);
    settle();
    auto* page = dynamic_cast<DisplaySettingsPage*>(named("DisplaySettingsPage"));
    ASSERT_NE(page, nullptr);
    StepSlider& slider = page->fontSize();
    const auto shown = [&]() -> std::string {
      const auto layout = slider.get_draw_value() ? slider.get_layout() : Glib::RefPtr<Pango::Layout>();
      std::string text = layout ? std::string(layout->get_text()) : std::string();
      return text == " " ? std::string() : text;  // a blank keeps the label's place
    };
    gtk::scrollIntoView(slider);
    EXPECT_EQ(shown(), "") << name;
    const int heightBefore = slider.get_allocated_height();
    const Gdk::Rectangle trough = slider.get_range_rect();  // the thumb at step 0 sits in its middle
    const auto middle = gtk::detail::screenPoint(slider, trough.get_x() + trough.get_width() / 2,
                                                 trough.get_y() + trough.get_height() / 2);
    ASSERT_TRUE(middle);
    ASSERT_TRUE(testing::xvfb::movePointer(middle->first, middle->second));
    ASSERT_TRUE(testing::xvfb::pointerButton(1, true));
    ASSERT_TRUE(testing::runUntil([&] { return slider.dragging(); })) << name;
    EXPECT_EQ(shown(), "normal") << name;
    gtk::waitForPaint(window);
    {
      // The value stands on the indicator: a paddle of the theme's indicator colour (primary at 80 %).
      const ulo::Color indicator = container->read(brindleThemeProvider).themeData().sliderTheme.valueIndicatorColor;
      auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, slider.get_allocated_width(),
                                                 slider.get_allocated_height());
      gtk_widget_draw(GTK_WIDGET(slider.gobj()), Cairo::Context::create(surface)->cobj());
      surface->flush();
      const auto near = [](int drawn, int expected) { return std::abs(drawn - expected) <= 3; };
      int paddle = 0;
      for (int y = 0; y < surface->get_height(); ++y) {
        const unsigned char* row = surface->get_data() + y * surface->get_stride();
        for (int x = 0; x < surface->get_width(); ++x) {
          const unsigned char* p = row + 4 * x;  // premultiplied B, G, R, A
          const double a = indicator.opacity();
          paddle += near(p[3], indicator.alpha()) && near(p[2], static_cast<int>(indicator.red() * a)) &&
                    near(p[1], static_cast<int>(indicator.green() * a)) && near(p[0], static_cast<int>(indicator.blue() * a));
        }
      }
      EXPECT_GT(paddle, 300) << name;
    }
    (void)gtk::drawToPng(window, "settings-display-text-size-dragged-" + name + ".png");
    EXPECT_EQ(slider.get_allocated_height(), heightBefore) << name;
    ASSERT_TRUE(testing::xvfb::pointerButton(1, false));
    ASSERT_TRUE(testing::runUntil([&] { return !slider.dragging(); })) << name;
    EXPECT_EQ(shown(), "") << name;
  }
  brightness->change(ulo::Brightness::light);
  settle();
}

// The font chooser is its bar, the family cards and the filter field: every text on it is the title or a
// card's family name.
TEST_F(SettingsPagesGuiTest, TheFontChooserShowsItsTitleAndFamiliesOnly) {
  router().push("/a/settings/display/font",
                ExtraMap{{"title", std::string("Display font")}, {"selectedFont", std::string("")},
                         {"onChanged", std::any(std::function<void(std::string)>([](std::string) {}))}});
  settle();
  Gtk::Widget* page = named("FontSelectionPage");
  ASSERT_NE(page, nullptr);
  const auto inCard = [](Gtk::Widget& widget) {
    for (Gtk::Widget* w = &widget; w != nullptr; w = w->get_parent()) {
      if (dynamic_cast<ulo::UloListCard*>(w) != nullptr) return true;
    }
    return false;
  };
  std::vector<std::string> others;
  gtk::find<Gtk::Label>(*page, [&](Gtk::Label& label) {
    if (label.get_mapped() && !label.get_text().empty() && !inCard(label)) others.push_back(label.get_text());
    return false;
  });
  EXPECT_EQ(others, std::vector<std::string>{"Display font"});
}

// The families' list carries the scroll-to-top button: more than a window height down and scrolling back,
// it shows.
TEST_F(SettingsPagesGuiTest, TheFontChoosersListScrollsBackToTheTopFromTheButton) {
  class ManyFamilies : public FontCatalogue {
   public:
    std::vector<std::string> families() const override {
      std::vector<std::string> all;
      for (int i = 100; i < 400; ++i) all.push_back("Family " + std::to_string(i));
      return all;
    }
    std::optional<std::string> find(std::string_view) const override { return std::nullopt; }
  } catalogue;
  Gtk::Window small;
  small.set_default_size(600, 400);
  auto* page = Gtk::make_managed<FontSelectionPage>(*container, "Display font", "", [](std::string) {}, catalogue);
  small.add(*page);
  small.show_all();
  settle();
  auto* scrollToTop = gtk::find<ulo::ScrollToTop>(*page, [](ulo::ScrollToTop&) { return true; });
  ASSERT_NE(scrollToTop, nullptr) << "the families are wrapped in the scroll-to-top button";
  ASSERT_TRUE(page->list().is_ancestor(*scrollToTop));
  page->list().layoutNow();
  const double most = page->list().metrics().maxScrollExtent;
  ASSERT_GT(most, 2 * page->list().metrics().viewport);
  // As a wheel scrolls: down to the foot, then back a little.
  for (double at = 50; at < most + 50; at += 50) {
    page->list().get_vadjustment()->set_value(std::min(at, most));
    testing::runUntilIdle();
  }
  const double foot = page->list().offset();
  for (const double back : {10, 20, 30}) {
    page->list().get_vadjustment()->set_value(foot - back);
    testing::runUntilIdle();
  }
  EXPECT_TRUE(testing::runUntil([&] { return scrollToTop->shown(); }));
}

// One card per built-in family, each with the empty name and no text of its own. Entered without a family,
// both are marked (both carry the empty name) and a click on either leaves with it; entered with a family
// found in neither list, none is marked, and a click selects the empty name first.
TEST_F(SettingsPagesGuiTest, TheBuiltInFontCardsCarryTheEmptyNameAndAreBothMarkedForIt) {
  for (const auto& [selected, marked] :
       {std::pair{std::string(""), 2}, std::pair{std::string("No Such Family"), 0}}) {
    SCOPED_TRACE(selected);
    auto handed = std::make_shared<std::vector<std::string>>();
    router().go("/a/settings/display");
    settle();
    router().push("/a/settings/display/font",
                  ExtraMap{{"title", std::string("Display font")},
                           {"selectedFont", selected},
                           {"onChanged", std::any(std::function<void(std::string)>(
                                             [handed](std::string family) { handed->push_back(family); }))}});
    settle();
    const auto builtIn = [&] {
      std::vector<ulo::UloListCard*> cards;
      if (Gtk::Widget* page = named("FontSelectionPage")) {
        gtk::find<ulo::UloListCard>(*page, [&](ulo::UloListCard& c) {
          if (c.get_name() == "font:" && c.get_is_drawable()) cards.push_back(&c);
          return false;
        });
      }
      return cards;
    };
    const auto markedCount = [&] {
      return std::ranges::count_if(
          builtIn(), [](ulo::UloListCard* c) { return c->get_style_context()->has_class("selected-card"); });
    };
    ASSERT_EQ(builtIn().size(), 2u);
    for (ulo::UloListCard* card : builtIn()) {
      ASSERT_NE(card->tile().titleLabel(), nullptr);
      EXPECT_EQ(card->tile().titleLabel()->get_text(), "");
      EXPECT_EQ(card->tile().get_accessible()->get_name(), S::current().defaultFont()) << "read by a screen reader";
      EXPECT_GT(card->get_allocated_height(), 2 * 16) << "a row's height without a text";
    }
    EXPECT_EQ(gtk::findLabel(*named("FontSelectionPage"), "Default"), nullptr);
    EXPECT_EQ(markedCount(), marked);
    if (marked == 2) drawBoth("font-built-in");
    if (marked == 0) {
      gtk::pointerClick(builtIn().front()->tile());
      settle();
      EXPECT_EQ(markedCount(), 2) << "the empty name is selected: both cards carry it";
      EXPECT_NE(named("FontSelectionPage"), nullptr);
    }
    gtk::pointerClick(builtIn().back()->tile());
    settle();
    EXPECT_EQ(named("FontSelectionPage"), nullptr) << "a click on a selected card leaves";
    EXPECT_EQ(*handed, std::vector<std::string>{""});
  }
}

// Each settings page's app bar floats over it (the theme page and the editor have their own tests): the
// pages of the settings frame, and the font chooser's list.
TEST_F(SettingsPagesGuiTest, TheAppBarsFloatOverThePages) {
  const ExtraMap font{{"title", std::string("Display font")}, {"selectedFont", std::string("")},
                      {"onChanged", std::any(std::function<void(std::string)>([](std::string) {}))}};
  for (const std::string location : {"/a/settings/general", "/a/settings/media", "/a/settings/display/font"}) {
    SCOPED_TRACE(location);
    router().go("/a/settings");
    settle();
    if (location.ends_with("/font")) {
      router().push(location, font);
    } else {
      router().go(location);
    }
    settle();
    // The window is no shorter than the shell allows: these pages fill no two windows, so only their
    // frame is looked at (the keyboard test scrolls one).
    auto* floating = gtk::find<ulo::FloatingAppBar>(*app, [](ulo::FloatingAppBar& f) { return f.get_is_drawable(); });
    ASSERT_NE(floating, nullptr) << "the app bar floats over the page";
    EXPECT_NE(gtk::find<ulo::BrindleSliverAppBar>(floating->bar(), [](ulo::BrindleSliverAppBar&) { return true; }),
              nullptr);
  }
}

TEST_F(SettingsPagesGuiTest, TheAboutPageShowsTheLinksThatAreSetAndTheOtherPlatformsOfAStoredRelease) {
  for (const auto& [key, value] : {std::pair{about::kEnglishGroupKey, "https://t.me/murmel_en"},
                                   std::pair{about::kChineseGroupKey, "http://t.me/murmel_zh"},  // not https: no row
                                   std::pair{about::kAccountKey, "murmel_app"},
                                   std::pair{about::kPlayStoreKey, "https://play.example.org/murmel"},
                                   std::pair{about::kAppStoreKey, "https://apps.example.org/murmel"},
                                   std::pair{about::kWebsiteKey, "https://murmel.example.org"},
                                   std::pair{about::kPrivacyPolicyKey, "https://murmel.example.org/privacy"},
                                   // on the service's web host: the link launcher would send it to the mobile host
                                   std::pair{about::kTermsOfUseKey, "https://x.com/tos"}}) {
    prefs->setString(key, value);
  }
  db::ChangelogData release;
  release.version = release.linuxVersion = "1.3.0";
  db::keepChangelog(database.changelogs(), release);

  router().go("/a/about");
  settle();
  auto* page = dynamic_cast<about::AboutPage*>(named("AboutPage"));
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->row("version"), nullptr);
  EXPECT_EQ(page->row("version")->titleLabel()->get_text(), "version 1.2.3");
  EXPECT_EQ(page->row("version")->subtitleLabel(), nullptr)
      << "the version row has no subtitle, a release stored or not";
  ASSERT_NE(page->row("english-group"), nullptr);
  EXPECT_EQ(page->row("english-group")->subtitleLabel()->get_text(), "t.me/murmel_en");
  EXPECT_EQ(page->row("chinese-group"), nullptr);
  ASSERT_NE(page->row("account"), nullptr);
  EXPECT_EQ(page->row("account")->subtitleLabel()->get_text(), "Follow @murmel_app ");
  ASSERT_NE(page->row("privacy"), nullptr);
  ASSERT_NE(page->row("terms"), nullptr);
  const auto iconOf = [](Gtk::Widget& row) { return gtk::find<Gtk::Image>(row, [](Gtk::Image&) { return true; }); };
  for (const char* name : {"version", "english-group", "account"}) {
    EXPECT_EQ(iconOf(*page->row(name)), nullptr) << name << ": the summary rows lead with no icon";
  }
  for (const char* name : {"privacy", "terms"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(iconOf(*page->row(name)), nullptr);
    EXPECT_EQ(iconOf(*page->row(name))->property_icon_name().get_value(),
              std::string(ulo::iconName(ulo::UloIcon::translate)))
        << "a book (the dictionary's)";
  }

  ulo::ExpansionCard* platforms = page->otherPlatforms();
  ASSERT_NE(platforms, nullptr) << "a stored release shows the other platforms";
  EXPECT_TRUE(platforms->collapsed());
  {
    // The policy card stands two gaps below the card above it; a gap stands above each of its rows.
    const int base = static_cast<int>(page->base());
    const auto topIn = [](Gtk::Widget& w, Gtk::Widget& in) {
      int x = 0, y = 0;
      (void)w.translate_coordinates(in, 0, 0, x, y);
      return y;
    };
    Gtk::Widget& privacy = *page->row("privacy");
    Gtk::Widget& policyCard = *privacy.get_parent()->get_parent();
    EXPECT_EQ(topIn(policyCard, page->column()) - (topIn(*platforms, page->column()) + platforms->get_allocated_height()),
              2 * base);
    EXPECT_EQ(topIn(privacy, policyCard), base);
    EXPECT_EQ(topIn(*page->row("terms"), policyCard), topIn(privacy, policyCard) + privacy.get_allocated_height() + base);
  }
  gtk::pointerClick(*platforms->get_children().front());  // its title row
  settle();
  EXPECT_FALSE(platforms->collapsed());
  // In reading order: by row, then by column.
  std::vector<std::tuple<int, int, std::string>> placed;
  gtk::find<Gtk::Widget>(*platforms, [&](Gtk::Widget& w) {
    int x = 0, y = 0;
    if (w.get_name().rfind("platform:", 0) == 0 && w.translate_coordinates(*platforms, 0, 0, x, y)) {
      placed.emplace_back(y, x, w.get_name().substr(9));
    }
    return false;
  });
  std::sort(placed.begin(), placed.end());
  std::vector<std::string> cells;
  for (const auto& [y, x, name] : placed) cells.push_back(name);
  EXPECT_EQ(cells, (std::vector<std::string>{"Android", "Android APK", "MacOS", "iOS", "Windows", "Linux"}));
  settle();
  // Every cell lays out its icon and label alike, from the first drawing on.
  const auto contentTop = [&](const char* name) {
    auto* column = dynamic_cast<Gtk::Bin*>(named(name))->get_child();
    int x = 0, y = 0;
    (void)column->translate_coordinates(*named(name), 0, 0, x, y);
    return y;
  };
  EXPECT_EQ(contentTop("platform:Android APK"), contentTop("platform:Android"));
  drawBoth("about-links");
  // Two columns of cells 2.2 times as wide as high, rows 4 apart (half the small spacing), alike in either theme.
  for (const char* name : {"platform:Android", "platform:Android APK", "platform:Linux"}) {
    Gtk::Widget* cell = named(name);
    ASSERT_NE(cell, nullptr);
    EXPECT_NEAR(cell->get_allocated_width() / static_cast<double>(cell->get_allocated_height()), 2.2, 0.02) << name;
  }
  int x = 0, androidY = 0, macY = 0;
  (void)named("platform:Android")->translate_coordinates(*platforms, 0, 0, x, androidY);
  (void)named("platform:MacOS")->translate_coordinates(*platforms, 0, 0, x, macY);
  EXPECT_NEAR(macY - androidY, named("platform:Android")->get_allocated_height() + 4, 1);

  gtk::pointerClick(*page->row("english-group"));
  ASSERT_NE(named("platform:Linux"), nullptr);
  ASSERT_NE(gtk::findButton(*named("platform:Linux"), ""), nullptr);
  gtk::pointerClick(*gtk::findButton(*named("platform:Linux"), ""));
  // A click on the cell beside its icon does the same.
  gtk::pointerClick(*named("platform:Linux"), 4, 4);
  // The policy pages go to the system's browser as they stand, past the link launcher's rules.
  for (const char* name : {"privacy", "terms"}) {
    gtk::scrollIntoView(*page->row(name));
    settle();
    gtk::pointerClick(*page->row(name));
  }
  EXPECT_EQ(urls->opened,
            (std::vector<std::string>{"https://t.me/murmel_en", "https://murmel.example.org", "https://murmel.example.org",
                                      "https://murmel.example.org/privacy", "https://x.com/tos"}));
}

// Each stored account's row leads with a round avatar of its stored picture; an account without one (Ann,
// signed in here) gets the same avatar with no address, which shows nothing: no initials stand in for it.
TEST_F(SettingsPagesGuiTest, AnAccountWithoutAPictureShowsAnEmptyAvatar) {
  router().go("/a/settings");
  settle();
  gtk::pointerClick(named<ulo::UloListCard>("switch-account")->tile());
  settle();
  ASSERT_NE(named("SwitchDialog"), nullptr);
  for (const auto& [id, hasPicture] : {std::pair{"42", false}, std::pair{"7", true}}) {
    SCOPED_TRACE(id);
    Gtk::Widget* row = named(std::string("account-") + id);
    ASSERT_NE(row, nullptr);
    std::vector<ulo::BrindleImage*> avatars;
    std::vector<std::string> others;
    gtk::find<Gtk::Widget>(*row, [&](Gtk::Widget& w) {
      if (auto* avatar = dynamic_cast<ulo::BrindleCircleAvatar*>(&w)) avatars.push_back(avatar);
      if (std::string(G_OBJECT_TYPE_NAME(w.gobj())) == "HdyAvatar") others.push_back("HdyAvatar");
      return false;
    });
    ASSERT_EQ(avatars.size(), 1u);
    EXPECT_EQ(avatars.front()->get_name(), "account-picture");
    EXPECT_EQ(avatars.front()->state() != ulo::BrindleImage::State::empty, hasPicture);
    EXPECT_EQ(others, std::vector<std::string>{});
  }
  drawBoth("switch-dialog-avatars");
  gtk::pressKey(window, GDK_KEY_Escape);
  settle();
}

// The account switch dialog is the toolkit's dialog: its title centred over it, its list as wide as the
// dialog may be (600), and its two actions spread across its foot, each in the middle of its own half,
// below the rows.
TEST_F(SettingsPagesGuiTest, TheSwitchDialogCentresItsTitleAndSpreadsItsActionsAtItsFoot) {
  router().go("/a/settings");
  settle();
  gtk::pointerClick(named<ulo::UloListCard>("switch-account")->tile());
  settle();
  Gtk::Widget* dialog = named("SwitchDialog");
  ASSERT_NE(dialog, nullptr);
  auto* title = gtk::findLabel(*dialog, S::current().switchAccount());
  Gtk::Button* cancel = gtk::findButton(*dialog, S::current().cancel());
  Gtk::Button* loginNew = gtk::findButton(*dialog, S::current().LoginNew());
  Gtk::Widget* lastRow = named("account-7");
  ASSERT_TRUE(title != nullptr && cancel != nullptr && loginNew != nullptr && lastRow != nullptr);
  // In the dialog's own coordinates.
  const auto box = [&](Gtk::Widget& w) {
    int x = 0, y = 0;
    w.translate_coordinates(*dialog, 0, 0, x, y);
    return Gdk::Rectangle(x, y, w.get_allocated_width(), w.get_allocated_height());
  };
  const int width = dialog->get_allocated_width();
  // Where the title's text is drawn, not the label's box (which spans the dialog).
  int textX = 0, textY = 0, ignored = 0;
  title->get_layout_offsets(textX, textY);
  title->translate_coordinates(*dialog, textX - title->get_allocation().get_x(), 0, textX, ignored);
  const Pango::Rectangle text = title->get_layout()->get_pixel_logical_extents();
  const Gdk::Rectangle cancelBox = box(*cancel), loginBox = box(*loginNew), rowBox = box(*lastRow);
  const auto centre = [](const Gdk::Rectangle& r) { return r.get_x() + r.get_width() / 2; };
  const struct Case {
    const char* what;
    int measured, expected, tolerance;
  } cases[] = {
      {"dialog width", width, ulo::UloDialog::kMaxWidth, 0},
      {"title's centre", textX + text.get_x() + text.get_width() / 2, width / 2, 2},
      {"Cancel in the middle of the first half", centre(cancelBox), width / 4, 12},
      {"the sign-in of a new account in the middle of the second half", centre(loginBox), 3 * width / 4, 12},
      {"actions on one line", cancelBox.get_y() + cancelBox.get_height() / 2,
       loginBox.get_y() + loginBox.get_height() / 2, 1},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.measured, c.expected, c.tolerance) << c.what;
  EXPECT_GE(cancelBox.get_y(), rowBox.get_y() + rowBox.get_height()) << "the actions stand below the rows";
  drawBoth("switch-dialog-frame");
  gtk::pressKey(window, GDK_KEY_Escape);
  settle();
  EXPECT_EQ(named("SwitchDialog"), nullptr);
}

// The update notice is the toolkit's dialog: its title on top, its text between blank lines and inset by
// the base spacing on every side, its actions text buttons. A long description scrolls inside it, so its
// buttons stay in the window.
TEST_F(SettingsPagesGuiTest, TheUpdateNoticesTextIsInsetOnEverySideBetweenBlankLines) {
  db::ChangelogData release;
  release.version = release.linuxVersion = "1.3.0";
  release.linuxUrl = "https://example.org/murmel-1.3.0.tar.gz";
  std::string longText;
  for (int line = 1; line <= 120; ++line) longText += "Change " + std::to_string(line) + " of this release.\n";
  release.updateDesc = longText;
  (void)changelog::ChangelogDialog::open(*container, release, false);
  settle();
  auto* tall = dynamic_cast<ulo::UloDialog*>(named("ChangelogDialog"));
  ASSERT_NE(tall, nullptr) << "the toolkit's dialog";
  EXPECT_LE(tall->get_allocated_height(), ulo::UloDialog::kMaxHeight);
  for (const char* action : {"cancel", "update"}) {
    SCOPED_TRACE(action);
    auto* button = dynamic_cast<ulo::UloButton*>(gtk::findButton(*tall, action));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->look(), ulo::UloButton::Look::text);
    int x = 0, y = 0;
    ASSERT_TRUE(button->translate_coordinates(window, 0, 0, x, y));
    EXPECT_LE(y + button->get_allocated_height(), window.get_allocated_height()) << "in the window";
  }
  EXPECT_NE(gtk::find<Gtk::Label>(*tall, [](Gtk::Label& l) {
              return l.get_text() == "New Update Available" && l.get_style_context()->has_class("title-large");
            }),
            nullptr);
  drawBoth("update-notice-long");
  gtk::pressKey(window, GDK_KEY_Escape);
  settle();
  ASSERT_EQ(named("ChangelogDialog"), nullptr);

  release.updateDesc = "Settings pages, the update notice and the about page.";
  release.linuxUpdateDesc = "Builds for Debian 12.";
  (void)changelog::ChangelogDialog::open(*container, release, false);
  settle();
  Gtk::Widget* notice = named("ChangelogDialog");
  ASSERT_NE(notice, nullptr);
  auto* text = gtk::find<Gtk::Label>(
      *notice, [](Gtk::Label& l) { return l.get_style_context()->has_class("title-medium"); });
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->get_text(),
            "\nSettings pages, the update notice and the about page.\nBuilds for Debian 12.\n");
  const int base = static_cast<int>(
      ulo::UloSpacingThemeExtension::spacing(container->read(brindleThemeProvider).themeData()).base);
  EXPECT_EQ((std::array<int, 4>{text->get_margin_start(), text->get_margin_top(), text->get_margin_end(),
                                text->get_margin_bottom()}),
            (std::array<int, 4>{base, base, base, base}));
  drawBoth("update-notice-text");
  gtk::pointerClick(*gtk::findButton(*notice, "cancel"));
  settle();
  EXPECT_EQ(named("ChangelogDialog"), nullptr);
}

// The media page's information rows show switches that are on like any other (not dimmed), which a click
// leaves on; two gaps of the base spacing stand between the playback mode row and its minute slider.
TEST_F(SettingsPagesGuiTest, TheMediaPagesInformationSwitchesAreOnAndTwoGapsLeadToTheSlider) {
  router().go("/a/settings/media");
  settle();
  auto* media = dynamic_cast<MediaSettingsPage*>(named("MediaSettingsPage"));
  ASSERT_NE(media, nullptr);
  const MediaPreferences before = container->read(mediaPreferencesProvider);
  for (const char* key : {"imageDownload", "videoDownload", "dragImage"}) {
    SCOPED_TRACE(key);
    Gtk::Switch& toggle = media->switchRow(key).toggle();
    EXPECT_TRUE(toggle.get_active());
    EXPECT_TRUE(toggle.is_sensitive()) << "drawn as an ordinary switch, not dimmed";
    EXPECT_EQ(toggle.get_state_flags() & Gtk::STATE_FLAG_INSENSITIVE, Gtk::StateFlags(0));
    gtk::pointerClick(media->switchRow(key));
    settle();
    EXPECT_TRUE(toggle.get_active()) << "a click leaves it on";
    EXPECT_TRUE(toggle.get_state());
  }
  EXPECT_EQ(container->read(mediaPreferencesProvider), before);

  const int base = static_cast<int>(
      ulo::UloSpacingThemeExtension::spacing(container->read(brindleThemeProvider).themeData()).base);
  ASSERT_NE(media->minutes(), nullptr);
  int x = 0, y = 0;
  ASSERT_TRUE(media->minutes()->translate_coordinates(media->playMode(), 0, 0, x, y));
  EXPECT_EQ(y - media->playMode().get_allocated_height(), 2 * base);
  drawBoth("media-information-rows");
}

// The copy row leads with our own picture of a long press, read from the program's pictures.
TEST_F(SettingsPagesGuiTest, TheCopyRowLeadsWithAPictureOfALongPress) {
  router().go("/a/settings/general");
  settle();
  auto* general = dynamic_cast<GeneralSettingsPage*>(named("GeneralSettingsPage"));
  ASSERT_NE(general, nullptr);
  auto* picture = gtk::find<SvgPicture>(general->switchRow("listCopyMode"), [](SvgPicture&) { return true; });
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(picture->loaded());
  EXPECT_EQ(picture->get_allocated_width(), 20);
  EXPECT_EQ(picture->get_allocated_height(), 20);
}

// Where a page's list stands in its scrolled view: the general list keeps one more base spacing before its
// first card and after its last, the media list one more before its first; the action order's rows start
// below the home pages' top room (none with the bar at the bottom) and a small gap, from edge to edge.
TEST_F(SettingsPagesGuiTest, EachListKeepsItsGapsToTheEdgesOfItsView) {
  const auto& spacing = ulo::UloSpacingThemeExtension::spacing(container->read(brindleThemeProvider).themeData());
  const int base = static_cast<int>(spacing.base), small = static_cast<int>(spacing.small);
  struct Case {
    const char* location;
    const char* page;
    int top, bottom, side;
  };
  for (const Case& c : {Case{"/a/settings/general", "GeneralSettingsPage", 2 * base, 2 * base, base},
                        Case{"/a/settings/media", "MediaSettingsPage", 2 * base, base, base},
                        Case{"/a/settings/customBottomActionButton", "CustomBottomActionButtonPage", small, 0, 0}}) {
    SCOPED_TRACE(c.location);
    router().go(c.location);
    settle();
    auto* frame = dynamic_cast<SettingsPageFrame*>(named(c.page));
    ASSERT_NE(frame, nullptr);
    Gtk::Box& column = frame->column();
    // The entries that show something (the cards, or the action order's rows); an empty one only spaces them.
    std::vector<Gtk::Widget*> cards;
    for (Gtk::Widget* entry : column.get_children()) {
      if (entry->get_name() != "gap" && entry->get_name() != "home-top-padding") cards.push_back(entry);
    }
    ASSERT_FALSE(cards.empty());
    const auto inView = [&](Gtk::Widget& w) {
      int x = 0, y = 0;
      (void)w.translate_coordinates(column, 0, 0, x, y);
      return std::pair{x + column.get_margin_start(), y + column.get_margin_top()};
    };
    int minimum = 0, contentHeight = 0;  // with the column's margins
    column.get_preferred_height_for_width(column.get_allocated_width(), minimum, contentHeight);
    // The app bar floats over the top of the view, which keeps room for it above the list.
    auto* floating = gtk::find<ulo::FloatingAppBar>(*frame, [](ulo::FloatingAppBar&) { return true; });
    ASSERT_NE(floating, nullptr);
    const int bar = floating->bar().get_allocated_height();
    const auto [firstX, firstY] = inView(*cards.front());
    const auto [lastX, lastY] = inView(*cards.back());
    EXPECT_EQ(firstY - bar, c.top) << "between the app bar and the first card";
    EXPECT_EQ(contentHeight - (lastY + cards.back()->get_allocated_height()), c.bottom) << "below the last card";
    EXPECT_EQ(firstX, c.side) << "before the cards";
    const int viewWidth = column.get_margin_start() + column.get_allocated_width() + column.get_margin_end();
    EXPECT_EQ(viewWidth - (firstX + cards.front()->get_allocated_width()), c.side) << "after the cards";
  }
  drawBoth("action-button-edges");
}

// The action order's rows follow each other without gaps; each icon stands on a transparent button.
TEST_F(SettingsPagesGuiTest, TheActionOrdersRowsTouchAndTheirIconsStandOnTransparentButtons) {
  router().go("/a/settings/customBottomActionButton");
  settle();
  auto* order = dynamic_cast<CustomBottomActionButtonPage*>(named("CustomBottomActionButtonPage"));
  ASSERT_NE(order, nullptr);
  const std::vector<Gtk::Widget*> rows = order->rows();
  ASSERT_EQ(rows.size(), 7u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    if (i > 0) {
      const Gtk::Allocation above = rows[i - 1]->get_allocation();
      EXPECT_EQ(rows[i]->get_allocation().get_y(), above.get_y() + above.get_height()) << "no gap between rows";
    }
    auto* button = gtk::find<ulo::UloButton>(*rows[i], [](ulo::UloButton& b) { return b.get_name() == "action-icon"; });
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->look(), ulo::UloButton::Look::transparent);
    auto* icon = gtk::find<Gtk::Image>(*button, [](Gtk::Image&) { return true; });
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->get_pixel_size(), 20);
  }
  // The outlined pictures: a comment bubble for the replies, a heart, stacked bookmarks.
  std::vector<std::string> icons;
  for (Gtk::Widget* row : rows) {
    auto* icon = gtk::find<Gtk::Image>(*row, [](Gtk::Image&) { return true; });
    icons.push_back(icon->property_icon_name().get_value());
  }
  EXPECT_EQ(icons, (std::vector<std::string>{
                       std::string(ulo::iconName(ulo::UloIcon::reply)), std::string(ulo::iconName(ulo::UloIcon::comment)),
                       std::string(ulo::iconName(ulo::UloIcon::retweet)),
                       std::string(ulo::iconName(ulo::UloIcon::favoriteOutline)),
                       std::string(ulo::iconName(ulo::UloIcon::bookmarkOutline)),
                       std::string(ulo::iconName(ulo::UloIcon::share)),
                       std::string(ulo::iconName(ulo::UloIcon::translate))}));
  const std::vector<std::string> stored = container->read(bottomActionButtonListProvider);
  gtk::pointerClick(*gtk::find<ulo::UloButton>(*rows[0], [](ulo::UloButton&) { return true; }));
  settle();
  EXPECT_EQ(container->read(bottomActionButtonListProvider), stored) << "the icon's tap does nothing";
  drawBoth("action-button-rows");

  // The keys move a focused row as the custom theme's colours move: Alt with an arrow (Ctrl scrolls).
  std::vector<std::string> moved = stored;
  std::swap(moved[0], moved[1]);
  Gtk::Widget* first = named(stored[0]);
  ASSERT_NE(first, nullptr);
  first->grab_focus();
  gtk::pressKey(window, GDK_KEY_Down, GDK_CONTROL_MASK);
  settle();
  EXPECT_EQ(container->read(bottomActionButtonListProvider), stored) << "Ctrl+Down moves nothing";
  named(stored[0])->grab_focus();
  gtk::pressKey(window, GDK_KEY_Down, GDK_MOD1_MASK);
  settle();
  EXPECT_EQ(container->read(bottomActionButtonListProvider), moved);
}

TEST_F(SettingsPagesGuiTest, AClickOnASwitchsKnobChangesItsSettingOnce) {
  // The knob itself, pressed through the X server: the switch's toggle and the row's handler are one
  // change (were both to run, the setting would flip twice and stay as it was). Then the row's text.
  struct Case {
    const char* location;
    const char* key;
  };
  for (const Case& c : {Case{"/a/settings/general", "performanceMode"}, Case{"/a/settings/general", "listCopyMode"},
                        Case{"/a/settings/media", "cropImage"}, Case{"/a/settings/media", "hidePossiblySensitive"}}) {
    SCOPED_TRACE(c.key);
    router().go(c.location);
    settle();
    const auto row = [&]() -> ulo::UloSwitchTile& {
      if (auto* general = dynamic_cast<GeneralSettingsPage*>(named("GeneralSettingsPage"))) return general->switchRow(c.key);
      return dynamic_cast<MediaSettingsPage*>(named("MediaSettingsPage"))->switchRow(c.key);
    };
    const bool before = row().toggle().get_active();
    Gtk::Switch& knob = row().toggle();
    // The knob lies at the end its state names (left while off, in a left-to-right interface).
    gtk::pointerClick(knob, before ? knob.get_allocated_width() * 3 / 4 : knob.get_allocated_width() / 4,
                      knob.get_allocated_height() / 2);
    settle();
    EXPECT_EQ(prefs->getBool(c.key), std::optional<bool>(!before)) << "a click on the knob";
    EXPECT_EQ(row().toggle().get_active(), !before);
    EXPECT_EQ(row().toggle().get_state(), !before) << "the switch is drawn wholly in its new state";
    gtk::pointerClick(row(), row().get_allocated_width() / 4, row().get_allocated_height() / 2);
    settle();
    EXPECT_EQ(prefs->getBool(c.key), std::optional<bool>(before)) << "a click on the row's text";
  }
}

TEST_F(SettingsPagesGuiTest, ACardsChevronAndItsTitleRowEachOpenAndCloseItOnce) {
  // Every expansion card of the settings pages, the translation engines' among them: the chevron pressed
  // through the X server is one toggle (the chevron's and its title row's handlers both running would
  // leave the card as it was), then the row's title is another.
  for (const auto& [location, page] : std::vector<std::pair<std::string, std::string>>{
           {"/a/settings", "SettingsPage"},
           {"/a/settings/general", "GeneralSettingsPage"},
           {"/a/settings/display", "DisplaySettingsPage"},
           {"/a/settings/language", "TranslateSettingsPage"}}) {
    router().go(location);
    settle();
    ASSERT_NE(named(page), nullptr);
    std::vector<ulo::ExpansionCard*> cards;
    gtk::find<ulo::ExpansionCard>(*named(page), [&](ulo::ExpansionCard& card) {
      cards.push_back(&card);
      return false;
    });
    ASSERT_FALSE(cards.empty()) << location;
    for (std::size_t i = 0; i < cards.size(); ++i) {
      SCOPED_TRACE(location + " card " + std::to_string(i));
      ulo::ExpansionCard& card = *cards[i];
      const bool before = card.collapsed();
      gtk::pointerClick(card.toggleButton());
      settle();
      EXPECT_EQ(card.collapsed(), !before) << "a click on the chevron";
      Gtk::Widget& titleRow = *card.get_children().front();
      gtk::pointerClick(titleRow, titleRow.get_allocated_width() / 4, titleRow.get_allocated_height() / 2);
      settle();
      EXPECT_EQ(card.collapsed(), before) << "a click on the title row";
    }
  }
}

TEST_F(SettingsPagesGuiTest, ASwitchRowsHoverHighlightCoversItsIcon) {
  router().go("/a/settings/general");
  settle();
  auto* general = dynamic_cast<GeneralSettingsPage*>(named("GeneralSettingsPage"));
  ASSERT_NE(general, nullptr);
  ulo::UloSwitchTile& row = general->switchRow("listCopyMode");
  Gtk::Widget* card = &row;
  while (card != nullptr && !card->get_style_context()->has_class("card")) card = card->get_parent();
  ASSERT_NE(card, nullptr);
  // Its leading picture (our drawing of a long press).
  auto* icon = gtk::find<Gtk::Widget>(*card, [](Gtk::Widget& w) {
    return w.get_mapped() && (dynamic_cast<Gtk::Image*>(&w) != nullptr || dynamic_cast<SvgPicture*>(&w) != nullptr);
  });
  ASSERT_NE(icon, nullptr) << "the row's leading icon";
  // Just before the icon, in the gap the row keeps at its start.
  int x = 0, y = 0;
  ASSERT_TRUE(icon->translate_coordinates(window, -2, icon->get_allocated_height() / 2, x, y));
  const auto colourAt = [&](const Cairo::RefPtr<Cairo::ImageSurface>& shot) {
    const unsigned char* p = shot->get_data() + y * shot->get_stride() + x * 4;
    return std::tuple{p[0], p[1], p[2]};
  };
  const auto still = colourAt(gtk::drawToPng(window, "settings-switch-row-rest-light.png"));
  // The pointer over the row's title, through the X server.
  const auto over = gtk::detail::screenPoint(row, row.get_allocated_width() / 3, row.get_allocated_height() / 2);
  ASSERT_TRUE(over);
  ASSERT_TRUE(testing::xvfb::movePointer(over->first, over->second));
  ASSERT_TRUE(testing::runUntil([&] { return (row.get_state_flags() & Gtk::STATE_FLAG_PRELIGHT) != 0; }));
  settle();
  EXPECT_NE(colourAt(gtk::drawToPng(window, "settings-switch-row-hover-light.png")), still)
      << "the highlight leaves out the icon";
  EXPECT_TRUE(icon->is_ancestor(row));
  ASSERT_TRUE(testing::xvfb::movePointer(0, 0));
}

TEST_F(SettingsPagesGuiTest, ControlsStoreAtOnce) {
  router().go("/a/settings/general");
  settle();
  auto* general = dynamic_cast<GeneralSettingsPage*>(named("GeneralSettingsPage"));
  ASSERT_NE(general, nullptr);
  general->maxLines().moveTo(3);
  EXPECT_EQ(prefs->getInt(kListMaxLineKey), 3);
  general->maxLines().moveTo(3.2);  // within the same stop: nothing new
  general->maxLines().moveTo(0);
  EXPECT_EQ(prefs->getInt(kListMaxLineKey), 0);
  gtk::pointerClick(general->switchRow("performanceMode"));
  EXPECT_EQ(prefs->getBool("performanceMode"), false);
  // Automatic translation asks first, both ways; Cancel keeps the switch.
  gtk::pointerClick(general->switchRow("autoTransateTweets"));
  settle();
  ASSERT_NE(named("alert-dialog"), nullptr);
  gtk::pointerClick(*gtk::findButton(*named("alert-dialog"), "Cancel"));
  settle();
  EXPECT_FALSE(container->read(generalPreferencesProvider).autoTransateTweets);
  gtk::pointerClick(general->switchRow("autoTransateTweets"));
  settle();
  gtk::pointerClick(*gtk::findButton(*named("alert-dialog"), "Confirm"));
  settle();
  EXPECT_TRUE(container->read(generalPreferencesProvider).autoTransateTweets);
  EXPECT_TRUE(general->switchRow("autoTransateTweets").toggle().get_active());

  router().go("/a/settings/media");
  settle();
  auto* media = dynamic_cast<MediaSettingsPage*>(named("MediaSettingsPage"));
  ASSERT_NE(media, nullptr);
  ASSERT_NE(media->minutes(), nullptr) << "the automatic mode shows its minute slider";
  media->minutes()->moveTo(0);
  EXPECT_EQ(prefs->getInt("playM3u8Minutes"), 0);
  settle();  // the mode row, which names the minutes, is made anew on the next idle turn
  gtk::pointerClick(media->switchRow("imageDownload"));  // an information row changes nothing
  EXPECT_TRUE(media->switchRow("imageDownload").toggle().get_active());
  gtk::pointerClick(media->playMode());
  settle();
  const auto modes = gtk::shown<ulo::UloRadioTile>(*app);
  ASSERT_EQ(modes.size(), 3u);
  gtk::pointerClick(*modes[1]);
  settle();
  EXPECT_EQ(prefs->getInt("playSource"), 1);
  EXPECT_EQ(media->minutes(), nullptr) << "the fast mode has no minute slider";

  router().go("/a/settings/clear");
  settle();
  auto* clear = dynamic_cast<ClearPage*>(named("ClearPage"));
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(clear->row().subtitleLabel()->get_text(), "Bookmark count: 0");
  gtk::pointerClick(clear->row());  // the row itself does nothing; only its button clears
  ASSERT_NE(named<Gtk::Button>("clear-button"), nullptr);
  gtk::pointerClick(*named<Gtk::Button>("clear-button"));
  settle();
  EXPECT_EQ(clear->row().subtitleLabel()->get_text(), "Bookmark count: 0");

  router().go("/a/settings/language");
  settle();
  auto* translate = dynamic_cast<TranslateSettingsPage*>(named("TranslateSettingsPage"));
  ASSERT_NE(translate, nullptr);
  EXPECT_EQ(translate->languageRow().subtitleLabel()->get_text(), "English");
  gtk::pointerClick(translate->engineRow("deepl"));
  settle();
  EXPECT_EQ(prefs->getString("translate_type"), "deepl");
  gtk::pointerClick(translate->languageRow());
  settle();
  auto* search = named<Gtk::Entry>("choice-search");
  ASSERT_NE(search, nullptr);
  search->set_text("deu");
  settle();
  ASSERT_NE(named<ulo::UloRadioTile>("choice:de"), nullptr);
  EXPECT_EQ(named<ulo::UloRadioTile>("choice:fr"), nullptr);
  gtk::pointerClick(*named<ulo::UloRadioTile>("choice:de"));
  settle();
  EXPECT_EQ(prefs->getString("translateLanguage"), "de");
  EXPECT_EQ(translate->languageRow().subtitleLabel()->get_text(), "Deutsch");
  EXPECT_EQ(named("choice-dialog"), nullptr);
}

// What a card shows of the settings, read from the widgets on screen.
struct CardLook {
  double textSize = 0;            // of the card's first text
  std::string time;               // the handle and time line
  std::vector<std::string> actions;  // the action buttons' tooltips, in order
  std::string media;              // the pixels of the media block
};

CardLook lookOf(tweet::TweetCard& card) {
  CardLook look;
  gtk::find<Gtk::Label>(card, [&](Gtk::Label& label) {
    if (label.get_text().empty()) return false;
    if (look.textSize == 0) look.textSize = label.get_style_context()->get_font().get_size() / double(PANGO_SCALE);
    if (look.time.empty() && label.get_text().find(" · ") != std::string::npos) look.time = label.get_text();
    return false;
  });
  gtk::find<Gtk::Button>(card, [&](Gtk::Button& button) {
    const std::string tip = button.get_accessible()->get_name();
    if (!tip.empty() && tip != "More") look.actions.push_back(tip);
    return false;
  });
  if (Gtk::Widget* media = gtk::find<Gtk::Widget>(card, [](Gtk::Widget& w) { return w.get_name() == "tweet-media"; })) {
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, std::max(1, media->get_allocated_width()),
                                               std::max(1, media->get_allocated_height()));
    auto cr = Cairo::Context::create(surface);
    gtk_widget_draw(GTK_WIDGET(media->gobj()), cr->cobj());
    surface->flush();
    look.media.assign(reinterpret_cast<const char*>(surface->get_data()),
                      static_cast<std::size_t>(surface->get_stride() * surface->get_height()));
  }
  return look;
}

TEST_F(SettingsPagesGuiTest, AChangedSettingShowsOnCardsAlreadyOnScreen) {
  // The settings pages are opened first (the home branch keeps them), then the cards' branch is shown
  // and every change below is made through the pages while the cards stay on screen.
  router().go("/a/settings/display");
  settle();
  auto* display = dynamic_cast<DisplaySettingsPage*>(named("DisplaySettingsPage"));
  ASSERT_NE(display, nullptr);
  router().push("/a/settings/media");
  settle();
  auto* media = dynamic_cast<MediaSettingsPage*>(named("MediaSettingsPage"));
  ASSERT_NE(media, nullptr);
  router().push("/a/settings/customBottomActionButton");
  settle();
  auto* order = dynamic_cast<CustomBottomActionButtonPage*>(named("CustomBottomActionButtonPage"));
  ASSERT_NE(order, nullptr);
  router().push("/a/settings/locale");
  settle();
  auto* language = dynamic_cast<LocaleSettingsPage*>(named("LocaleSettingsPage"));
  ASSERT_NE(language, nullptr);

  router().go("/mybookmark");
  settle();
  EXPECT_TRUE(testing::waitForPictures(window));
  auto cards = [&] {
    std::vector<tweet::TweetCard*> out;
    gtk::find<tweet::TweetCard>(*app, [&](tweet::TweetCard& c) {
      if (c.get_is_drawable()) out.push_back(&c);
      return false;
    });
    return out;
  };
  ASSERT_EQ(cards().size(), 3u);
  const CardLook before = lookOf(*cards().front());
  ASSERT_GT(before.textSize, 0);
  ASSERT_FALSE(before.actions.empty());
  (void)gtk::drawToPng(window, "settings-cards-before.png");

  display->fontSize().moveTo(2);
  settle();
  EXPECT_GT(lookOf(*cards().front()).textSize, before.textSize) << "text size";

  // Not pointer clicks: the pages sit in the hidden branch while the cards stay on screen. The action
  // order is stored at once but the cards on screen keep theirs until they are built again.
  const CardLook resized = lookOf(*cards().front());
  order->dragRow(5, -10000);  // share to the top
  settle();
  EXPECT_EQ(lookOf(*cards().front()).actions, before.actions) << "the order on screen stays";

  // A setting the cards follow builds them again: they take the stored order too.
  media->switchRow("hidePossiblySensitive").activate();
  settle();
  const CardLook reordered = lookOf(*cards().front());
  EXPECT_NE(reordered.media, resized.media) << "the sensitive cover is lifted";
  ASSERT_FALSE(reordered.actions.empty());
  EXPECT_EQ(reordered.actions.front(), "Share") << "action order";
  EXPECT_NE(reordered.actions, before.actions);
  (void)gtk::drawToPng(window, "settings-cards-after.png");

  // A new interface language builds the pages again: the cards write their times in it.
  const std::string english = lookOf(*cards().front()).time;
  // The pages of the old language go, with everything they run (they were kept and ran on before).
  bool oldCardGone = false;
  GObject* oldCard = G_OBJECT(cards().front()->gobj());
  const GWeakNotify gone = [](gpointer flag, GObject*) { *static_cast<bool*>(flag) = true; };
  g_object_weak_ref(oldCard, gone, &oldCardGone);
  ASSERT_NE(language->openLanguageDialog(), nullptr);
  settle();
  ASSERT_NE(named<ulo::UloRadioTile>("choice:DE"), nullptr);
  gtk::pointerClick(*named<ulo::UloRadioTile>("choice:DE"));
  settle();
  EXPECT_TRUE(oldCardGone) << "the pages shown in English were kept";
  if (!oldCardGone) g_object_weak_unref(oldCard, gone, &oldCardGone);
  EXPECT_EQ(prefs->getString("localeLanguage"), "DE");
  ASSERT_EQ(cards().size(), 3u);
  EXPECT_NE(lookOf(*cards().front()).time, english) << "interface language";
  (void)gtk::drawToPng(window, "settings-cards-german.png");
  container->read(localePreferencesProvider.notifier()).setLocaleLanguage("");
  settle();
}

}  // namespace
}  // namespace murmel::test
