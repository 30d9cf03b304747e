// Pictures from outside are decoded only when they are of a kind the service serves and of a size
// nothing real passes: a 65-byte PNG that claims 60,000 × 60,000 pixels, a 1-bit 20,000 × 20,000 PNG
// served as an avatar, XPM or PNM bytes served as a photo and SVG (whose drawing the size does not
// bound) are refused before a decoder allocates for them. A picture cut short, however the connection
// ended, or refused never reaches the disk cache, and the cache's files are the user's alone.

#include <gtest/gtest.h>
#include <gdkmm/pixbufloader.h>
#include <gtkmm/main.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../../platform/http/tests/raw_server.h"
#include "../src/raster_decoders.h"
#include "picture_fixtures.h"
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
      {"PNG of 50,000,000 x 1", pngHead(50'000'000, 1)},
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
  murmel::http::test::RawServer server;
  ImageLoader::Options options;
  options.cacheFolder = dir / "pictures";
  options.localService = server.url();
  ImageLoader loader(std::move(options));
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
  murmel::http::test::RawServer server;
  ImageLoader::Options options;
  options.cacheFolder = dir / "pictures";
  options.localService = server.url();
  ImageLoader loader(std::move(options));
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

// ---- What a picture within the bound costs

// The pictures that cost the most for their size: 6 KB and 33 KB of data for 49 million pixels.
std::string onebitPng(std::uint32_t w, std::uint32_t h, bool interlaced = false) {
  return test::png({.width = w, .height = h, .colourType = PNG_COLOR_TYPE_GRAY, .depth = 1, .interlaced = interlaced});
}
std::string runsGif(std::uint32_t w, std::uint32_t h, int frames = 1, bool interlaced = false) {
  std::vector<test::GifFrame> all(static_cast<std::size_t>(frames),
                                  test::GifFrame{.width = w, .height = h, .interlaced = interlaced, .runs = true});
  return test::gif(w, h, all);
}

// A PNG or GIF within the pixel bound, decoded for a card of 600 × 400, is read into the card's size: it
// neither holds the whole picture (a 7,000 × 7,000 one took 156 MB as a PNG, 248 MB as a GIF) nor
// decodes more than the first frame of a GIF. At the natural size no decode makes more than 4096 × 4096.
TEST(PictureCost, APngOrGifCostsWhatTheSizeShownTakes) {
  struct Case {
    const char* name;
    std::string bytes;
    int box;  // a square box; 0: the natural size
    int side;  // the side of the square decoded
    double megabytes;  // the most the decode may hold
  };
  const std::vector<Case> cases = {
      {"1-bit PNG of 7,000 x 7,000", onebitPng(7000, 7000), 600, 600, 16},
      {"interlaced 1-bit PNG of 7,000 x 7,000", onebitPng(7000, 7000, true), 600, 600, 16},
      {"RGBA PNG of 3,000 x 3,000", test::png({.width = 3000, .height = 3000}), 600, 600, 16},
      {"GIF of 7,000 x 7,000", runsGif(7000, 7000), 600, 600, 16},
      {"interlaced GIF of 7,000 x 7,000", runsGif(7000, 7000, 1, true), 600, 600, 16},
      {"GIF of 40 frames of 4,000 x 4,000", runsGif(4000, 4000, 40), 600, 600, 16},
      {"1-bit PNG of 7,000 x 7,000 at its natural size", onebitPng(7000, 7000), 0, 4096, 4096.0 * 4096 * 3 / 1e6 + 16},
      {"GIF of 7,000 x 7,000 at its natural size", runsGif(7000, 7000), 0, 4096, 4096.0 * 4096 * 4 / 1e6 + 16},
  };
  for (const auto& c : cases) {
    // Decoded in a child process, whose most memory held is the decode's alone.
    const test::Cost cost = test::measure([&] {
      const auto picture = decodePicture(c.bytes, c.box, c.box);
      // The same bound seen from inside: the largest buffer the decode asked for.
      return picture->get_width() == c.side && picture->get_height() == c.side &&
             static_cast<double>(detail::largestBufferOfLastDecode()) < c.megabytes * 1e6;
    });
    EXPECT_TRUE(cost.ok) << c.name << ": not decoded to " << c.side << " x " << c.side << " within " << c.megabytes << " MB";
    EXPECT_LT(cost.megabytes, c.megabytes) << c.name;
  }
}

