// The custom theme editor: drawn in the theme being edited, every colour through the picker, the name
// rule, the background colours' limits and moves, saving for the desktop's style, and the question
// before unsaved changes are left.

#include "murmel/settings/custom_theme_page.h"

#include <gtest/gtest.h>

#include "murmel/l10n/s.h"

#include "murmel/settings/custom_theme_notifier.h"
#include "murmel/theme/default_themes.h"
#include "murmel/testing/floating_bar.h"
#include "theme_page_fixture.h"
#include "ulo/color/color.h"
#include "ulo/widgets/color_picker.h"

namespace murmel {
namespace {

using Property = CustomThemePage::ColorProperty;

class CustomThemePageTest : public test::ThemePagesTest {
 protected:
  // `stored`: the preference file; `themeId`: the theme edited (none: a new one).
  CustomThemePage& open(const std::string& stored, std::optional<std::int64_t> themeId = std::nullopt) {
    start(stored);
    return show(Gtk::make_managed<CustomThemePage>(*container, themeId, [this] { ++closed; }));
  }

  const CustomThemeNotifier& notifier(std::optional<std::int64_t> themeId = std::nullopt) {
    return container->read(customThemeProvider(themeId).notifier());
  }

  // The picker the row opened.
  ulo::ColorPickerDialog& picker() {
    testing::runUntilIdle();
    auto* dialog = testing::gtk::find<ulo::ColorPickerDialog>(overlay, [](auto&) { return true; });
    EXPECT_NE(dialog, nullptr);
    return *dialog;
  }

  // Scrolls to `control` and clicks it with the pointer.
  static void press(Gtk::Widget& control) {
    testing::gtk::scrollIntoView(control);
    testing::gtk::pointerClick(control);
  }

  // The open picker's "discard" or "select", clicked.
  void pressInPicker(const std::string& label) {
    Gtk::Button* button = testing::gtk::findButton(picker(), label);
    ASSERT_NE(button, nullptr) << label;
    press(*button);
  }

  // Alt+Up or Alt+Down on a background row.
  static void moveKey(Gtk::Widget& row, guint keyval) {
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(row.get_window()->gobj()));
    event->key.keyval = keyval;
    event->key.state = GDK_MOD1_MASK;
    gtk_widget_event(row.gobj(), event);
    gdk_event_free(event);
  }

  static std::string json(const BrindleThemeData& data) {
    std::string out = data.toJsonText();
    std::string escaped;
    for (char c : out) {
      if (c == '"') escaped += '\\';
      escaped += c;
    }
    return escaped;
  }

