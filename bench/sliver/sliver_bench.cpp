// Frame cost and memory of the lazy list: N rows of varied height (a name line and one to six lines of
// wrapped text; no network) scrolled from top to bottom, 150 px per frame. Prints
//   first_frame_ms=  time from building the window to its first painted frame
//   p95_frame_ms=    95th percentile of the work of one scrolled frame (the list's layout, then the
//                    frame's layout and paint phases; waiting for the display's frame pacing excluded)
//   p95_frame_cpu_ms= the same frames in CPU time of the UI thread (whole frame, pacing waits included,
//                    which cost no CPU): the figure to read on a loaded machine
//   rss_mb=          resident memory after the whole list was scrolled
// Targets: p95 under 16 ms; rss the same for 1,000 and 10,000 rows.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/sliver_bench [rows=10000]

#include <gtkmm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "murmel/bench/frame_watch.h"
#include "murmel/bench/percentile.h"
#include "murmel/bench/process_stats.h"
#include "ulo/sliver/lazy_sliver_view.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

const char* const kWords[] = {"the", "timeline", "loads", "older", "tweets", "while", "you", "read", "and",
                              "pictures", "arrive", "from", "cache", "—", "emoji", "🙂", "#gtk", "@murmel",
                              "https://t.co/x1", "مرحبا", "日本語", "quietly", "scrolling", "fast"};

std::string rowText(std::size_t i) {
  std::string text;
  const std::size_t words = 6 + (i * 7919) % 60;  // one to six lines at 600 px
  for (std::size_t w = 0; w < words; ++w) {
    if (w) text += ' ';
    const char* word = kWords[(i * 31 + w * 17) % std::size(kWords)];
    text += std::getenv("SLIVER_BENCH_ASCII") && static_cast<unsigned char>(word[0]) >= 0x80 ? "ascii" : word;
  }
  return text;
}

// A row as a tweet list reuses it: made once, then bound to each item it shows.
class Row : public Gtk::Box {
 public:
  Row() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4) {
    set_border_width(12);
    name_.set_xalign(0);
    body_.set_xalign(0);
    body_.set_line_wrap(true);
    body_.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    pack_start(name_, Gtk::PACK_SHRINK);
    pack_start(body_, Gtk::PACK_SHRINK);
    name_.show();
    body_.show();
  }
  void bind(std::size_t i) {
    name_.set_markup("<b>User " + std::to_string(i) + "</b>  @user" + std::to_string(i));
    body_.set_text(rowText(i));
  }

 private:
  Gtk::Label name_;
  Gtk::Label body_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::size_t rows = argc > 1 ? std::stoul(argv[1]) : 10000;
  Gtk::Main::init_gtkmm_internals();
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 1;
  }
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;

  const auto start = Clock::now();
  Gtk::Window window;
  window.set_default_size(600, 900);
  ulo::LazySliverView view(ulo::LazySliverView::Recycler{
                               [] { return std::make_unique<Row>(); },
                               [](Gtk::Widget& row, std::size_t i) { static_cast<Row&>(row).bind(i); }},
                           90);
  window.add(view);
  view.setCount(rows);
  window.show_all();

  murmel::bench::FrameWatch watch(window);
  const auto waitFrame = [&watch] { watch.waitFrame(); };
  waitFrame();
  // The first frame may come before the list's first layout (it runs at idle priority): wait for rows.
  while (view.builtCount() == 0) waitFrame();
  const double firstFrame = ms(Clock::now() - start);

  std::vector<double> frames;
  std::vector<double> listFrames;
  std::vector<double> cpuFrames;
  const double step = 150;
  for (double offset = step; offset < view.metrics().maxScrollExtent + step; offset += step) {
    const auto t0 = Clock::now();
    const double c0 = murmel::bench::cpuMs();
    view.jumpTo(offset);  // the list lays out at once, on the scroll
    const auto listWork = Clock::now() - t0;
    waitFrame();
    cpuFrames.push_back(murmel::bench::cpuMs() - c0);
    frames.push_back(ms(listWork + watch.paintWork()));
    listFrames.push_back(ms(listWork));
  }
  const double p95 = murmel::bench::percentile(frames, 95);
  std::sort(frames.begin(), frames.end());
  std::printf("rows=%zu frames=%zu\n", rows, frames.size());
  std::printf("first_frame_ms=%.1f\n", firstFrame);
  std::printf("p95_frame_ms=%.2f\n", p95);
  std::printf("max_frame_ms=%.2f\n", frames.empty() ? 0 : frames.back());
  if (!listFrames.empty()) std::printf("p95_list_layout_ms=%.2f\n", murmel::bench::percentile(listFrames, 95));
  if (!cpuFrames.empty()) std::printf("p95_frame_cpu_ms=%.2f\n", murmel::bench::percentile(cpuFrames, 95));
  std::printf("rss_mb=%.1f\n", murmel::bench::residentMb());
  return 0;
}