// The kinds whose decoders cannot decode into the size shown: a progressive JPEG's decoder holds all of
// its coefficients (146 MB for one of 7,000 x 7,000), a lossless WebP's all its pixels, so none past the
// service's largest photo is decoded; of an animated WebP only the first frame is decoded, scaled (the loader decoded every frame
// at full size: 280 MB for six of 3,000 x 3,000).
TEST(PictureCost, AProgressiveJpegOrAnAnimatedWebpStaysWithinItsBound) {
  EXPECT_THROW((void)decodePicture(test::jpeg(4200, 4100, true), 600, 600), ImageLoadError);
  EXPECT_THROW((void)decodePicture(test::webp(4200, 4100, 1, true), 600, 600), ImageLoadError) << "lossless";
  EXPECT_EQ(decodePicture(test::webp(4200, 4100, 1), 600, 600)->get_height(), 600) << "lossy decodes scaled";
  EXPECT_EQ(decodePicture(test::jpeg(2000, 1000, true), 600, 300)->get_width(), 600) << "a smaller one is decoded";
  const std::string animation = test::webp(2000, 2000, 5);
  const test::Cost cost = test::measure([&] {
    const auto first = decodePicture(animation, 600, 600);
    const guint8* middle = first->get_pixels() + 300 * first->get_rowstride() + 300 * first->get_n_channels();
    return first->get_width() == 600 && first->get_height() == 600 && std::abs(middle[0] - 200) < 8 &&
           detail::largestBufferOfLastDecode() < 4'000'000;
  });
  EXPECT_TRUE(cost.ok) << "the first frame, 600 x 600";
  EXPECT_LT(cost.megabytes, 16);
}

// The row decoders show what GdkPixbuf's own loaders show: at the natural size pixel for pixel, for each
// colour type, depth, palette transparency and interlacing of PNG, and for GIFs with plain and run-length
// data, interlacing, a transparent index and a frame smaller than the screen.
TEST(PictureCost, TheRowDecodersShowWhatTheLoadersShow) {
  const test::PixelAt pattern = [](std::uint32_t x, std::uint32_t y) {
    return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(x * 5 + y), static_cast<std::uint8_t>(y * 3),
                                       static_cast<std::uint8_t>(x ^ y), static_cast<std::uint8_t>(x * 9 + y * 4)};
  };
  struct Case {
    std::string name;
    std::string bytes;
  };
  std::vector<Case> cases;
  for (const bool interlaced : {false, true}) {
    const std::string suffix = interlaced ? " interlaced" : "";
    cases.push_back({"RGBA 8" + suffix, test::png({.width = 37, .height = 23, .interlaced = interlaced, .pixel = pattern})});
    cases.push_back({"RGBA 16" + suffix, test::png({.width = 37, .height = 23, .depth = 16, .interlaced = interlaced, .pixel = pattern})});
    cases.push_back({"RGB 8" + suffix, test::png({.width = 37, .height = 23, .colourType = PNG_COLOR_TYPE_RGB,
                                                  .interlaced = interlaced, .pixel = pattern})});
    cases.push_back({"grey 2" + suffix, test::png({.width = 37, .height = 23, .colourType = PNG_COLOR_TYPE_GRAY, .depth = 2,
                                                   .interlaced = interlaced, .pixel = pattern})});
    cases.push_back({"grey and alpha 8" + suffix, test::png({.width = 37, .height = 23, .colourType = PNG_COLOR_TYPE_GRAY_ALPHA,
                                                             .interlaced = interlaced, .pixel = pattern})});
    cases.push_back({"palette 4 with a clear index" + suffix,
                     test::png({.width = 37, .height = 23, .colourType = PNG_COLOR_TYPE_PALETTE, .depth = 4,
                                .interlaced = interlaced, .transparentIndexZero = true, .pixel = pattern})});
    cases.push_back({"GIF" + suffix, test::gif(37, 23, {{.width = 37, .height = 23, .interlaced = interlaced, .pixel = pattern}})});
  }
  cases.push_back({"1x1 interlaced PNG", test::png({.width = 1, .height = 1, .interlaced = true, .pixel = pattern})});
  cases.push_back({"GIF of runs", test::gif(700, 500, {{.width = 700, .height = 500, .runs = true}})});
  // Past 4,095 codes the table is full and stays so: the longest runs are written again and again.
  cases.push_back({"GIF whose code table fills", test::gif(3000, 3000, {{.width = 3000, .height = 3000, .runs = true}})});
  cases.push_back({"GIF with a clear index and a small frame",
                   test::gif(40, 30, {{.left = 5, .top = 7, .width = 20, .height = 10, .pixel = pattern}}, 9)});
  cases.push_back({"GIF of two frames", test::gif(40, 30, {{.width = 40, .height = 30, .pixel = pattern},
                                                           {.width = 40, .height = 30, .runs = true}})});
  for (const auto& c : cases) {
    auto loader = Gdk::PixbufLoader::create(c.name.find("GIF") != std::string::npos ? "gif" : "png");
    loader->write(reinterpret_cast<const guint8*>(c.bytes.data()), c.bytes.size());
    loader->close();
    const Glib::RefPtr<Gdk::Pixbuf> expected = loader->get_pixbuf();
    const Glib::RefPtr<Gdk::Pixbuf> decoded = decodePicture(c.bytes, 0, 0);
    ASSERT_TRUE(expected && decoded) << c.name;
    ASSERT_EQ(decoded->get_width(), expected->get_width()) << c.name;
    ASSERT_EQ(decoded->get_height(), expected->get_height()) << c.name;
    ASSERT_EQ(decoded->get_has_alpha(), expected->get_has_alpha()) << c.name;
    const int channels = expected->get_n_channels();
    int differing = 0;
    for (int y = 0; y < expected->get_height(); ++y) {
      const guint8* a = expected->get_pixels() + y * expected->get_rowstride();
      const guint8* b = decoded->get_pixels() + y * decoded->get_rowstride();
      for (int x = 0; x < expected->get_width() * channels; ++x) {
        // A fully clear pixel's colour is not shown.
        if (channels == 4 && a[x - x % 4 + 3] == 0 && b[x - x % 4 + 3] == 0) continue;
        differing += a[x] != b[x];
      }
    }
    EXPECT_EQ(differing, 0) << c.name;
  }
}

