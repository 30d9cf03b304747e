// Layout time of texts from outside on the main thread, in CPU time (steady on a loaded machine): a
// tweet text as a card shows it (wrapped, 600 px wide, no line limit) and a name as a user row shows it
// (one line, ellipsized). For each text: the worst over the runs of making the view and showing it at the
// card's width (measured, placed and drawn, as a list shows a new row) and of measuring it again 10 px
// narrower (a resize), the
// characters handed to Pango and the resident memory after. For comparison, `pango_whole_ms` is the time
// Pango takes to lay the same text out whole at that width, as the card did before (only for the texts
// it lays out within seconds; "-" for the others). Prints one line per text:
//   text=<name> show_ms=<worst> resize_ms=<worst> chars=<laid out> rss_mb=<after> pango_whole_ms=<...>
// Target: a text of any length costs no more than a real post of the longest kind (25,000 characters
// of words) to show and to resize; rss_mb stays within a few MB of the start whatever the text's length.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/text_layout_bench [runs=3]

#include <gtkmm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "murmel/bench/process_stats.h"
#include "ulo/text/text_label.h"
#include "ulo/text/twitter_text.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string words(std::size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += "words of a post ";
  s.resize(bytes);
  return s;
}

// Pango laying `text` out whole at `width` in the label's font, as the label did before it was bounded.
double pangoWhole(Gtk::Label& label, const std::string& text, int width) {
  auto layout = label.create_pango_layout("");
  layout->set_wrap(Pango::WRAP_WORD_CHAR);
  layout->set_width(width * PANGO_SCALE);
  const auto start = Clock::now();
  layout->set_text(text);
  int w = 0, h = 0;
  layout->get_pixel_size(w, h);
  return ms(Clock::now() - start);
}

struct Case {
  const char* name;
  std::string text;
  bool isName;  // a name in a row, else a tweet text
  bool pango;  // compare with Pango laying it out whole
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  Gtk::Main::init_gtkmm_internals();
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 1;
  }
  std::vector<Case> cases = {
      {"word_280", std::string(280, 'x'), false, true},
      {"word_25000", std::string(25'000, 'x'), false, true},
      {"word_1mb", std::string(1 << 20, 'x'), false, false},
      {"words_25000", words(25'000), false, true},
      {"words_1mb", words(1 << 20), false, false},
      {"words_50mb", words(50 << 20), false, false},
      {"name_1mb", std::string(1 << 20, 'x'), true, false},
  };
  constexpr int kWidth = 600;
  {
    // Fonts are found and loaded once, before any text is timed.
    ulo::TextLabel warm("warm up");
    int minimum = 0, natural = 0;
    warm.get_preferred_height_for_width(kWidth, minimum, natural);
  }
  for (const Case& c : cases) {
    double show = 0, resize = 0, pango = -1;
    int chars = 0;
    for (int run = 0; run < runs; ++run) {
      std::unique_ptr<Gtk::Widget> view;
      Gtk::Label* label = nullptr;
      int minimum = 0, natural = 0;
      double start = murmel::bench::cpuMs();
      if (c.isName) {
        auto* name = new ulo::TextLabel(c.text);
        name->set_ellipsize(Pango::ELLIPSIZE_END);
        view.reset(name);
        label = name;
      } else {
        ulo::TwitterTextOptions options;
        options.text = c.text;
        auto* text = new ulo::TwitterText(options);
        view.reset(text);
        label = &text->label();
      }
      // Made, measured, placed and drawn at the card's width, as a list shows a new row.
      Gtk::OffscreenWindow window;
      window.set_size_request(kWidth, -1);
      window.add(*view);
      window.show_all();
      while (Gtk::Main::events_pending()) Gtk::Main::iteration(false);
      show = std::max(show, murmel::bench::cpuMs() - start);
      start = murmel::bench::cpuMs();
      view->get_preferred_height_for_width(kWidth - 10, minimum, natural);
      resize = std::max(resize, murmel::bench::cpuMs() - start);
      chars = pango_layout_get_character_count(label->get_layout()->gobj());
      if (c.pango && run == 0) pango = pangoWhole(*label, c.text, kWidth);
      window.remove();
    }
    std::printf("text=%s show_ms=%.1f resize_ms=%.1f chars=%d rss_mb=%.1f pango_whole_ms=", c.name, show, resize, chars,
                murmel::bench::residentMb());
    if (pango >= 0) {
      std::printf("%.1f\n", pango);
    } else {
      std::printf("-\n");
    }
    std::fflush(stdout);
  }
  return 0;
}
