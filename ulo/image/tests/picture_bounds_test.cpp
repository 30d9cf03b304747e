// Pictures from outside are decoded only when they are of a kind the service serves and of a size
// nothing real passes: a 65-byte PNG that claims 60,000 × 60,000 pixels, a 1-bit 20,000 × 20,000 PNG
// served as an avatar, XPM or PNM bytes served as a photo and SVG (whose drawing the size does not
// bound) are refused before a decoder allocates for them. A picture cut short, however the connection
// ended, or refused never reaches the disk cache, and the cache's files are the user's alone.

#include <gtest/gtest.h>
#include <gtkmm/main.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../../platform/http/tests/raw_server.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "ulo/image/image_loader.h"
#include "ulo/image/picture_header.h"

namespace ulo {
namespace {

const bool kWrappers = (Gtk::Main::init_gtkmm_internals(), true);

std::string big32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string little16(std::uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string little24(std::uint32_t v) { return little16(v) + static_cast<char>(v >> 16); }

// A PNG signature and IHDR chunk (CRC not checked by the reader) with `depth` bits per sample, then an
// empty IDAT and IEND: what a picture bomb's head looks like.
std::string pngHead(std::uint32_t w, std::uint32_t h, char depth = 8, char colour = 6) {
  std::string ihdr = big32(w) + big32(h) + depth + colour + std::string(3, '\0');
  return std::string("\x89PNG\r\n\x1A\n", 8) + big32(13) + "IHDR" + ihdr + std::string(4, '\0') + big32(0) +
         "IDAT" + std::string(4, '\0') + big32(0) + "IEND" + "\xAE\x42\x60\x82";
}
std::string gifHead(std::uint32_t w, std::uint32_t h) { return "GIF89a" + little16(w) + little16(h) + std::string(3, '\0'); }
std::string jpegHead(std::uint32_t w, std::uint32_t h, bool progressive = false) {
  std::string app0 = std::string("\xFF\xE0\x00\x10", 4) + std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14);
  std::string sof = std::string("\xFF", 1) + (progressive ? '\xC2' : '\xC0') + std::string("\x00\x11\x08", 3) +
                    static_cast<char>(h >> 8) + static_cast<char>(h) + static_cast<char>(w >> 8) + static_cast<char>(w) +
                    std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
  return std::string("\xFF\xD8", 2) + app0 + sof;
}
std::string webpVp8x(std::uint32_t w, std::uint32_t h) {
  return "RIFF" + std::string("\x24\0\0\0", 4) + "WEBP" + "VP8X" + std::string("\x0A\0\0\0", 4) + std::string(4, '\0') +
         little24(w - 1) + little24(h - 1);
}
std::string webpVp8l(std::uint32_t w, std::uint32_t h) {
  const std::uint32_t bits = (w - 1) | (h - 1) << 14;
  return "RIFF" + std::string("\x1A\0\0\0", 4) + "WEBP" + "VP8L" + std::string("\x0D\0\0\0", 4) + "\x2F" + little16(bits) +
         little16(bits >> 16);
}

Glib::RefPtr<Gdk::Pixbuf> solid(int w, int h) {
  auto p = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, w, h);
  p->fill(0x3366ccff);
  return p;
}
std::string encoded(int w, int h, const char* format) {
  gchar* buffer = nullptr;
  gsize size = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(solid(w, h)->gobj(), &buffer, &size, format, nullptr, nullptr)) << format;
  std::string out(buffer, size);
  g_free(buffer);
  return out;
}

TEST(PictureHeader, ReadsKindAndSizeOfRealEncodingsAndOfHandMadeHeads) {
  struct Case {
    const char* name;
    std::string bytes;
    PictureKind kind;
    std::uint32_t width, height;
  };
  const std::vector<Case> cases = {
      {"PNG from libpng", encoded(401, 203, "png"), PictureKind::png, 401, 203},
      {"JPEG from libjpeg", encoded(401, 203, "jpeg"), PictureKind::jpeg, 401, 203},
      {"WebP from libwebp", encoded(401, 203, "webp"), PictureKind::webp, 401, 203},
      {"PNG bomb", pngHead(60000, 60000), PictureKind::png, 60000, 60000},
      {"GIF", gifHead(640, 480), PictureKind::gif, 640, 480},
      {"progressive JPEG", jpegHead(4096, 2048, true), PictureKind::jpeg, 4096, 2048},
      {"WebP extended", webpVp8x(16000, 16000), PictureKind::webp, 16000, 16000},
      {"WebP lossless", webpVp8l(12000, 9000), PictureKind::webp, 12000, 9000},
  };
  for (const auto& c : cases) {
    const auto header = readPictureHeader(c.bytes);
    ASSERT_TRUE(header) << c.name;
    EXPECT_EQ(header->kind, c.kind) << c.name;
    EXPECT_EQ(header->width, c.width) << c.name;
    EXPECT_EQ(header->height, c.height) << c.name;
  }
}