// Scaled down, each pixel is the mean of those it stands for, weighted by opacity: a clear pixel's colour
// does not darken its opaque neighbours; a picture of two halves keeps two colours.
TEST(PictureCost, AScaledPictureIsTheOpacityWeightedMean) {
  const std::string halves = test::png({.width = 800, .height = 400, .colourType = PNG_COLOR_TYPE_RGB,
                                        .pixel = [](std::uint32_t x, std::uint32_t) {
                                          return x < 400 ? std::array<std::uint8_t, 4>{200, 0, 0, 255}
                                                         : std::array<std::uint8_t, 4>{0, 0, 200, 255};
                                        }});
  const auto scaled = decodePicture(halves, 100, 50);
  ASSERT_EQ(scaled->get_width(), 100);
  ASSERT_EQ(scaled->get_height(), 50);
  const guint8* row = scaled->get_pixels() + 25 * scaled->get_rowstride();
  EXPECT_EQ(row[10 * 3], 200);
  EXPECT_EQ(row[10 * 3 + 2], 0);
  EXPECT_EQ(row[90 * 3], 0);
  EXPECT_EQ(row[90 * 3 + 2], 200);
  // Every other column clear black, the others opaque white.
  const std::string stripes = test::png({.width = 400, .height = 400, .pixel = [](std::uint32_t x, std::uint32_t) {
                                           return x % 2 ? std::array<std::uint8_t, 4>{255, 255, 255, 255}
                                                        : std::array<std::uint8_t, 4>{0, 0, 0, 0};
                                         }});
  for (const bool interlaced : {false, true}) {
    const auto half = decodePicture(interlaced ? test::png({.width = 400, .height = 400, .interlaced = true,
                                                            .pixel = [](std::uint32_t x, std::uint32_t) {
                                                              return x % 2 ? std::array<std::uint8_t, 4>{255, 255, 255, 255}
                                                                           : std::array<std::uint8_t, 4>{0, 0, 0, 0};
                                                            }})
                                               : stripes,
                                    100, 100);
    const guint8* p = half->get_pixels() + 50 * half->get_rowstride() + 50 * 4;
    EXPECT_EQ(p[0], 255) << interlaced;
    EXPECT_NEAR(p[3], 128, 1) << interlaced;
  }
}

