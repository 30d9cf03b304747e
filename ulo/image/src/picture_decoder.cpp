#include "ulo/image/picture_decoder.h"

#include <gdkmm/pixbufloader.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "murmel/prefs/atomic_file.h"
#include "raster_decoders.h"
#include "ulo/image/picture_header.h"

namespace ulo {
namespace {

// A side longer than 65,535 pixels (only a PNG can claim one) would make every row buffer as large as a
// whole picture: 50,000,000 × 1 pixels pass the pixel bound in a few bytes.
bool tooLarge(std::uint64_t width, std::uint64_t height) {
  return width == 0 || height == 0 || width > 65535 || height > 65535 || width * height > kMaxPicturePixels;
}

// What of `picture` a box of width × height shows when the picture covers it: its middle, no side longer
// than the box's (a WebP's loader decodes the whole picture, scaled; its sides are within 16,383).
Glib::RefPtr<Gdk::Pixbuf> fitToBox(const Glib::RefPtr<Gdk::Pixbuf>& picture, int width, int height, PictureFit fit) {
  const int pw = picture->get_width();
  const int ph = picture->get_height();
  if (fit == PictureFit::whole || width <= 0 || height <= 0 || (pw <= width && ph <= height)) return picture;
  const double scale = std::max(static_cast<double>(width) / pw, static_cast<double>(height) / ph);
  const int cw = std::clamp(static_cast<int>(std::ceil(width / scale - 1e-9)), 1, pw);
  const int ch = std::clamp(static_cast<int>(std::ceil(height / scale - 1e-9)), 1, ph);
  const auto part = Gdk::Pixbuf::create_subpixbuf(picture, (pw - cw) / 2, (ph - ch) / 2, cw, ch);
  if (cw <= width && ch <= height) return part->copy();
  return part->scale_simple(std::min(cw, width), std::min(ch, height), Gdk::INTERP_BILINEAR);
}

}  // namespace

Glib::RefPtr<Gdk::Pixbuf> decodePicture(const std::string& bytes, int width, int height, PictureFit fit) {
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
  // PNG, GIF and JPEG are read row by row into the part and size shown, of an animated WebP only the
  // first frame is decoded; a still WebP decodes scaled in its loader.
  if (header->kind == PictureKind::png) return detail::decodePng(bytes, width, height, fit);
  if (header->kind == PictureKind::gif) return detail::decodeGif(bytes, width, height, fit);
  // A progressive JPEG's decoder holds all of the picture's coefficients (a 7,000 × 7,000 one 146 MB for
  // a card), a lossless WebP's all of its pixels: none larger than the service's largest photo is decoded.
  if (std::uint64_t{*header->width} * *header->height > detail::kMaxDecodedPixels &&
      (header->progressive || (header->kind == PictureKind::webp && detail::losslessWebp(bytes)))) {
    throw ImageLoadError("a picture of " + std::to_string(*header->width) + " × " + std::to_string(*header->height) +
                         " pixels that cannot be decoded scaled");
  }
  if (header->kind == PictureKind::jpeg) return detail::decodeJpeg(bytes, width, height, fit);
  if (header->kind == PictureKind::webp && header->animated) {
    return fitToBox(detail::decodeAnimatedWebp(bytes, width, height), width, height, fit);
  }
  try {
    auto loader = Gdk::PixbufLoader::create(loaderName(header->kind));
    bool refused = false;
    // Decoding straight to the size needed saves time and memory; at the natural size too, a picture is
    // decoded to at most kMaxDecodedPixels. The size the decoder found is checked once more.
    loader->signal_size_prepared().connect([&](int w, int h) {
      if (w <= 0 || h <= 0 || tooLarge(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h))) {
        refused = true;
        loader->set_size(1, 1);
        return;
      }
      const detail::ScaledSize size = detail::scaledSize(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                                                         width, height, detail::kMaxDecodedPixels);
      if (size.width < w || size.height < h) loader->set_size(size.width, size.height);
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
    return fitToBox(picture, width, height, fit);
  } catch (const Glib::Error& error) {
    throw ImageLoadError(error.what());
  }
}

std::optional<std::string> readPictureFile(const std::filesystem::path& path) {
  // The store files' reader: no wait on a pipe, no link followed, regular files within the bound only.
  try {
    return murmel::prefs::readFileIfExists(path, kMaxPictureFileBytes);
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

}  // namespace ulo
