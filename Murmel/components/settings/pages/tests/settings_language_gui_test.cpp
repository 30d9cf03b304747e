// The home page, tweet cards, the settings page and a dialog in the interface languages with other
// scripts and longer words (ar right to left, ja, ka, th, zh_TW, de): no text drawn as boxes, cut off or on
// top of another, in the light and the dark theme (test-artifacts/settings-l10n-*.png).

#include "settings_gui_fixture.h"

namespace murmel::test {
namespace {

// Every text shown below `root`: drawn from installed fonts (no boxes), given the room it needs (not cut
// off where it does not ellipsize on purpose), and clear of the other texts.
struct TextCheck {
  int labels = 0;
  int boxes = 0;
  std::vector<std::string> clipped;
  std::vector<std::string> overlapping;
};

TextCheck checkTexts(Gtk::Widget& root) {
  TextCheck check;
  std::vector<std::pair<Gtk::Label*, Gdk::Rectangle>> shown;
  gtk::find<Gtk::Label>(root, [&](Gtk::Label& label) {
    if (!label.get_mapped() || label.get_text().empty() || label.get_allocated_width() <= 1) return false;
    ++check.labels;
    check.boxes += pango_layout_get_unknown_glyphs_count(label.get_layout()->gobj());
    const int width = label.get_allocated_width(), height = label.get_allocated_height();
    if (label.get_ellipsize() == Pango::ELLIPSIZE_NONE) {
      int minimum = 0, natural = 0;
      label.get_preferred_width(minimum, natural);
      int minimumHeight = 0, naturalHeight = 0;
      // The preferred sizes count the label's margins, its allocation does not.
      const int marginsX = label.get_margin_start() + label.get_margin_end();
      label.get_preferred_height_for_width(width + marginsX, minimumHeight, naturalHeight);
      minimum -= marginsX;
      minimumHeight -= label.get_margin_top() + label.get_margin_bottom();
      if (width + 1 < minimum || height + 1 < minimumHeight) check.clipped.push_back(label.get_text());
    }
    int x = 0, y = 0;
    if (label.translate_coordinates(root, 0, 0, x, y)) shown.emplace_back(&label, Gdk::Rectangle(x, y, width, height));
    return false;
  });
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      const Gdk::Rectangle& a = shown[i].second;
      const Gdk::Rectangle& b = shown[j].second;
      const int w = std::min(a.get_x() + a.get_width(), b.get_x() + b.get_width()) - std::max(a.get_x(), b.get_x());
      const int h = std::min(a.get_y() + a.get_height(), b.get_y() + b.get_height()) - std::max(a.get_y(), b.get_y());
      if (w > 2 && h > 2) check.overlapping.push_back(shown[i].first->get_text() + " / " + shown[j].first->get_text());
    }
  }
  return check;
}

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += "[" + t + "] ";
  return out;
}

TEST_F(SettingsPagesGuiTest, EachInterfaceLanguageShowsHomeCardsSettingsAndADialogWhole) {
  const std::vector<std::pair<std::string, std::string>> languages{
      {"ar", "SA"}, {"ja", "JP"}, {"ka", "GE"}, {"th", "TH"}, {"zh_TW", "TW"}, {"de", "DE"}};
  for (const auto& [name, country] : languages) {
    SCOPED_TRACE(name);
    container->read(localePreferencesProvider.notifier()).setLocaleLanguage(country);
    settle();
    struct Screen {
      std::string location, root, file;
    };
    for (const Screen& screen : std::vector<Screen>{{"/a", "HomePage", "home"},
                                                    {"/mybookmark", "cards-page", "cards"},
                                                    {"/a/settings", "SettingsPage", "settings"}}) {
      SCOPED_TRACE(screen.location);
      router().go(screen.location);
      settle();
      Gtk::Widget* root = named(screen.root);
      ASSERT_NE(root, nullptr);
      const TextCheck check = checkTexts(*root);
      EXPECT_GT(check.labels, 0);
      EXPECT_EQ(check.boxes, 0) << "glyphs drawn as boxes";
      EXPECT_TRUE(check.clipped.empty()) << "cut off: " << joined(check.clipped);
      EXPECT_TRUE(check.overlapping.empty()) << "overlapping: " << joined(check.overlapping);
      drawBoth("l10n-" + screen.file + "-" + name);
    }
    gtk::pointerClick(named<ulo::UloListCard>("switch-account")->tile());
    settle();
    Gtk::Widget* dialog = named("SwitchDialog");
    ASSERT_NE(dialog, nullptr);
    const TextCheck check = checkTexts(*dialog);
    EXPECT_EQ(check.boxes, 0);
    EXPECT_TRUE(check.clipped.empty()) << "cut off: " << joined(check.clipped);
    EXPECT_TRUE(check.overlapping.empty()) << "overlapping: " << joined(check.overlapping);
    drawBoth("l10n-dialog-" + name);
    gtk::pressKey(window, GDK_KEY_Escape);
    settle();
  }
  container->read(localePreferencesProvider.notifier()).setLocaleLanguage("");
  settle();
}

}  // namespace
}  // namespace murmel::test