// Damaged data fails the picture, never the program; a frame whose data ends early shows what came.
TEST(PictureCost, DamagedRowDataIsRefused) {
  std::string damaged = test::gif(4, 4, {});
  damaged.pop_back();  // the trailer
  // A frame of 4 x 4 whose codes are: clear (256), 0, then 300 (past the table's next entry, 259).
  damaged += std::string("\x2C\0\0\0\0\x04\0\x04\0\0\x08", 11);
  std::uint64_t bits = 256 | (0ull << 9) | (300ull << 18) | (257ull << 27);
  std::string block;
  for (int i = 0; i < 5; ++i) block += static_cast<char>(bits >> (8 * i));
  damaged += static_cast<char>(block.size()) + block + '\0' + '\x3B';
  EXPECT_THROW((void)decodePicture(damaged, 0, 0), ImageLoadError);
  std::string png = test::png({.width = 64, .height = 64, .colourType = PNG_COLOR_TYPE_RGB, .pixel = [](std::uint32_t x, std::uint32_t y) {
                                 return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(x * y), 1, 2, 255};
                               }});
  // A flipped byte in the compressed rows: the chunk's check fails.
  png[png.find("IDAT") + 10] ^= 0x55;
  EXPECT_THROW((void)decodePicture(png, 0, 0), ImageLoadError);
}

// A picture file is read only when it is a regular file within the size bound: a pipe is never waited on.
TEST(PictureCost, APictureFileThatIsNoFileIsNotRead) {
  murmel::testing::TempDir dir;
  const std::filesystem::path photo = dir / "photo.png";
  std::ofstream(photo, std::ios::binary) << onebitPng(10, 10);
  EXPECT_EQ(readPictureFile(photo), onebitPng(10, 10));
  const std::filesystem::path pipe = dir / "pipe.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(readPictureFile(pipe), std::nullopt);
  EXPECT_EQ(readPictureFile(dir.path()), std::nullopt);
  EXPECT_EQ(readPictureFile(dir / "missing.png"), std::nullopt);
  std::filesystem::resize_file(photo, kMaxPictureFileBytes + 1);
  EXPECT_EQ(readPictureFile(photo), std::nullopt);
}

// ---- Pictures from outside decoded for the box that shows them

// A picture is decoded to no more than the box it covers shows, a device pixel of the box for each side
// at most, and at its natural size to no side the display cannot hold: a 196-byte PNG of 10 x 40,000
// served as an avatar was kept at 10 x 40,000 and ended the program when drawn (no X pixmap or cairo
// surface has a side past 32,767). What is shown is the middle of the picture, as covering the box shows it.
TEST(UntrustedPicture, NoDecodedPictureIsLargerThanItsBox) {
  struct Case {
    const char* name;
    std::string bytes;
    int boxWidth, boxHeight;  // 0 x 0: the natural size (copy, drag, the gallery)
  };
  const std::string tallPng = test::png({.width = 10, .height = 40000});
  const std::vector<Case> cases = {
      {"PNG of 10 x 40,000 as an avatar", tallPng, 48, 48},
      {"PNG of 10 x 40,000 at its natural size", tallPng, 0, 0},
      {"PNG of 100 x 65,535 in a card", test::png({.width = 100, .height = 65535}), 600, 400},
      {"PNG of 65,535 x 762 in a card", test::png({.width = 65535, .height = 762, .colourType = PNG_COLOR_TYPE_GRAY}), 600, 400},
      {"GIF of 40,000 x 100 in a card", test::gif(40000, 100, {{.width = 40000, .height = 100, .runs = true}}), 600, 400},
      {"GIF of 40,000 x 100 at its natural size", test::gif(40000, 100, {{.width = 40000, .height = 100, .runs = true}}), 0, 0},
      {"JPEG of 40,000 x 100 in a card", test::jpeg(40000, 100, false), 600, 400},
      {"JPEG of 40,000 x 100 in the gallery", test::jpeg(40000, 100, false), 1920, 1080},
      {"JPEG of 40,000 x 100 at its natural size", test::jpeg(40000, 100, false), 0, 0},
      {"WebP of 16,000 x 100 in a card", test::webp(16000, 100, 1), 600, 400},
  };
  for (const auto& c : cases) {
    const auto picture = decodePicture(c.bytes, c.boxWidth, c.boxHeight);
    const int most = c.boxWidth > 0 ? std::max(c.boxWidth, c.boxHeight) : static_cast<int>(detail::kMaxDecodedSide);
    EXPECT_LE(picture->get_width(), c.boxWidth > 0 ? c.boxWidth : most) << c.name;
    EXPECT_LE(picture->get_height(), c.boxHeight > 0 ? c.boxHeight : most) << c.name;
    EXPECT_LE(static_cast<std::uint32_t>(std::max(picture->get_width(), picture->get_height())), detail::kMaxDecodedSide) << c.name;
  }
  // The part kept is the middle the box shows: of a picture whose red grows to the right, a square box
  // shows the middle square (red from 95 to 159 of 255), in every kind of decoder.
  const std::vector<std::pair<const char*, std::string>> wide = {
      {"PNG", test::gradientPng(2000, 500)},
      {"interlaced PNG", test::png({.width = 2000, .height = 500, .colourType = PNG_COLOR_TYPE_RGB, .interlaced = true,
                                    .pixel = [](std::uint32_t x, std::uint32_t) {
                                      return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(x * 255 / 2000), 0, 0, 255};
                                    }})},
      {"GIF", test::gif(2000, 500, {{.width = 2000, .height = 500, .pixel = [](std::uint32_t x, std::uint32_t) {
                                       return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(x * 255 / 2000), 0, 0, 0};
                                     }}})},
  };
  for (const auto& [name, bytes] : wide) {
    const auto square = decodePicture(bytes, 200, 200);
    ASSERT_EQ(square->get_width(), 200) << name;
    ASSERT_EQ(square->get_height(), 200) << name;
    const guint8* row = square->get_pixels() + 100 * square->get_rowstride();
    EXPECT_NEAR(row[0], 95, 4) << name;
    EXPECT_NEAR(row[199 * square->get_n_channels()], 159, 4) << name;
  }
}

