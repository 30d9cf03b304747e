#include "ulo/widgets/page_frame.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support.h"
#include "ulo/text/one_line_label.h"
#include "ulo/text/text_label.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/layout_rules.h"
#include "ulo/widgets/wrappers.h"

namespace ulo {

using detail::spacingOf;

namespace {

// The page's background colours as the window's sheet names them; empty where it names none.
std::vector<Color> pageBackground(const Glib::RefPtr<Gtk::StyleContext>& style) {
  std::vector<Color> colors;
  for (int i = 0;; ++i) {
    Gdk::RGBA rgba;
    if (!style->lookup_color("page_background_" + std::to_string(i), rgba)) break;
    colors.push_back(Color::fromArgb(static_cast<int>(std::lround(rgba.get_alpha() * 255)),
                                     static_cast<int>(std::lround(rgba.get_red() * 255)),
                                     static_cast<int>(std::lround(rgba.get_green() * 255)),
                                     static_cast<int>(std::lround(rgba.get_blue() * 255))));
  }
  return colors;
}

void addStop(const Cairo::RefPtr<Cairo::LinearGradient>& gradient, double offset, Color c) {
  gradient->add_color_stop_rgba(offset, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.opacity());
}

}  // namespace

double BrindleSliverAppBar::heightFor(const ThemeData& theme) {
  return 2 * spacingOf(theme).base + theme.textTheme.titleLarge.fontSize.value_or(22);
}

BrindleSliverAppBar::BrindleSliverAppBar(const ThemeData& theme, const std::string& title,
                                         std::vector<Gtk::Widget*> actions, AppBarLeading leading,
                                         std::function<void()> onLeading, const std::string& leadingName,
                                         bool fittedTitle)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL),
      title_(fittedTitle ? Gtk::manage(new FittedLabel()) : Gtk::manage(new TextLabel())),
      glide_(std::chrono::duration_cast<std::chrono::milliseconds>(UloAnimationThemeExtension::animation(theme).short_)) {
  const UloSpacingTheme& spacing = spacingOf(theme);
  get_style_context()->add_class("app-bar");
  set_size_request(-1, px(heightFor(theme)));
  if (leading != AppBarLeading::none) {
    const UloIconDataTheme& icons = UloIconDataThemeExtension::iconData(theme);
    Gtk::Widget* icon = leading == AppBarLeading::close ? icons.close(theme) : icons.back(theme);
    UloButton* button = UloButton::transparent(theme, icon, "", std::move(onLeading));
    button->set_margin_start(px(spacing.base));
    button->set_valign(Gtk::ALIGN_CENTER);
    if (!leadingName.empty()) nameControl(*button, leadingName);
    pack_start(*button, Gtk::PACK_SHRINK);
  }
  title_->set_text(title);
  title_->get_style_context()->add_class("title-large");
  title_->set_xalign(0);
  title_->set_ellipsize(Pango::ELLIPSIZE_END);  // a fitted title is sized as one, and drawn whole
  title_->set_margin_start(px(leading == AppBarLeading::none ? spacing.base : spacing.base / 2));
  title_->set_margin_end(px(spacing.base / 2));
  pack_start(*title_, Gtk::PACK_EXPAND_WIDGET);
  if (!actions.empty()) {
    auto* row = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL));
    for (Gtk::Widget* action : actions) {
      action->set_valign(Gtk::ALIGN_CENTER);
      row->pack_start(*action, Gtk::PACK_SHRINK);
    }
    row->set_margin_end(px(spacing.base));
    pack_end(*row, Gtk::PACK_SHRINK);
  }
  show_all();
}

std::pair<Color, Color> BrindleSliverAppBar::endsFor(const std::vector<Color>& colors) const {
  // The page's gradient runs over the window's height; the bar ends where the page has the colour at its
  // own height.
  const double h = get_allocated_height();
  const Gtk::Widget* top = get_toplevel();
  const double screenHeight = top != nullptr ? top->get_allocated_height() : h;
  return {colors.front().withOpacity(0.8),
          appBarLowerColor(colors.data(), colors.size(), h, screenHeight).withOpacity(0.8)};
}

std::pair<Color, Color> BrindleSliverAppBar::shownEnds() const {
  const std::pair<Color, Color> to = endsFor(colors_);
  if (progress_ >= 1) return to;
  return {blend(from_.first, to.first, progress_), blend(from_.second, to.second, progress_)};
}

void BrindleSliverAppBar::on_style_updated() {
  Gtk::Box::on_style_updated();
  std::vector<Color> colors = pageBackground(get_style_context());
  if (colors == colors_) return;
  // A change on screen glides from what the bar shows; one out of sight, or the first colours, stand at once.
  const bool glide = !colors_.empty() && !colors.empty() && get_mapped() && animationsEnabled();
  if (glide) from_ = shownEnds();
  colors_ = std::move(colors);
  if (!glide) {
    change_.stop();
    progress_ = 1;
    queue_draw();
    return;
  }
  progress_ = 0;
  change_.run(
      0, 1, glide_,
      [this](double t) {
        progress_ = t;
        queue_draw();
      },
      {}, +[](double t) { return t; });
}

bool BrindleSliverAppBar::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // Drawn before the sheet restyled it (a bar just made): the colours as they stand.
  if (colors_.empty()) colors_ = pageBackground(get_style_context());
  if (colors_.empty()) return Gtk::Box::on_draw(cr);
  const double h = get_allocated_height();
  const auto [upper, lower] = shownEnds();
  auto gradient = Cairo::LinearGradient::create(0, 0, 0, h);
  addStop(gradient, 0, upper);
  addStop(gradient, 1, lower);
  cr->save();
  cr->rectangle(0, 0, get_allocated_width(), h);
  cr->set_source(gradient);
  cr->fill();
  cr->restore();
  // The children only: the sheet's flat "app-bar" background would cover the gradient.
  for (Gtk::Widget* child : get_children()) propagate_draw(*child, cr);
  return true;
}

BrindleScaffold::BrindleScaffold(Gtk::Widget& body, Gtk::Widget* appBar) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  get_style_context()->add_class("brindle-scaffold");
  if (appBar) {
    appBar->show();
    pack_start(*appBar, Gtk::PACK_SHRINK);
  }
  // A click on the page that no control takes drops the keyboard focus.
  auto* unfocus = Gtk::make_managed<Unfocus>(body);
  unfocus->show();
  pack_start(*unfocus, Gtk::PACK_EXPAND_WIDGET);
}

}  // namespace ulo
