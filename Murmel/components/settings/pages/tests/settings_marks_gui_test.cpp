// What the settings pages mark and show, read from the drawn window: a radio is a hollow ring while off and
// shows the accent at its middle while on, standing out from the page, in the light and the dark theme; the translation-language dialog
// marks the choice in effect; the page no entry leads to has its app bar.

#include "settings_gui_fixture.h"

#include <cmath>

#include "ulo/color/color.h"
#include "ulo/theme/theme_css.h"

namespace murmel::test {
namespace {

ulo::Color pixel(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int x, int y) {
  const unsigned char* p = surface->get_data() + y * surface->get_stride() + x * 4;  // B G R A
  return ulo::Color::fromArgb(255, p[2], p[1], p[0]);
}

int distance(ulo::Color a, ulo::Color b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// How a radio is drawn: the colour beside it, the colour at the middle of what is drawn over that, and
// whether anything is drawn at all.
struct RadioLook {
  ulo::Color around;
  ulo::Color middle;
  bool drawn = false;
};

RadioLook lookOf(const Cairo::RefPtr<Cairo::ImageSurface>& shot, Gtk::Widget& window, Gtk::RadioButton& radio) {
  int x0 = 0, y0 = 0;
  EXPECT_TRUE(radio.translate_coordinates(window, 0, 0, x0, y0));
  const int w = radio.get_allocated_width(), h = radio.get_allocated_height();
  RadioLook look;
  look.around = pixel(shot, x0, y0);
  // The box of the pixels that differ from the row behind the radio: the indicator.
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (distance(pixel(shot, x0 + x, y0 + y), look.around) < 60) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  look.drawn = right >= 0;
  if (look.drawn) look.middle = pixel(shot, x0 + (left + right) / 2, y0 + (top + bottom) / 2);
  return look;
}

// Whether `widget` is shown whole within the scroller it is in (if any) and the window.
bool shownWhole(Gtk::Widget& widget, Gtk::Widget& window) {
  Gtk::Widget* frame = &window;
  for (Gtk::Widget* up = widget.get_parent(); up != nullptr; up = up->get_parent()) {
    if (dynamic_cast<Gtk::ScrolledWindow*>(up) != nullptr) {
      frame = up;
      break;
    }
  }
  int x = 0, y = 0;
  if (!widget.translate_coordinates(*frame, 0, 0, x, y)) return false;
  return x >= 0 && y >= 0 && x + widget.get_allocated_width() <= frame->get_allocated_width() &&
         y + widget.get_allocated_height() <= frame->get_allocated_height();
}

// The radio of a radio row (its hidden partner takes the choice when the row is off).
Gtk::RadioButton* radioOf(Gtk::Widget& row) {
  return gtk::find<Gtk::RadioButton>(row, [](Gtk::RadioButton& r) { return r.get_is_drawable(); });
}

TEST_F(SettingsPagesGuiTest, RadiosAreRingsAndTheChosenOneShowsTheAccentInBothThemes) {
  // The accent, lightened or darkened where the page would make it fainter than the rings not chosen.
  const auto accent = [&] {
    const ulo::ThemeData& theme = container->read(brindleThemeProvider).themeData();
    return ulo::chosenRadioColor(theme.toggleTheme.radioSelectedFill, theme.colorScheme.background,
                                 theme.colorScheme.onBackground);
  };
  struct Screen {
    const char* name;
    std::function<void()> open;
  };
  const auto dialog = [&](const std::string& page, auto opener) {
    return [this, page, opener] {
      router().go(page);
      settle();
      opener();
      settle();
    };
  };
  const std::vector<Screen> screens{
      {"translation page",
       [&] {
         router().go("/a/settings/language");
         settle();
       }},
      {"translation-language dialog",
       dialog("/a/settings/language",
              [this] { (void)dynamic_cast<TranslateSettingsPage*>(named("TranslateSettingsPage"))->openLanguageDialog(); })},
      {"app-language dialog",
       dialog("/a/settings/locale",
              [this] { (void)dynamic_cast<LocaleSettingsPage*>(named("LocaleSettingsPage"))->openLanguageDialog(); })},
  };
  for (const bool dark : {false, true}) {
    brightness->change(dark ? ulo::Brightness::dark : ulo::Brightness::light);
    for (const Screen& screen : screens) {
      SCOPED_TRACE(std::string(screen.name) + (dark ? ", dark" : ", light"));
      screen.open();
      std::vector<Gtk::RadioButton*> radios;
      // A dialog's own radios; the page's lie under its barrier.
      Gtk::Widget* shownDialog = named("choice-dialog");
      gtk::find<Gtk::RadioButton>(shownDialog != nullptr ? *shownDialog : *app, [&](Gtk::RadioButton& r) {
        if (r.get_is_drawable() && shownWhole(r, window)) radios.push_back(&r);
        return false;
      });
      ASSERT_GE(radios.size(), 2u);
      const auto shot = gtk::drawToPng(window, std::string("settings-radios-") + (dark ? "dark-" : "light-") +
                                                   std::to_string(&screen - screens.data()) + ".png");
      int on = 0;
      for (Gtk::RadioButton* radio : radios) {
        const RadioLook look = lookOf(shot, window, *radio);
        ASSERT_TRUE(look.drawn) << "a radio that shows nothing";
        if (radio->get_active()) {
          ++on;
          EXPECT_LT(distance(look.middle, accent().withAlpha(255)), 60)
              << "the chosen radio's middle is " << ulo::cssColor(look.middle);
          EXPECT_GE(ulo::contrastRatio(ulo::relativeLuminance(look.middle), ulo::relativeLuminance(look.around)), 3.0)
              << "the chosen radio does not stand out: " << ulo::cssColor(look.middle) << " on "
              << ulo::cssColor(look.around);
        } else {
          EXPECT_LT(distance(look.middle, look.around), 60)
              << "a radio that is off is filled with " << ulo::cssColor(look.middle) << " on "
              << ulo::cssColor(look.around);
        }
      }
      EXPECT_EQ(on, 1) << "one radio marks the choice";
      gtk::pressKey(window, GDK_KEY_Escape);
      settle();
    }
  }
}

TEST_F(SettingsPagesGuiTest, TheTranslationLanguageDialogMarksTheChoiceInEffect) {
  const auto marked = [&]() -> std::string {
    std::string key = "<none>";
    gtk::find<ulo::UloRadioTile>(*app, [&](ulo::UloRadioTile& row) {
      Gtk::RadioButton* radio = radioOf(row);
      const bool dialogRow = row.get_name().raw().rfind("choice:", 0) == 0;  // not the engine rows behind it
      if (dialogRow && row.get_is_drawable() && radio != nullptr && radio->get_active()) key = row.get_name().raw();
      return false;
    });
    return key;
  };
  router().go("/a/settings/language");
  settle();
  auto* page = dynamic_cast<TranslateSettingsPage*>(named("TranslateSettingsPage"));
  ASSERT_NE(page, nullptr);
  struct Case {
    const char* stored;
    const char* marked;
  };
  // The stored default "US" and an empty choice follow the interface language: the System row. A code the
  // table does not hold marks no row.
  for (const Case& c : {Case{"US", "choice:"}, Case{"", "choice:"}, Case{"de", "choice:de"}, Case{"xx", "<none>"}}) {
    SCOPED_TRACE(c.stored);
    container->read(translatePreferencesProvider.notifier()).setTranslateLanguage(c.stored);
    settle();
    ASSERT_NE(page->openLanguageDialog(), nullptr);
    settle();
    EXPECT_EQ(marked(), c.marked);
    gtk::pressKey(window, GDK_KEY_Escape);
    settle();
  }
}

TEST_F(SettingsPagesGuiTest, ThePageNoEntryLeadsToShowsItsAppBar) {
  router().go("/a/settings/ai");
  settle();
  Gtk::Widget* page = named("MLSettingsPage");
  ASSERT_NE(page, nullptr);
  Gtk::Widget* bar =
      gtk::find<Gtk::Widget>(*page, [](Gtk::Widget& w) { return w.get_name() == "settings-app-bar" && w.get_is_drawable(); });
  ASSERT_NE(bar, nullptr) << "no app bar shown";
  Gtk::Label* title = gtk::findLabel(*bar, "Machine Learning");
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(title->get_is_drawable());
  EXPECT_GT(title->get_allocated_height(), 1);
  drawBoth("ml-app-bar");
}

}  // namespace
}  // namespace murmel::test