// The gallery zooms out to show all of a picture: decoded for its screen, the picture is whole, scaled to
// cover it, and no side is longer than a surface may be.
TEST(UntrustedPicture, TheGalleryKeepsTheWholePicture) {
  struct Case {
    const char* name;
    std::string bytes;
    int width, height;
  };
  const std::vector<Case> cases = {
      {"PNG of 4,000 x 1,000", test::gradientPng(4000, 1000), 4000, 1000},
      {"PNG of 8,000 x 4,000", test::gradientPng(8000, 4000), 2160, 1080},
      {"GIF of 40,000 x 100", test::gif(40000, 100, {{.width = 40000, .height = 100, .runs = true}}), 16384, 41},
      {"JPEG of 3,000 x 2,000", test::jpeg(3000, 2000, false), 1920, 1280},
      {"WebP of 3,000 x 1,000", test::webp(3000, 1000, 1), 3000, 1000},
  };
  for (const auto& c : cases) {
    const auto picture = decodePicture(c.bytes, 1920, 1080, PictureFit::whole);
    EXPECT_NEAR(picture->get_width(), c.width, 1) << c.name;
    EXPECT_NEAR(picture->get_height(), c.height, 1) << c.name;
  }
}

// An interlaced PNG or GIF at its natural size (what "Copy image" and a drag hand over) keeps its size:
// one of 3,000 x 2,000 came out 1,774 x 1,182.
TEST(UntrustedPicture, AnInterlacedPictureKeepsItsNaturalSize) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"PNG", test::png({.width = 3000, .height = 2000, .colourType = PNG_COLOR_TYPE_GRAY, .interlaced = true})},
      {"GIF", test::gif(3000, 2000, {{.width = 3000, .height = 2000, .interlaced = true, .runs = true}})},
  };
  for (const auto& [name, bytes] : cases) {
    const auto whole = decodePicture(bytes, 0, 0);
    EXPECT_EQ(whole->get_width(), 3000) << name;
    EXPECT_EQ(whole->get_height(), 2000) << name;
  }
}

