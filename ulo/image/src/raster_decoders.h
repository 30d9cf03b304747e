#pragma once
// PNG, GIF, JPEG and animated WebP decoded straight into the part and size shown. GdkPixbuf's loaders for
// PNG and GIF decode the whole picture before scaling it (and the GIF one every frame of an animation): a
// 6 KB PNG of 7,000 × 7,000 pixels cost 156 MB for a card of 600 × 400; its JPEG loader decodes a picture
// of 65,500 × 763 whole for a card (201.6 MB). Here the rows are read one at a time and each is folded
// into the scaled picture, so what a picture costs follows the size shown, not the size it claims. Of an
// animation only the first frame is decoded (GdkPixbuf's WebP loader decodes every frame at full size:
// six frames of 3,000 × 3,000 in 145 KB cost 280 MB and 3.7 s).

#include <gdkmm/pixbuf.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ulo/image/picture_decoder.h"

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

// A rectangle of a picture, in its pixels.
struct Region {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// What of a picture of `width` × `height` is decoded for a box of boxWidth × boxHeight (0 for either:
// the natural size), and to what size: the middle part that shows when the picture covers the box
// (`cover`; `whole`: all of it), scaled down (never up) to cover it, no side longer than the box's (`cover`), and never past kMaxDecodedPixels
// (kMaxInterlacedDecodedPixels for an interlaced picture that is scaled) nor kMaxDecodedSide.
struct DecodePlan {
  Region region;
  ScaledSize size;
};
[[nodiscard]] DecodePlan planDecode(std::uint32_t width, std::uint32_t height, int boxWidth, int boxHeight,
                                    PictureFit fit, bool interlaced = false);

// The decoded sizes the row decoders keep to: a picture whose rows come in order needs one row of sums,
// an interlaced one (rows in passes) a sum for each decoded pixel, so it is decoded to fewer of them.
inline constexpr std::uint64_t kMaxDecodedPixels = 4096ull * 4096ull;
inline constexpr std::uint64_t kMaxInterlacedDecodedPixels = 2048ull * 1024ull;
// No side of a decoded picture is longer: an X pixmap or a cairo surface of a side past 32,767 cannot
// be made, and drawing one ended the program.
inline constexpr std::uint32_t kMaxDecodedSide = 16384;

// The first frame of a GIF or the picture of a PNG, decoded to `size`'s rule (scaledSize). Throws
// ImageLoadError for bytes the reader cannot follow.
[[nodiscard]] Glib::RefPtr<Gdk::Pixbuf> decodePng(std::string_view bytes, int boxWidth, int boxHeight,
                                            PictureFit fit = PictureFit::cover);
[[nodiscard]] Glib::RefPtr<Gdk::Pixbuf> decodeGif(std::string_view bytes, int boxWidth, int boxHeight,
                                            PictureFit fit = PictureFit::cover);
// A JPEG decoded to the same rule, through libjpeg's own scaling (by eighths), its rows and columns cut
// to the region. A picture in more than one scan (progressive, or a scan for each component) is refused
// past kMaxJpegScans scans or when its coefficients would take more than kMaxJpegBufferBytes.
[[nodiscard]] Glib::RefPtr<Gdk::Pixbuf> decodeJpeg(std::string_view bytes, int boxWidth, int boxHeight,
                                            PictureFit fit = PictureFit::cover);
// A progressive picture of the service has about ten scans.
inline constexpr unsigned kMaxJpegScans = 100;
// The coefficients of the service's largest photo (4096 × 4096, colour halved both ways: 50.3 MB) and
// the decoder's own tables.
inline constexpr std::size_t kMaxJpegBufferBytes = 4096ull * 4096 * 3 + (2u << 20);
// The first frame of an animated WebP, decoded scaled onto a transparent canvas of the scaled size.
[[nodiscard]] Glib::RefPtr<Gdk::Pixbuf> decodeAnimatedWebp(std::string_view bytes, int boxWidth, int boxHeight);

// Whether `bytes` (a WebP) is lossless, or an animation whose first frame is: libwebp decodes such a
// picture whole, four bytes a pixel, whatever the size asked for.
[[nodiscard]] bool losslessWebp(std::string_view bytes);

// The largest single buffer the last decode on this thread asked for, in bytes, the pixels of a GIF
// frame's data it read, and how far into its bytes the last PNG, GIF or JPEG decode read (what a test
// checks the bounds with).
[[nodiscard]] std::size_t largestBufferOfLastDecode();
[[nodiscard]] std::uint64_t pixelsReadOfLastDecode();
[[nodiscard]] std::size_t bytesReadOfLastDecode();

}  // namespace ulo::detail
