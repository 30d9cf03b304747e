#include "murmel/home/home_page.h"

#include <gtkmm/window.h>

#include <algorithm>
#include <map>

#include "murmel/app_router/signed_in.h"
#include "murmel/async/delay.h"
#include "murmel/changelog/changelog.h"
#include "murmel/changelog/changelog_dialog.h"
#include "murmel/home/home_drawer.h"
#include "murmel/home/home_tab_configuration_notifier.h"
#include "murmel/home/home_timeline.h"
#include "murmel/live_audio/live_audio_player.h"
#include "murmel/preferences/layout_preferences.h"
#include "murmel/services/message_service.h"
#include "murmel/services/time_ticker.h"
#include "murmel/settings/general_preferences.h"
#include "murmel/startup/startup_trace.h"
#include "murmel/startup/theme_providers.h"
#include "murmel/timeline/timelines.h"
#include "ulo/widgets/page_frame.h"

namespace murmel::home {
namespace {

template <typename Entry>
std::string pageKey(const Entry& entry) {
  if (!entry.type) return "none:" + entry.id;
  std::string key = std::string(*entry.type == decltype(Entry::type)::value_type::list ? "list:" : "default:") + entry.id;
  // The media flag changes what the page is: a new key builds it anew.
  if constexpr (requires { entry.mediaModel; }) {
    if (entry.mediaModel) key += "#media";
  }
  return key;
}

// One key per page: an entry stored twice is two tabs, the later one counted.
class PageKeys {
 public:
  template <typename Entry>
  std::string operator()(const Entry& entry) {
    const std::string key = pageKey(entry);
    const int repeat = seen_[key]++;
    return repeat == 0 ? key : key + "~" + std::to_string(repeat);
  }

 private:
  std::map<std::string, int> seen_;
};

// The full client's delayed start: the update check 5 s after the page starts (reading the provider starts
// the run's one fetch), the update notice 23 s later, when the fetch has usually stored its record.
async::Task<void> delayedInit(state::ProviderContainer* container) {
  co_await async::delay(std::chrono::seconds(5));
  (void)container->read(changelog::currentChangelogProvider);
  co_await async::delay(std::chrono::seconds(8));
  co_await async::delay(std::chrono::seconds(15));
  co_await changelog::ChangelogDialog::maybeShow(*container);
}

}  // namespace

void switchShowModel(state::ProviderContainer& container, const std::string& id) {
  // Looked up when pressed: the tab may have been renamed or given another icon since its page was built.
  const auto& entries = container.read(homeTabConfigurationProvider).entries;
  const auto entry = std::find_if(entries.begin(), entries.end(), [&](const HomeTabEntry& e) { return e.id == id; });
  if (entry == entries.end()) return;
  const HomeTabEntry current = *entry;
  auto& tabs = container.read(homeTabConfigurationProvider.notifier());
  auto& layout = container.read(layoutPreferencesProvider.notifier());
  // list -> two columns -> one column -> list, with "mediaTiled" at its default
  if (!current.showMediaModel()) {
    tabs.switchMediaModelByHomeTabEntry(current);
  } else if (container.read(layoutPreferencesProvider).mediaTiled) {
    layout.setMediaTiled(false);
  } else {
    tabs.switchMediaModelByHomeTabEntry(current);
    layout.setMediaTiled(true);  // ready for two columns next time
  }
}

HomePage::HomePage(state::ProviderContainer& container, bool trove)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      container_(container),
      theme_(container, container.read(brindleThemeProvider).themeData()),
      trove_(trove),
      userId_(container.read(signedInProvider).user() != nullptr ? container.read(signedInProvider).user()->id : ""),
      settings_(HomeSettings::from(container.read(generalPreferencesProvider))) {
  set_name(trove ? "HomePageTrove" : "HomePage");
  view_ = Gtk::make_managed<HomeTabView>(theme_, settings_);
  Gtk::Widget* appBar = nullptr;
  if (!trove_) {
    // "Home" stands in English in every interface language: the bar's own word, not the tab's name.
    appBar = Gtk::make_managed<ulo::BrindleSliverAppBar>(theme_, "Home", std::vector<Gtk::Widget*>{},
                                                         ulo::AppBarLeading::none, [] {});
  }
  auto* scaffold = Gtk::make_managed<ulo::BrindleScaffold>(*view_, appBar);
  if (trove_) {
    // The bookmark edition has no live page, so nothing ever plays over its home.
    pack_start(*scaffold, Gtk::PACK_EXPAND_WIDGET);
  } else {
    // The live-audio control floats over the page while a space plays.
    pack_start(*Gtk::make_managed<GlobalPlayerWrapper>(container_, *scaffold), Gtk::PACK_EXPAND_WIDGET);
  }
  show_all();
  position_ = view_->signalPosition().connect([this](double position) {
    // The drawer's entries come in as the pages move from the first tab to it, and go as they move back.
    const auto value = drawerValueAtPosition(position);
    if (auto* drawer = dynamic_cast<HomeDrawer*>(view_->pageWidget(0)); drawer != nullptr && value) {
      drawer->setAnimationValue(*value);
    }
  });
  if (!trove_ && std::getenv(kStartupTraceVariable) != nullptr) traceFirstTimelineFrame();
  if (trove_) {
    configuration_ = container_.listen(
        trvHomeTabConfigurationTrvProvider, [this](const HomeTabConfigurationTrv& c) { showTrove(c); }, true);
  } else {
    configuration_ = container_.listen(
        homeTabConfigurationProvider, [this](const HomeTabConfiguration& c) { show(c); }, true);
  }
  markStartupMilestone("home page built");
  if (!trove_) startup_.spawn(delayedInit(&container_));
  // The page is built under the splash page, before anyone is signed in: the timelines are the signed-in
  // account's, so another account (or the first one) builds them anew.
  signedIn_ = container_.listen(signedInProvider, [this](const SignedIn& signedIn) {
    const std::string userId = signedIn.user() != nullptr ? signedIn.user()->id : "";
    if (userId == userId_) return;
    userId_ = userId;
    if (trove_) {
      showTrove(container_.read(trvHomeTabConfigurationTrvProvider));
    } else {
      show(container_.read(homeTabConfigurationProvider));
    }
  });
}

// For the start-up benchmark: the first frame drawn after the home timeline's first tweets arrived.
void HomePage::traceFirstTimelineFrame() {
  homeTimeline_ = container_.listen(timeline::homeTimelineProvider, [this](const timeline::TimelineState& state) {
    if (traced_ || state.tweets().empty()) return;
    traced_ = true;
    markStartupMilestone("home timeline tweets");
    // Tick callbacks run before a frame is drawn: the second tick follows the first frame with the tweets.
    auto ticks = std::make_shared<int>(0);
    view_->add_tick_callback([ticks](const Glib::RefPtr<Gdk::FrameClock>&) {
      if (++*ticks < 2) return true;
      markStartupMilestone("home timeline first frame");
      return false;
    });
  });
}

HomePage::~HomePage() {
  signedIn_.close();
  homeTimeline_.close();
  position_.disconnect();
  configuration_.close();
}

bool HomePage::onBackRequest(bool canPop) {
  if (canPop) return true;
  const auto now = container_.read(clockProvider)();
  if (now < exitArmedUntil_) {
    if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) window->close();
    return true;
  }
  container_.read(messageServiceProvider)
      ->showSnackbar(MessageBar("press back again to exit murmel", std::nullopt, kExitMessageDuration));
  exitArmedUntil_ = now + kExitArmedFor;
  return false;
}