// A GIF's first frame is decoded only where it lies on the screen and only as far as the rows the box
// shows: a 1.69 MB GIF with a frame of 65,535 x 65,535 on a screen of 1 x 1 took 14 to 18 s a decode.
TEST(UntrustedPicture, AGifFrameIsDecodedOnlyWhereItShows) {
  struct Case {
    const char* name;
    std::string bytes;
    int box;
    std::uint64_t most;  // pixels of the frame's data read at most
  };
  const std::vector<Case> cases = {
      {"frame of 65,535 x 65,535 on a screen of 1 x 1", test::gif(1, 1, {{.width = 65535, .height = 65535, .runs = true}}), 48, 65535},
      {"frame of 65,535 x 65,535 on a screen of 3 x 3 at its natural size",
       test::gif(3, 3, {{.width = 65535, .height = 65535, .runs = true}}), 0, 3 * 65535},
      // Its last pass (every second row from 1) starts at data row 4,000; screen row 9 is its fifth.
      {"interlaced frame of 8,000 x 8,000 on a screen of 100 x 10",
       test::gif(100, 10, {{.width = 8000, .height = 8000, .interlaced = true, .runs = true}}), 0, 8000ull * 4005},
  };
  for (const auto& c : cases) {
    const auto picture = decodePicture(c.bytes, c.box, c.box);
    ASSERT_TRUE(picture) << c.name;
    EXPECT_LE(detail::pixelsReadOfLastDecode(), c.most) << c.name;
  }
}

// What follows the last row a picture needs is never read: libpng inflated the rest of a PNG's stream
// after its last row to see it end, with no bound (a 1 x 1 PNG with 1 GiB of zeros after its row, 1 MB
// on the wire, took 2.6 s a decode; 16 GiB in 16.7 MB 43.6 s). Each picture shows what it shows without
// what follows, and its decoder reads no further into the bytes than the rows' own data and, for a PNG,
// one read of libpng's (8 KB) past it.
TEST(UntrustedPicture, NothingPastTheLastRowIsRead) {
  const auto same = [](const Glib::RefPtr<Gdk::Pixbuf>& a, const Glib::RefPtr<Gdk::Pixbuf>& b) {
    if (a->get_width() != b->get_width() || a->get_height() != b->get_height() ||
        a->get_n_channels() != b->get_n_channels()) {
      return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(a->get_width()) * a->get_n_channels();
    for (int y = 0; y < a->get_height(); ++y) {
      if (std::memcmp(a->get_pixels() + static_cast<std::size_t>(y) * a->get_rowstride(),
                      b->get_pixels() + static_cast<std::size_t>(y) * b->get_rowstride(), rowBytes) != 0) {
        return false;
      }
    }
    return true;
  };
  const test::PixelAt gradient = [](std::uint32_t x, std::uint32_t y) {
    return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 8), 90,
                                       static_cast<std::uint8_t>(255 - x)};
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::string without;  // the same picture with nothing after its rows
    int box;
    std::size_t slack;    // what the decoder may read past the end of `without`
  };
  const test::PngSpec one{.width = 1, .height = 1, .pixel = [](std::uint32_t, std::uint32_t) {
                            return std::array<std::uint8_t, 4>{10, 200, 30, 255};
                          }};
  const test::PngSpec interlaced{.width = 40, .height = 30, .interlaced = true, .pixel = gradient};
  const test::PngSpec scaled{.width = 96, .height = 64, .colourType = PNG_COLOR_TYPE_GRAY, .depth = 1, .pixel = gradient};
  // A GIF frame of 8 x 8 whose data goes on for 12,000 x 12,000 pixels, and a baseline JPEG whose scan
  // comes 300 times more before its end.
  std::string gif = test::gif(8, 8, {{.width = 12000, .height = 12000, .runs = true}});
  gif.replace(781 + 5, 4, little16(8) + little16(8));  // after the head and the 256 colours: the frame's size
  const std::vector<Case> cases = {
      {"PNG of 1 x 1 with 64 MiB of zeros after its row", test::pngWithDataPastItsRows(one, 64),
       test::pngWithDataPastItsRows(one, 0), 48, 8192},
      {"interlaced PNG of 40 x 30, the zeros in an IDAT chunk of their own", test::pngWithDataPastItsRows(interlaced, 64, true),
       test::pngWithDataPastItsRows(interlaced, 0, true), 0, 8192},
      {"1-bit PNG of 96 x 64 scaled for an avatar", test::pngWithDataPastItsRows(scaled, 64),
       test::pngWithDataPastItsRows(scaled, 0), 48, 8192},
      {"GIF", gif, test::gif(8, 8, {{.width = 8, .height = 8, .runs = true}}), 0, 0},
      {"JPEG", test::jpeg({.width = 64, .height = 64, .repeatedScans = 300}), test::jpeg(64, 64, false), 0, 0},
  };
  for (const auto& c : cases) {
    ASSERT_GT(c.bytes.size(), c.without.size() + 16 * 1024) << c.name;
    const auto expected = decodePicture(c.without, c.box, c.box);
    const auto picture = decodePicture(c.bytes, c.box, c.box);
    EXPECT_LE(detail::bytesReadOfLastDecode(), c.without.size() + c.slack) << c.name;
    EXPECT_TRUE(same(picture, expected)) << c.name;
  }
}

