#pragma once
// What a picture's first bytes say about it, read before any decoder sees it: the kind (only the kinds
// the service serves: JPEG, PNG, GIF, WebP and SVG) and, for the raster kinds, the size in pixels. A
// 65-byte PNG may claim 60,000 × 60,000 pixels; the decoder would allocate for that claim. Pure, no
// allocation beyond the result, safe on any bytes.

#include <cstdint>
#include <optional>
#include <string_view>

namespace ulo {

enum class PictureKind { jpeg, png, gif, webp, svg };

struct PictureHeader {
  PictureKind kind = PictureKind::jpeg;
  // Width and height as the header states them; none for SVG (its size comes from its own markup) and
  // for a raster picture whose header is cut short or unreadable.
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  // A progressive JPEG (its decoder holds the whole picture's coefficients, whatever the size shown) and
  // an animated WebP (its loader decodes every frame at full size).
  bool progressive = false;
  bool animated = false;
};

// Far above any photo the service serves (4096 × 4096 is its largest), far below what hurts.
inline constexpr std::uint64_t kMaxPicturePixels = 50'000'000;

// The kind and size of `bytes`; none when the bytes are none of the served kinds.
[[nodiscard]] std::optional<PictureHeader> readPictureHeader(std::string_view bytes);

// Whether `bytes` (of `kind`) reach the picture's end: a JPEG its end-of-image marker, a PNG its IEND
// chunk, a GIF its trailer, a WebP the length its RIFF head states. A picture cut short (a connection
// that closed early) decodes with a grey part, and kept so it would show so for good.
[[nodiscard]] bool reachesItsEnd(PictureKind kind, std::string_view bytes);

// The GdkPixbuf loader that decodes `kind` ("jpeg", "png", "gif", "webp", "svg").
[[nodiscard]] const char* loaderName(PictureKind kind);

}  // namespace ulo
