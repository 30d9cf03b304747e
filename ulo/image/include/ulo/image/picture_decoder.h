#pragma once
// Decoding a picture's bytes, the one place where outside bytes meet an image decoder. Only the kinds the
// service serves are decoded (readPictureHeader decides, not whichever GdkPixbuf loader is installed: XPM
// or PNM served as a photo is refused; SVG, whose cost the size does not bound, too), a picture whose
// stated size passes kMaxPicturePixels is refused before anything is allocated for it, and so is a
// picture cut short. What a picture within the bound costs follows the part and size it is shown at: PNG,
// GIF and JPEG are read row by row into the scaled size (only a GIF's first frame, only the rows and
// columns the box shows), WebP decodes scaled in its loader, and no decode, at the natural size either,
// makes more than 4096 × 4096 pixels or a side a surface cannot hold.

#include <gdkmm/pixbuf.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace ulo {

struct ImageLoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What of a picture a box wants: the part that shows when the picture covers the box (a card, an avatar:
// no side longer than the box's), or the whole picture (the gallery, which zooms out to show all of it).
enum class PictureFit { cover, whole };

// Decodes `bytes`, scaled down (never up, aspect kept) to cover a box of width × height; 0 for either
// keeps the natural size (within 4096 × 4096 pixels). No side of the result is longer than the box's
// (`cover`) or than 16,384 pixels, a surface's bound. Throws ImageLoadError for bytes that are not a
// picture of a served kind, whose size passes the bound, or that end before the picture does.
[[nodiscard]] Glib::RefPtr<Gdk::Pixbuf> decodePicture(const std::string& bytes, int width, int height,
                                                      PictureFit fit = PictureFit::cover);

// Whether a picture decoded for a box of decodedWidth × decodedHeight serves a box of width × height: the
// box is no larger and of the same shape (a box of another shape shows another part of the picture).
[[nodiscard]] inline bool decodeServes(int decodedWidth, int decodedHeight, int width, int height) {
  if (width > decodedWidth || height > decodedHeight) return false;
  const long long across = static_cast<long long>(width) * decodedHeight;
  const long long down = static_cast<long long>(height) * decodedWidth;
  return (across > down ? across - down : down - across) * 100 <= across;
}

// Far above any picture the service serves.
inline constexpr std::uintmax_t kMaxPictureFileBytes = 32u << 20;

// The bytes of the picture file at `path` (for decodePicture): none for what is not a regular file (a
// pipe or a device is never waited on, a link is not followed) or is larger than kMaxPictureFileBytes.
[[nodiscard]] std::optional<std::string> readPictureFile(const std::filesystem::path& path);

}  // namespace ulo
