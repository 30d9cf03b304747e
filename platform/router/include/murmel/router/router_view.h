#pragma once
// Showing a router: NavigatorView shows one navigator (its top opaque route in a Gtk::Stack, routes that
// are not opaque above it behind a barrier); RouterView is the root navigator's view and also owns the
// branches of the shell, one NavigatorView each in an indexed stack that the shell page places.
//
// Pages are built when they first show and kept while they are in their navigator, so every branch and
// every page below the top keeps its widgets. Push and pop animate with the route's transition: a fade
// brings the new page in over the old one, which stays as it was below it (and takes the page away again
// on pop, the page below standing still), slide slides in from the right (from below for full-screen dialogs) and back out. A slide
// that allows it is popped by a swipe to the right or the mouse's back button; a page that is a
// BackRequestGuard is asked first.

#include <gtkmm/eventbox.h>
#include <gtkmm/gestureswipe.h>
#include <gtkmm/overlay.h>
#include <gtkmm/stack.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "murmel/router/router.h"

namespace murmel::router {

// A page that answers back requests (the mouse's back button, a touch swipe back) itself, e.g. to ask
// before changes are lost.
class BackRequestGuard {
 public:
  virtual ~BackRequestGuard() = default;
  // True: the page may go (its navigator pops it when it can). False: the page keeps the request (it asks
  // first, or refuses it). `canPop`: its navigator has a route below it.
  virtual bool onBackRequest(bool canPop) = 0;
};

class NavigatorView : public Gtk::Overlay {
 public:
  explicit NavigatorView(Navigator& navigator);
  ~NavigatorView() override;

  [[nodiscard]] Navigator& navigator() const noexcept { return navigator_; }
  // The widget built for `route`, or null while it has none (not shown yet, or gone).
  [[nodiscard]] Gtk::Widget* widgetFor(const Route& route) const;
  // The route whose page is shown (the top opaque one).
  [[nodiscard]] std::shared_ptr<Route> visibleRoute() const;
  // The nearest navigator view holding `widget` and the route whose page (or layer) it is part of; both
  // null where no view holds it, e.g. before it is placed.
  struct Enclosing {
    NavigatorView* view = nullptr;
    std::shared_ptr<Route> route;
  };
  [[nodiscard]] static Enclosing enclosing(Gtk::Widget& widget);
  // Shows the navigator's history as it is now.
  void update(const NavigatorChange& change = {});
  // A back request (the mouse's back button, or a touch swipe back, which goes only where the route slides
  // back): the page on top is asked when it is a guard, then popped when it may go. True when taken.
  enum class BackBy { button, swipe };
  bool requestBack(BackBy by);

 protected:
  // Fills in what a page's builder gets.
  virtual void prepareContext(Route& route, BuildContext& context);
  // Called before a page widget is destroyed.
  virtual void releasing(Gtk::Widget& /*widget*/) {}

 private:
  struct Shown {
    std::shared_ptr<Route> route;
    Gtk::Widget* widget = nullptr;  // the page, or the barrier layer of a route above
    unsigned revision = 0;
    std::string name;  // in the stack
  };
  Gtk::Widget* build(Route& route);
  void retire(Gtk::Widget* widget);
  void flushRetired();
  void dropFromStack(Gtk::Widget& page);
  void dropLayer(Gtk::Widget& barrier);
  static void deleteWhenIdle(Gtk::Widget* page);
  bool onButtonPress(GdkEventButton* event);
  void onSwipe(double velocityX, double velocityY);
  bool swipeBackAllowed() const;

  // The pages' stack, which also draws a fade: one page at full strength below, the other over it at the
  // fade's opacity. `from` is what was on screen before the change.
  class FadingStack : public Gtk::Stack {
   public:
    void fade(Cairo::RefPtr<Cairo::Surface> from, bool entering, std::chrono::milliseconds duration);

   protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

   private:
    Cairo::RefPtr<Cairo::Surface> from_;
    bool entering_ = true;
    double opacity_ = 1;  // of the page on top
    guint tick_ = 0;
  };
  // What the stack shows now, as a picture; null where it cannot be drawn.
  Cairo::RefPtr<Cairo::Surface> snapshot();

  Navigator& navigator_;
  FadingStack stack_;
  std::vector<Shown> pages_;
  std::vector<Shown> layers_;
  std::vector<Gtk::Widget*> retired_;
  Glib::RefPtr<Gtk::GestureSwipe> swipe_;
  state::Subscription subscription_;
  unsigned names_ = 0;
};

class RouterView : public NavigatorView {
 public:
  // Starts the router when it has not started yet.
  explicit RouterView(std::shared_ptr<Router> router);
  ~RouterView() override;

  [[nodiscard]] Router& router() const noexcept { return *router_; }
  [[nodiscard]] const std::shared_ptr<Router>& sharedRouter() const noexcept { return router_; }
  // The view of shell branch `index`; null without a shell.
  [[nodiscard]] NavigatorView* branchView(int index) const;

 protected:
  void prepareContext(Route& route, BuildContext& context) override;
  void releasing(Gtk::Widget& widget) override;

 private:
  void showCurrentBranch();

  std::shared_ptr<Router> router_;
  std::unique_ptr<Gtk::Stack> branches_;
  std::vector<NavigatorView*> branchViews_;
  state::Subscription routerSubscription_;
};

}  // namespace murmel::router
