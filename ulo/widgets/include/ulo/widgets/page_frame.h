#pragma once
// The frame pages are built from: the scaffold with the theme's background gradient (".brindle-scaffold")
// and the app bar: a leading close or back button, the title in the large title style, the actions at
// the end, `base` around; its height is 2 × base + the title's font size.
//
// The bar continues the page's gradient: from the page's first colour to the colour the page has at the
// bar's foot, both at 80 % so that a list scrolling under the floating bar shows through. It reads the
// page's colours from the named colours "page_background_0", "page_background_1", ... of the window's sheet
// (the theme's "app-bar" rule paints it where the sheet names none). A new sheet's colours glide in over
// the theme's short duration while the bar is on screen, as the page's own gradient does.

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ulo/color/color.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/value_animation.h"

namespace ulo {

enum class AppBarLeading { none, back, close };

class BrindleSliverAppBar : public Gtk::Box {
 public:
  // `onLeading` pops the page; `leading` is close for full-window dialog pages, back for pushed pages.
  // `leadingName` is what the leading button does in the interface language (the name a screen reader
  // reads).
  // A `fittedTitle` too long for the bar is drawn smaller until it fits, whole; otherwise it is cut with an
  // ellipsis.
  BrindleSliverAppBar(const ThemeData& theme, const std::string& title, std::vector<Gtk::Widget*> actions,
                      AppBarLeading leading, std::function<void()> onLeading, const std::string& leadingName = "",
                      bool fittedTitle = true);
  [[nodiscard]] Gtk::Label& title() { return *title_; }
  [[nodiscard]] static double heightFor(const ThemeData& theme);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_style_updated() override;

 private:
  // The bar's upper and lower colour for the page colours `colors` (both at 80 %).
  [[nodiscard]] std::pair<Color, Color> endsFor(const std::vector<Color>& colors) const;
  // The colours drawn now: on the way from `from_` to the page's colours while a change glides.
  [[nodiscard]] std::pair<Color, Color> shownEnds() const;

  Gtk::Label* title_;
  std::chrono::milliseconds glide_;
  std::vector<Color> colors_;  // the page's colours as the sheet names them; none read yet: empty
  std::pair<Color, Color> from_;
  double progress_ = 1;
  ValueAnimation change_{*this};
};

// The page scaffold: the background gradient behind `body`, an optional app bar above it.
class BrindleScaffold : public Gtk::Box {
 public:
  BrindleScaffold(Gtk::Widget& body, Gtk::Widget* appBar = nullptr);
};

}  // namespace ulo
