#include "murmel/router/router_view.h"

#include <glibmm/main.h>
#include <gdkmm/frameclock.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/gestureswipe.h>
#include <gtkmm/revealer.h>
#include <gtkmm/settings.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <utility>

namespace murmel::router {
namespace {

// Barriers dim what lies below a route that does not cover it.
void installBarrierStyle() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto screen = Gdk::Screen::get_default();
    if (!screen) return;
    auto css = Gtk::CssProvider::create();
    css->load_from_data(".router-barrier { background-color: rgba(0, 0, 0, 0.54); }");
    Gtk::StyleContext::add_provider_for_screen(screen, css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  });
}

// How the stack moves to a page coming in (`entering`) or back from one going away.
Gtk::StackTransitionType stackTransition(const Transition& transition, bool fullscreenDialog, bool entering) {
  switch (transition.kind) {
    case Transition::Kind::fade: break;  // drawn by the stack itself
    case Transition::Kind::slide:
      if (fullscreenDialog) return entering ? Gtk::STACK_TRANSITION_TYPE_OVER_UP : Gtk::STACK_TRANSITION_TYPE_UNDER_DOWN;
      return entering ? Gtk::STACK_TRANSITION_TYPE_SLIDE_LEFT : Gtk::STACK_TRANSITION_TYPE_SLIDE_RIGHT;
    case Transition::Kind::none: break;
  }
  return Gtk::STACK_TRANSITION_TYPE_NONE;
}

// Ease-out (fast, then settling): the cubic Bézier (0, 0) (0, 0) (0.58, 1) (1, 1) at time t.
double easeOut(double t) {
  const auto at = [](double a, double b, double s) {
    return 3 * a * (1 - s) * (1 - s) * s + 3 * b * (1 - s) * s * s + s * s * s;
  };
  double low = 0;
  double high = 1;
  for (int i = 0; i < 40; ++i) {  // x(s) rises monotonically
    const double mid = (low + high) / 2;
    (at(0, 0.58, mid) < t ? low : high) = mid;
  }
  return at(0, 1, (low + high) / 2);
}

bool animationsOn() {
  auto settings = Gtk::Settings::get_default();
  return settings && settings->property_gtk_enable_animations();
}

// The layer comes in slowly, speeds up, and settles (cubic ease-in-out), over the route's duration; at once
// where the desktop turned animations off.
void fadeInEaseInOut(Gtk::Widget& layer, std::chrono::milliseconds duration) {
  if (!animationsOn() || duration.count() <= 0) return;
  layer.set_opacity(0);
  auto start = std::make_shared<gint64>(-1);
  layer.add_tick_callback([&layer, start, duration](const Glib::RefPtr<Gdk::FrameClock>& clock) {
    const gint64 now = clock->get_frame_time();
    if (*start < 0) *start = now;
    const double t = std::clamp(static_cast<double>(now - *start) / (duration.count() * 1000.0), 0.0, 1.0);
    const double eased = t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
    layer.set_opacity(eased);
    return t < 1;
  });
}

constexpr guint kBackButton = 8;
constexpr double kSwipeVelocity = 600;

}  // namespace

NavigatorView::NavigatorView(Navigator& navigator) : navigator_(navigator) {
  installBarrierStyle();
  set_hexpand(true);
  set_vexpand(true);
  auto* events = Gtk::make_managed<Gtk::EventBox>();
  events->add_events(Gdk::BUTTON_PRESS_MASK);
  events->signal_button_press_event().connect(sigc::mem_fun(*this, &NavigatorView::onButtonPress));
  events->add(stack_);
  add(*events);
  events->show();
  stack_.show();
  stack_.property_transition_running().signal_changed().connect(sigc::mem_fun(*this, &NavigatorView::flushRetired));
  swipe_ = Gtk::GestureSwipe::create(*events);
  swipe_->set_touch_only(true);
  swipe_->signal_swipe().connect(sigc::mem_fun(*this, &NavigatorView::onSwipe));
  subscription_ = navigator_.listen([this](const NavigatorChange& change) { update(change); });
}

NavigatorView::~NavigatorView() { subscription_.close(); }

Gtk::Widget* NavigatorView::widgetFor(const Route& route) const {
  for (const auto* list : {&pages_, &layers_}) {
    for (const Shown& shown : *list) {
      if (shown.route.get() == &route) return shown.widget;
    }
  }
  return nullptr;
}

std::shared_ptr<Route> NavigatorView::visibleRoute() const {
  Gtk::Widget* visible = const_cast<FadingStack&>(stack_).get_visible_child();
  for (const Shown& shown : pages_) {
    if (shown.widget == visible) return shown.route;
  }
  return nullptr;
}

