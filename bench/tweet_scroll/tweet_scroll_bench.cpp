// Frame cost and memory of the tweet list: 1,000 real captured tweets (the captures repeated under new
// ids), their pictures and avatars served by the fake service, scrolled top to bottom 150 px per frame.
// Prints
//   first_frame_ms=  time from building the window to its first painted frame with cards
//   p95_frame_ms=    95th percentile of the work of one scrolled frame (the list's layout with the cards
//                    it builds, then the frame's layout and paint; waiting for frame pacing excluded)
//   p95_frame_cpu_ms= the same frames in CPU time of the UI thread: the figure to read on a loaded machine
//   rss_mb=          resident memory of the whole process after the first pass
//   rss_growth_mb=   growth of that after scrolling the list up and down `rounds` (ten) more times (700 px
//                    per frame: every card is still built and freed on each pass, in a quarter of the time)
//   load_1min=       the machine's load average at the start and at the end: the machine is shared
// Targets: p95 under 16 ms, rss under 200 MB, growth under 10 MB.
//
// The program's allocator (mimalloc) is linked first, as in the launcher. The display is used as a
// desktop session's is: the first GTK program on a display probes OpenGL (on Mesa's software driver
// that maps LLVM, some 45 MB) and keeps the visuals it chose on the root window for every later one; a
// fresh Xvfb display has had none, so a short child process starts GTK on it first.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/tweet_scroll_bench [user_page] [tweets=1000 [rounds=10]]
//
//   list_layouts=    how often the list laid its rows out (its canvas was allocated) in the measured pass
//   list_layouts_without_new_cards= of the measured frames, those that laid the list out although no card
//                    came or went: what scrolling alone costs (target 0). A card built behind a
//                    placeholder comes in the frame its content arrives, usually the one after its
//                    placeholder's: that frame lays the list out for it.
//
// With "user_page" the list is the tweets tab of a user page (the captured profile of @XDevelopers and its
// captured tweets, cloned to the count): the page's header slides away as the list scrolls, and must not
// make a frame lay the list out again.

#include <gtkmm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "murmel/bench/display_bench.h"
#include "murmel/bench/frame_watch.h"
#include "murmel/bench/percentile.h"
#include "murmel/bench/pictures.h"
#include "murmel/bench/process_stats.h"
#include "murmel/data/legacy_tweet_data.h"
#include "murmel/data_test/captures.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/theme/brindle_theme.h"
#include "murmel/theme/brindle_theme_css.h"
#include "murmel/theme/default_themes.h"
#include "murmel/services/picture_loader.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/tweet/tweet_list.h"
#include "murmel/video_player/media_preferences.h"
#include "user_page_scroll.h"
#include "ulo/image/image_loader.h"

namespace {

using Clock = std::chrono::steady_clock;
using murmel::data::LegacyTweetData;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string first;
  in >> first;
  return first.empty() ? "?" : first;
}


// `n` tweets from the captures, each under its own id, their picture addresses on the fake service.
std::vector<LegacyTweetData> tweets(std::size_t n, const murmel::testing::FakeService& service) {
  const auto pool = murmel::bench::capturedTweets();
  std::vector<LegacyTweetData> out;
  for (std::size_t i = 0; i < n && !pool.empty(); ++i) {
    LegacyTweetData t = pool[i % pool.size()];
    t.id = t.originalId = std::to_string(1'000'000 + i);
    std::vector<murmel::data::MediaData> media;
    for (std::size_t k = 0; k < t.media.size(); ++k) {
      const std::string url = service.url("/media/" + std::to_string(i) + "_" + std::to_string(k));
      if (const auto* image = t.media[k].image()) {
        media.emplace_back(murmel::data::ImageMediaData{url, image->aspectRatioDouble});
      } else {
        murmel::data::VideoMediaData video = *t.media[k].video();
        video.thumbnail.baseUrl = url;
        media.emplace_back(video);
      }
    }
    t.media = std::move(media);
    t.quote.reset();  // a quoted tweet's pictures would come from the real host
    if (t.user->profileImage) {
      murmel::data::UserData user = *t.user;
      const auto& image = *user.profileImage;
      user.profileImage = murmel::data::UserProfileImage::of(image.mini(), image.normal(),
                                                              service.url("/avatar/" + std::to_string(i % 97)), image.original());
      t.user = std::move(user);
    }
    out.push_back(std::move(t));
  }
  return out;
}


