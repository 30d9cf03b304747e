#pragma once
// One-line labels for a text that may not fit its width. GTK sizes both as the ellipsized label they are
// set up as (one line high at any width, never wider than the text); only the drawing differs from an
// ellipsis. (A plain label let narrower than its text is measured, before its first allocation, broken
// over two lines, and keeps that height until it is restyled.)
//
//   auto* name = Gtk::manage(new ulo::FadingLabel(user.name));  // fades out at its end
//   auto* title = Gtk::manage(new ulo::FittedLabel(page.title));  // shrinks, whole, to fit

#include "ulo/text/text_label.h"

namespace ulo {

// Shrinks, whole, to the width it gets, scaled about the middle of its height.
class FittedLabel : public TextLabel {
 public:
  FittedLabel();
  explicit FittedLabel(const Glib::ustring& text);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
};

// Runs past the width it gets and fades out over its last ellipsis' width there (at the left edge when
// the label runs right to left).
class FadingLabel : public TextLabel {
 public:
  FadingLabel();
  explicit FadingLabel(const Glib::ustring& text);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
};

}  // namespace ulo