NavigatorView::Enclosing NavigatorView::enclosing(Gtk::Widget& widget) {
  std::vector<const Gtk::Widget*> path;
  for (Gtk::Widget* at = &widget; at != nullptr; at = at->get_parent()) {
    if (auto* view = dynamic_cast<NavigatorView*>(at)) {
      for (const auto* list : {&view->pages_, &view->layers_}) {
        for (const Shown& shown : *list) {
          if (std::find(path.begin(), path.end(), shown.widget) != path.end()) return {view, shown.route};
        }
      }
      return {};
    }
    path.push_back(at);
  }
  return {};
}

void NavigatorView::prepareContext(Route& /*route*/, BuildContext& context) { context.navigator = &navigator_; }

Gtk::Widget* NavigatorView::build(Route& route) {
  BuildContext context;
  prepareContext(route, context);
  Gtk::Widget* widget = route.buildWidget(context);
  widget->show();
  return widget;
}

void NavigatorView::update(const NavigatorChange& change) {
  const auto& history = navigator_.history();
  const auto indexOf = [&](const std::shared_ptr<Route>& route) -> int {
    const auto at = std::find(history.begin(), history.end(), route);
    return at == history.end() ? -1 : static_cast<int>(at - history.begin());
  };
  int base = -1;
  for (int i = static_cast<int>(history.size()) - 1; i >= 0; --i) {
    if (history[static_cast<std::size_t>(i)]->opaque()) {
      base = i;
      break;
    }
  }
  if (base < 0 && !history.empty()) base = 0;

  // A fade starts from the picture on screen now, before any page comes or goes.
  const auto fading = [](const std::shared_ptr<Route>& route) {
    return route && route->transition().kind == Transition::Kind::fade && route->transition().duration.count() > 0;
  };
  Cairo::RefPtr<Cairo::Surface> from;
  if (animationsOn() && ((change.kind == NavigatorChange::Kind::push && fading(change.incoming)) ||
                         (change.kind == NavigatorChange::Kind::pop && fading(change.outgoing)))) {
    from = snapshot();
  }

  // Pages that left, or whose content changed, go (the one on screen after its transition).
  Gtk::Widget* onScreen = stack_.get_visible_child();
  for (auto it = pages_.begin(); it != pages_.end();) {
    if (indexOf(it->route) >= 0 && it->route->revision() == it->revision) {
      ++it;
      continue;
    }
    if (it->widget == onScreen) {
      retire(it->widget);
    } else {
      releasing(*it->widget);
      dropFromStack(*it->widget);
    }
    it = pages_.erase(it);
  }

  if (base >= 0) {
    const std::shared_ptr<Route>& visible = history[static_cast<std::size_t>(base)];
    auto shown = std::find_if(pages_.begin(), pages_.end(), [&](const Shown& s) { return s.route == visible; });
    if (shown == pages_.end()) {
      Gtk::Widget* widget = build(*visible);
      std::string name = "page-" + std::to_string(++names_);
      stack_.add(*widget, name);
      pages_.push_back({visible, widget, visible->revision(), std::move(name)});
      shown = std::prev(pages_.end());
    }
    if (stack_.get_visible_child() != shown->widget) {
      Transition transition;
      Gtk::StackTransitionType type = Gtk::STACK_TRANSITION_TYPE_NONE;
      if (change.kind == NavigatorChange::Kind::push && change.incoming == visible) {
        transition = visible->transition();
        type = stackTransition(transition, visible->fullscreenDialog(), true);
      } else if (change.kind == NavigatorChange::Kind::pop && change.outgoing && change.outgoing->opaque()) {
        transition = change.outgoing->transition();
        type = stackTransition(transition, change.outgoing->fullscreenDialog(), false);
      }
      if (transition.kind != Transition::Kind::fade) from.clear();
      stack_.set_transition_duration(static_cast<guint>(transition.duration.count()));
      stack_.set_visible_child(shown->name, type);
      stack_.fade(std::move(from), change.kind == NavigatorChange::Kind::push, transition.duration);
    }
  }

  // Routes above the page: a barrier layer each, shown while they are above it.
  for (auto it = layers_.begin(); it != layers_.end();) {
    if (indexOf(it->route) >= 0) {
      ++it;
      continue;
    }
    dropLayer(*it->widget);
    it = layers_.erase(it);
  }
  for (int i = 0; i < static_cast<int>(history.size()); ++i) {
    const std::shared_ptr<Route>& route = history[static_cast<std::size_t>(i)];
    if (route->opaque()) continue;
    auto layer = std::find_if(layers_.begin(), layers_.end(), [&](const Shown& s) { return s.route == route; });
    if (layer == layers_.end()) {
      if (i <= base) continue;  // built once it shows
      auto* barrier = Gtk::make_managed<Gtk::EventBox>();
      barrier->get_style_context()->add_class("router-barrier");
      auto* guard = Gtk::make_managed<Gtk::EventBox>();  // clicks on the route itself stop here
      guard->set_visible_window(false);
      guard->signal_button_press_event().connect([](GdkEventButton*) { return true; });
      auto* revealer = Gtk::make_managed<Gtk::Revealer>();
      const Transition transition = route->transition();
      const bool easeInOut = transition.curve == Transition::Curve::easeInOut;
      revealer->set_transition_type(easeInOut ? Gtk::REVEALER_TRANSITION_TYPE_NONE
                                              : Gtk::REVEALER_TRANSITION_TYPE_CROSSFADE);
      revealer->set_transition_duration(static_cast<guint>(transition.duration.count()));
      Gtk::Widget* content = build(*route);
      const bool fills = content->get_hexpand() && content->get_vexpand();
      guard->set_halign(fills ? Gtk::ALIGN_FILL : Gtk::ALIGN_CENTER);
      guard->set_valign(fills ? Gtk::ALIGN_FILL : Gtk::ALIGN_CENTER);
      guard->add(*content);
      guard->show();
      barrier->add(*revealer);
      revealer->add(*guard);
      revealer->show();
      std::weak_ptr<Route> weak = route;
      barrier->signal_button_press_event().connect([this, weak](GdkEventButton* event) {
        auto owner = weak.lock();
        if (event->type == GDK_BUTTON_PRESS && owner && owner->barrierDismissible() && owner->isCurrent()) {
          navigator_.pop();
        }
        return true;
      });
      add_overlay(*barrier);
      barrier->show();
      revealer->set_reveal_child(true);
      if (easeInOut && transition.kind == Transition::Kind::fade) fadeInEaseInOut(*barrier, transition.duration);
      layers_.push_back({route, barrier, route->revision(), {}});
      layer = std::prev(layers_.end());
    }
    layer->widget->set_visible(i > base);
  }
  flushRetired();
}