TEST(DecodePicture, RefusesPicturesPastTheBoundBeforeDecoding) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"65-byte PNG claiming 60,000 x 60,000", pngHead(60000, 60000)},
      {"1-bit PNG of 20,000 x 20,000", pngHead(20000, 20000, 1, 0)},
      {"PNG just past 50 megapixels", pngHead(10000, 5001)},
      {"PNG of zero width", pngHead(0, 10)},
      {"GIF of 65,535 x 65,535", gifHead(65535, 65535)},
      {"JPEG of 65,000 x 65,000", jpegHead(65000, 65000)},
      {"WebP of 16,000 x 16,000", webpVp8x(16000, 16000)},
      {"lossless WebP of 16,384 x 16,384", webpVp8l(16384, 16384)},
      {"SVG of 100,000 x 100,000",
       R"(<svg xmlns="http://www.w3.org/2000/svg" width="100000" height="100000"><rect width="10" height="10"/></svg>)"},
      {"PNG head cut short", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIH", 15)},
  };
  for (const auto& c : cases) {
    try {
      (void)decodePicture(c.bytes, 100, 100);
      ADD_FAILURE() << c.name << " was decoded";
    } catch (const ImageLoadError&) {
    }
  }
}

TEST(DecodePicture, OnlyTheKindsTheServiceServesAreDecoded) {
  // Each of these has a GdkPixbuf loader on a desktop system, so they decoded as photos before.
  const std::vector<std::pair<const char*, std::string>> refused = {
      {"XPM", "/* XPM */\nstatic char *x[] = {\"2 2 1 1\", \"a c #ff0000\", \"aa\", \"aa\"};\n"},
      {"PNM", std::string("P6\n2 2\n255\n") + std::string(12, '\x7f')},
      {"BMP", encoded(4, 4, "bmp")},
      {"TIFF", encoded(4, 4, "tiff")},
      {"ICO", encoded(16, 16, "ico")},
      {"HTML error page", "<html><body>Not found</body></html>"},
      // 250 bytes that took 7.9 s and 1.33 GB to draw.
      {"SVG with a large blur",
       R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="7000" height="7000"><filter id="b">)svg"
       R"svg(<feGaussianBlur stdDeviation="900"/></filter><rect width="7000" height="7000" filter="url(#b)"/></svg>)svg"},
      {"SVG", R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="30" height="20"/>)"},
  };
  for (const auto& [name, bytes] : refused) {
    EXPECT_THROW((void)decodePicture(bytes, 10, 10), ImageLoadError) << name;
  }
  const std::string gif1x1("GIF89a\x01\0\x01\0\x80\0\0\xff\xff\xff\0\0\0!\xf9\x04\x01\0\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;", 43);
  const std::vector<std::pair<const char*, std::string>> served = {
      {"PNG", encoded(30, 20, "png")},
      {"JPEG", encoded(30, 20, "jpeg")},
      {"WebP", encoded(30, 20, "webp")},
      {"GIF", gif1x1},
  };
  for (const auto& [name, bytes] : served) {
    EXPECT_TRUE(decodePicture(bytes, 0, 0)) << name;
  }
  // A photo of the service's largest size passes.
  EXPECT_EQ(decodePicture(encoded(4096, 4096, "jpeg"), 100, 100)->get_width(), 100);
}

// A picture that ends before its end marker decoded with a grey part; whole ones, with or without bytes
// after their end, decode.
TEST(DecodePicture, APictureCutShortIsRefused) {
  const std::string png = encoded(60, 40, "png");
  const std::string jpeg = encoded(60, 40, "jpeg");
  const std::string webp = encoded(60, 40, "webp");
  const std::string gif("GIF89a\x01\0\x01\0\x80\0\0\xff\xff\xff\0\0\0!\xf9\x04\x01\0\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;",
                        43);
  const auto cut = [](const std::string& bytes, std::size_t drop) { return bytes.substr(0, bytes.size() - drop); };
  struct Case {
    const char* name;
    std::string bytes;
    bool whole;
  };
  const std::vector<Case> cases = {
      {"PNG", png, true},
      {"PNG with bytes after IEND", png + "trailing", true},
      {"PNG without IEND", cut(png, 12), false},
      {"PNG cut in its data", cut(png, png.size() / 2), false},
      {"JPEG", jpeg, true},
      {"JPEG with bytes after its end", jpeg + std::string(16, '\0'), true},
      {"JPEG without its end marker", cut(jpeg, 2), false},
      {"JPEG cut in its scan", cut(jpeg, jpeg.size() / 3), false},
      {"GIF", gif, true},
      {"GIF without its trailer", cut(gif, 1), false},
      {"GIF cut in its frame", cut(gif, 6), false},
      {"WebP", webp, true},
      {"WebP cut short", cut(webp, 10), false},
  };
  for (const auto& c : cases) {
    const auto header = readPictureHeader(c.bytes);
    ASSERT_TRUE(header) << c.name;
    EXPECT_EQ(reachesItsEnd(header->kind, c.bytes), c.whole) << c.name;
    if (c.whole) {
      EXPECT_NO_THROW((void)decodePicture(c.bytes, 0, 0)) << c.name;
    } else {
      EXPECT_THROW((void)decodePicture(c.bytes, 0, 0), ImageLoadError) << c.name;
    }
  }
}

// A photo cut short on a "Connection: close" reply fails its load and is not kept on disk, so the next
// view fetches it whole instead of showing half a picture for good.
TEST(ImageLoaderBodies, APictureCutShortIsNeitherShownNorCached) {
  const std::string photo = encoded(200, 200, "png");
  murmel::testing::TempDir dir;
  ImageLoader::Options options;
  options.cacheFolder = dir / "pictures";
  ImageLoader loader(std::move(options));
  murmel::http::test::RawServer server;
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                           std::to_string(photo.size()) + "\r\n\r\n";
  server.setScript({head + photo.substr(0, photo.size() / 2), true});
  const std::string url = server.url("/media/photo.png");
  EXPECT_THROW(murmel::testing::runSync(loader.bytes(url)), ImageLoadError);
  EXPECT_EQ(loader.disk()->read(url), std::nullopt);
}

// A picture is kept on disk only once it decoded whole: not when a chunked body's connection closed
// between two chunks, nor an HTTP/1.0 body without a length that ended early, nor a refused picture.
TEST(ImageLoaderBodies, OnlyAPictureThatDecodedWholeIsCached) {
  const std::string photo = encoded(200, 120, "jpeg");
  const std::string half = photo.substr(0, photo.size() / 2);
  const auto chunk = [](const std::string& bytes) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
    return size + bytes + "\r\n";
  };
  const std::string xpm = "/* XPM */\nstatic char *x[] = {\"2 2 1 1\", \"a c #ff0000\", \"aa\", \"aa\"};\n";
  struct Case {
    const char* name;
    std::string reply;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"chunked body closed between chunks",
       "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" +
           chunk(half),
       false},
      {"HTTP/1.0 body without a length", "HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n\r\n" + half, false},
      {"refused picture",
       "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + std::to_string(xpm.size()) + "\r\n\r\n" + xpm,
       false},
      {"whole picture", "HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n\r\n" + photo, true},
  };
  murmel::testing::TempDir dir;
  ImageLoader::Options options;
  options.cacheFolder = dir / "pictures";
  ImageLoader loader(std::move(options));
  murmel::http::test::RawServer server;
  int index = 0;
  for (const auto& c : cases) {
    server.setScript({c.reply, true});
    const std::string url = server.url("/media/" + std::to_string(index++) + ".jpg");
    if (c.shown) {
      EXPECT_EQ(murmel::testing::runSync(loader.load(url, 0, 0))->get_width(), 200) << c.name;
      EXPECT_EQ(loader.disk()->read(url), photo) << c.name;
    } else {
      EXPECT_THROW((void)murmel::testing::runSync(loader.load(url, 0, 0)), ImageLoadError) << c.name;
      EXPECT_EQ(loader.disk()->read(url), std::nullopt) << c.name;
    }
  }
}

// The cache's folder may hold a link planted at "<hash>.part": the write makes its own file, the file the
// link names stays as it was, and the picture's file is the user's alone.
TEST(ImageDiskCacheFiles, AWriteNeverFollowsALinkAndKeepsItsFileToTheUser) {
  murmel::testing::TempDir dir;
  ImageDiskCache cache(dir / "pictures", 1 << 20);
  std::filesystem::create_directories(dir / "pictures");
  const std::string url = "https://pbs.example/media/a.jpg";
  const std::filesystem::path victim = dir / "victim";
  std::ofstream(victim) << "mine";
  const std::filesystem::path part = cache.fileFor(url).string() + ".part";
  std::filesystem::create_symlink(victim, part);
  cache.write(url, "picture bytes");
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
  EXPECT_EQ(cache.read(url), "picture bytes");
  const auto status = std::filesystem::symlink_status(cache.fileFor(url));
  EXPECT_EQ(status.type(), std::filesystem::file_type::regular);
  using std::filesystem::perms;
  EXPECT_EQ(status.permissions() & (perms::group_all | perms::others_all), perms::none);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(part)));
}

}  // namespace
}  // namespace ulo
