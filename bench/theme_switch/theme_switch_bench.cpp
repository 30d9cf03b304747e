// Time from choosing a theme to the first frame drawn in it, with 200 tweet cards in the window: the
// account's light theme is set 20 times in turn to the next predefined theme; each time the window's
// picture is taken for the fade and its sheet is replaced as the root view does, and the clock stops
// when the next frame has been painted.
// The cards stand in a scrolled grid of a 1200 x 1000 window, every one of them built, shown and styled
// while a screenful is painted, as a reader sees it. Once that screenful is painted, the cards out of
// view hide their content, keeping their size, and restyle it when they come into view
// (ulo::DeferredStyleBox), so the frame timed restyles the cards a reader sees.
// Prints
//   widgets=          the widgets in the window (GTK restyles each one shown on a change of theme)
//   switch_frame_ms=  95th percentile of those 20 times (target: 50 ms or less)
//   median_ms=        their median
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/theme_switch_bench [cards=200 [switches=20]]

#include <gtkmm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "murmel/bench/display_bench.h"
#include "murmel/bench/frame_watch.h"
#include "murmel/bench/percentile.h"
#include "murmel/data/legacy_tweet_data.h"
#include "murmel/data_test/captures.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/secrets/secret_store.h"
#include "murmel/settings/theme_preferences.h"
#include "murmel/settings/theme_providers.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/theme/brindle_theme_css.h"
#include "murmel/theme/theme_fade.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/video_player/media_preferences.h"

namespace {

using Clock = std::chrono::steady_clock;
using murmel::data::LegacyTweetData;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

int widgetsIn(GtkWidget* widget) {
  int n = 1;
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(
        GTK_CONTAINER(widget), +[](GtkWidget* child, gpointer total) { *static_cast<int*>(total) += widgetsIn(child); },
        &n);
  }
  return n;
}

// The timed switches, apart so that a profiler can take just them
// (valgrind --tool=callgrind --toggle-collect='*switchRounds*').
[[gnu::noinline]] std::vector<double> switchRounds(murmel::state::ProviderContainer& container,
                                                   murmel::bench::FrameWatch& watch, int switches) {
  std::vector<double> times;
  for (int i = 0; i < switches; ++i) {
    const auto t0 = Clock::now();
    container.read(murmel::themePreferencesProvider.notifier()).setThemeId((i + 1) % 18, std::nullopt);
    watch.waitFrame();
    times.push_back(ms(Clock::now() - t0));
  }
  return times;
}

class NoAccentColour : public plugins::DynamicColor {
  bool available() const override { return false; }
  void requestAccentColor(AccentColorCallback done) override { done(std::nullopt); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == murmel::bench::kFirstOnDisplay) return gtk_init_check(nullptr, nullptr) ? 0 : 1;
  murmel::bench::startGtkOnDisplayOnce();
  murmel::bench::joinSessionBus();
  const std::size_t count = argc > 1 ? std::stoul(argv[1]) : 200;
  const int switches = argc > 2 ? std::stoi(argv[2]) : 20;
  Gtk::Main::init_gtkmm_internals();
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 1;
  }
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;

  murmel::testing::TempDir dir("murmel-theme-switch-bench");
  murmel::MediaPlaybackPreferences playback;
  playback.autoplayGifs = playback.autoplayVideos = 2;
  murmel::state::ProviderContainer container({
      murmel::sharedPreferencesProvider.overrideWithValue(murmel::prefs::PreferenceStore::load(dir.path() / "prefs.json")),
      murmel::secretStoreProvider.overrideWithValue(std::make_shared<murmel::secrets::MemorySecretStore>()),
      murmel::dynamicColorProvider.overrideWithValue(std::make_shared<NoAccentColour>()),
      murmel::mediaPlaybackPreferencesProvider.overrideWithValue(playback),
  });
  const auto pool = murmel::bench::capturedTweets();
  if (pool.empty()) {
    std::fprintf(stderr, "no captured tweets found (MURMEL_SOURCE_DIR?)\n");
    return 1;
  }

  murmel::BrindleThemeCssProvider css;
  const murmel::BrindleTheme first = container.read(murmel::brindleThemeProvider);
  css.apply(first);

  Gtk::Window window;
  window.set_default_size(1200, 1000);
  auto* flow = Gtk::make_managed<Gtk::FlowBox>();
  flow->set_min_children_per_line(4);
  flow->set_max_children_per_line(8);
  flow->set_selection_mode(Gtk::SELECTION_NONE);
  for (std::size_t i = 0; i < count; ++i) {
    LegacyTweetData t = pool[i % pool.size()];
    t.id = t.originalId = std::to_string(1'000'000 + i);
    t.media.clear();  // the switch, not the pictures
    t.quote.reset();
    murmel::tweet::TweetCardOptions options;
    options.theme = &first.themeData();
    auto* card = Gtk::make_managed<murmel::tweet::TweetCard>(container, std::move(t), std::move(options));
    card->set_size_request(280, -1);
    flow->add(*card);
  }
  // Without the scroller the window grew to hold every card (19,000 pixels high) and each frame painted
  // all of them.
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(*flow);
  window.add(*scroller);
  window.show_all();

  murmel::bench::FrameWatch watch(window);
  watch.waitFrame();
  watch.waitFrame();

  // The root view's part: the window's picture is taken for the fade, then a new theme in use replaces
  // the window's sheet; the picture is painted over each frame while it fades.
  murmel::ThemeFade fade;
  auto fading = window.signal_draw().connect(
      [&fade](const Cairo::RefPtr<Cairo::Context>& cr) {
        fade.paintOver(cr);
        return false;
      },
      true);
  auto following = container.listen(murmel::brindleThemeProvider, [&css, &fade, &window](const murmel::BrindleTheme& theme) {
    fade.capture(window);
    css.apply(theme);
  });
  std::vector<double> times = switchRounds(container, watch, switches);
  std::sort(times.begin(), times.end());
  std::printf("cards=%zu switches=%zu\n", count, times.size());
  std::printf("widgets=%d\n", widgetsIn(GTK_WIDGET(window.gobj())));
  std::printf("switch_frame_ms=%.1f\n", murmel::bench::percentile(times, 95));
  std::printf("median_ms=%.1f\n", times[times.size() / 2]);
  return 0;
}
