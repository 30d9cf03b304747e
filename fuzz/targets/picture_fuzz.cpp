// Picture bytes from any host: the header reader and the decoder refuse what is not a served kind or
// passes the size bound, and never crash or allocate for a claimed size; what decodes is within the
// bound, no larger than the box asked for (those of an avatar, a card and the gallery's view, and the
// natural size), can be drawn (no side a surface cannot hold), and took no longer than a bound to decode.

#include <cairo.h>
#include <gdk/gdk.h>
#include <time.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gdkmm/wrap_init.h>
#include <glib.h>
#include <glibmm/init.h>

#include "ulo/image/picture_decoder.h"
#include "ulo/image/picture_header.h"

namespace {

struct Box {
  int width;
  int height;
};
// An avatar, a card, the gallery's view at its largest, the natural size (copy, drag, the gallery).
constexpr Box kBoxes[] = {{48, 48}, {600, 400}, {1920, 1080}, {0, 0}};

// Of the processor's time: twice what the costliest picture within the bounds takes under the sanitizers
// (a PNG of 65,535 × 762 at its natural size); the bombs took 14 s to 127 s without them.
constexpr double kMaxDecodeSeconds = 10;

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "picture fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    // Refused pictures are the point here: the warnings of their decoders ("unknown error domain")
    // would bury the fuzzer's own output and slow every run. Criticals still show.
    g_log_set_writer_func(
        [](GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
          if ((level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) == 0) return G_LOG_WRITER_HANDLED;
          return g_log_writer_default(level, fields, count, data);
        },
        nullptr, nullptr);
    Glib::init();
    Gdk::wrap_init();
    return true;
  }();
  (void)ready;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto header = ulo::readPictureHeader(bytes);
  // The box follows from the input's length, so that every input keeps its box from run to run.
  const Box box = kBoxes[size % (sizeof kBoxes / sizeof kBoxes[0])];
  const double start = threadSeconds();
  try {
    const auto picture = ulo::decodePicture(bytes, box.width, box.height);
    if (threadSeconds() - start > kMaxDecodeSeconds) fail("the decode took longer than its bound");
    if (!header || !picture) fail("decoded a kind that is not served");
    const int width = picture->get_width();
    const int height = picture->get_height();
    const auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (pixels == 0 || pixels > ulo::kMaxPicturePixels) fail("decoded past the pixel bound");
    if (box.width > 0 && (width > box.width || height > box.height)) fail("decoded larger than its box");
    // Drawn as the views draw it: covering its box (a small one for the natural size).
    const int drawnWidth = box.width > 0 ? box.width : 64;
    const int drawnHeight = box.height > 0 ? box.height : 64;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, drawnWidth, drawnHeight);
    cairo_t* cr = cairo_create(surface);
    const double scale = std::max(static_cast<double>(drawnWidth) / width, static_cast<double>(drawnHeight) / height);
    cairo_scale(cr, scale, scale);
    gdk_cairo_set_source_pixbuf(cr, picture->gobj(), 0, 0);
    cairo_paint(cr);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) fail("the decoded picture cannot be drawn");
  } catch (const ulo::ImageLoadError&) {
    if (threadSeconds() - start > kMaxDecodeSeconds) fail("the refusal took longer than its bound");
  }
  return 0;
}
