#pragma once
// A text field inside a rounded outline with its label within it: the label rests in the text's place while
// the field is empty and unfocused; otherwise it stands, smaller, in a gap of the outline's top edge. The hint
// shows in the field only while it is focused and empty. The outline takes the theme's divider colour, the
// primary colour while the field has the focus and the error colour while it is marked "invalid"; the
// colours are read when it is drawn, so a new theme needs no rebuild. A suffix (a button) stands inside the
// outline after the text.

#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <string>

#include "ulo/theme/theme_data.h"

namespace ulo {

class OutlinedField : public Gtk::Overlay {
 public:
  // `entry` and `suffix` are kept by their owners; `theme` gives the theme of the moment.
  OutlinedField(Gtk::Entry& entry, const std::string& label, std::string hint,
                std::function<const ThemeData&()> theme, Gtk::Widget* suffix = nullptr);

  [[nodiscard]] Gtk::Label& label() { return label_; }
  [[nodiscard]] Gtk::Label& hint() { return hintLabel_; }
  // Whether the label stands on the outline's top edge.
  [[nodiscard]] bool floating() const { return floating_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void update();
  void placeLabel();

  Gtk::Entry& entry_;
  Gtk::Box row_;  // the entry and its suffix, inside the outline
  Gtk::Label label_;
  Gtk::Label hintLabel_;
  std::string hint_;
  std::function<const ThemeData&()> theme_;
  bool focused_ = false;
  bool floating_ = false;
};

}  // namespace ulo
