#pragma once
// Decoding a picture's bytes, the one place where outside bytes meet an image decoder. Only the kinds the
// service serves are decoded (readPictureHeader decides, not whichever GdkPixbuf loader is installed: XPM
// or PNM served as a photo is refused; SVG, whose cost the size does not bound, too), a picture whose
// stated size passes kMaxPicturePixels is refused before anything is allocated for it, and so is a
// picture cut short.

#include <gdkmm/pixbuf.h>

#include <stdexcept>
#include <string>

namespace ulo {

struct ImageLoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Decodes `bytes`, scaled down (never up, aspect kept) to cover a box of width × height; 0 for either
// keeps the natural size. Throws ImageLoadError for bytes that are not a picture of a served kind, whose
// size passes the bound, or that end before the picture does.
[[nodiscard]] Glib::RefPtr<Gdk::Pixbuf> decodePicture(const std::string& bytes, int width, int height);

}  // namespace ulo
