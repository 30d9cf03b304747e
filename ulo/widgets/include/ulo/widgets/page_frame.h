#pragma once
// The frame pages are built from: the scaffold with the theme's background gradient (".brindle-scaffold")
// and the app bar: a leading close or back button, the title in the large title style, the actions at
// the end, `base` around; its height is 2 × base + the title's font size.

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>
#include <vector>

#include "ulo/theme/theme_data.h"

namespace ulo {

enum class AppBarLeading { none, back, close };

class BrindleSliverAppBar : public Gtk::Box {
 public:
  // `onLeading` pops the page; `leading` is close for full-window dialog pages, back for pushed pages.
  // `leadingName` is what the leading button does in the interface language (the name a screen reader
  // reads).
  BrindleSliverAppBar(const ThemeData& theme, const std::string& title, std::vector<Gtk::Widget*> actions,
                      AppBarLeading leading, std::function<void()> onLeading, const std::string& leadingName = "");
  [[nodiscard]] Gtk::Label& title() { return title_; }
  [[nodiscard]] static double heightFor(const ThemeData& theme);

 private:
  Gtk::Label title_;
};

// The page scaffold: the background gradient behind `body`, an optional app bar above it.
class BrindleScaffold : public Gtk::Box {
 public:
  BrindleScaffold(Gtk::Widget& body, Gtk::Widget* appBar = nullptr);
};

}  // namespace ulo
