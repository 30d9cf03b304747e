// Time from the click or key that opens a screen to its first frame, and to the first frame with its
// content from the service: the program's own start-up and root view in this process, signed in at home,
// against captured replies of the fake service (which runs on a thread of its own, so the window's thread
// does only the program's work). Each screen is opened 20 times (the first opening is not counted:
// it loads code and fills caches once per run); between two openings the window goes back home and
// settles. Prints per screen
//   <screen>_first_frame_ms=  95th percentile, to the first frame that shows the new page
//   <screen>_content_ms=      95th percentile, to the first frame that shows the page's content
// then worst_first_frame_ms= and worst_content_ms= over the screens. Targets: 50 ms and 150 ms.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/nav_bench [openings=20 [screen ...]]
//
// A new screen is one line of `screens()` below: its name, what opens it, and what its content is.

#include <boost/json.hpp>
#include <glib.h>
#include <gtkmm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/plugin_registry.h"
#include "engine/project.h"
#include "murmel/app_router/routes.h"
#include "murmel/bench/captures.h"
#include "murmel/bench/display_bench.h"
#include "murmel/bench/home_reply.h"
#include "murmel/bench/percentile.h"
#include "murmel/bench/pictures.h"
#include "murmel/compose/compose_widgets.h"
#include "murmel/detail/tweet_detail_page.h"
#include "murmel/download/download_page.h"
#include "murmel/home/home_tab_view.h"
#include "murmel/list/list_pages.h"
#include "murmel/main/brindle_app.h"
#include "murmel/main/murmel_app.h"
#include "murmel/search/search_pages.h"
#include "murmel/settings/media_settings_page.h"
#include "murmel/settings/settings_page.h"
#include "murmel/startup/app_globals.h"
#include "murmel/startup/global_setup.h"
#include "murmel/startup/relative_time.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/timeline_view/concrete_timelines.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/user/user_page.h"
#include "murmel/user_rows/user_rows.h"
#include "plugins/vlc_player.h"
#include "ulo/image/photo_gallery.h"
#include "ulo/sliver/lazy_sliver_view.h"

