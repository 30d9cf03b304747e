#pragma once
// A label that keeps the sizes it measured while nothing that sizes it changes.
//
// GTK 3 measures a label again whenever its text colour changes (a change of theme between light and
// dark), and a label measures on a copy of its text's layout, shaping the whole text anew: the cards in
// view of a tweet list spent about a third of such a switch in it. What sizes a label is its text's layout
// (text, attributes, font, wrapping and ellipsis: Pango counts every change of the layout or of its
// context in the layout's serial), its box in the style sheet (margin, border, padding, least sizes) and
// its width in characters; while all of them stay, the sizes measured last are given again. A new style
// that changes only colours GTK gives the layout as attributes (a label's link colours) keeps them too.
//
// Its text, from outside as often as not, is laid out only as far as it can be shown (shown_text.h),
// and drawn inside its own box: a letter under hundreds of marks is drawn far above and below its line,
// over the views around, and GTK clips a label only to the ink of its text.

#include <gtkmm/label.h>

#include <array>
#include <string>

namespace ulo {

class TextLabel : public Gtk::Label {
 public:
  TextLabel();
  explicit TextLabel(const Glib::ustring& text);
  ~TextLabel() override;

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_style_updated() override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  // For a label whose owner bounds the text it gives (a marked-up text cut where the markup allows).
  void leaveTextBoundToOwner() { bounded_ = false; }

 private:
  void boundText();
  bool bounded_ = true;
  bool bounding_ = false;
  std::string shown_;  // the text cut here last

  struct Box {
    std::array<int, 16> sides{};  // margin, border and padding: top, right, bottom, left each
    int minWidth = 0, minHeight = 0;
    bool operator==(const Box&) const = default;
  };
  // What the sizes held were measured with.
  struct Basis {
    PangoLayout* layout = nullptr;  // referenced while held, so no other layout takes its address
    unsigned serial = 0;
    int widthChars = 0, maxWidthChars = 0, xpad = 0, ypad = 0;
    Box box;
    bool operator==(const Basis&) const = default;
  };
  struct Sizes {
    bool known = false;
    int forSize = -1;
    int minimum = 0, natural = 0;
  };
  enum Slot { kWidth, kHeight, kHeightForWidth, kWidthForHeight, kSlots };
  static constexpr int kPerSlot = 6;  // sizes for a few widths: a layout tries a row at more than one

  [[nodiscard]] Basis basisNow() const;
  // The sizes held for `slot` and `forSize`, measured by `measure` if the basis changed or none are held.
  template <typename Measure>
  void sizes(Slot slot, int forSize, int& minimum, int& natural, Measure measure) const;
  void forget() const;
  // The sizes held stand for `now`, a basis that differs from the one they were measured with only in
  // what GTK changes of a label's layout as it measures and places it.
  void keepFor(const Basis& now) const;

  Box box_;  // as the style sheet gives it now
  mutable Basis basis_;
  mutable std::array<std::array<Sizes, kPerSlot>, kSlots> held_{};
  mutable std::array<int, kSlots> next_{};  // the entry of each slot that a new size replaces
};

}  // namespace ulo
