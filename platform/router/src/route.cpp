/*
 * Holds what routes share and the two ways to get a widget, from a page or from a plain builder.
 * Both fall back to an empty box when the builder is unset or returns null, so callers always get
 * a widget.
 */
#include "murmel/router/route.h"

#include <gtkmm/box.h>

#include "murmel/router/navigator.h"

namespace murmel::router {

Route::~Route() = default;

bool Route::isCurrent() const {
  return navigator_ != nullptr && navigator_->top().get() == this;
}

PageRoute::PageRoute(Page page) : Route(RouteSettings{page.key, page.arguments}), page_(std::move(page)) {}

void PageRoute::update(Page page) {
  // Compared before the old page is overwritten. The page is replaced either way, but the revision
  // only moves with its content key.
  if (page.contentKey != page_.contentKey) ++revision_;
  page_ = std::move(page);
}

Gtk::Widget* PageRoute::buildWidget(BuildContext& context) {
  if (page_.build) {
    if (Gtk::Widget* widget = page_.build(context)) return widget;
  }
  return Gtk::make_managed<Gtk::Box>();
}

ModalRoute::ModalRoute(RouteKind kind, std::function<Gtk::Widget*(BuildContext&)> builder, Options options,
                       RouteSettings settings)
    : Route(std::move(settings)), kind_(kind), builder_(std::move(builder)), options_(options) {}

Gtk::Widget* ModalRoute::buildWidget(BuildContext& context) {
  if (builder_) {
    if (Gtk::Widget* widget = builder_(context)) return widget;
  }
  return Gtk::make_managed<Gtk::Box>();
}

}  // namespace murmel::router