namespace {

namespace json = boost::json;
using murmel::OverlayHost;
using Clock = std::chrono::steady_clock;
using murmel::testing::FakeService;
using murmel::testing::Reply;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// ---- The program in this process ----------------------------------------------------------------

struct Program {
  Gtk::Window* window = nullptr;
  murmel::BrindleApp* app = nullptr;
  murmel::state::ProviderContainer* container = nullptr;
  murmel::router::Router& router() const { return app->routerView()->router(); }
};

using murmel::testing::gtk::shown;

Gtk::Widget* named(Gtk::Widget& root, const std::string& name) {
  return murmel::testing::gtk::find<Gtk::Widget>(root, [&](Gtk::Widget& w) { return w.get_name() == name; });
}

// The innermost window at (x, y) of `window` (coordinates relative to it), as the window system finds
// the window a click lands in; (x, y) become relative to the one found. A pass-through window (an
// overlay's layer that lets clicks through, such as the floating player's) takes no click itself, only
// its children do; none when the point falls through.
GdkWindow* windowAt(GdkWindow* window, int& x, int& y) {
  for (GList* child = gdk_window_peek_children(window); child != nullptr; child = child->next) {
    auto* inner = GDK_WINDOW(child->data);
    if (!gdk_window_is_visible(inner)) continue;
    int left = 0, top = 0;
    gdk_window_get_position(inner, &left, &top);
    int ix = x - left, iy = y - top;
    if (ix < 0 || iy < 0 || ix >= gdk_window_get_width(inner) || iy >= gdk_window_get_height(inner)) continue;
    if (GdkWindow* found = windowAt(inner, ix, iy)) {
      x = ix;
      y = iy;
      return found;
    }
  }
  return gdk_window_get_pass_through(window) ? nullptr : window;
}

// Where a click on `widget` lands: the innermost window under a point of it, and the point in that
// window. A point whose window is the widget's own comes first (a card's padding rather than its text,
// which takes clicks of its own), then one in a window of a widget inside it (a button's, a tile's). None
// when no point of it is in view.
struct Aim {
  GdkWindow* window = nullptr;
  int x = 0, y = 0;
};
std::optional<Aim> aimAt(Gtk::Widget& widget) {
  Gtk::Widget* top = widget.get_toplevel();
  const int w = widget.get_allocated_width(), h = widget.get_allocated_height();
  std::vector<std::pair<int, int>> points{{w / 2, h / 2}};
  for (int y = 4; y < h; y += 8) {
    for (int x = 4; x < w; x += 8) points.emplace_back(x, y);
  }
  std::optional<Aim> inside;
  for (const auto& [px, py] : points) {
    int x = 0, y = 0;
    if (!widget.translate_coordinates(*top, px, py, x, y)) return std::nullopt;
    if (x < 0 || y < 0 || x >= top->get_allocated_width() || y >= top->get_allocated_height()) continue;
    GdkWindow* window = windowAt(top->get_window()->gobj(), x, y);
    if (window == nullptr) continue;
    gpointer owner = nullptr;
    gdk_window_get_user_data(window, &owner);
    if (owner == widget.gobj()) return Aim{window, x, y};
    if (!inside && owner != nullptr && gtk_widget_is_ancestor(GTK_WIDGET(owner), widget.gobj())) inside = Aim{window, x, y};
  }
  return inside;
}

// A press and release of the first button, as the window system delivers them.
void click(const Aim& aim) {
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(aim.window));
    event->button.button = 1;
    event->button.x = aim.x;
    event->button.y = aim.y;
    event->button.time = GDK_CURRENT_TIME;
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

// The input that opens a screen (found before the clock starts), or nothing when there is nothing to click.
using Input = std::function<void()>;
Input clickOn(Gtk::Widget* widget) {
  if (widget == nullptr) return {};
  const std::optional<Aim> aim = aimAt(*widget);
  if (!aim) return {};
  return [aim = *aim] { click(aim); };
}

// Turns the main loop until `done()` holds or `timeout` passes; false on time-out. The loop sleeps until
// something happens (an event wakes it at once), with a tick to look at the clock.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  const auto end = Clock::now() + timeout;
  const guint tick = g_timeout_add(5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool met = done();
  while (!met && Clock::now() < end) {
    g_main_context_iteration(nullptr, TRUE);
    met = done();
  }
  g_source_remove(tick);
  return met;
}

// Runs the main loop for `duration` (transitions end), then until it is idle.
void settle(std::chrono::milliseconds duration = std::chrono::milliseconds(400)) {
  (void)waitFor([] { return false; }, duration);
  murmel::testing::runUntilIdle();
}

// ---- What a screen is ---------------------------------------------------------------------------

// How a screen is opened: `prepare` brings the window to where the user starts and `aim` finds the click
// or key there (neither timed); the input is timed from its start. `opening` counts the openings, so each
// can pick another item.
struct Open {
  std::function<void(Program&)> prepare;
  std::function<Input(Program&, int opening)> aim;
};

// What the new page is (found in the window once it is on screen) and when it shows its content.
struct Shows {
  std::function<Gtk::Widget*(Gtk::Widget& window)> page;
  std::function<bool(Gtk::Widget& page)> content;
};

struct Screen {
  std::string name;
  Open open;
  Shows shows;
};

// ---- Openers --------------------------------------------------------------------------------------

void goHome(Program& p) {
  OverlayHost& overlay = p.app->overlay();
  for (std::size_t open = overlay.dialogCount(); open > 0; --open) {
    if (auto top = overlay.topDialog()) top->close();
  }
  auto& router = p.router();
  while (router.canPop()) router.pop();
  if (auto* shell = router.shell(); shell != nullptr && shell->currentIndex() != 0) shell->goBranch(0, false);
}

murmel::home::HomeTabView* homeTabs(Program& p) {
  auto found = shown<murmel::home::HomeTabView>(*p.window);
  return found.empty() ? nullptr : found.front();
}

// From the home timeline (its first tab): a click on the widget `pick` finds among those in view.
Open fromTimeline(std::function<Gtk::Widget*(Gtk::Widget& page, int opening)> pick) {
  return {[](Program& p) {
            goHome(p);
            if (auto* tabs = homeTabs(p); tabs != nullptr && tabs->selected() != 1) tabs->select(1, false);
          },
          [pick](Program& p, int opening) {
            // Down the timeline until one is in view (it stays there for the later openings).
            for (int step = 0; step < 60; ++step) {
              if (Gtk::Widget* target = pick(*p.window, opening)) return clickOn(target);
              auto lists = shown<ulo::LazySliverView>(*p.window);
              if (lists.empty()) break;
              lists.front()->jumpTo(lists.front()->offset() + 250);
              settle(std::chrono::milliseconds(60));
            }
            return Input();
          }};
}

// The n-th widget of type W in view (counted round the ones in view) for which `keep` holds.
template <typename W>
std::function<Gtk::Widget*(Gtk::Widget&, int)> nth(std::function<bool(W&)> keep = [](W&) { return true; }) {
  return [keep](Gtk::Widget& root, int opening) -> Gtk::Widget* {
    std::vector<W*> all;
    for (W* w : shown<W>(root)) {
      if (keep(*w) && aimAt(*w)) all.push_back(w);
    }
    return all.empty() ? nullptr : all[static_cast<std::size_t>(opening) % all.size()];
  };
}

// A click on the widget named `name` in the home page's drawer.
Open fromDrawer(std::string name) {
  return {[](Program& p) {
            goHome(p);
            if (auto* tabs = homeTabs(p); tabs != nullptr) tabs->select(0, false);
          },
          [name](Program& p, int) { return clickOn(named(*p.window, name)); }};
}

// A click on the navigation rail's destination of shell branch `branch`.
Open fromRail(int branch) {
  return {goHome, [branch](Program& p, int) { return clickOn(named(*p.window, "branch-" + std::to_string(branch))); }};
}

// A query typed into the search page's field (a new one each time: a query seen in the last minutes is
// answered from memory), then Return.
Open searchFor(std::string query) {
  return {[](Program& p) {
            goHome(p);
            if (Input rail = clickOn(named(*p.window, "branch-1"))) rail();
          },
          [query](Program& p, int opening) -> Input {
            auto pages = shown<murmel::search::SearchPage>(*p.window);
            if (pages.empty()) return {};
            Gtk::Entry& entry = pages.front()->field().entry();
            entry.grab_focus();
            entry.set_text(query + " " + std::to_string(opening));
            return [&entry] { murmel::testing::gtk::pressKey(entry, GDK_KEY_Return); };
          }};
}

// From the page of the rail's destination `branch`: a click on the widget `pick` finds there.
Open fromRailPage(int branch, std::function<Gtk::Widget*(Gtk::Widget& window, int opening)> pick) {
  return {[branch](Program& p) {
            goHome(p);
            if (Input rail = clickOn(named(*p.window, "branch-" + std::to_string(branch)))) rail();
            settle();
          },
          [pick](Program& p, int opening) { return clickOn(pick(*p.window, opening)); }};
}

// From the settings page (the rail's settings destination): a click on the entry named `name`.
Open fromSettings(std::string name) {
  return fromRailPage(13, [name](Gtk::Widget& window, int) { return named(window, name); });
}

// ---- Pages and their content -----------------------------------------------------------------------

template <typename Page>
Shows page(std::function<bool(Gtk::Widget&)> content) {
  return {[](Gtk::Widget& window) -> Gtk::Widget* {
            auto found = shown<Page>(window);
            return found.empty() ? nullptr : found.front();
          },
          std::move(content)};
}

// At least `count` widgets of type W on screen.
template <typename W>
std::function<bool(Gtk::Widget&)> atLeast(std::size_t count) {
  return [count](Gtk::Widget& page) { return shown<W>(page).size() >= count; };
}

bool galleryPictureShown(Gtk::Widget& gallery) {
  auto pictures = shown<ulo::ZoomablePicture>(gallery);
  return !pictures.empty() && pictures.front()->hasPicture();
}

// The replies came (or the service said there are none).
bool repliesShown(Gtk::Widget& page) {
  auto* content = dynamic_cast<murmel::detail::TweetDetailPage&>(page).content();
  return content != nullptr && (content->endState() == "data" || content->endState() == "noData");
}

// The media of a card that shows pictures only (a video plays in place).
bool pictures(Gtk::EventBox& media) {
  if (media.get_name() != "tweet-media") return false;
  Gtk::Widget* card = media.get_parent();
  while (card != nullptr && dynamic_cast<murmel::tweet::TweetCard*>(card) == nullptr) card = card->get_parent();
  if (card == nullptr) return false;
  const auto& items = dynamic_cast<murmel::tweet::TweetCard*>(card)->shown().media;
  return !items.empty() && std::all_of(items.begin(), items.end(), [](const auto& m) { return m.image() != nullptr; });
}

// The profile came, and the first tweets of its tweets tab.
bool profileShown(Gtk::Widget& page) {
  return !shown<murmel::user::UserPageContent>(page).empty() && !shown<murmel::tweet::TweetCard>(page).empty();
}

// The page asks the service for nothing: its content is the text field to write in.
bool composeReady(Gtk::Widget& page) {
  return dynamic_cast<murmel::compose::ComposePage&>(page).textField().get_mapped();
}

// The screens, one line each.
std::vector<Screen> screens() {
  using namespace murmel;
  return {
      {"tweet_detail", fromTimeline(nth<tweet::TweetCard>()), page<detail::TweetDetailPage>(repliesShown)},
      {"media_gallery", fromTimeline(nth<Gtk::EventBox>(pictures)),
       page<ulo::BrindlePhotoGallery>(galleryPictureShown)},
      {"compose", fromRail(2), page<compose::ComposePage>(composeReady)},
      {"downloads", fromDrawer("drawer-entry-download_page"), page<DownloadPage>(atLeast<DownloadItem>(3))},
      {"followers", fromDrawer("drawer-followers"), page<user_rows::FollowersPage>(atLeast<user_rows::LegacyUserCard>(5))},
      {"user_page", fromTimeline(nth<Gtk::Widget>([](Gtk::Widget& w) { return w.get_name() == "tweet-avatar"; })),
       page<user::UserPage>(profileShown)},
      {"list_timeline", fromRailPage(8, nth<list::TwitterListCard>()),
       page<timeline_view::ListTimelinePage>(atLeast<tweet::TweetCard>(1))},
      {"search_results", searchFor("murmel"), page<search::AllSearchPage>(atLeast<tweet::TweetCard>(1))},
      {"settings", fromRail(13), page<SettingsPage>([](Gtk::Widget& p) {
         return dynamic_cast<SettingsPage&>(p).rows().size() == settingsEntries().size() + 1;
       })},
      {"settings_page", fromSettings("media_settings"), page<MediaSettingsPage>([](Gtk::Widget& p) {
         return dynamic_cast<MediaSettingsPage&>(p).minutes() != nullptr;
       })},
  };
}

// ---- The service -----------------------------------------------------------------------------------

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The media hosts' addresses in a captured reply pointed at the service.
std::string onService(std::string text, const std::string& service) {
  for (const char* host : {"https://pbs.twimg.com/", "https://video.twimg.com/"}) {
    const std::string from = std::string(host);
    const std::string to = service + "/media/";
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  return text;
}

// The fake service on a thread of its own with its own main context.
class ServiceThread {
 public:
  explicit ServiceThread(std::function<void(FakeService&)> configure) {
    std::promise<std::string> url;
    thread_ = std::thread([this, &url, configure = std::move(configure)] {
      GMainContext* context = g_main_context_new();
      g_main_context_push_thread_default(context);
      loop_ = g_main_loop_new(context, FALSE);
      {
        FakeService service;
        configure(service);
        url.set_value(service.url());
        g_main_loop_run(loop_);
      }
      g_main_context_pop_thread_default(context);
      g_main_loop_unref(loop_);
      g_main_context_unref(context);
    });
    url_ = url.get_future().get();
  }
  ~ServiceThread() {
    g_main_loop_quit(loop_);
    thread_.join();
  }
  [[nodiscard]] const std::string& url() const { return url_; }

 private:
  std::thread thread_;
  GMainLoop* loop_ = nullptr;
  std::string url_;
};

std::map<std::string, std::string> operationIds(const std::filesystem::path& table) {
  std::map<std::string, std::string> ids;
  const json::value root = json::parse(readFile(table));
  for (const auto& [name, entry] : root.as_object()) {
    if (entry.is_object() && entry.as_object().contains("queryId")) {
      ids[std::string(name)] = std::string(entry.at("queryId").as_string());
    }
  }
  return ids;
}

// The signed-in account's lists page: a module of owned and subscribed lists, as the service sends it.
std::string listsReply(const std::string& service) {
  json::array items;
  for (int i = 1; i <= 6; ++i) {
    const std::string id = std::to_string(1700000000000000000LL + i);
    json::object owner{{"__typename", "User"}, {"id", "VXNlcjoxNTAwMDAwMDAwMDAwMDAwMDAx"}, {"rest_id", "1500000000000000001"},
                       {"legacy", {{"name", "Bench"}, {"screen_name", "bench"},
                                   {"profile_image_url_https", service + "/media/profile_images/" + id + "_normal.jpg"}}}};
    json::object list{{"id", "TGlzdDo" + id}, {"id_str", id}, {"name", "List " + std::to_string(i)}, {"mode", "Public"},
                      {"description", "Accounts of list " + std::to_string(i)}, {"member_count", 40 + i},
                      {"pinning", i == 1}, {"created_at", 1690000000000},
                      {"custom_banner_media", {{"media_info", {{"original_img_url", service + "/media/list_banner_img/" + id}}}}},
                      {"user_results", {{"result", owner}}}};
    items.push_back({{"entryId", "owned-subscribed-list-module-0-list-" + id},
                     {"item", {{"itemContent", {{"itemType", "TimelineTwitterList"}, {"__typename", "TimelineTwitterList"},
                                                {"displayType", "ListWithPin"}, {"list", list}}}}}});
  }
  json::object module{{"entryId", "owned-subscribed-list-module-0"}, {"sortIndex", "1"},
                      {"content", {{"entryType", "TimelineTimelineModule"}, {"__typename", "TimelineTimelineModule"},
                                   {"displayType", "Vertical"}, {"clientEventInfo", json::object()}, {"items", items}}}};
  json::object add{{"type", "TimelineAddEntries"}, {"entries", json::array{module}}};
  return json::serialize(json::object{
      {"data", {{"viewer", {{"list_management_timeline", {{"timeline", {{"instructions", json::array{add}}}}}}}}}}});
}

void serve(FakeService& service, const std::map<std::string, std::string>& ids) {
  const auto captures = murmel::bench::capturesDir();
  const auto capture = [&](const char* name) { return onService(readFile(captures / name), service.url()); };
  const auto graphql = [&](const std::string& operation) {
    return "/i/api/graphql/" + ids.at(operation) + "/" + operation;
  };
  const auto both = [&](const std::string& path, const Reply& reply) {
    for (const char* method : {"GET", "POST"}) service.on(method, path, reply);
  };
  service.on("GET", "/", Reply::html(FakeService::fixture("web_root.html")));
  service.on("GET", "/home", Reply::html(FakeService::fixture("home.html")));
  service.setFallback(Reply::json(R"({"data":{}})"));
  both(graphql("HomeTimeline"), Reply::json(murmel::bench::homeTimelineReply(capture("raw_list_timeline.json"))));
  both(graphql("TweetDetail"), Reply::json(capture("raw_tweet_details.json")));
  both(graphql("Followers"), Reply::json(capture("raw_followers.json")));
  both(graphql("SearchTimeline"), Reply::json(capture("raw_search.json")));
  both(graphql("UserByScreenName"), Reply::json(capture("raw_user_by_login.json")));
  both(graphql("UserTweets"), Reply::json(capture("raw_user_tweets.json")));
  both(graphql("ListsManagementPageTimeline"), Reply::json(listsReply(service.url())));
  both(graphql("ListLatestTweetsTimeline"), Reply::json(capture("raw_list_timeline.json")));
  both(graphql("GenericTimelineById"), Reply::json(capture("raw_trends.json")));
  service.onPrefix("GET", "/media/", Reply::media(murmel::bench::gradientPng(900, 600), "image/png"));
  service.onPrefix("GET", "/downloads/", Reply::media(std::string(64 * 1024, 'v'), "video/mp4"));
}

// Long videos queued for the download page, their pictures and files on the service.
void queueDownloads(const std::string& service) {
  auto& database = murmel::appGlobals().localDatabase();
  if (!database) return;
  auto downloads = database->downloads();
  database->write([&] {
    for (int i = 0; i < 6; ++i) {
      murmel::db::Download record;
      record.id = "video-" + std::to_string(i) + ".mp4";
      record.title = record.id;
      record.url = service + "/downloads/video-" + std::to_string(i) + ".mp4";
      record.image = service + "/media/preview-" + std::to_string(i) + ".jpg";
      record.durationSecond = 600;
      downloads.put(record);
    }
  });
}

// ---- Measuring ---------------------------------------------------------------------------------------

struct Times {
  std::vector<double> firstFrame;
  std::vector<double> content;
};

// One opening: the time to the first frame with the page, and to the first with its content (negative
// when it never came).
std::pair<double, double> openOnce(Program& p, const Screen& screen, int opening) {
  screen.open.prepare(p);
  settle();
  const Input input = screen.open.aim(p, opening);
  if (!input) {
    std::fprintf(stderr, "%s: nothing to open it with at %s\n", screen.name.c_str(), p.router().location().c_str());
    return {-1, -1};
  }
  if (screen.shows.page(*p.window) != nullptr) {
    std::fprintf(stderr, "%s: the page is on screen before it is opened\n", screen.name.c_str());
    return {-1, -1};
  }
  double firstFrame = -1, content = -1;
  Clock::time_point start;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(p.window->gobj()));
  std::function<void()> afterPaint = [&] {
    Gtk::Widget* shownPage = screen.shows.page(*p.window);
    if (shownPage == nullptr) return;
    const double now = ms(Clock::now() - start);
    if (firstFrame < 0) firstFrame = now;
    if (content < 0 && screen.shows.content(*shownPage)) content = now;
  };
  const gulong handler = g_signal_connect_swapped(
      clock, "after-paint", G_CALLBACK(+[](std::function<void()>* f) { (*f)(); }), &afterPaint);
  start = Clock::now();
  input();
  (void)waitFor([&] { return content >= 0; }, std::chrono::seconds(10));
  g_signal_handler_disconnect(clock, handler);
  return {firstFrame, content};
}

double p95(std::vector<double> values) { return murmel::bench::percentile(std::move(values), 95, -1); }

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == murmel::bench::kFirstOnDisplay) return gtk_init_check(nullptr, nullptr) ? 0 : 1;
  murmel::bench::startGtkOnDisplayOnce();
  const int openings = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  std::vector<std::string> only(argv + std::min(argc, 2), argv + argc);

  const auto ids = operationIds(engine::executableDirectory() / "assets" / "config" / "placeholder.json");
  ServiceThread service([&ids](FakeService& s) { serve(s, ids); });

  // A home of its own with a stored session, and no session bus: the secrets stay in the data folder.
  murmel::testing::TempDir home("murmel-nav-bench");
  std::filesystem::create_directories(home / ".murmel");
  std::ofstream(home / ".murmel" / "preferences.json")
      << R"({"cookie":"auth_token=bench; ct0=bench","userId":"1500000000000000001","userName":"Bench"})";
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/murmel-bench-bus", 1);
  ::setenv("MURMEL_SERVICE_URL", service.url().c_str(), 1);

  // The start-up as the program runs it, in this process.
  Gtk::Main::init_gtkmm_internals();
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 1;
  }
  murmel::PlatformGlobalSetup setup([](const std::string&) {});
  murmel::testing::runSync(murmel::initGlobal(setup, murmel::appGlobals()), 1'000'000);
  murmel::setupLocales();
  engine::PluginRegistry registry;
  plugins::registerVlcPlayerPlugin(registry.registrarFor(std::string(plugins::kVlcPlayerPluginName)));
  murmel::appGlobals().videoPlayerBackend = registry.get<plugins::VlcPlayer>();
  queueDownloads(service.url());
  auto container = murmel::makeApplicationContainer(murmel::appGlobals().sp, murmel::appGlobals().secretStore);
  murmel::registerCoreScreens();
  Gtk::Window window;
  window.set_default_size(1280, 980);
  auto* app = Gtk::make_managed<murmel::BrindleApp>(*container);
  window.add(*app);
  window.show_all();
  Program program{&window, app, container.get()};

  if (!waitFor([&] { return !shown<murmel::tweet::TweetCard>(window).empty(); }, std::chrono::seconds(60))) {
    std::fprintf(stderr, "the home timeline never showed (location %s)\n", program.router().location().c_str());
    return 1;
  }
  settle(std::chrono::milliseconds(1000));

  double worstFirst = 0, worstContent = 0;
  for (const Screen& screen : screens()) {
    if (!only.empty() && std::find(only.begin(), only.end(), screen.name) == only.end()) continue;
    Times times;
    // The first opening of a run loads and caches what every later one uses: told, not counted.
    const auto [coldFirst, coldContent] = openOnce(program, screen, 0);
    std::fprintf(stderr, "%s: first opening %.1f / %.1f ms\n", screen.name.c_str(), coldFirst, coldContent);
    for (int i = 1; i <= openings; ++i) {
      const auto [first, content] = openOnce(program, screen, i);
      if (first < 0 || content < 0) {
        std::fprintf(stderr, "%s: opening %d showed %s\n", screen.name.c_str(), i,
                     first < 0 ? "no page" : "no content");
      }
      times.firstFrame.push_back(first < 0 ? 1e9 : first);
      times.content.push_back(content < 0 ? 1e9 : content);
    }
    const double first = p95(times.firstFrame), content = p95(times.content);
    std::printf("%s_first_frame_ms=%.1f\n%s_content_ms=%.1f\n", screen.name.c_str(), first, screen.name.c_str(), content);
    std::fflush(stdout);
    worstFirst = std::max(worstFirst, first);
    worstContent = std::max(worstContent, content);
  }
  std::printf("worst_first_frame_ms=%.1f\nworst_content_ms=%.1f\n", worstFirst, worstContent);
  goHome(program);
  settle();
  return 0;
}
