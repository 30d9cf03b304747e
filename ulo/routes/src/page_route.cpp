/*
 * Turns a UloPage into the router's Page: most fields are copied, the type picks the transition,
 * and the dialog flag then adjusts it.
 */
#include "ulo/routes/page_route.h"

namespace ulo {

using murmel::router::Transition;

Transition fadePageRouteTransition(std::chrono::milliseconds duration) {
  return Transition{Transition::Kind::fade, duration, false};
}

Transition slidePageRouteTransition(std::chrono::milliseconds duration) {
  return Transition{Transition::Kind::slide, duration, true};
}

murmel::router::Page UloPage::createRoute(std::chrono::milliseconds duration) const {
  murmel::router::Page page;
  page.key = key;
  // A page without a restoration id of its own is restored under its key.
  page.restorationId = restorationId.empty() ? key : restorationId;
  page.screen = screen;
  page.arguments = arguments;
  page.contentKey = contentKey;
  page.fullscreenDialog = fullscreenDialog;
  page.canPop = true;
  page.transition = type == PageRouteType::slide ? slidePageRouteTransition(duration) : fadePageRouteTransition(duration);
  // Has to come after the transition is assigned, as a slide transition arrives with swipeBack set
  // to true.
  if (fullscreenDialog) page.transition.swipeBack = false;  // a dialog is closed, not swiped away
  page.build = child;
  return page;
}

}  // namespace ulo
