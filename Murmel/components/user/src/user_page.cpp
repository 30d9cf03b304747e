#include "murmel/user/user_page.h"

#include <glibmm/main.h>

#include "murmel/app_router/routes.h"
#include "murmel/app_router/screens.h"
#include "murmel/app_router/signed_in.h"
#include "murmel/l10n/s.h"
#include "murmel/startup/theme_providers.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/widgets/shared_views.h"

namespace murmel::user {

UserPage::UserPage(state::ProviderContainer& container, const ulo::ThemeData& theme, std::string screenName)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), container_(container), theme_(container, theme), screenName_(std::move(screenName)) {
  get_style_context()->add_class("user-page");
  stack_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_CROSSFADE);
  stack_.set_transition_duration(250);
  auto* scaffold = Gtk::manage(new ulo::BrindleScaffold(stack_));
  pack_start(*scaffold, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  // A profile known before the page is first drawn (seen moments ago) would make that first frame build
  // the whole page: the frame shows the bar, and the content comes on the turn after it is painted.
  signal_draw().connect(
      [this](const Cairo::RefPtr<Cairo::Context>&) {
        if (drawn_) return false;
        drawn_ = true;
        if (pendingContent_) {
          Glib::signal_idle().connect_once(
              [this, alive = std::weak_ptr<int>(alive_)] {
                if (alive.expired() || !pendingContent_) return;
                pendingContent_ = false;
                // In place of the empty frame at once, as if built with the page: a cross-fade would
                // draw both for its whole length.
                stack_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
                onState(container_.read(userPageNotifierProvider(screenName_).notifier()).state());
                stack_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_CROSSFADE);
              },
              Glib::PRIORITY_HIGH_IDLE);
        }
        return false;
      },
      true);
  subscription_ = container_.listen(
      userPageNotifierProvider(screenName_), [this](const state::AsyncValue<UserPageData>& v) { onState(v); }, true);
}

UserPage::~UserPage() { subscription_.close(); }

void UserPage::retry() { container_.read(userPageNotifierProvider(screenName_).notifier()).load(); }

Gtk::Widget* UserPage::frame(Gtk::Widget* body) {
  auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  auto* bar = Gtk::manage(new ulo::BrindleSliverAppBar(theme_, "", {}, ulo::AppBarLeading::back, [this] {
    (void)container_.read(routerProvider())->pop();
  }, S::current().back()));
  column->pack_start(*bar, Gtk::PACK_SHRINK);
  column->pack_start(*body, Gtk::PACK_EXPAND_WIDGET);
  return column;
}

void UserPage::showView(Gtk::Widget* view, const std::string& name) {
  const std::string child = name + "-" + std::to_string(++serial_);
  view->show_all();
  stack_.add(*view, child);
  stack_.set_visible_child(child);
  // The views before go once the cross-fade is over.
  std::vector<Gtk::Widget*> old;
  for (Gtk::Widget* w : stack_.get_children())
    if (w != view) old.push_back(w);
  if (old.empty()) return;
  Glib::signal_timeout().connect_once(
      [this, alive = std::weak_ptr<int>(alive_), child] {
        if (alive.expired() || stack_.get_visible_child_name() != child) return;
        for (Gtk::Widget* w : stack_.get_children())
          if (w != stack_.get_visible_child()) ulo::destroyChild(stack_, *w);
      },
      300);
}

void UserPage::onState(const state::AsyncValue<UserPageData>& value) {
  if (const UserPageData* data = value.valueOrNull()) {
    loading_ = false;
    failed_ = false;
    if (content_ != nullptr && content_->page().user.id == data->user.id) {
      content_->update(*data);
      return;
    }
    if (content_ == nullptr && !drawn_) {
      if (!pendingContent_) showView(frame(Gtk::manage(new Gtk::Box())), "opening");
      pendingContent_ = true;
      loading_ = true;
      return;
    }
    const bool own = isOwnPage(*data, container_.read(signedInProvider).user());
    content_ = Gtk::manage(new UserPageContent(container_, theme_, *data, own));
    showView(content_, "content");
    return;
  }
  content_ = nullptr;
  pendingContent_ = false;
  if (value.isLoading()) {
    loading_ = true;
    failed_ = false;
    showView(frame(ulo::loadingIndicator(theme_)), "loading");
    return;
  }
  loading_ = false;
  // Whatever the lookup answered (unknown, suspended, refused), the page offers to load it again.
  failed_ = true;
  Gtk::Widget* body = Gtk::manage(new ulo::LoadingError(theme_, S::current().errorLoading(), [this] {
    // The retry button is replaced by the page it asks for: not inside its own click.
    Glib::signal_idle().connect_once([this, alive = std::weak_ptr<int>(alive_)] {
      if (!alive.expired()) retry();
    });
  }));
  body->set_name("user-page-failure");
  showView(frame(body), "failure");
}

void registerUserScreens() {
  registerScreen("UserPage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    const auto& args = std::any_cast<const UserPageArgs&>(request.arguments);
    return Gtk::manage(
        new UserPage(*request.container, request.container->read(brindleThemeProvider).themeData(), args.screenName));
  });
}

}  // namespace murmel::user
