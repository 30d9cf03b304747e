// The theme page in the light and the dark desktop style: each card in its own theme, the marks and
// borders of the chosen themes, and what a click and the sheet's rows choose.

#include "murmel/settings/theme_settings_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "murmel/testing/floating_bar.h"
#include "theme_page_fixture.h"
#include "ulo/widgets/controls.h"

namespace murmel {
namespace {

class ThemePageTest : public test::ThemePagesTest {
 protected:
  ThemePageTest() { start(R"({"lightThemeId": 0, "darkThemeId": 2})"); }

  ThemeSettingsPage& open() { return show(Gtk::make_managed<ThemeSettingsPage>(*container)); }

  // The names of the rows of the sheet open now (none without one).
  std::vector<std::string> sheetRows() {
    std::vector<std::string> names;
    testing::gtk::find<ulo::UloListTile>(overlay, [&](ulo::UloListTile& tile) {
      names.push_back(tile.get_name());
      return false;
    });
    return names;
  }
};

TEST_F(ThemePageTest, CardsShowTheirThemesAndTheChosenSides) {
  ThemeSettingsPage& shown = open();
  ASSERT_EQ(shown.cards().size(), 18u);
  EXPECT_EQ(shown.cards()[0]->theme().name(), "Fresh Sky");
  EXPECT_TRUE(shown.cards()[0]->selectedLight());
  EXPECT_FALSE(shown.cards()[0]->selectedDark());
  EXPECT_TRUE(shown.cards()[2]->selectedDark());
  draw("theme-page-light.png");

  brightness->change(ulo::Brightness::dark);
  testing::runUntilIdle();
  draw("theme-page-dark.png");
}

// A card's marks, and so its least height, take its theme's icon size, which follows the text size.
TEST_F(ThemePageTest, TheMarksAndTheCardsHeightFollowTheTextSize) {
  for (const int step : {2, -2}) {
    SCOPED_TRACE(step);
    start(R"({"lightThemeId": 0, "darkThemeId": 0, "fontSizeDeltaId": )" + std::to_string(step) + "}");
    ThemeSettingsPage page(*container);
    ThemeCard& card = *page.cards()[0];  // "Fresh Sky": both marks
    const double iconSize = card.theme().themeData().iconTheme.size;
    ASSERT_NE(iconSize, 20) << "the text size changes the icon size";
    std::vector<int> marks;
    testing::gtk::find<Gtk::Image>(card, [&](Gtk::Image& mark) {
      marks.push_back(mark.get_pixel_size());
      return false;
    });
    EXPECT_EQ(marks, (std::vector<int>{static_cast<int>(iconSize), static_cast<int>(iconSize)}));
    int width = 0, height = 0;
    card.get_size_request(width, height);
    EXPECT_EQ(height, static_cast<int>(iconSize + 2 + 2 * card.theme().padding()));
  }
}

// The app bar floats over the theme cards: it scrolls away with them and comes back as the reader scrolls
// back (pictures of the page scrolled back near its foot in both styles).
TEST_F(ThemePageTest, TheAppBarFloatsOverTheCards) {
  window.set_default_size(560, 400);
  ThemeSettingsPage& shown = open();
  EXPECT_TRUE(testing::appBarFloats(shown, false, [&] {
    draw("theme-page-scrolled-light.png");
    brightness->change(ulo::Brightness::dark);
    testing::runUntilIdle();
    draw("theme-page-scrolled-dark.png");
  }));
}

TEST_F(ThemePageTest, AClickChoosesForTheCurrentStyleAndTheSheetForEitherSide) {
  ThemeSettingsPage& shown = open();
  brightness->change(ulo::Brightness::dark);
  testing::runUntilIdle();
  testing::gtk::scrollIntoView(*shown.cards()[3]);
  testing::gtk::pointerClick(*shown.cards()[3]);  // "Sunset Glow" while the desktop is dark
  EXPECT_EQ(container->read(themePreferencesProvider).darkThemeId, 3);
  EXPECT_EQ(container->read(themePreferencesProvider).lightThemeId, 0);
  EXPECT_EQ(store->getInt("darkThemeId"), 3);
  EXPECT_FALSE(store->contains("lightThemeId") && store->getInt("lightThemeId") != 0);
  EXPECT_TRUE(shown.cards()[3]->selectedDark());
  EXPECT_FALSE(shown.cards()[2]->selectedDark());
  EXPECT_EQ(container->read(brindleThemeProvider).name(), "Sunset Glow");  // the window follows at once

  brightness->change(ulo::Brightness::light);
  testing::runUntilIdle();
  testing::gtk::scrollIntoView(*shown.cards()[6]);
  testing::gtk::pointerClick(*shown.cards()[6]);
  EXPECT_EQ(container->read(themePreferencesProvider).lightThemeId, 6);
  EXPECT_EQ(container->read(themePreferencesProvider).darkThemeId, 3);
  EXPECT_EQ(container->read(brindleThemeProvider).name(), "Arctic Frost");
}

// The chosen theme's card is outlined by a line one pixel wide, in its primary colour: the pixel inside it
// is the card's own white.
TEST_F(ThemePageTest, TheChosenCardsBorderIsOnePixelWide) {
  ThemeSettingsPage& shown = open();
  ThemeCard& card = *shown.cards()[0];  // "Fresh Sky", chosen for the light style
  testing::runUntilIdle();
  const int w = card.get_allocated_width();
  const int h = card.get_allocated_height();
  ASSERT_GT(w, 4);
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, w, h);
  gtk_widget_draw(GTK_WIDGET(card.gobj()), Cairo::Context::create(surface)->cobj());
  surface->flush();
  const auto rgb = [&](int x, int y) {
    const unsigned char* p = surface->get_data() + y * surface->get_stride() + x * 4;  // B, G, R, A
    return std::array<int, 3>{p[2], p[1], p[0]};
  };
  EXPECT_NE(rgb(0, h / 2), (std::array<int, 3>{255, 255, 255})) << "the border";
  EXPECT_EQ(rgb(1, h / 2), (std::array<int, 3>{255, 255, 255})) << "inside the border";
  EXPECT_EQ(rgb(w - 2, h / 2), (std::array<int, 3>{255, 255, 255})) << "inside the border";
}

// A click changes the borders over the page's short animation: the new choice's border fades in to its
// primary colour and the old one's fades out, neither at once. The page's first borders stand at once.
TEST_F(ThemePageTest, TheBorderChangeAnimatesWithTheShortDuration) {
  auto settings = Gtk::Settings::get_default();
  const bool animations = settings->property_gtk_enable_animations();
  settings->property_gtk_enable_animations() = true;
  ThemeSettingsPage& shown = open();
  const ulo::ThemeData& pageTheme = container->read(brindleThemeProvider).themeData();
  const double shortMs =
      std::chrono::duration<double, std::milli>(ulo::UloAnimationThemeExtension::animation(pageTheme).short_)
          .count();
  ThemeCard& before = *shown.cards()[0];  // "Fresh Sky", chosen for the light style
  ThemeCard& after = *shown.cards()[3];   // "Sunset Glow"
  EXPECT_FALSE(before.borderChanging());
  EXPECT_EQ(before.border(), before.theme().colors().primary);
  EXPECT_EQ(after.border().alpha(), 0);

  testing::gtk::scrollIntoView(after);
  testing::runUntilIdle();
  const gint64 start = g_get_monotonic_time();
  testing::gtk::pointerClick(after);
  ASSERT_EQ(container->read(themePreferencesProvider).lightThemeId, 3);
  EXPECT_TRUE(after.borderChanging());
  EXPECT_TRUE(before.borderChanging());
  std::vector<int> fadingIn;
  ASSERT_TRUE(testing::runUntil([&] {
    fadingIn.push_back(after.border().alpha());
    return !after.borderChanging() && !before.borderChanging();
  }));
  const double elapsedMs = static_cast<double>(g_get_monotonic_time() - start) / 1000.0;
  EXPECT_EQ(after.border(), after.theme().colors().primary);
  EXPECT_EQ(before.border().alpha(), 0);
  EXPECT_TRUE(std::ranges::any_of(fadingIn, [](int a) { return a > 0 && a < 255; }))
      << "seen between the two";
  EXPECT_GE(elapsedMs, 0.9 * shortMs) << "the short duration";
  settings->property_gtk_enable_animations() = animations;
}

// The page offers the predefined themes only: an account's stored custom themes get no card, there is no
// way to a new one, and a card's sheet only chooses the sides. The page's title is its own English word.
TEST_F(ThemePageTest, StoredCustomThemesAreNotOffered) {
  auto& notifier = container->read(themePreferencesProvider.notifier());
  notifier.addCustomTheme(predefinedThemeData()[4].copyWith({.name = std::string("Moss")}), std::nullopt, false, false);
  S::load(l10n::Locale{"de", std::nullopt, std::nullopt});
  ThemeSettingsPage& shown = open();
  S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  std::vector<std::string> cards;
  testing::gtk::find<ThemeCard>(shown, [&](ThemeCard& card) {
    cards.push_back(card.theme().name());
    return false;
  });
  EXPECT_EQ(cards.size(), 18u);
  EXPECT_EQ(std::count(cards.begin(), cards.end(), "Moss"), 0);
  EXPECT_EQ(testing::gtk::find<Gtk::Widget>(shown, [](Gtk::Widget& w) { return w.get_name() == "new-custom-theme"; }),
            nullptr);
  for (const char* text : {"custom themes", "new custom theme"}) EXPECT_EQ(testing::gtk::findLabel(shown, text), nullptr);
  EXPECT_NE(testing::gtk::findLabel(shown, "theme"), nullptr) << "the title, in German too";

  testing::gtk::scrollIntoView(*shown.cards()[3]);
  testing::gtk::pointerClick(*shown.cards()[3], 3);  // the right button opens its sheet
  testing::runUntilIdle();
  std::vector<std::string> rows;
  testing::gtk::find<ulo::UloListTile>(overlay, [&](ulo::UloListTile& tile) {
    rows.push_back(tile.get_name());
    return false;
  });
  EXPECT_EQ(rows, (std::vector<std::string>{"select-light", "select-dark"}));
}

// Holding the left button down on a card is its long press: the sheet opens, and letting go chooses nothing.
TEST_F(ThemePageTest, AHeldPressOpensTheCardsSheet) {
  ThemeSettingsPage& shown = open();
  testing::gtk::scrollIntoView(*shown.cards()[3]);
  testing::runUntilIdle();
  const auto point = testing::gtk::detail::screenPoint(*shown.cards()[3], 20, 20);
  ASSERT_TRUE(point);
  ASSERT_TRUE(testing::xvfb::movePointer(point->first, point->second));
  ASSERT_TRUE(testing::xvfb::pointerButton(1, true));
  EXPECT_TRUE(testing::runUntil([&] { return !sheetRows().empty(); })) << "no sheet while held";
  ASSERT_TRUE(testing::xvfb::pointerButton(1, false));
  testing::runUntilIdle();
  EXPECT_EQ(sheetRows(), (std::vector<std::string>{"select-light", "select-dark"}));
  EXPECT_EQ(container->read(themePreferencesProvider).lightThemeId, 0);
}

// A press of the first button in the middle of `card`, or its release, stamped `time` by the display
// server (milliseconds of its clock), handled now.
void buttonAt(ThemeCard& card, GdkEventType type, guint32 time) {
  // The card's own input window, over its place in the page's window.
  GdkWindow* window = nullptr;
  for (GList* child = gdk_window_peek_children(card.get_window()->gobj()); child != nullptr; child = child->next) {
    gpointer owner = nullptr;
    gdk_window_get_user_data(GDK_WINDOW(child->data), &owner);
    if (owner == card.gobj()) window = GDK_WINDOW(child->data);
  }
  ASSERT_NE(window, nullptr);
  GdkEvent* event = gdk_event_new(type);
  event->button.window = GDK_WINDOW(g_object_ref(window));
  event->button.button = 1;
  event->button.x = card.get_allocated_width() / 2.0;
  event->button.y = card.get_allocated_height() / 2.0;
  int ox = 0, oy = 0;
  gdk_window_get_origin(window, &ox, &oy);
  event->button.x_root = ox + event->button.x;
  event->button.y_root = oy + event->button.y;
  event->button.time = time;
  gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// On a busy machine the main loop may handle a press, be held up, and find the long-press time passed and
// the release waiting, or find a press and its release waiting together. How long the button was down in
// the display server's time decides, not which of the long press's timer and the release is handled
// first: a press of 100 ms whose release is handled only after the timer has had its turn chooses the
// card's theme (no sheet), and a press held 800 ms whose release is handled at once opens the sheet
// (and chooses nothing).
TEST_F(ThemePageTest, HowLongThePressLastedDecidesOnABusyMachine) {
  using namespace std::chrono_literals;
  struct Case {
    const char* what;
    std::chrono::milliseconds lasted;
    bool releaseHandledLate;
    bool sheet;
  };
  for (const Case& c : {Case{"a click whose release waited", 100ms, true, false},
                        Case{"a held press handled with its release", 800ms, false, true}}) {
    SCOPED_TRACE(c.what);
    start(R"({"lightThemeId": 0, "darkThemeId": 2})");
    ThemeSettingsPage& shown = open();
    ThemeCard& card = *shown.cards()[3];
    testing::gtk::scrollIntoView(card);
    testing::runUntilIdle();
    constexpr guint32 kPressed = 5'000'000;
    buttonAt(card, GDK_BUTTON_PRESS, kPressed);
    if (c.releaseHandledLate) {
      // The release is read only after the long-press time has run out and its timer had its turn (the
      // machine busy elsewhere).
      ASSERT_TRUE(card.pressWatch().timing());
      ASSERT_TRUE(testing::runUntil([&] { return !card.pressWatch().timing(); }));
    }
    buttonAt(card, GDK_BUTTON_RELEASE, kPressed + static_cast<guint32>(c.lasted.count()));
    testing::runUntilIdle();
    EXPECT_EQ(!sheetRows().empty(), c.sheet);
    EXPECT_EQ(container->read(themePreferencesProvider).lightThemeId, c.sheet ? 0 : 3);
    overlay.remove();
  }
}

// An account that never chose a theme has "Fresh Sky" on both sides: its card carries the sun and the
// moon, and the window shows it in the dark desktop style as in the light one.
class NewAccountThemePageTest : public test::ThemePagesTest {
 protected:
  NewAccountThemePageTest() { start("{}"); }
};

TEST_F(NewAccountThemePageTest, FreshSkyCarriesBothMarksInEitherStyle) {
  ThemeSettingsPage& shown = show(Gtk::make_managed<ThemeSettingsPage>(*container));
  for (const ulo::Brightness style : {ulo::Brightness::light, ulo::Brightness::dark}) {
    brightness->change(style);
    testing::runUntilIdle();
    EXPECT_TRUE(shown.cards()[0]->selectedLight());
    EXPECT_TRUE(shown.cards()[0]->selectedDark());
    for (std::size_t k = 1; k < shown.cards().size(); ++k) {
      EXPECT_FALSE(shown.cards()[k]->selectedLight() || shown.cards()[k]->selectedDark()) << k;
    }
    EXPECT_EQ(container->read(brindleThemeProvider).name(), "Fresh Sky");
  }
  draw("theme-page-new-account-dark.png");
}

// Each sun and moon on a card stands in the base spacing on every side: a base spacing from the label's
// own, two between the sun and the moon, one to the card's end, above and below.
TEST_F(NewAccountThemePageTest, EachMarkIsPaddedByTheBaseSpacing) {
  ThemeSettingsPage& shown = show(Gtk::make_managed<ThemeSettingsPage>(*container));
  ThemeCard& card = *shown.cards()[0];  // "Fresh Sky" carries both marks
  testing::runUntilIdle();
  std::vector<Gtk::Image*> marks;
  testing::gtk::find<Gtk::Image>(card, [&](Gtk::Image& image) {
    if (image.get_visible()) marks.push_back(&image);
    return false;
  });
  ASSERT_EQ(marks.size(), 2u);
  auto* label = testing::gtk::find<Gtk::Label>(card, [](Gtk::Label&) { return true; });
  ASSERT_NE(label, nullptr);
  const int base = static_cast<int>(card.theme().padding());
  ASSERT_GT(base, 0);
  // In the card's own coordinates.
  const auto box = [&](Gtk::Widget& w) {
    int x = 0, y = 0;
    w.translate_coordinates(card, 0, 0, x, y);
    return Gdk::Rectangle(x, y, w.get_allocated_width(), w.get_allocated_height());
  };
  const Gdk::Rectangle text = box(*label), sun = box(*marks[0]), moon = box(*marks[1]);
  const int width = card.get_allocated_width(), height = card.get_allocated_height();
  const struct Gap {
    const char* where;
    int measured, expected;
  } gaps[] = {
      {"label to sun", sun.get_x() - (text.get_x() + text.get_width()), 2 * base},
      {"sun to moon", moon.get_x() - (sun.get_x() + sun.get_width()), 2 * base},
      {"moon to the card's end", width - (moon.get_x() + moon.get_width()), base},
      {"above the sun", sun.get_y(), base},
      {"below the sun", height - (sun.get_y() + sun.get_height()), base},
      {"above the moon", moon.get_y(), base},
      {"below the moon", height - (moon.get_y() + moon.get_height()), base},
  };
  for (const Gap& gap : gaps) EXPECT_EQ(gap.measured, gap.expected) << gap.where;
  draw("theme-page-marks-light.png");
  brightness->change(ulo::Brightness::dark);
  testing::runUntilIdle();
  draw("theme-page-marks-dark.png");
}

TEST(ThemeLabels, PredefinedNamesShowTheirLabels) {
  S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  EXPECT_EQ(themeLabel("Fresh Sky"), "Light theme");
  EXPECT_EQ(themeLabel("Dark Ocean"), "Blue Serenity");
  EXPECT_EQ(themeLabel("Mystic Night"), "Dark Night Violet");
  EXPECT_EQ(themeLabel("Mine"), "Mine");
}

}  // namespace
}  // namespace murmel
