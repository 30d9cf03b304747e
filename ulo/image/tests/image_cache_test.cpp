// The image layer without a display: both caches evict by bytes, the loader fetches a URL once (shared
// by concurrent views, then served from disk and memory), decodes and scales on the worker pool
// (PNG, WebP, SVG), and does not fetch a failing picture again in a tight loop.

#include <gtest/gtest.h>
#include <gtkmm/main.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "murmel/async/delay.h"
#include "murmel/async/task.h"
#include "murmel/http/client.h"
#include "murmel/http/shared_client.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/not_a_file.h"
#include "murmel/testing/temp_dir.h"
#include "ulo/image/image_cache.h"
#include "ulo/image/image_loader.h"
#include "ulo/image/photo_gallery.h"

namespace ulo {
namespace {

// The gdkmm wrappers, without a display.
const bool kWrappers = (Gtk::Main::init_gtkmm_internals(), true);

Glib::RefPtr<Gdk::Pixbuf> solid(int w, int h) {
  auto p = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, w, h);
  p->fill(0x3366ccff);
  return p;
}

std::string encoded(const Glib::RefPtr<Gdk::Pixbuf>& p, const char* format) {
  gchar* buffer = nullptr;
  gsize size = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(p->gobj(), &buffer, &size, format, nullptr, nullptr)) << format;
  std::string out(buffer, size);
  g_free(buffer);
  return out;
}

TEST(ImageMemoryCache, EvictsLeastRecentlyUsedByBytes) {
  const std::size_t one = ImageMemoryCache::bytesOf(solid(10, 10));  // 400 bytes
  ImageMemoryCache cache(3 * one);
  cache.put("a", solid(10, 10));
  cache.put("b", solid(10, 10));
  cache.put("c", solid(10, 10));
  EXPECT_TRUE(cache.get("a"));  // a is now the most recently used
  cache.put("d", solid(10, 10));
  EXPECT_FALSE(cache.get("b")) << "the least recently used goes first";
  EXPECT_TRUE(cache.get("a") && cache.get("c") && cache.get("d"));
  EXPECT_EQ(cache.bytes(), 3 * one);
  cache.put("big", solid(40, 40));  // larger than the whole cache: not kept, nothing evicted for it
  EXPECT_FALSE(cache.get("big"));
  EXPECT_EQ(cache.size(), 3u);
  cache.put("a", solid(5, 5));  // replacing an entry counts its new size
  EXPECT_EQ(cache.bytes(), 2 * one + ImageMemoryCache::bytesOf(solid(5, 5)));
}

TEST(ImageDiskCache, KeepsBytesAndEvictsTheLeastRecentlyUsedFiles) {
  murmel::testing::TempDir dir;
  ImageDiskCache cache(dir / "image_cache", 2500);
  const std::string kb(1000, 'x');
  const auto age = [&](const std::string& url, int secondsAgo) {
    std::filesystem::last_write_time(cache.fileFor(url), std::filesystem::file_time_type::clock::now() -
                                                             std::chrono::seconds(secondsAgo));
  };
  cache.write("https://pbs.example/a.jpg", kb);
  cache.write("https://pbs.example/b.jpg", kb);
  age("https://pbs.example/a.jpg", 30);
  age("https://pbs.example/b.jpg", 20);
  EXPECT_EQ(cache.read("https://pbs.example/a.jpg"), kb);  // reading refreshes a
  cache.write("https://pbs.example/c.jpg", kb);            // 3000 > 2500: the oldest (b) goes
  EXPECT_EQ(cache.read("https://pbs.example/b.jpg"), std::nullopt);
  EXPECT_TRUE(cache.read("https://pbs.example/a.jpg"));
  EXPECT_TRUE(cache.read("https://pbs.example/c.jpg"));
  EXPECT_EQ(cache.bytesOnDisk(), 2000u);
  cache.write("https://pbs.example/huge.jpg", std::string(3000, 'y'));  // larger than the bound: not stored
  EXPECT_EQ(cache.read("https://pbs.example/huge.jpg"), std::nullopt);
  EXPECT_EQ(cache.fileFor("a").parent_path(), dir / "image_cache");
  EXPECT_EQ(cache.fileFor("a").filename().string().size(), 64u) << "named by the URL's SHA-256";
}

