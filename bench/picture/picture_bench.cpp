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
// Then the bombs, through decodePicture alone, once each (w and h: the size decoded, 0 when refused):
// pictures whose decoded side passes 32,767 (PNG 10 × 40,000 and 100 × 65,535, GIF and JPEG 40,000 ×
// 100), a GIF whose 65,535² frame lies on a 1 × 1 screen, a progressive JPEG of 20,000 scans, baseline
// JPEGs of 7,000² with a scan per component (YCbCr and CMYK) and of 65,500 × 763, progressive JPEGs of
// 4,096² in CMYK and sampled 1 × 1, a PNG of 65,535 × 762, and PNGs of 1 × 1 whose one stream goes on
// after the row with 1 GiB and 16 GiB of zeros (1 MB and 16.7 MB on the wire).
//
// Target: decodePicture holds at most 16 MB for each (the progressive JPEG, which cannot decode scaled,
// and the JPEG bombs at most 64 MB), takes no longer than the loader, and no bomb takes a second.
//
// The PNGs with zeros after their row, before and after the decoder stopped reading at the last row (on
// a machine shared with other builds): 1 GiB 3,531 ms before, 42 to 115 ms after; 16 GiB 60,999 ms
// before, 25 to 41 ms after (what is left is the measuring child's start: the decode reads 8 KB).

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
  } else if (name == "bomb_png_10x40000") {
    bytes = t::png({.width = 10, .height = 40000});
  } else if (name == "bomb_png_100x65535") {
    bytes = t::png({.width = 100, .height = 65535});
  } else if (name == "bomb_gif_40000x100") {
    bytes = t::gif(40000, 100, {{.width = 40000, .height = 100, .runs = true}});
  } else if (name == "bomb_jpeg_40000x100") {
    bytes = t::jpeg(40000, 100, false);
  } else if (name == "bomb_gif_frame_65535_on_1x1") {
    bytes = t::gif(1, 1, {{.width = 65535, .height = 65535, .runs = true}});
  } else if (name == "bomb_jpeg_20000_scans") {
    bytes = t::jpeg({.width = 1024, .height = 1024, .progressive = true, .repeatedScans = 20000});
  } else if (name == "bomb_jpeg_scan_per_component_7000") {
    bytes = t::jpeg({.width = 7000, .height = 7000, .fullChroma = true, .scanPerComponent = true});
  } else if (name == "bomb_jpeg_cmyk_scan_per_component_7000") {
    bytes = t::jpeg({.width = 7000, .height = 7000, .cmyk = true, .scanPerComponent = true});
  } else if (name == "bomb_jpeg_65500x763") {
    bytes = t::jpeg(65500, 763, false);
  } else if (name == "bomb_jpeg_progressive_cmyk_4096") {
    bytes = t::jpeg({.width = 4096, .height = 4096, .progressive = true, .cmyk = true});
  } else if (name == "bomb_jpeg_progressive_1x1_4096") {
    bytes = t::jpeg({.width = 4096, .height = 4096, .progressive = true, .fullChroma = true});
  } else if (name == "bomb_png_1GiB_past_its_row" || name == "bomb_png_16GiB_past_its_row") {
    bytes = t::pngWithDataPastItsRows({.width = 1, .height = 1}, name == "bomb_png_1GiB_past_its_row" ? 1024 : 16384);
  } else if (name == "bomb_png_65535x762") {
    bytes = t::png({.width = 65535, .height = 762, .colourType = PNG_COLOR_TYPE_GRAY});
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

// Decodes for the card; `width` and `height` (when given) get the size decoded.
bool throughDecoder(const std::string& bytes, int* width = nullptr, int* height = nullptr) {
  try {
    const auto picture = ulo::decodePicture(bytes, kCardWidth, kCardHeight);
    if (width != nullptr) *width = picture->get_width();
    if (height != nullptr) *height = picture->get_height();
    return static_cast<bool>(picture);
  } catch (const ulo::ImageLoadError&) {
    return false;
  }
}

// A bomb, once: its cost, and the size it decoded to (decoded again outside the measure, a refused one
// fails fast).
void bomb(benchmark::State& state, const std::string& name) {
  static const bool ready = (Glib::init(), Gdk::wrap_init(), true);
  (void)ready;
  const std::string& bytes = picture(name);
  ulo::test::Cost cost;
  for (auto _ : state) {
    cost = ulo::test::measure([&] {
      (void)throughDecoder(bytes);
      return true;
    });
    state.SetIterationTime(cost.seconds);
  }
  int width = 0, height = 0;
  if (cost.seconds < 5) (void)throughDecoder(bytes, &width, &height);
  state.counters["peak_MB"] = cost.megabytes;
  state.counters["KB"] = static_cast<double>(bytes.size()) / 1024;
  state.counters["w"] = width;
  state.counters["h"] = height;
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
  for (const char* name : {"bomb_png_10x40000", "bomb_png_100x65535", "bomb_gif_40000x100", "bomb_jpeg_40000x100",
                           "bomb_gif_frame_65535_on_1x1", "bomb_jpeg_20000_scans", "bomb_jpeg_scan_per_component_7000",
                           "bomb_jpeg_cmyk_scan_per_component_7000", "bomb_jpeg_65500x763",
                           "bomb_jpeg_progressive_cmyk_4096", "bomb_jpeg_progressive_1x1_4096", "bomb_png_65535x762",
                           "bomb_png_1GiB_past_its_row", "bomb_png_16GiB_past_its_row"}) {
    benchmark::RegisterBenchmark((std::string("decodePicture/") + name).c_str(),
                                 [name](benchmark::State& state) { bomb(state, name); })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
}

const bool kRegistered = (registerAll(), true);

}  // namespace
