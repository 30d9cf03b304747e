/*
 * Builds the pages for the signed-in user's own tweets, likes and bookmarks, each a timeline under
 * an app bar with a download button, and registers them with the router next to the mentions and
 * list timelines. A page function reads the signed-in user, builds the timeline body and gives
 * MyTimelinePage a callback tied to a provider keyed by that user's id. A press on the button runs
 * the callback, which subscribes to the provider and starts a coroutine that fetches everything
 * through the notifier. The callback holds the container by reference, so the container must
 * outlive the pages.
 */
#include "murmel/timeline_view/my_pages.h"

#include <gtkmm/label.h>

#include "murmel/app_router/screens.h"
#include "murmel/app_router/signed_in.h"
#include "murmel/l10n/s.h"
#include "murmel/services/toast_utils.h"
#include "murmel/startup/theme_providers.h"
#include "murmel/timeline_view/concrete_timelines.h"
#include "ulo/icons/icons.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/page_frame.h"

namespace murmel::timeline_view {
namespace {

// `keep` holds the timeline alive until the download ends, even when the page is gone meanwhile.
async::Task<void> downloadAllTask(timeline::OfflineTimelineNotifier* notifier, state::Subscription keep) {
  ToastUtils::showLoading("");
  // C++ allows no co_await inside a catch handler, so the message is carried out of it and both
  // outcomes go on to close the loading toast.
  std::string failure;
  try {
    co_await notifier->GetAll();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  co_await ToastUtils::closeShowLoading();
  // A failed page ends the download: the user learns that it stopped early.
  if (!failure.empty()) ToastUtils::showInfoToast("download stopped: " + failure);
  // Reached after a std::exception from GetAll() too, because the catch above lets the coroutine
  // carry on.
  keep.close();
}

// A template because the three pages pass different providers. The provider is copied into the
// callback, and each press opens a subscription of its own.
template <class P>
std::function<void()> downloadAllOf(state::ProviderContainer& container, P provider) {
  return [&container, provider] {
    // The listener ignores the states; the subscription is wanted only for its hold on the
    // timeline. It is taken before the notifier is read, so the pointer handed on belongs to a
    // timeline that is already held.
    state::Subscription keep = container.listen(provider, [](const timeline::TimelineState&) {});
    auto& notifier = container.read(provider.notifier());
    async::start(downloadAllTask(&notifier, std::move(keep)), [](async::Outcome<void>) {});
  };
}

}  // namespace

// `onDownloadAll` must hold a callable: downloadAll() calls it without a check, and an empty
// std::function would throw.
MyTimelinePage::MyTimelinePage(const ulo::ThemeData& theme, const std::string& title, Gtk::Widget& body,
                               std::function<void()> onDownloadAll)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), onDownloadAll_(std::move(onDownloadAll)) {
  auto* download = Gtk::manage(new Gtk::Button());
  download->add(*ulo::makeIcon(ulo::UloIcon::download, 16));
  download->get_style_context()->add_class("flat");
  ulo::nameControl(*download, S::current().download());
  download->signal_clicked().connect([this] { downloadAll(); });
  auto* bar = Gtk::manage(new ulo::BrindleSliverAppBar(theme, title, {download}, ulo::AppBarLeading::none, {}));
  // A plain page: the bar stands above the tweets and stays while they scroll.
  auto* scaffold = Gtk::manage(new ulo::BrindleScaffold(body, bar));
  pack_start(*scaffold, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

void MyTimelinePage::downloadAll() { onDownloadAll_(); }

namespace {

// A null result means there is nobody to show a page for; the page functions test it before they
// use `user->id`.
const data::UserData* signedInUser(state::ProviderContainer& container) {
  return container.read(signedInProvider).user();
}

// An empty box in place of a page, so that the caller gets a widget and not a null pointer.
Gtk::Widget* nobody() { return Gtk::manage(new Gtk::Box()); }

}  // namespace

// Body and download are both derived from the same `user`. The title is a fixed string here, while
// the two pages below take theirs from S.
Gtk::Widget* myTweetsPage(state::ProviderContainer& container, const ulo::ThemeData& theme) {
  const data::UserData* user = signedInUser(container);
  if (user == nullptr) return nobody();
  auto* body = Gtk::manage(new UserTimeline(container, theme, *user));
  auto provider = timeline::userTimelineProvider(user->id);
  return Gtk::manage(new MyTimelinePage(theme, "My Tweets", *body, downloadAllOf(container, provider)));
}

Gtk::Widget* myLikesPage(state::ProviderContainer& container, const ulo::ThemeData& theme) {
  const data::UserData* user = signedInUser(container);
  if (user == nullptr) return nobody();
  auto* body = Gtk::manage(new LikesTimeline(container, theme, *user));
  auto provider = timeline::likesTimelineProvider(user->id);
  return Gtk::manage(new MyTimelinePage(theme, S::current().likes(), *body,
                                        downloadAllOf(container, provider)));
}

// The body gets no user, but the download still needs the id to pick its provider.
Gtk::Widget* bookMarkPage(state::ProviderContainer& container, const ulo::ThemeData& theme) {
  const data::UserData* user = signedInUser(container);
  if (user == nullptr) return nobody();
  auto* body = Gtk::manage(new BookMarksTimeline(container, theme));
  auto provider = timeline::bookMarksTimelineProvider(user->id);
  return Gtk::manage(new MyTimelinePage(theme, S::current().bookmarks(), *body,
                                        downloadAllOf(container, provider)));
}

// The factories run when a screen is requested, so the container and the theme are those of the
// request and not those of the time of registration.
void registerTimelineScreens() {
  // The explicit return type keeps this a reference; a deduced one would copy the whole theme.
  const auto themeOf = [](const ScreenRequest& request) -> const ulo::ThemeData& {
    return request.container->read(brindleThemeProvider).themeData();
  };
  registerScreen("MyTweetsPage", [themeOf](const ScreenRequest& request, router::BuildContext&) {
    return myTweetsPage(*request.container, themeOf(request));
  });
  registerScreen("MyLikesPage", [themeOf](const ScreenRequest& request, router::BuildContext&) {
    return myLikesPage(*request.container, themeOf(request));
  });
  registerScreen("BookMarkPage", [themeOf](const ScreenRequest& request, router::BuildContext&) {
    return bookMarkPage(*request.container, themeOf(request));
  });
  registerScreen("MentionsTimeline", [themeOf](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    return Gtk::manage(new MentionsTimeline(*request.container, themeOf(request)));
  });
  registerScreen("ListTimelinePage", [themeOf](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    // any_cast throws std::bad_any_cast when the arguments hold another type, so whoever opens
    // this screen must pass a ListPageArgs.
    const auto& args = std::any_cast<const ListPageArgs&>(request.arguments);
    return Gtk::manage(new ListTimelinePage(*request.container, themeOf(request), args.listId, args.name));
  });
}

}  // namespace murmel::timeline_view