// Whatever is planted under a picture's name in the cache's folder is a miss, found at once: a named
// pipe never holds up the read (nor every later picture behind it), a link is never followed (to
// /dev/zero it would read until memory ran out), a folder is no picture, and neither is a file longer
// than the whole cache could hold. The next write of the picture takes the name back.
TEST(ImageDiskCache, ANameThatIsNoPictureFileIsAMissFoundAtOnce) {
  murmel::testing::TempDir dir;
  const std::uintmax_t bound = 4096;
  // Shared with the reading thread, which the test does not wait for when the read hangs.
  const auto shared = std::make_shared<ImageDiskCache>(dir / "image_cache", bound);
  ImageDiskCache& cache = *shared;
  cache.write("https://pbs.example/other.jpg", "other bytes");
  const std::string url = "https://pbs.example/planted.jpg";
  const std::filesystem::path file = cache.fileFor(url);
  const auto readAtOnce = [&](const std::string& what) {
    auto got = std::make_shared<std::optional<std::string>>("not read");
    const bool returned =
        murmel::testing::returnsWithoutWaiting([shared, url, got] { *got = shared->read(url); }, file);
    EXPECT_TRUE(returned) << what << ": the read waits";
    EXPECT_EQ(*got, std::nullopt) << what;
    EXPECT_EQ(cache.read("https://pbs.example/other.jpg"), "other bytes")
        << what << ": other pictures still load";
  };
  for (const murmel::testing::NotAFile kind : murmel::testing::kNotAFile) {
    const std::string what(murmel::testing::nameOf(kind));
    murmel::testing::plantNotAFile(kind, file, "linked picture bytes");
    readAtOnce(what);
    if (kind != murmel::testing::NotAFile::folder) {
      cache.write(url, "picture bytes");
      EXPECT_EQ(cache.read(url), "picture bytes") << what << ": the write takes the name back";
    }
  }
  std::filesystem::remove_all(file);
  std::ofstream(file, std::ios::binary) << std::string(bound + 1, 'x');
  readAtOnce("a file longer than the cache");
}