// JPEG: the decoder holds the coefficients of every block of a picture that comes in more than one scan
// (progressive, or baseline with a scan for each component), so such a picture passes only while they fit
// what the others keep to, and only within a number of scans (each one is a pass over every block: 20,000
// scans in 1.19 MB took 127 s). A baseline picture with its components in one scan decodes in the box's
// rows alone (one of 65,500 x 763 took 201.6 MB whole). Refused or decoded, none costs more than 64 MB.
TEST(UntrustedPicture, AJpegIsDecodedWithinItsBound) {
  struct Case {
    const char* name;
    std::string bytes;
    bool decodes;
  };
  const std::vector<Case> cases = {
      {"progressive of 300 scans", test::jpeg({.width = 512, .height = 512, .progressive = true, .repeatedScans = 300}), false},
      {"baseline of 5,000 x 5,000, a scan per component", test::jpeg({.width = 5000, .height = 5000, .scanPerComponent = true}), false},
      {"baseline CMYK of 4,000 x 4,000, a scan per component",
       test::jpeg({.width = 4000, .height = 4000, .cmyk = true, .scanPerComponent = true}), false},
      {"progressive CMYK of 4,096 x 4,096", test::jpeg({.width = 4096, .height = 4096, .progressive = true, .cmyk = true}), false},
      {"progressive of 4,096 x 4,096 sampled 1 x 1",
       test::jpeg({.width = 4096, .height = 4096, .progressive = true, .fullChroma = true}), false},
      {"progressive of 4,096 x 4,096", test::jpeg(4096, 4096, true), true},
      {"baseline of 65,500 x 763", test::jpeg(65500, 763, false), true},
      {"baseline of 7,000 x 7,000", test::jpeg(7000, 7000, false), true},
  };
  for (const auto& c : cases) {
    const test::Cost cost = test::measure([&] {
      try {
        const auto picture = decodePicture(c.bytes, 600, 400);
        return c.decodes && picture->get_width() <= 600 && picture->get_height() <= 400 &&
               (picture->get_width() == 600 || picture->get_height() == 400);
      } catch (const ImageLoadError&) {
        return !c.decodes;
      }
    });
    EXPECT_TRUE(cost.ok) << c.name << (c.decodes ? ": not decoded to 600 x 400" : ": decoded");
    EXPECT_LT(cost.megabytes, 64) << c.name;
  }
  // What is decoded shows what GdkPixbuf's loader shows, CMYK (stored inverted, as Photoshop writes it)
  // and a scan per component too.
  const std::vector<std::pair<const char*, std::string>> same = {
      {"YCbCr", test::jpeg(97, 61, false)},
      {"YCbCr sampled 1 x 1, progressive", test::jpeg({.width = 97, .height = 61, .progressive = true, .fullChroma = true})},
      {"CMYK", test::jpeg({.width = 97, .height = 61, .cmyk = true})},
      {"a scan per component", test::jpeg({.width = 97, .height = 61, .scanPerComponent = true})},
  };
  for (const auto& [name, bytes] : same) {
    auto loader = Gdk::PixbufLoader::create("jpeg");
    loader->write(reinterpret_cast<const guint8*>(bytes.data()), bytes.size());
    loader->close();
    const auto expected = loader->get_pixbuf();
    const auto decoded = decodePicture(bytes, 0, 0);
    ASSERT_EQ(decoded->get_width(), expected->get_width()) << name;
    ASSERT_EQ(decoded->get_height(), expected->get_height()) << name;
    int worst = 0;
    for (int y = 0; y < expected->get_height(); ++y) {
      for (int x = 0; x < expected->get_width(); ++x) {
        for (int ch = 0; ch < 3; ++ch) {
          const int a = expected->get_pixels()[y * expected->get_rowstride() + x * expected->get_n_channels() + ch];
          const int b = decoded->get_pixels()[y * decoded->get_rowstride() + x * decoded->get_n_channels() + ch];
          worst = std::max(worst, std::abs(a - b));
        }
      }
    }
    EXPECT_LE(worst, 1) << name;
  }
}

}  // namespace
}  // namespace ulo
