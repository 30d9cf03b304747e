#include "ulo/image/picture_decoder.h"

#include <gdkmm/pixbufloader.h>

#include <algorithm>
#include <cmath>

#include "ulo/image/picture_header.h"

namespace ulo {
namespace {

bool tooLarge(std::uint64_t width, std::uint64_t height) {
  return width == 0 || height == 0 || width * height > kMaxPicturePixels;
}

}  // namespace

Glib::RefPtr<Gdk::Pixbuf> decodePicture(const std::string& bytes, int width, int height) {
  if (bytes.empty()) throw ImageLoadError("empty picture");
  const std::optional<PictureHeader> header = readPictureHeader(bytes);
  if (!header) throw ImageLoadError("not a picture of a kind the service serves");
  // The pixel bound does not bound what an SVG costs: one blur over a 7,000 × 7,000 canvas takes seconds
  // and gigabytes to draw. The program's own SVG pictures are drawn from its resources, never from here.
  if (header->kind == PictureKind::svg) throw ImageLoadError("an SVG from outside is not drawn");
  if (!header->width || !header->height) throw ImageLoadError("the picture's header is cut short");
  if (tooLarge(*header->width, *header->height)) {
    throw ImageLoadError("the picture claims " + std::to_string(*header->width) + " × " +
                         std::to_string(*header->height) + " pixels");
  }
  if (!reachesItsEnd(header->kind, bytes)) throw ImageLoadError("the picture is cut short");
  try {
    auto loader = Gdk::PixbufLoader::create(loaderName(header->kind));
    bool refused = false;
    // Decoding straight to the size needed (JPEG decodes scaled) saves time and memory. The size the
    // decoder found is checked once more.
    loader->signal_size_prepared().connect([&](int w, int h) {
      if (w <= 0 || h <= 0 || tooLarge(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h))) {
        refused = true;
        loader->set_size(1, 1);
        return;
      }
      if (width <= 0 || height <= 0) return;
      const double scale = std::min(1.0, std::max(static_cast<double>(width) / w, static_cast<double>(height) / h));
      if (scale < 1.0) {
        loader->set_size(std::max(1, static_cast<int>(std::lround(w * scale))),
                         std::max(1, static_cast<int>(std::lround(h * scale))));
      }
    });
    try {
      loader->write(reinterpret_cast<const guint8*>(bytes.data()), bytes.size());
      loader->close();
    } catch (const Glib::Error&) {
      if (!refused) throw;
    }
    if (refused) throw ImageLoadError("the picture is larger than " + std::to_string(kMaxPicturePixels) + " pixels");
    Glib::RefPtr<Gdk::Pixbuf> picture = loader->get_pixbuf();
    if (!picture) throw ImageLoadError("not a picture");
    // Animated pictures (GIF) show their first frame; the loader returns it.
    return picture;
  } catch (const Glib::Error& error) {
    throw ImageLoadError(error.what());
  }
}

}  // namespace ulo
