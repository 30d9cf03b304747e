#include "ulo/image/picture_header.h"

namespace ulo {
namespace {

std::uint32_t byteAt(std::string_view b, std::size_t i) { return static_cast<unsigned char>(b[i]); }
std::uint32_t big16(std::string_view b, std::size_t i) { return byteAt(b, i) << 8 | byteAt(b, i + 1); }
std::uint32_t little16(std::string_view b, std::size_t i) { return byteAt(b, i) | byteAt(b, i + 1) << 8; }
std::uint32_t little24(std::string_view b, std::size_t i) { return little16(b, i) | byteAt(b, i + 2) << 16; }
std::uint32_t big32(std::string_view b, std::size_t i) { return big16(b, i) << 16 | big16(b, i + 2); }

PictureHeader sized(PictureKind kind, std::uint32_t width, std::uint32_t height) {
  return {kind, width, height};
}

PictureHeader png(std::string_view b) {
  // Signature, then the IHDR chunk: length, "IHDR", width, height.
  if (b.size() < 24 || b.substr(12, 4) != "IHDR") return {PictureKind::png, {}, {}};
  return sized(PictureKind::png, big32(b, 16), big32(b, 20));
}

PictureHeader gif(std::string_view b) {
  // The logical screen every frame is drawn into.
  if (b.size() < 10) return {PictureKind::gif, {}, {}};
  return sized(PictureKind::gif, little16(b, 6), little16(b, 8));
}

// At a JPEG marker (FF xx): the next one's offset when this is a fill byte or a marker without a length.
std::optional<std::size_t> pastBareMarker(std::string_view b, std::size_t i) {
  const std::uint32_t marker = byteAt(b, i + 1);
  if (marker == 0xFF) return i + 1;
  if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) return i + 2;
  return std::nullopt;
}

PictureHeader jpeg(std::string_view b) {
  // Markers from the start: each is FF xx and, except the stand-alone ones, a two-byte length that counts
  // itself. The first start-of-frame (C0 to CF but C4, C8 and CC) holds height, then width.
  std::size_t i = 2;
  while (i + 4 <= b.size()) {
    if (byteAt(b, i) != 0xFF) return {PictureKind::jpeg, {}, {}};
    const std::uint32_t marker = byteAt(b, i + 1);
    if (const auto next = pastBareMarker(b, i)) {
      i = *next;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) break;  // end of picture or scan data before any frame
    const std::uint32_t length = big16(b, i + 2);
    if (length < 2) break;
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (i + 9 > b.size() || length < 7) break;
      PictureHeader header = sized(PictureKind::jpeg, big16(b, i + 7), big16(b, i + 5));
      header.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
      return header;
    }
    i += 2 + length;
  }
  return {PictureKind::jpeg, {}, {}};
}