// A cache file is a picture: one longer than a picture may be is not read back, however large the cache
// (a sparse file of hundreds of megabytes under a picture's name was read whole), nor written.
TEST(ImageDiskCache, KeepsNothingLongerThanAPicture) {
  murmel::testing::TempDir dir;
  ImageDiskCache cache(dir / "image_cache", 256ull << 20);
  const std::string url = "https://pbs.example/huge.png";
  cache.write("https://pbs.example/small.png", "small");  // makes the folder
  const std::filesystem::path file = cache.fileFor(url);
  std::ofstream(file, std::ios::binary) << "x";
  std::filesystem::resize_file(file, kMaxPictureFileBytes + 1);  // sparse
  EXPECT_FALSE(cache.read(url).has_value());
  std::filesystem::resize_file(file, kMaxPictureFileBytes);
  const std::optional<std::string> atTheBound = cache.read(url);
  EXPECT_EQ(atTheBound ? atTheBound->size() : 0, kMaxPictureFileBytes) << "a picture at the bound is read";
  std::filesystem::remove(file);
  cache.write(url, std::string(kMaxPictureFileBytes + 1, 'x'));
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(DecodePicture, ScalesDownToCoverTheBoxInEveryFormat) {
  const auto png = encoded(solid(400, 200), "png");
  const auto webp = encoded(solid(400, 200), "webp");
  const auto jpeg = encoded(solid(400, 200), "jpeg");  // SVG from outside is refused (picture_bounds_test)
  for (const std::string& bytes : {png, webp, jpeg}) {
    // Covering a square, the short side reaches 100: the square shows the middle 100 x 100 of 200 x 100.
    auto cover = decodePicture(bytes, 100, 100);
    EXPECT_EQ(cover->get_width(), 100);
    EXPECT_EQ(cover->get_height(), 100);
    auto whole = decodePicture(bytes, 100, 100, PictureFit::whole);
    EXPECT_EQ(whole->get_width(), 200);
    EXPECT_EQ(whole->get_height(), 100);
    EXPECT_EQ(decodePicture(bytes, 0, 0)->get_width(), 400);
    EXPECT_EQ(decodePicture(bytes, 1000, 1000)->get_width(), 400) << "never scaled up";
  }
  EXPECT_THROW((void)decodePicture("<html>not found</html>", 10, 10), ImageLoadError);
  EXPECT_THROW((void)decodePicture("", 10, 10), ImageLoadError);
}

class ImageLoaderTest : public ::testing::Test {
 protected:
  ImageLoader make() { return ImageLoader(options()); }
  ImageLoader::Options options() {
    ImageLoader::Options options;
    options.cacheFolder = dir_ / "image_cache";
    options.retryAfter = std::chrono::seconds(60);
    options.now = [this] { return now_; };
    options.fetch = [this](std::string url) -> murmel::async::Task<std::string> {
      ++fetches_[url];
      co_await murmel::async::delay(std::chrono::milliseconds(0));  // a reply comes on a later turn
      auto it = replies_.find(url);
      if (it == replies_.end()) throw std::runtime_error("connection refused");
      co_return it->second;
    };
    return options;
  }

  murmel::testing::TempDir dir_;
  std::map<std::string, std::string> replies_;
  std::map<std::string, int> fetches_;
  std::chrono::steady_clock::time_point now_{};
};

TEST_F(ImageLoaderTest, FetchesOnceThenServesFromMemoryAndDisk) {
  const std::string url = "https://pbs.example/media/a.png";
  replies_[url] = encoded(solid(300, 300), "png");
  ImageLoader loader = make();
  // Two views ask at once: one request.
  auto first = loader.load(url, 100, 100);
  auto second = loader.load(url, 50, 50);
  auto both = [&]() -> murmel::async::Task<int> {
    auto a = co_await std::move(first);
    auto b = co_await std::move(second);
    co_return a->get_width() + b->get_width();
  };
  EXPECT_EQ(murmel::testing::runSync(both()), 150);
  EXPECT_EQ(fetches_[url], 1);
  EXPECT_TRUE(loader.cached(url, 100, 100));
  loader.memory().clear();
  EXPECT_EQ(murmel::testing::runSync(loader.load(url, 100, 100))->get_width(), 100);
  EXPECT_EQ(fetches_[url], 1) << "the second decode reads the disk cache";
  EXPECT_EQ(murmel::testing::runSync(loader.bytes(url)), replies_[url]);
}

// The bytes every process wrote so far (the write calls, whatever the file system does with them).
std::uintmax_t bytesWritten() {
  std::ifstream io("/proc/self/io");
  std::string name;
  std::uintmax_t value = 0;
  while (io >> name >> value) {
    if (name == "wchar:") return value;
  }
  return 0;
}

// Many cards showing one picture (an avatar down a thread) wait for one fetch: each used to get a copy of
// the bytes, decode them and write them to the cache again.
TEST_F(ImageLoaderTest, ViewsWaitingForOnePictureShareOneFetchOneDecodePerBoxAndOneWrite) {
  const std::string url = "https://pbs.example/profile_images/noise.png";
  auto noise = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 512, 512);
  std::uint32_t seed = 7;
  guint8* pixels = noise->get_pixels();
  for (std::size_t i = 0; i < static_cast<std::size_t>(noise->get_rowstride()) * 512; ++i) {
    seed = seed * 1664525u + 1013904223u;
    pixels[i] = static_cast<guint8>(seed >> 24);
  }
  replies_[url] = encoded(noise, "png");  // noise does not compress: about 800 kB
  ImageLoader loader = make();
  murmel::async::TaskScope views;
  std::vector<Glib::RefPtr<Gdk::Pixbuf>> large;
  std::vector<Glib::RefPtr<Gdk::Pixbuf>> small;
  int done = 0;
  const std::uintmax_t before = bytesWritten();
  for (int card = 0; card < 6; ++card) {
    const int side = card % 2 == 0 ? 96 : 48;
    views.start(loader.load(url, side, side), [&, side](murmel::async::Outcome<Glib::RefPtr<Gdk::Pixbuf>> got) {
      ++done;
      if (got.ok()) (side == 96 ? large : small).push_back(got.value());
    });
  }
  ASSERT_TRUE(murmel::testing::runUntil([&] { return done == 6; }));
  const std::uintmax_t written = bytesWritten() - before;
  EXPECT_EQ(fetches_[url], 1);
  ASSERT_EQ(large.size(), 3U);
  ASSERT_EQ(small.size(), 3U);
  for (const auto& picture : large) EXPECT_EQ(picture.get(), large[0].get()) << "one decode for a box";
  for (const auto& picture : small) EXPECT_EQ(picture.get(), small[0].get()) << "one decode for a box";
  EXPECT_NE(large[0].get(), small[0].get());
  EXPECT_EQ(large[0]->get_width(), 96);
  EXPECT_EQ(small[0]->get_width(), 48);
  EXPECT_GE(written, replies_[url].size());
  EXPECT_LT(written, 2 * replies_[url].size()) << "the bytes are written to the cache once";
  EXPECT_EQ(loader.disk()->read(url), replies_[url]);
}