  int closed = 0;
};

// A new theme copies the theme in use and is not saved until something changes; the picker's moves show
// at once, "discard" puts the colour back, and the page is drawn in the colours being edited.
TEST_F(CustomThemePageTest, ANewThemeFollowsThePickerAndIsDrawnInItsColours) {
  CustomThemePage& page = open("{}");
  EXPECT_EQ(page.nameField().get_text(), "new theme");
  EXPECT_EQ(page.preview().colors().primary, ulo::Color(0xFF216EEE));
  EXPECT_FALSE(page.saveButton().get_sensitive());
  EXPECT_EQ(page.colorRow(Property::primary).subtitle(), "#216eee");
  EXPECT_EQ(page.colorRow(Property::card).subtitle(), "#618de3 · 7%");
  EXPECT_EQ(page.colorRow(Property::statusBar).subtitle(), "transparent");
  EXPECT_EQ(page.colorRow(Property::primary).foreground(), ulo::kWhite);
  EXPECT_EQ(page.colorRow(Property::card).foreground(), ulo::kBlack);  // nearly clear over white
  draw("custom-theme-editor-light.png");

  press(page.colorRow(Property::primary));
  ulo::ColorPickerDialog& dialog = picker();
  EXPECT_EQ(dialog.picker().sliderCount(), 1);  // primary offers no opacity
  dialog.picker().pickInArea(1, 0.4);  // a dark shade of the hue
  const ulo::Color picked = dialog.picker().color();
  EXPECT_NE(picked, ulo::Color(0xFF216EEE));
  EXPECT_EQ(notifier().state().primaryColor, picked.value);
  EXPECT_EQ(page.preview().colors().primary, picked);  // the page follows every move
  EXPECT_TRUE(page.saveButton().get_sensitive());
  pressInPicker("discard");
  testing::runUntilIdle();
  EXPECT_EQ(notifier().state().primaryColor, 0xFF216EEE);
  EXPECT_FALSE(notifier().modified());
  EXPECT_FALSE(page.saveButton().get_sensitive());

  press(page.colorRow(Property::card));
  ulo::ColorPickerDialog& card = picker();
  EXPECT_EQ(card.picker().sliderCount(), 2);  // with opacity
  card.picker().hexField().set_text("4D102030");
  card.picker().hexField().activate();
  pressInPicker("select");
  testing::runUntilIdle();
  EXPECT_EQ(notifier().state().cardColor, 0x4D102030);
  EXPECT_EQ(page.colorRow(Property::card).subtitle(), "#102030 · 30%");
}

TEST_F(CustomThemePageTest, AnInvalidNameKeepsSavingOff) {
  CustomThemePage& page = open("{}");
  press(page.colorRow(Property::secondary));
  picker().picker().pickInArea(0.5, 0.5);
  pressInPicker("select");
  testing::runUntilIdle();
  ASSERT_TRUE(page.saveButton().get_sensitive());
  struct Case {
    std::string typed, kept;
    bool valid;
  };
  for (const Case& c : {Case{"", "", false}, Case{"my.theme", "my.theme", false}, Case{"Mein Thema", "Mein Thema", true},
                        Case{"   ", "   ", true}, Case{"Grün", "Grün", false},
                        Case{"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst", true}}) {
    page.nameField().set_text(c.typed);
    EXPECT_EQ(notifier().state().name, c.kept) << c.typed;  // at most 20 characters
    EXPECT_EQ(page.nameError().get_visible(), !c.valid) << c.typed;
    EXPECT_EQ(page.saveButton().get_sensitive(), c.valid) << c.typed;
  }
}

// The name field shows the name and no hint, also when emptied; a screen reader hears what the field is.
TEST_F(CustomThemePageTest, TheNameFieldShowsNoHint) {
  struct Case {
    const char* name;
    bool dark;
    const char* typed;  // null: the name as the page opened
  };
  for (const Case& c : {Case{"new theme", false, nullptr}, Case{"emptied", false, ""}, Case{"emptied dark", true, ""}}) {
    SCOPED_TRACE(c.name);
    brightness->change(c.dark ? ulo::Brightness::dark : ulo::Brightness::light);
    CustomThemePage& page = open("{}");
    if (c.typed != nullptr) page.nameField().set_text(c.typed);
    testing::runUntilIdle();
    EXPECT_EQ(page.nameField().get_placeholder_text(), "");
    EXPECT_EQ(std::string(page.nameField().get_accessible()->get_name()), S::current().themeName());
    if (c.typed != nullptr) draw(std::string("custom-theme-name-emptied-") + (c.dark ? "dark" : "light") + ".png");
  }
}

// Adding duplicates the last colour up to five, the add tile's place then folding away; the last colour
// cannot go; Alt+arrows move a colour.
TEST_F(CustomThemePageTest, BackgroundColoursKeepTheirLimitsAndMove) {
  CustomThemePage& page = open("{}");
  CustomThemeBackgroundColors& background = page.backgroundColors();
  ASSERT_EQ(background.rows().size(), 1u);
  EXPECT_FALSE(background.removeButtons()[0]->get_sensitive());
  EXPECT_LT(background.handles()[0]->get_opacity(), 1.0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(background.addShown());
    press(background.addTile());
  }
  EXPECT_EQ(background.rows().size(), 5u);
  EXPECT_FALSE(background.addShown());
  // The add tile's place fades and shrinks to nothing, and grows back once a colour goes.
  Gtk::Widget& addPlace = *background.addTile().get_parent();
  EXPECT_TRUE(testing::runUntil([&] { return !addPlace.get_visible() || addPlace.get_allocated_height() == 0; }))
      << "no blank band stays";
  EXPECT_TRUE(background.removeButtons()[0]->get_sensitive());

  // Three colours A, B, C.
  for (const std::size_t last : {4u, 3u}) {
    press(*background.removeButtons()[last]);
    ASSERT_TRUE(testing::runUntil([&] { return background.rows().size() == last; }));
  }
  ASSERT_EQ(background.rows().size(), 3u);
  EXPECT_TRUE(testing::runUntil([&] {
    return addPlace.get_visible() &&
           addPlace.get_allocated_height() == background.addTile().get_allocated_height() +
                                                  background.addTile().get_margin_top();
  }));
  for (std::size_t i = 0; i < 3; ++i) {
    press(*background.rows()[i]);
    picker().picker().hexField().set_text(i == 0 ? "AA0000" : i == 1 ? "00BB00" : "0000CC");
    picker().picker().hexField().activate();
    pressInPicker("select");
    testing::runUntilIdle();
  }
  const std::int64_t a = 0xFFAA0000, b = 0xFF00BB00, c = 0xFF0000CC;
  ASSERT_EQ(notifier().state().backgroundColors, (std::vector<std::int64_t>{a, b, c}));
  EXPECT_TRUE(background.addShown());

  moveKey(*background.rows()[0], GDK_KEY_Down);
  moveKey(*background.rows()[1], GDK_KEY_Down);
  EXPECT_EQ(notifier().state().backgroundColors, (std::vector<std::int64_t>{b, c, a}));
  moveKey(*background.rows()[2], GDK_KEY_Up);
  EXPECT_EQ(notifier().state().backgroundColors, (std::vector<std::int64_t>{b, a, c}));
  moveKey(*background.rows()[0], GDK_KEY_Up);  // the first stays first
  EXPECT_EQ(notifier().state().backgroundColors, (std::vector<std::int64_t>{b, a, c}));
  EXPECT_EQ(page.preview().colors().backgroundColors.front(), ulo::Color(static_cast<std::uint32_t>(b)));
}

// A save chooses the theme for the desktop's current style, for both when the account uses one theme
// for both; it replaces the theme edited, or adds a new one (also for an id that names no theme).
TEST_F(CustomThemePageTest, SavingStoresAndChoosesTheTheme) {
  struct Case {
    ulo::Brightness brightness;
    std::int64_t light, dark;
    bool choosesLight, choosesDark;
  };
  for (const Case& c : {Case{ulo::Brightness::dark, 0, 2, false, true}, Case{ulo::Brightness::light, 0, 2, true, false},
                        Case{ulo::Brightness::dark, 3, 3, true, true}}) {
    SCOPED_TRACE(c.brightness == ulo::Brightness::dark ? "dark" : "light");
    brightness->change(c.brightness);
    CustomThemePage& page = open("{\"lightThemeId\": " + std::to_string(c.light) + ", \"darkThemeId\": " +
                                 std::to_string(c.dark) + "}");
    page.nameField().set_text("Mine");
    press(page.saveButton());
    EXPECT_EQ(closed, 1);
    const ThemePreferences& chosen = container->read(themePreferencesProvider);
    ASSERT_EQ(chosen.customThemes.size(), 1u);
    EXPECT_EQ(chosen.lightThemeId, c.choosesLight ? customThemeId(0) : c.light);
    EXPECT_EQ(chosen.darkThemeId, c.choosesDark ? customThemeId(0) : c.dark);
    EXPECT_EQ(store->getStringList("customThemes").value_or(std::vector<std::string>{}).size(), 1u);
    overlay.remove();
    closed = 0;
  }
}

TEST_F(CustomThemePageTest, AnExistingThemeIsEditedInPlace) {
  const BrindleThemeData first = predefinedThemeData()[5].copyWith({.name = std::string("First")});
  const BrindleThemeData second = predefinedThemeData()[1].copyWith({.name = std::string("Second")});
  CustomThemePage& page = open("{\"customThemes\": [\"" + json(first) + "\", \"" + json(second) + "\"]}", customThemeId(1));
  EXPECT_EQ(page.nameField().get_text(), "Second");
  EXPECT_EQ(page.backgroundColors().rows().size(), 1u);
  page.nameField().set_text("Second again");
  press(page.saveButton());
  const auto& themes = container->read(customBrindleThemesProvider);
  ASSERT_EQ(themes.size(), 2u);
  EXPECT_EQ(themes[0].data, first);
  EXPECT_EQ(themes[1].data, second.copyWith({.name = std::string("Second again")}));
}

TEST_F(CustomThemePageTest, AnIdThatNamesNoThemeIsSavedAsANewTheme) {
  CustomThemePage& page = open("{}", customThemeId(7));
  EXPECT_EQ(page.nameField().get_text(), "new theme");
  page.nameField().set_text("Kept");
  press(page.saveButton());
  ASSERT_EQ(container->read(customBrindleThemesProvider).size(), 1u);
  EXPECT_EQ(container->read(customBrindleThemesProvider)[0].data.name, "Kept");
}

// Leaving asks only while something differs from what the page opened with; "cancel" stays, "discard"
// leaves and stores nothing.
TEST_F(CustomThemePageTest, LeavingWithChangesAsksFirst) {
  CustomThemePage& page = open("{}");
  page.requestLeave();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(page.leaveQuestion(), nullptr);

  page.nameField().set_text("changed");
  page.nameField().set_text("new theme");  // set back by hand: nothing to lose
  page.requestLeave();
  EXPECT_EQ(closed, 2);

  page.nameField().set_text("changed");
  page.requestLeave();
  testing::runUntilIdle();
  EXPECT_EQ(closed, 2);
  ASSERT_NE(page.leaveQuestion(), nullptr);
  ASSERT_NE(testing::gtk::findLabel(overlay, "discard changes?"), nullptr);
  draw("custom-theme-editor-leave-question.png");
  Gtk::Button* cancel = testing::gtk::findButton(overlay, "cancel");
  ASSERT_NE(cancel, nullptr);
  testing::gtk::pointerClick(*cancel);
  testing::runUntilIdle();
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(overlay.dialogCount(), 0u);

  page.requestLeave();
  testing::runUntilIdle();
  Gtk::Button* discard = testing::gtk::findButton(overlay, "discard");
  ASSERT_NE(discard, nullptr);
  testing::gtk::pointerClick(*discard);
  testing::runUntilIdle();
  EXPECT_EQ(closed, 3);
  EXPECT_TRUE(container->read(themePreferencesProvider).customThemes.empty());
  EXPECT_FALSE(store->contains("customThemes"));
}

// The editor's app bar, its check mark with it, floats over the editor.
TEST_F(CustomThemePageTest, TheAppBarFloatsOverTheEditor) {
  start("{}");
  window.set_default_size(560, 250);
  CustomThemePage& page = show(Gtk::make_managed<CustomThemePage>(*container, std::nullopt, [this] { ++closed; }));
  auto* floating = testing::gtk::find<ulo::FloatingAppBar>(page, [](ulo::FloatingAppBar&) { return true; });
  ASSERT_NE(floating, nullptr);
  EXPECT_TRUE(page.saveButton().is_ancestor(floating->bar()));
  EXPECT_TRUE(testing::appBarFloats(page, false, [&] { draw("custom-theme-editor-scrolled.png"); }));
}

// A back request through the router, by the mouse's back button or a touch swipe back, asks as the back
// button does; "discard" then leaves.
TEST_F(CustomThemePageTest, ABackRequestAsksBeforeChangesAreLost) {
  start("{}");
  router::Navigator navigator(router::NavigatorKey("settings"));
  CustomThemePage* page = nullptr;
  router::Page below;
  below.build = [](router::BuildContext&) -> Gtk::Widget* { return Gtk::make_managed<Gtk::Label>("theme"); };
  router::Page editor;
  editor.build = [&](router::BuildContext&) -> Gtk::Widget* {
    page = Gtk::make_managed<CustomThemePage>(*container, std::nullopt, [&] {
      ++closed;
      navigator.pop();
    });
    return page;
  };
  (void)navigator.push(std::make_shared<router::PageRoute>(std::move(below)));
  (void)navigator.push(std::make_shared<router::PageRoute>(std::move(editor)));
  auto& view = show(Gtk::make_managed<router::NavigatorView>(navigator));
  view.update();
  testing::runUntilIdle();
  ASSERT_NE(page, nullptr);
  page->nameField().set_text("changed");
  for (const auto by : {router::NavigatorView::BackBy::button, router::NavigatorView::BackBy::swipe}) {
    SCOPED_TRACE(by == router::NavigatorView::BackBy::button ? "the mouse's back button" : "a swipe back");
    if (by == router::NavigatorView::BackBy::button) {
      testing::gtk::pointerClick(*page, 8);
    } else {
      view.requestBack(by);
    }
    testing::runUntilIdle();
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(navigator.history().size(), 2u);
    ASSERT_NE(page->leaveQuestion(), nullptr);
    page->answerLeaveQuestion(false);
  }
  view.requestBack(router::NavigatorView::BackBy::swipe);
  testing::runUntilIdle();
  ASSERT_NE(page->leaveQuestion(), nullptr);
  page->answerLeaveQuestion(true);
  testing::runUntilIdle();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(navigator.history().size(), 1u);
  overlay.remove();  // the view goes before its navigator
}

// A dark theme of two background colours edited while the desktop is dark: the page takes its colours,
// not the window's.
TEST_F(CustomThemePageTest, ADarkThemeIsDrawnInItsOwnColours) {
  brightness->change(ulo::Brightness::dark);
  const BrindleThemeData night = predefinedThemeData()[4].copyWith({.name = std::string("Night moss")});
  CustomThemePage& page = open("{\"lightThemeId\": 0, \"darkThemeId\": 2, \"customThemes\": [\"" + json(night) + "\"]}",
                               customThemeId(0));
  EXPECT_EQ(container->read(brindleThemeProvider).name(), "Mystic Night");
  EXPECT_EQ(page.preview().name(), "Night moss");
  EXPECT_EQ(page.backgroundColors().rows().size(), 2u);
  EXPECT_EQ(page.colorRow(Property::primary).foreground(), ulo::kBlack);  // lime green reads dark text
  draw("custom-theme-editor-dark.png");
}

// The colour of the drawn pixel at (x, y) of `surface` (ARGB32, opaque window).
ulo::Color pixel(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int x, int y) {
  const unsigned char* p = surface->get_data() + y * surface->get_stride() + x * 4;  // B G R A
  return ulo::Color::fromArgb(255, p[2], p[1], p[0]);
}

// The best contrast between the row's colour and the pixels drawn in `label`'s box: the text's own ink.
double textContrast(const Cairo::RefPtr<Cairo::ImageSurface>& shot, Gtk::Widget& window, Gtk::Widget& row,
                    Gtk::Widget& label) {
  int rowX = 0, rowY = 0, x0 = 0, y0 = 0;
  EXPECT_TRUE(row.translate_coordinates(window, 0, 0, rowX, rowY));
  EXPECT_TRUE(label.translate_coordinates(window, 0, 0, x0, y0));
  const double behind = ulo::relativeLuminance(pixel(shot, rowX + 4, rowY + row.get_allocated_height() / 2));
  double best = 1;
  for (int y = y0; y < y0 + label.get_allocated_height(); ++y) {
    for (int x = x0; x < x0 + label.get_allocated_width(); ++x) {
      best = std::max(best, ulo::contrastRatio(ulo::relativeLuminance(pixel(shot, x, y)), behind));
    }
  }
  return best;
}

// A colour row's texts are drawn in black or white, whichever reads better on the row's colour as drawn.
TEST_F(CustomThemePageTest, AColourRowsTextsReadOnTheRowsColour) {
  for (const bool dark : {false, true}) {
    brightness->change(dark ? ulo::Brightness::dark : ulo::Brightness::light);
    const BrindleThemeData forest = predefinedThemeData()[4].copyWith({.name = std::string("Forest")});
    CustomThemePage& page = open("{\"lightThemeId\": 0, \"darkThemeId\": 2, \"customThemes\": [\"" + json(forest) + "\"]}",
                                 customThemeId(0));
    for (const std::uint32_t colour : {0xFF00FF7Fu, 0xFF3A9A3Au, 0xFFFFD700u, 0xFF216EEEu, 0xFF102030u}) {
      SCOPED_TRACE(ulo::cssColor(ulo::Color(colour)) + (dark ? " on the dark desktop" : " on the light desktop"));
      container->read(customThemeProvider(customThemeId(0)).notifier()).changeSecondaryColor(ulo::Color(colour));
      testing::runUntilIdle();
      CustomThemeColorRow& row = page.colorRow(Property::secondary);
      testing::ThemedSheet sheet(window);
      ASSERT_TRUE(sheet.apply(container->read(brindleThemeProvider)));
      const auto shot = sheet.draw("custom-theme-row-text.png");
      // The colour's text under the title is drawn a little faded.
      for (const auto& [label, least] : {std::pair{testing::gtk::findLabel(row, "secondary"), 4.5},
                                         std::pair{testing::gtk::findLabel(row, row.subtitle()), 3.0}}) {
        ASSERT_NE(label, nullptr);
        EXPECT_GE(textContrast(shot, window, row, *label), least) << label->get_text();
      }
    }
    overlay.remove();
    testing::runUntilIdle();
  }
}

}  // namespace
}  // namespace murmel