PictureHeader webp(std::string_view b) {
  // "RIFF" size "WEBP", then the first chunk says how the size is stored.
  const std::string_view chunk = b.size() >= 16 ? b.substr(12, 4) : std::string_view{};
  if (chunk == "VP8 " && b.size() >= 30 && byteAt(b, 23) == 0x9D && byteAt(b, 24) == 0x01 && byteAt(b, 25) == 0x2A) {
    return sized(PictureKind::webp, little16(b, 26) & 0x3FFF, little16(b, 28) & 0x3FFF);
  }
  if (chunk == "VP8L" && b.size() >= 25 && byteAt(b, 20) == 0x2F) {
    const std::uint32_t bits = little16(b, 21) | little16(b, 23) << 16;
    return sized(PictureKind::webp, (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
  }
  if (chunk == "VP8X" && b.size() >= 30) {
    PictureHeader header = sized(PictureKind::webp, little24(b, 24) + 1, little24(b, 27) + 1);
    header.animated = (byteAt(b, 20) & 0x02) != 0;
    return header;
  }
  return {PictureKind::webp, {}, {}};
}

bool looksLikeSvg(std::string_view b) {
  if (b.starts_with("\xEF\xBB\xBF")) b.remove_prefix(3);
  while (!b.empty() && (b.front() == ' ' || b.front() == '\t' || b.front() == '\r' || b.front() == '\n')) {
    b.remove_prefix(1);
  }
  if (b.starts_with("<svg") || b.starts_with("<!DOCTYPE svg")) return true;
  // An XML declaration (and comments) before the root: an SVG names its root within the first bytes.
  if (!b.starts_with("<?xml") && !b.starts_with("<!--")) return false;
  return b.substr(0, 4096).find("<svg") != std::string_view::npos;
}

}  // namespace

std::optional<PictureHeader> readPictureHeader(std::string_view b) {
  if (b.starts_with("\x89PNG\r\n\x1A\n")) return png(b);
  if (b.starts_with("\xFF\xD8\xFF")) return jpeg(b);
  if (b.starts_with("GIF87a") || b.starts_with("GIF89a")) return gif(b);
  if (b.size() >= 12 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP") return webp(b);
  if (looksLikeSvg(b)) return PictureHeader{PictureKind::svg, {}, {}};
  return std::nullopt;
}

namespace {

bool jpegReachesItsEnd(std::string_view b) {
  std::size_t i = 2;
  while (i + 2 <= b.size()) {
    if (byteAt(b, i) != 0xFF) return false;
    const std::uint32_t marker = byteAt(b, i + 1);
    if (marker == 0xD9) return true;
    if (const auto next = pastBareMarker(b, i)) {
      i = *next;
      continue;
    }
    if (i + 4 > b.size()) return false;
    const std::uint32_t length = big16(b, i + 2);
    if (length < 2) return false;
    i += 2 + length;
    if (marker != 0xDA) continue;
    // The scan's coded data runs to the next marker; FF 00 is a coded FF, FF D0 to D7 a restart.
    while ((i = b.find('\xFF', i)) != std::string_view::npos && i + 1 < b.size()) {
      const std::uint32_t next = byteAt(b, i + 1);
      if (next != 0x00 && next != 0xFF && (next < 0xD0 || next > 0xD7)) break;
      i += next == 0xFF ? 1 : 2;
    }
    if (i == std::string_view::npos) return false;
  }
  return false;
}

bool pngReachesItsEnd(std::string_view b) {
  std::uint64_t i = 8;
  while (i + 12 <= b.size()) {
    const std::uint64_t end = i + 12 + big32(b, i);
    if (end > b.size()) return false;
    if (b.substr(i + 4, 4) == "IEND") return true;
    i = end;
  }
  return false;
}

bool gifReachesItsEnd(std::string_view b) {
  const auto skipColourTable = [&](std::uint64_t& i, std::uint32_t flags) {
    if (flags & 0x80) i += 3u << ((flags & 7) + 1);
  };
  const auto skipSubBlocks = [&](std::uint64_t& i) {
    while (i < b.size()) {
      const std::uint32_t size = byteAt(b, i++);
      if (size == 0) return true;
      i += size;
    }
    return false;
  };
  if (b.size() < 13) return false;
  std::uint64_t i = 13;
  skipColourTable(i, byteAt(b, 10));
  while (i < b.size()) {
    switch (byteAt(b, i)) {
      case 0x3B: return true;  // the trailer
      case 0x00: ++i; break;
      case 0x21:  // an extension: its label, then its data
        i += 2;
        if (!skipSubBlocks(i)) return false;
        break;
      case 0x2C:  // a frame: its descriptor, its colours, the code size, then its data
        if (i + 10 > b.size()) return false;
        {
          const std::uint32_t flags = byteAt(b, i + 9);
          i += 10;
          skipColourTable(i, flags);
        }
        ++i;
        if (!skipSubBlocks(i)) return false;
        break;
      default: return false;
    }
  }
  return false;
}

}  // namespace

bool reachesItsEnd(PictureKind kind, std::string_view bytes) {
  switch (kind) {
    case PictureKind::jpeg: return jpegReachesItsEnd(bytes);
    case PictureKind::png: return pngReachesItsEnd(bytes);
    case PictureKind::gif: return gifReachesItsEnd(bytes);
    case PictureKind::webp:
      return bytes.size() >= 8 && bytes.size() - 8 >= (little16(bytes, 4) | little16(bytes, 6) << 16);
    case PictureKind::svg: return true;
  }
  return false;
}

const char* loaderName(PictureKind kind) {
  switch (kind) {
    case PictureKind::jpeg: return "jpeg";
    case PictureKind::png: return "png";
    case PictureKind::gif: return "gif";
    case PictureKind::webp: return "webp";
    case PictureKind::svg: return "svg";
  }
  return "png";
}

}  // namespace ulo
