#include "ulo/widgets/page_frame.h"

#include "support.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/controls.h"

namespace ulo {

using detail::spacingOf;

double BrindleSliverAppBar::heightFor(const ThemeData& theme) {
  return 2 * spacingOf(theme).base + theme.textTheme.titleLarge.fontSize.value_or(22);
}

BrindleSliverAppBar::BrindleSliverAppBar(const ThemeData& theme, const std::string& title,
                                         std::vector<Gtk::Widget*> actions, AppBarLeading leading,
                                         std::function<void()> onLeading, const std::string& leadingName)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL) {
  const UloSpacingTheme& spacing = spacingOf(theme);
  get_style_context()->add_class("app-bar");
  set_size_request(-1, px(heightFor(theme)));
  if (leading != AppBarLeading::none) {
    const UloIconDataTheme& icons = UloIconDataThemeExtension::iconData(theme);
    Gtk::Widget* icon = leading == AppBarLeading::close ? icons.close(theme) : icons.back(theme);
    UloButton* button = UloButton::transparent(theme, icon, "", std::move(onLeading), spacing.small);
    button->set_margin_start(px(spacing.base));
    button->set_valign(Gtk::ALIGN_CENTER);
    if (!leadingName.empty()) nameControl(*button, leadingName);
    pack_start(*button, Gtk::PACK_SHRINK);
  }
  title_.set_text(title);
  title_.get_style_context()->add_class("title-large");
  title_.set_xalign(0);
  title_.set_ellipsize(Pango::ELLIPSIZE_END);
  title_.set_margin_start(px(leading == AppBarLeading::none ? spacing.base : spacing.base / 2));
  title_.set_margin_end(px(spacing.base / 2));
  pack_start(title_, Gtk::PACK_EXPAND_WIDGET);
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

BrindleScaffold::BrindleScaffold(Gtk::Widget& body, Gtk::Widget* appBar) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  get_style_context()->add_class("brindle-scaffold");
  if (appBar) {
    appBar->show();
    pack_start(*appBar, Gtk::PACK_SHRINK);
  }
  body.show();
  pack_start(body, Gtk::PACK_EXPAND_WIDGET);
}

}  // namespace ulo