HomeTabPage HomePage::drawerPage() {
  HomeTabPage page;
  page.key = "drawer";
  page.drawer = true;
  page.build = [this] {
    auto* drawer = Gtk::make_managed<HomeDrawer>(container_, theme_, trove_, settings_);
    drawer->setAnimationValue(drawerValueAtPosition(view_->position()).value_or(0));
    return drawer;
  };
  return page;
}

void HomePage::show(const HomeTabConfiguration& configuration) {
  const HomePadding padding = homePadding(settings_, appBarHeight(theme_));
  std::vector<HomeTabPage> pages{drawerPage()};
  PageKeys keys;
  for (const HomeTabEntry& entry : configuration.visibleEntries()) {
    HomeTabPage page{userId_ + "/" + keys(entry), entry.icon, entry.name, false, {}};
    if (entry.type) {
      HomeTimelineRequest request;
      request.kind = *entry.type == HomeTabEntryType::list ? HomeTimelineKind::list
                     : entry.id == "following"              ? HomeTimelineKind::following
                                                            : HomeTimelineKind::home;
      request.id = entry.id;
      request.name = entry.name;
      request.mediaModel = entry.showMediaModel();
      request.topPadding = padding.top;
      request.bottomPadding = padding.bottom;
      request.onSwitchShowModel = [c = &container_, id = entry.id] { switchShowModel(*c, id); };
      page.build = [this, request] { return makeHomeTimelinePage(container_, theme_, request); };
    }
    pages.push_back(std::move(page));
  }
  view_->setPages(std::move(pages));
}

void HomePage::showTrove(const HomeTabConfigurationTrv& configuration) {
  const HomePadding padding = homePadding(settings_, appBarHeight(theme_));
  std::vector<HomeTabPage> pages{drawerPage()};
  PageKeys keys;
  for (const HomeTabEntryTrv& entry : configuration.visibleEntries()) {
    HomeTabPage page{userId_ + "/" + keys(entry), entry.icon, entry.name, false, {}};
    if (entry.type) {
      HomeTimelineRequest request;
      if (*entry.type == HomeTabEntryTypeTrv::list) {
        request.kind = HomeTimelineKind::list;
        request.id = entry.id;
        request.name = entry.name;
      } else if (entry.id == "bookmarks") {
        request.kind = HomeTimelineKind::bookmarks;
      } else if (entry.id == "mytweets") {
        request.kind = HomeTimelineKind::myTweets;
      } else {
        request.kind = HomeTimelineKind::myLikes;
      }
      request.topPadding = padding.top;
      request.bottomPadding = padding.bottom;
      page.build = [this, request] { return makeHomeTimelinePage(container_, theme_, request); };
    }
    pages.push_back(std::move(page));
  }
  view_->setPages(std::move(pages));
}

}  // namespace murmel::home