TEST_F(ImageLoaderTest, AFailingPictureIsNotFetchedAgainUntilLater) {
  const std::string missing = "https://pbs.example/gone.jpg";
  const std::string broken = "https://pbs.example/broken.jpg";
  replies_[broken] = "<html>error page</html>";
  ImageLoader loader = make();
  for (int attempt = 0; attempt < 5; ++attempt) {
    EXPECT_THROW(murmel::testing::runSync(loader.load(missing, 10, 10)), ImageLoadError);
    EXPECT_THROW(murmel::testing::runSync(loader.load(broken, 10, 10)), ImageLoadError);
  }
  EXPECT_EQ(fetches_[missing], 1);
  EXPECT_EQ(fetches_[broken], 1);
  now_ += std::chrono::seconds(61);
  replies_[missing] = encoded(solid(20, 20), "png");
  EXPECT_EQ(murmel::testing::runSync(loader.load(missing, 10, 10))->get_width(), 10);
  EXPECT_EQ(fetches_[missing], 2);
}

// A view's picture may still be on its way when the program's providers, the loader among them, go.
TEST_F(ImageLoaderTest, ALoaderThatGoesWhileAPictureComesIsLeftAlone) {
  const std::string url = "https://pbs.example/media/late.png";
  replies_[url] = encoded(solid(40, 40), "png");
  auto loader = std::make_unique<ImageLoader>(options());
  murmel::async::TaskScope views;
  std::optional<bool> loaded;
  views.start(loader->load(url, 10, 10),
              [&](murmel::async::Outcome<Glib::RefPtr<Gdk::Pixbuf>> picture) { loaded = picture.ok(); });
  loader.reset();
  EXPECT_TRUE(murmel::testing::runUntil([&] { return loaded.has_value(); }));
  EXPECT_EQ(loaded, false) << "no picture from a loader that is gone";
  EXPECT_EQ(fetches_[url], 1);
}

}  // namespace
}  // namespace ulo

