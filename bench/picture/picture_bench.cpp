// What decoding one picture from outside costs for a card of 600 × 400: the most memory the decode held
// (peak_MB, measured in a child process of its own) and its time, for the pictures that cost the most for
// their bytes in each kind the decoder takes: a 6 KB 1-bit PNG and a 22 KB GIF of 7,000 × 7,000 pixels
// (plain and interlaced), an RGBA PNG, baseline JPEG and lossy WebP of the same size, a progressive JPEG
// of the service's largest size (larger ones are refused) and an animated WebP of six 3,000 × 3,000
// frames. Each is measured through decodePicture and, as the reference, through GdkPixbuf's own loader
// asked for the card's size (what decoded these pictures before).
//
//   build/bench/picture_bench
//
// Target: decodePicture holds at most 16 MB for each (the progressive JPEG, which cannot decode scaled,
// at most 64 MB) and takes no longer than the loader.

#include <benchmark/benchmark.h>
#include <gdkmm/pixbufloader.h>
#include <gdkmm/wrap_init.h>
#include <glibmm/init.h>

#include <algorithm>
#include <map>
#include <string>

#include "../../ulo/image/tests/picture_fixtures.h"
#include "ulo/image/picture_decoder.h"

namespace {

constexpr int kCardWidth = 600;
constexpr int kCardHeight = 400;

const std::string& picture(const std::string& name) {
  static std::map<std::string, std::string> made;
  if (auto found = made.find(name); found != made.end()) return found->second;
  namespace t = ulo::test;
  const bool interlaced = name.find("interlaced") != std::string::npos;
  std::string bytes;
  if (name.starts_with("png_1bit")) {
    bytes = t::png({.width = 7000, .height = 7000, .colourType = PNG_COLOR_TYPE_GRAY, .depth = 1, .interlaced = interlaced});
  } else if (name == "png_rgba") {
    bytes = t::png({.width = 7000, .height = 7000, .pixel = [](std::uint32_t x, std::uint32_t y) {
                      return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 90, 255};
                    }});
  } else if (name.starts_with("gif")) {
    bytes = t::gif(7000, 7000, {{.width = 7000, .height = 7000, .interlaced = interlaced, .runs = true}});
  } else if (name == "jpeg") {
    bytes = t::jpeg(7000, 7000, false);
  } else if (name == "jpeg_progressive_4096") {
    bytes = t::jpeg(4096, 4096, true);
  } else if (name == "webp") {
    bytes = t::webp(7000, 7000, 1);
  } else if (name == "webp_animated") {
    bytes = t::webp(3000, 3000, 6);
  }
  return made.emplace(name, std::move(bytes)).first->second;
}

// GdkPixbuf's loader of the kind, asked to scale to cover the card.
bool throughLoader(const std::string& bytes) {
  try {
    auto loader = Gdk::PixbufLoader::create();
    loader->signal_size_prepared().connect([&](int w, int h) {
      const double scale = std::min(1.0, std::max(static_cast<double>(kCardWidth) / w, static_cast<double>(kCardHeight) / h));
      loader->set_size(std::max(1, static_cast<int>(w * scale)), std::max(1, static_cast<int>(h * scale)));
    });
    loader->write(reinterpret_cast<const guint8*>(bytes.data()), bytes.size());
    loader->close();
    return static_cast<bool>(loader->get_pixbuf());
  } catch (const Glib::Error&) {
    return false;
  }
}

bool throughDecoder(const std::string& bytes) {
  try {
    return static_cast<bool>(ulo::decodePicture(bytes, kCardWidth, kCardHeight));
  } catch (const ulo::ImageLoadError&) {
    return false;
  }
}

void decode(benchmark::State& state, const std::string& name, bool reference) {
  static const bool ready = (Glib::init(), Gdk::wrap_init(), true);
  (void)ready;
  const std::string& bytes = picture(name);
  double peak = 0;
  bool ok = true;
  for (auto _ : state) {
    const ulo::test::Cost cost = ulo::test::measure([&] { return reference ? throughLoader(bytes) : throughDecoder(bytes); });
    ok = ok && cost.ok;
    peak = std::max(peak, cost.megabytes);
    state.SetIterationTime(cost.seconds);
  }
  state.counters["peak_MB"] = peak;
  state.counters["KB"] = static_cast<double>(bytes.size()) / 1024;
  if (!ok) state.SkipWithError("not decoded");
}

void registerAll() {
  for (const char* name : {"png_1bit", "png_1bit_interlaced", "png_rgba", "gif", "gif_interlaced", "jpeg",
                           "jpeg_progressive_4096", "webp", "webp_animated"}) {
    for (const bool reference : {false, true}) {
      const std::string title = std::string(reference ? "loader/" : "decodePicture/") + name;
      benchmark::RegisterBenchmark(title.c_str(), [name, reference](benchmark::State& state) { decode(state, name, reference); })
          ->UseManualTime()
          ->Iterations(3)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

const bool kRegistered = (registerAll(), true);

}  // namespace
