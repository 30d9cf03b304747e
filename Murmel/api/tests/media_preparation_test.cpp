// Media kinds from MIME types, picture compression on a worker and video conversion by ffmpeg, over small
// generated inputs.

#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>

#include "murmel/api/media_preparation.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"

namespace murmel::api {
namespace {

// Covers upper-case extensions, a dot that belongs to a folder, a missing or unknown extension and
// a known type that is not media. None of these files exists, which shows that the path alone
// decides.
TEST(MediaTypeTest, FromPath) {
  struct Case {
    const char* path;
    std::optional<data::MediaType> type;
  };
  const std::vector<Case> cases = {
      {"/home/me/Clip.MP4", data::MediaType::video}, {"a.webm", data::MediaType::video},
      {"funny.gif", data::MediaType::gif},           {"photo.jpeg", data::MediaType::image},
      {"photo.JPG", data::MediaType::image},         {"notes.txt", std::nullopt},
      {"no-extension", std::nullopt},                {"dir.d/file", std::nullopt},
      {"", std::nullopt},                            {"odd.qqqzzz", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(mediaTypeFromPath(c.path), c.type) << c.path;
  EXPECT_EQ(mimeTypeFromPath("x.png"), "image/png");
}

// A picture of noise, which compresses badly.
std::filesystem::path noisePicture(const testing::TempDir& dir, int size, bool alpha, const char* type) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, size, size);
  // A fixed seed gives the same noise in each run, so the compressed sizes do not vary between
  // runs.
  std::mt19937 random(7);
  guint length = 0;
  guchar* pixels = gdk_pixbuf_get_pixels_with_length(pixbuf, &length);
  for (guint i = 0; i < length; ++i) pixels[i] = static_cast<guchar>(random());
  const auto path = dir / (std::string("noise.") + type);
  EXPECT_TRUE(gdk_pixbuf_save(pixbuf, path.c_str(), type, nullptr, nullptr));
  g_object_unref(pixbuf);
  return path;
}

// Decodes the bytes and gives width and height, or 0 × 0 when they are no picture. The loader
// recognises the format from the content, so the caller need not name it.
std::pair<int, int> sizeOf(const std::string& bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* p = gdk_pixbuf_loader_get_pixbuf(loader);
  std::pair<int, int> out = p ? std::pair{gdk_pixbuf_get_width(p), gdk_pixbuf_get_height(p)} : std::pair{0, 0};
  // The pixbuf belongs to the loader, so its size is read before the loader is released.
  g_object_unref(loader);
  return out;
}

TEST(ImageCompressionTest, FitsTheLimitInEachFormat) {
  testing::TempDir dir;
  // 400 × 400 pixels with four channels make 640,000 bytes of noise, far above the limit of
  // 60,000, so PNG, being lossless, has to shrink the picture. The alpha channel also takes the
  // JPEG case through the flattening on white.
  const auto png = noisePicture(dir, 400, true, "png");
  for (const char* format : {"jpg", "png", "webp"}) {
    const std::string out = compressImage(png.string(), format, 60'000);
    ASSERT_FALSE(out.empty()) << format;
    EXPECT_LE(out.size(), 60'000U) << format;
    // Only the size is checked, not the format, so the test also holds where WebP cannot be saved
    // and JPEG is used instead.
    const auto [w, h] = sizeOf(out);
    EXPECT_GT(w, 0) << format;
    EXPECT_LE(w, 400) << format;
    EXPECT_EQ(w, h) << format;  // the aspect ratio stays
  }
  EXPECT_TRUE(compressImage((dir / "missing.png").string(), "jpg", 60'000).empty());
}

TEST(ImageCompressionTest, ConvertImageWritesAPrivateUniqueCopy) {
  testing::TempDir dir;
  // At 300 × 300 × 3 = 270,000 raw bytes the picture is well below 4 MiB: this test is about the
  // file handling, not about shrinking.
  const auto source = noisePicture(dir, 300, false, "png");
  ::testing::internal::CaptureStdout();
  // Only the first conversion is captured, so that the expected console text names a single
  // destination.
  auto first = testing::runSync(convertImage(source.string(), "jpg"));
  const std::string console = ::testing::internal::GetCapturedStdout();
  auto second = testing::runSync(convertImage(source.string(), "jpg"));
  ASSERT_TRUE(first && second);
  // Each step on the console, whether or not a log is attached: where to, the input size, the output size.
  EXPECT_EQ(console, "converting image from: " + source.string() + " to destinationPath: " + first->string() +
                         "\ncompression starts with " + std::to_string(std::filesystem::file_size(source)) +
                         " bytes\ncompression ended with " + std::to_string(std::filesystem::file_size(*first)) +
                         " bytes\n");
  // The same source converted twice must not overwrite the first copy.
  EXPECT_NE(*first, *second);
  EXPECT_EQ(first->parent_path(), mediaTempFolder());
  struct stat info {};
  ASSERT_EQ(stat(mediaTempFolder().c_str(), &info), 0);
  // The mask leaves just the permission bits, without the file type that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0700U);
  EXPECT_GT(std::filesystem::file_size(*first), 0U);
  EXPECT_LE(std::filesystem::file_size(*first), static_cast<std::uintmax_t>(kMaxImageBytes));
  // An empty path gives none before any file is reserved.
  EXPECT_FALSE(testing::runSync(convertImage("", "jpg")));
  // Converted copies are left to the caller, so the test removes them itself.
  std::filesystem::remove(*first);
  std::filesystem::remove(*second);
}

// Spaces, quotes and a semicolon must arrive as part of one argument each. The count of 15 would
// change if a path were split.
TEST(VideoConversionTest, ArgumentsKeepPathsWhole) {
  const auto args = ffmpegArguments("/tmp/my clip \"1\".mov", "/tmp/out; rm -rf x.mp4");
  ASSERT_EQ(args.size(), 15U);
  EXPECT_EQ(args[0], "ffmpeg");
  EXPECT_EQ(args[2], "-i");
  EXPECT_EQ(args[3], "/tmp/my clip \"1\".mov");
  // Checks only the start of the filter, where the escaped comma must still have its backslash.
  EXPECT_EQ(args[13].rfind("scale=if(lt(dar\\,1)", 0), 0U);
  EXPECT_EQ(args.back(), "/tmp/out; rm -rf x.mp4");
}

TEST(VideoConversionTest, ConvertsAGeneratedClipAndReportsFailures) {
  testing::TempDir dir;
  const auto input = dir / "input with space.mkv";
  // ffmpeg makes its own input: one second of a 320 × 240 test picture with a 440 Hz tone, so that
  // both the video and the audio options are used. The space in the file name checks that the path
  // is passed whole.
  const gchar* argv[] = {"ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=10",
                         "-f", "lavfi", "-i", "sine=frequency=440", "-t", "1", "-shortest", input.c_str(), nullptr};
  gint status = -1;
  ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                           nullptr, &status, nullptr));
  ASSERT_EQ(status, 0);

  ::testing::internal::CaptureStdout();
  const auto out = testing::runSync(convertVideo(input.string(), "mp4"));
  const std::string console = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(out);
  EXPECT_EQ(console, "converting video from: " + input.string() + " to destinationPath: " + out->string() +
                         "\nconversion done with result code: 0\n");
  EXPECT_GT(std::filesystem::file_size(*out), 0U);
  std::filesystem::remove(*out);

  // Here ffmpeg does start, but exits with an error for the missing input, which gives none.
  EXPECT_FALSE(testing::runSync(convertVideo((dir / "missing.mov").string(), "mp4")));
  // Here the program itself cannot be started, which is reported as an exception instead.
  EXPECT_THROW((void)testing::runSync(convertVideo(input.string(), "mp4", "/nonexistent/ffmpeg")), std::runtime_error);
}

}  // namespace
}  // namespace murmel::api
