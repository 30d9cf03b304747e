#pragma once
// The entries of a navigator's history. A PageRoute shows a router page; other routes (dialogs, sheets,
// full-screen pictures) are pushed directly on a navigator and sit above the page they were pushed on,
// leaving with it. Every route completes its `popped()` future with the result it was popped with, or
// with an empty value when it goes any other way.

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "murmel/async/promise.h"
#include "murmel/router/page.h"

namespace murmel::router {

class Navigator;
class PageRoute;

// What kind of route this is, for observers that treat some kinds differently.
enum class RouteKind { page, dialog, heroDialog, modalSheet, popup };

struct RouteSettings {
  std::string name;
  std::any arguments;
};

class Route : public std::enable_shared_from_this<Route> {
 public:
  virtual ~Route();
  Route(const Route&) = delete;
  Route& operator=(const Route&) = delete;

  [[nodiscard]] virtual RouteKind kind() const = 0;
  // An opaque route hides what lies below it; others are drawn above it, behind a barrier.
  [[nodiscard]] virtual bool opaque() const { return true; }
  // A click on the barrier pops the route.
  [[nodiscard]] virtual bool barrierDismissible() const { return false; }
  [[nodiscard]] virtual Transition transition() const { return {}; }
  [[nodiscard]] virtual bool fullscreenDialog() const { return false; }
  [[nodiscard]] virtual bool canPop() const { return true; }
  // The view builds the route's widget (managed) when it first shows.
  [[nodiscard]] virtual Gtk::Widget* buildWidget(BuildContext& context) = 0;
  // Bumped when the content changes so that the view builds it anew.
  [[nodiscard]] virtual unsigned revision() const { return 0; }

  [[nodiscard]] const RouteSettings& settings() const noexcept { return settings_; }
  // The navigator holding the route; null before it is pushed and after it is gone.
  [[nodiscard]] Navigator* navigator() const noexcept { return navigator_; }
  [[nodiscard]] bool isActive() const noexcept { return navigator_ != nullptr; }
  [[nodiscard]] bool isCurrent() const;
  // Completes when the route leaves its navigator.
  [[nodiscard]] async::Future<std::any> popped() const { return promise_.future(); }

 protected:
  explicit Route(RouteSettings settings = {}) : settings_(std::move(settings)) {}

 private:
  friend class Navigator;
  void complete(std::any result) { promise_.setValue(std::move(result)); }

  RouteSettings settings_;
  Navigator* navigator_ = nullptr;
  std::weak_ptr<Route> anchor_;  // for routes without a page: the page route they were pushed on
  async::Promise<std::any> promise_;
};

// The route of one router page.
class PageRoute final : public Route {
 public:
  explicit PageRoute(Page page);

  [[nodiscard]] RouteKind kind() const override { return RouteKind::page; }
  [[nodiscard]] Transition transition() const override { return page_.transition; }
  [[nodiscard]] bool fullscreenDialog() const override { return page_.fullscreenDialog; }
  [[nodiscard]] bool canPop() const override { return page_.canPop; }
  [[nodiscard]] Gtk::Widget* buildWidget(BuildContext& context) override;
  [[nodiscard]] unsigned revision() const override { return revision_; }

  [[nodiscard]] const Page& page() const noexcept { return page_; }
  // Takes the newer description of the same page; a different content key makes it build anew.
  void update(Page page);

 private:
  Page page_;
  unsigned revision_ = 0;
};

struct ModalRouteOptions {
  ModalRouteOptions() = default;  // a constructor keeps GCC 12 from destroying `= {}` arguments twice in coroutines
  bool opaque = false;
  bool barrierDismissible = true;
  Transition transition{Transition::Kind::fade, std::chrono::milliseconds(250), false};
};

// A route above the current page: dialogs, sheets, full-screen media. Not opaque unless asked.
class ModalRoute : public Route {
 public:
  using Options = ModalRouteOptions;

  ModalRoute(RouteKind kind, std::function<Gtk::Widget*(BuildContext&)> builder, Options options = {},
             RouteSettings settings = {});

  [[nodiscard]] RouteKind kind() const override { return kind_; }
  [[nodiscard]] bool opaque() const override { return options_.opaque; }
  [[nodiscard]] bool barrierDismissible() const override { return options_.barrierDismissible; }
  [[nodiscard]] Transition transition() const override { return options_.transition; }
  [[nodiscard]] Gtk::Widget* buildWidget(BuildContext& context) override;

 private:
  RouteKind kind_;
  std::function<Gtk::Widget*(BuildContext&)> builder_;
  Options options_;
};

}  // namespace murmel::router
