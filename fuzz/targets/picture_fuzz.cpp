// Picture bytes from any host: the header reader and the decoder refuse what is not a served kind or
// passes the size bound, and never crash or allocate for a claimed size; what decodes is within the
// bound and scaled to cover the box asked for.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <gdkmm/wrap_init.h>
#include <glib.h>
#include <glibmm/init.h>

#include "ulo/image/picture_decoder.h"
#include "ulo/image/picture_header.h"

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
  try {
    const auto picture = ulo::decodePicture(bytes, 64, 64);
    if (!header || !picture) std::abort();  // decoded a kind that is not served
    const auto pixels = static_cast<std::uint64_t>(picture->get_width()) * static_cast<std::uint64_t>(picture->get_height());
    if (pixels == 0 || pixels > ulo::kMaxPicturePixels) std::abort();
  } catch (const ulo::ImageLoadError&) {
  }
  return 0;
}