Cairo::RefPtr<Cairo::Surface> NavigatorView::snapshot() {
  auto window = stack_.get_window();
  const int width = stack_.get_allocated_width();
  const int height = stack_.get_allocated_height();
  if (!window || !stack_.get_mapped() || width <= 0 || height <= 0) return {};
  auto surface = window->create_similar_surface(Cairo::CONTENT_COLOR_ALPHA, width, height);
  auto cr = Cairo::Context::create(surface);
  gtk_widget_draw(GTK_WIDGET(stack_.gobj()), cr->cobj());
  return surface;
}

void NavigatorView::FadingStack::fade(Cairo::RefPtr<Cairo::Surface> from, bool entering,
                                      std::chrono::milliseconds duration) {
  if (tick_ != 0) remove_tick_callback(tick_);
  tick_ = 0;
  from_ = std::move(from);
  entering_ = entering;
  opacity_ = entering ? 0 : 1;
  if (!from_) return;
  auto start = std::make_shared<gint64>(-1);
  tick_ = add_tick_callback([this, start, duration](const Glib::RefPtr<Gdk::FrameClock>& clock) {
    const gint64 now = clock->get_frame_time();
    if (*start < 0) *start = now;
    const double t = std::clamp(static_cast<double>(now - *start) / (static_cast<double>(duration.count()) * 1000.0),
                                0.0, 1.0);
    // The route's animation runs forward on push and backward on pop, through the same curve.
    opacity_ = easeOut(entering_ ? t : 1 - t);
    queue_draw();
    if (t < 1) return true;
    from_.clear();
    tick_ = 0;
    return false;
  });
  queue_draw();
}

bool NavigatorView::FadingStack::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (!from_) return Gtk::Stack::on_draw(cr);
  // Entering: the old picture below, the new page over it. Leaving: the page below live, the old picture
  // over it.
  if (entering_) {
    cr->set_source(from_, 0, 0);
    cr->paint();
    cr->push_group();
    Gtk::Stack::on_draw(cr);
    cr->pop_group_to_source();
    cr->paint_with_alpha(opacity_);
  } else {
    Gtk::Stack::on_draw(cr);
    cr->set_source(from_, 0, 0);
    cr->paint_with_alpha(opacity_);
  }
  return false;
}

void NavigatorView::retire(Gtk::Widget* widget) { retired_.push_back(widget); }

void NavigatorView::flushRetired() {
  if (retired_.empty() || stack_.get_transition_running()) return;
  const auto retired = std::exchange(retired_, {});
  for (Gtk::Widget* widget : retired) {
    releasing(*widget);
    dropFromStack(*widget);
  }
}

void NavigatorView::dropFromStack(Gtk::Widget& page) {
  // Deleted, not only taken out: Container::remove() keeps a managed page alive, so every page left
  // stayed in memory with everything it listens to and draws (its server-side pictures too). Deleting
  // it runs its own destructor while its children are still there, then destroys them.
  stack_.remove(page);
  deleteWhenIdle(&page);
}

