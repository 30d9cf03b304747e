#pragma once
// One colour of the theme being edited: a card filled with the colour and bordered in the divider
// colour, its texts and icons black or white (whichever reads on the colour as it lies over the
// page), and a click (or Enter) that opens the colour picker. The picker's every move is handed on at
// once, so the page follows it; "select" hands on the colour picked, "discard" the colour it opened with.

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <string>

#include "ulo/color/color.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/dialog_host.h"

namespace murmel {

// The colour card's text colour: black or white, whichever contrasts more with the colour blended over
// the page's average background by its own opacity.
[[nodiscard]] ulo::Color colorRowForeground(ulo::Color color, ulo::Color averageBackground);

class CustomThemeColorRow : public Gtk::EventBox {
 public:
  struct Options {
    std::string title;          // empty: no title and no colour text (a background colour)
    bool alpha = false;         // the picker offers opacity, and the text shows it
    Gtk::Widget* leading = nullptr;
    Gtk::Widget* trailing = nullptr;
    std::function<void(ulo::Color)> onChanged;
  };
  CustomThemeColorRow(const ulo::ThemeData& theme, Options options);

  // The colour shown, over a page whose background averages `averageBackground`, in `theme`'s look.
  void update(ulo::Color color, ulo::Color averageBackground, ulo::Color divider);

  [[nodiscard]] ulo::Color color() const { return color_; }
  [[nodiscard]] ulo::Color foreground() const { return foreground_; }
  [[nodiscard]] std::string subtitle() const { return subtitle_.get_text(); }
  // Opens the colour picker (what a click does).
  void openPicker();
  [[nodiscard]] const std::shared_ptr<ulo::UloOpenDialog>& picker() const { return picker_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  const ulo::ThemeData theme_;  // a copy: the theme it was given may be replaced while it lives
  Options options_;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label title_, subtitle_;
  ulo::Color color_, divider_, foreground_;
  std::shared_ptr<ulo::UloOpenDialog> picker_;
};

}  // namespace murmel