// The cards the list holds: each laid-out item and whether its content is there. A card built on a
// later turn stands first as an empty placeholder, and its coming is a card coming too.
std::vector<std::pair<std::size_t, bool>> cardsOf(const ulo::LazySliverView& view) {
  std::vector<std::pair<std::size_t, bool>> out;
  const auto first = view.firstLaidOutIndex(), last = view.lastLaidOutIndex();
  if (!first || !last) return out;
  for (std::size_t i = *first; i <= *last; ++i) {
    const auto* box = dynamic_cast<const Gtk::Container*>(view.itemWidget(i));
    out.emplace_back(i, box == nullptr || !box->get_children().empty());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == murmel::bench::kFirstOnDisplay) return gtk_init_check(nullptr, nullptr) ? 0 : 1;
  murmel::bench::startGtkOnDisplayOnce();
  murmel::bench::joinSessionBus();
  const bool userPage = argc > 1 && std::string(argv[1]) == "user_page";
  if (userPage) --argc, ++argv;
  const std::size_t count = argc > 1 ? std::stoul(argv[1]) : 1000;
  const int rounds = argc > 2 ? std::stoi(argv[2]) : 10;
  const std::string loadAtStart = loadAverage();
  Gtk::Main::init_gtkmm_internals();
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 1;
  }
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;

  murmel::testing::FakeService service;
  service.setFallback(murmel::testing::Reply::media(murmel::bench::gradientPng(640, 400), "image/png"));
  murmel::testing::TempDir dir("murmel-tweet-scroll-bench");
  ulo::ImageLoader::Options images;
  images.cacheFolder = dir.path() / "image_cache";
  auto loader = std::make_shared<ulo::ImageLoader>(std::move(images));
  murmel::MediaPlaybackPreferences playback;
  playback.autoplayGifs = playback.autoplayVideos = 2;  // nothing starts by itself
  murmel::state::ProviderContainer container({
      murmel::pictureLoaderProvider.overrideWithValue(loader),
      murmel::sharedPreferencesProvider.overrideWithValue(murmel::prefs::PreferenceStore::load(dir.path() / "prefs.json")),
      murmel::mediaPlaybackPreferencesProvider.overrideWithValue(playback),
  });
  const auto list = tweets(count, service);
  if (list.empty()) {
    std::fprintf(stderr, "no captured tweets found (MURMEL_SOURCE_DIR?)\n");
    return 1;
  }

  murmel::BrindleThemeCssProvider css;
  const murmel::BrindleTheme theme(murmel::freshSkyThemeData(), false, 0, "", "");
  css.apply(theme);

  // Before the window: the page's providers must outlive the widgets that read them when the window goes.
  std::unique_ptr<murmel::bench::UserPageScroll> page;
  const auto start = Clock::now();
  Gtk::Window window;
  window.set_default_size(600, 900);
  ulo::LazySliverView* view = nullptr;
  if (userPage) {
    page = std::make_unique<murmel::bench::UserPageScroll>(count);
    window.add(page->page());
  } else {
    murmel::tweet::TweetListOptions options;
    options.card.theme = &theme.themeData();
    options.deferredBuild = true;
    view = Gtk::manage(new murmel::tweet::TweetList(container, list, options));
    window.add(*view);
  }
  window.show_all();

  murmel::bench::FrameWatch watch(window);
  const auto waitFrame = [&watch] { watch.waitFrame(); };
  waitFrame();
  while (page && (view = page->list()) == nullptr) waitFrame();
  while (view->builtCount() == 0) waitFrame();
  const double firstFrame = ms(Clock::now() - start);

  std::vector<double> frames, cpuFrames;
  // The list lays its rows out again when its canvas is allocated: count that, and the frames in which
  // it happened although no card came or went.
  int layouts = 0, idleLayouts = 0;
  auto* canvas = view->get_child();
  canvas->signal_size_allocate().connect([&layouts](Gtk::Allocation&) { ++layouts; });
  const auto pass = [&](bool down, bool measure) {
    const double step = measure ? 150 : 700;
    const double end = view->metrics().maxScrollExtent;
    for (double at = step; at < end + step; at += step) {
      const double offset = down ? at : std::max(0.0, end - at);
      const auto cardsBefore = measure ? cardsOf(*view) : std::vector<std::pair<std::size_t, bool>>{};
      const int layoutsBefore = layouts;
      const auto t0 = Clock::now();
      const double c0 = murmel::bench::cpuMs();
      view->jumpTo(offset);
      const auto listWork = Clock::now() - t0;
      waitFrame();
      if (measure) {
        cpuFrames.push_back(murmel::bench::cpuMs() - c0);
        frames.push_back(ms(listWork + watch.paintWork()));
        const bool sameCards = cardsBefore == cardsOf(*view);
        if (sameCards && layouts > layoutsBefore) ++idleLayouts;
      }
    }
  };
  pass(true, true);
  const int listLayouts = layouts;
  while (Gtk::Main::events_pending()) Gtk::Main::iteration(false);
  const double rss = murmel::bench::residentMb();
  for (int i = 0; i < rounds; ++i) {
    pass(false, false);
    pass(true, false);
  }
  while (Gtk::Main::events_pending()) Gtk::Main::iteration(false);
  const double growth = murmel::bench::residentMb() - rss;

  const auto p95 = [](std::vector<double> v) { return murmel::bench::percentile(std::move(v), 95); };
  std::printf("mode=%s tweets=%zu frames=%zu\n", userPage ? "user_page" : "list", userPage ? view->count() / 2 + 1 : list.size(),
              frames.size());
  std::printf("list_layouts=%d\n", listLayouts);
  std::printf("list_layouts_without_new_cards=%d\n", idleLayouts);
  std::printf("first_frame_ms=%.1f\n", firstFrame);
  std::printf("p95_frame_ms=%.2f\n", p95(frames));
  std::printf("p95_frame_cpu_ms=%.2f\n", p95(cpuFrames));
  std::printf("rss_mb=%.1f\n", rss);
  std::printf("rss_growth_mb=%.1f\n", growth);
  std::printf("load_1min=%s..%s\n", loadAtStart.c_str(), loadAverage().c_str());
  return 0;
}