void NavigatorView::deleteWhenIdle(Gtk::Widget* page) {
  // A page often leaves inside one of its own handlers (a close button pops its route): deleting it there
  // would free the button and the handler that is still running. It is out of the window already; it goes
  // on the main loop's next idle turn, once every handler has returned.
  Glib::signal_idle().connect_once([page] { delete page; });
}

void NavigatorView::dropLayer(Gtk::Widget& barrier) {
  // The route's page first, as a page leaving the stack goes (barrier > revealer > guard > page); then
  // the layer, by the C call: gtkmm's remove() would keep it alive, and a reference is what keeps it
  // while its own click that popped the route is still being handled.
  auto* revealer = dynamic_cast<Gtk::Bin*>(static_cast<Gtk::Bin&>(barrier).get_child());
  auto* guard = revealer ? dynamic_cast<Gtk::Bin*>(revealer->get_child()) : nullptr;
  if (Gtk::Widget* page = guard ? guard->get_child() : nullptr) {
    guard->remove();
    deleteWhenIdle(page);
  }
  gtk_container_remove(GTK_CONTAINER(gobj()), barrier.gobj());
}

bool NavigatorView::swipeBackAllowed() const {
  auto top = navigator_.top();
  if (!top || top != visibleRoute() || !navigator_.canPop()) return false;
  const Transition transition = top->transition();
  return transition.kind == Transition::Kind::slide && transition.swipeBack && !top->fullscreenDialog();
}

bool NavigatorView::requestBack(BackBy by) {
  auto top = navigator_.top();
  if (!top || top != visibleRoute()) return false;
  if (by == BackBy::swipe && !swipeBackAllowed()) return false;
  if (auto* guard = dynamic_cast<BackRequestGuard*>(widgetFor(*top)); guard != nullptr) {
    if (!guard->onBackRequest(navigator_.canPop())) return true;
  }
  // Not taken where nothing pops: it goes on to the navigator around this one.
  if (!swipeBackAllowed()) return false;
  navigator_.pop();
  return true;
}

bool NavigatorView::onButtonPress(GdkEventButton* event) {
  if (event->type != GDK_BUTTON_PRESS || event->button != kBackButton) return false;
  return requestBack(BackBy::button);
}

void NavigatorView::onSwipe(double velocityX, double velocityY) {
  if (velocityX > kSwipeVelocity && std::abs(velocityX) > 2 * std::abs(velocityY)) (void)requestBack(BackBy::swipe);
}

RouterView::RouterView(std::shared_ptr<Router> router)
    : NavigatorView(router->rootNavigator()), router_(std::move(router)) {
  if (NavigationShell* shell = router_->shell()) {
    branches_ = std::make_unique<Gtk::Stack>();
    branches_->set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
    branches_->set_hexpand(true);
    branches_->set_vexpand(true);
    for (std::size_t i = 0; i < shell->branchCount(); ++i) {
      auto* view = Gtk::make_managed<NavigatorView>(shell->branchNavigator(static_cast<int>(i)));
      branches_->add(*view, "branch-" + std::to_string(i));
      view->show();
      branchViews_.push_back(view);
    }
    branches_->show();
  }
  routerSubscription_ = router_->listen([this] { showCurrentBranch(); });
  router_->start();
  for (NavigatorView* view : branchViews_) view->update();
  update();
  showCurrentBranch();
}

RouterView::~RouterView() {
  routerSubscription_.close();
  if (branches_ && branches_->get_parent() != nullptr) branches_->get_parent()->remove(*branches_);
}

NavigatorView* RouterView::branchView(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= branchViews_.size()) return nullptr;
  return branchViews_[static_cast<std::size_t>(index)];
}

void RouterView::prepareContext(Route& route, BuildContext& context) {
  NavigatorView::prepareContext(route, context);
  if (!branches_ || route.kind() != RouteKind::page) return;
  if (static_cast<PageRoute&>(route).page().key != "shell") return;
  if (branches_->get_parent() != nullptr) branches_->get_parent()->remove(*branches_);
  context.shell = router_->shell();
  context.shellBody = branches_.get();
}

void RouterView::releasing(Gtk::Widget& widget) {
  if (branches_ && branches_->get_parent() != nullptr && branches_->is_ancestor(widget)) {
    branches_->get_parent()->remove(*branches_);
  }
}

void RouterView::showCurrentBranch() {
  if (!branches_) return;
  if (NavigationShell* shell = router_->shell()) {
    branches_->set_visible_child("branch-" + std::to_string(shell->currentIndex()));
  }
}

}  // namespace murmel::router
