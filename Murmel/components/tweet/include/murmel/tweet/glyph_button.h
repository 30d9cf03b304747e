#pragma once
// A flat button of a card that draws its glyph and its count itself: a card has a row of these, and
// every widget in the window, a count's label as much as its button, is restyled on a change of theme.
// The glyph is painted in the button's colour; the count is set and coloured as a label of its text style
// (the small body style unless setCountLook() names another) inside the button would be (font, text size,
// letter spacing and colour from the sheet in use), at the place such a label would take after the glyph. A screen reader hears the button's name and, as its
// description, the count (none while there is no count). It shows no tooltip.
//
//   auto* button = Gtk::manage(new GlyphButton("emblem-favorite-symbolic", 18));
//   button->setName("Like");
//   button->setCount("12");

#include <gtkmm/button.h>
#include <pangomm/layout.h>

#include <string>
#include <string_view>

namespace murmel::tweet {

class CountProbe;

class GlyphButton : public Gtk::Button {
 public:
  static constexpr int kSpacing = 6;  // between the glyph and the count

  GlyphButton(std::string_view icon, int iconSize);

  // How the count is set: its text style, a font size of its own, and its padding before and after it.
  struct CountLook {
    std::string styleClass = "body-small";
    double pixelSize = 0;  // 0: the style's size
    int startPadding = 0;  // added to the gap after the glyph
    int endPadding = 0;    // after the count, inside the button's content
    bool operator==(const CountLook&) const = default;
  };
  void setCountLook(CountLook look);

  // The count shown after the glyph; empty: the glyph alone, in the middle.
  void setCount(const std::string& count);
  [[nodiscard]] const std::string& count() const { return count_; }
  [[nodiscard]] bool hasCount() const { return !count_.empty(); }
  // What the button does, as its accessible name (never its count).
  void setName(const std::string& name);
  void setIcon(std::string_view icon);
  // The glyph shown now (its icon-theme name).
  [[nodiscard]] std::string iconShown() const { return icon_; }
  // Where the glyph is drawn, in the button's coordinates: before the count, or in the middle alone.
  [[nodiscard]] Gdk::Rectangle iconBox() const;
  // Where the count's line is drawn, in the button's coordinates (empty without a count).
  [[nodiscard]] Gdk::Rectangle countBox() const;
  // The count's font as it is set now (an empty description without a count).
  [[nodiscard]] Pango::FontDescription countFont() const;

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_style_updated() override;
  void on_direction_changed(Gtk::TextDirection previous) override;
  void on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) override;

 private:
  struct Line {
    int x = 0, y = 0;  // where the text starts, in the button's coordinates
    Gdk::Rectangle box;  // the room a label of the count would be given
  };
  // The count's font and attributes as the sheet gives them now; true when they changed its size.
  bool followStyle();
  // The count's context in step with the button (font, direction, resolution, font options); true when
  // that changed it.
  bool followContext();
  void describe();
  CountProbe& probe();
  [[nodiscard]] Line countLine() const;
  // Between the glyph and the count.
  [[nodiscard]] int gap() const { return kSpacing + look_.startPadding; }
  // The count's logical size in pixels, as a label rounds it.
  void countSize(int& width, int& height) const;

  int iconSize_;
  CountLook look_;
  std::string icon_;
  std::string count_;
  std::string name_;
  // The count's layout, while there is one, on a context of the button's own making: GTK measures a
  // widget that has its toolkit context again whenever its text colour changes, and a change of theme
  // would have measured every button for a colour the count takes only when drawn.
  Glib::RefPtr<Pango::Context> text_;
  Glib::RefPtr<Pango::Layout> layout_;
  CountProbe* probe_ = nullptr;  // the look of a count in a button of this one's style classes
  bool described_ = false;       // the accessible description was set here
};

}  // namespace murmel::tweet