namespace ulo {
namespace {

// The picture client carries no session: even a host whose cookies the shared client holds gets no
// cookie, authorization or csrf header from a picture fetch.
TEST(ImageFetch, SendsNoCookiesOrTokens) {
  murmel::testing::FakeService service;
  service.on("GET", "/login", murmel::testing::Reply{.setCookies = {"auth_token=secret; Path=/", "ct0=csrf; Path=/"}});
  murmel::testing::Reply picture;
  picture.contentType = "image/png";
  picture.body = encoded(solid(8, 8), "png");
  service.on("GET", "/media/a.png", picture);

  murmel::http::initGlobalDio();  // the shared client with its cookie jar, as at start-up
  auto shared = murmel::http::sharedClient();
  murmel::http::Options options;
  murmel::http::QueryParameters query;
  (void)murmel::testing::runSync(shared->get(service.url("/login"), options, query));
  (void)murmel::testing::runSync(shared->get(service.url("/media/a.png"), options, query));
  ASSERT_TRUE(service.requests().back().header("cookie")) << "the shared client holds the session";
  ImageLoader::Fetch fetch = ImageLoader::defaultFetch(service.url());
  const std::string bytes = murmel::testing::runSync(fetch(service.url("/media/a.png")));
  EXPECT_EQ(bytes, picture.body);
  const murmel::testing::RecordedRequest request = service.requests().back();
  EXPECT_EQ(request.path, "/media/a.png");
  EXPECT_EQ(request.header("cookie"), std::nullopt);
  EXPECT_EQ(request.header("authorization"), std::nullopt);
  EXPECT_EQ(request.header("x-csrf-token"), std::nullopt);
}

// A picture address in a reply, or a picture host's redirect, that leads to this machine fails as a broken
// picture before any request reaches it; only the local service a test points the loader at is fetched.
TEST(ImageFetch, PicturesOnThisMachineAreRefusedButTheLocalServiceIsFetched) {
  murmel::testing::FakeService service;
  murmel::testing::FakeService other;
  const std::string png = encoded(solid(8, 8), "png");
  service.on("GET", "/media/a.png", murmel::testing::Reply::media(png, "image/png"));
  service.on("GET", "/media/away.png", murmel::testing::Reply::redirect(other.url("/media/b.png")));
  other.on("GET", "/media/b.png", murmel::testing::Reply::media(png, "image/png"));
  murmel::testing::TempDir dir;
  ImageLoader::Options options;
  options.cacheFolder = dir / "refused";
  ImageLoader refusing(options);
  EXPECT_THROW((void)murmel::testing::runSync(refusing.load(service.url("/media/a.png"), 8, 8)), ImageLoadError);
  EXPECT_EQ(service.requestCount(), 0U);

  options.cacheFolder = dir / "local";
  options.localService = service.url();
  ImageLoader local(options);
  EXPECT_EQ(murmel::testing::runSync(local.load(service.url("/media/a.png"), 8, 8))->get_width(), 8);
  EXPECT_THROW((void)murmel::testing::runSync(local.load(service.url("/media/away.png"), 8, 8)), ImageLoadError);
  EXPECT_EQ(other.requestCount(), 0U) << "the redirect to another server on this machine is not followed";
}

}  // namespace
}  // namespace ulo

namespace ulo {
namespace {

TEST(GalleryZoom, DoubleClickCycleAndScales) {
  struct Case {
    ScaleState from, to;
  };
  for (const Case& c : {Case{ScaleState::initial, ScaleState::firstStep}, Case{ScaleState::firstStep, ScaleState::initial},
                        Case{ScaleState::zoomedIn, ScaleState::initial}, Case{ScaleState::maxScale, ScaleState::initial},
                        Case{ScaleState::zoomedOut, ScaleState::firstStep},
                        Case{ScaleState::covering, ScaleState::firstStep},
                        Case{ScaleState::originalSize, ScaleState::firstStep}}) {
    EXPECT_EQ(nextScaleState(c.from), c.to) << static_cast<int>(c.from);
  }
  // A 1000 × 500 picture in an 800 × 800 view: fits at 0.8, covers at 1.6, at most 4.8.
  const GalleryScales s = GalleryScales::forSizes(800, 800, 1000, 500);
  EXPECT_DOUBLE_EQ(s.minimum, 0.8);
  EXPECT_DOUBLE_EQ(s.initial, 1.6);
  EXPECT_DOUBLE_EQ(s.maximum, 4.8);
  EXPECT_DOUBLE_EQ(s.firstStep(), 3.2);
  EXPECT_EQ(stateForScale(2.0, s), ScaleState::zoomedIn);
  EXPECT_EQ(stateForScale(1.0, s), ScaleState::zoomedOut);
}

}  // namespace
}  // namespace ulo
