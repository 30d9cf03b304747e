#pragma once
// PNG, GIF and animated WebP decoded straight into the size shown. GdkPixbuf's loaders for these two decode the whole
// picture before scaling it (and the GIF one every frame of an animation): a 6 KB PNG of 7,000 × 7,000
// pixels cost 156 MB for a card of 600 × 400. Here the rows are read one at a time and each is folded
// into the scaled picture, so what a picture costs follows the size shown, not the size it claims. Of an
// animation only the first frame is decoded (GdkPixbuf's WebP loader decodes every frame at full size:
// six frames of 3,000 × 3,000 in 145 KB cost 280 MB and 3.7 s).

#include <gdkmm/pixbuf.h>

#include <cstdint>
#include <string_view>

namespace ulo::detail {

struct ScaledSize {
  int width = 0;
  int height = 0;
};

// The size a picture of `width` × `height` is decoded to: scaled down (never up, aspect kept) to cover
// box × boxHeight (0 for either: the natural size), and to at most `maxPixels`. Never so small that one
// decoded pixel would stand for more than 4096 × 4096 of the picture's.
[[nodiscard]] ScaledSize scaledSize(std::uint32_t width, std::uint32_t height, int boxWidth, int boxHeight,
                                    std::uint64_t maxPixels);

// The decoded sizes the row decoders keep to: a picture whose rows come in order needs one row of sums,
// an interlaced one (rows in passes) a sum for each decoded pixel, so it is decoded to fewer of them.
inline constexpr std::uint64_t kMaxDecodedPixels = 4096ull * 4096ull;
inline constexpr std::uint64_t kMaxInterlacedDecodedPixels = 2048ull * 1024ull;

// The first frame of a GIF or the picture of a PNG, decoded to `size`'s rule (scaledSize). Throws
// ImageLoadError for bytes the reader cannot follow.
[[nodiscard]] Glib::RefPtr<Gdk::Pixbuf> decodePng(std::string_view bytes, int boxWidth, int boxHeight);
[[nodiscard]] Glib::RefPtr<Gdk::Pixbuf> decodeGif(std::string_view bytes, int boxWidth, int boxHeight);
// The first frame of an animated WebP, decoded scaled onto a transparent canvas of the scaled size.
[[nodiscard]] Glib::RefPtr<Gdk::Pixbuf> decodeAnimatedWebp(std::string_view bytes, int boxWidth, int boxHeight);

// Whether `bytes` (a WebP) is lossless, or an animation whose first frame is: libwebp decodes such a
// picture whole, four bytes a pixel, whatever the size asked for.
[[nodiscard]] bool losslessWebp(std::string_view bytes);

// The largest single buffer the last decode on this thread asked for, in bytes (what a test checks the
// bound with).
[[nodiscard]] std::size_t largestBufferOfLastDecode();

}  // namespace ulo::detail
