#pragma once
// Pictures from the network, one layer for the whole program: raw bytes fetched once (several views
// asking for the same URL share one request and one copy of its bytes), decoded and scaled on the worker
// pool once per box (views asking for the same size share the decode; decodePicture: only the kinds the
// service serves, within a size bound, whole), then written once to the disk cache (only bytes that
// decoded, so a picture cut short or refused is fetched again next time), decoded pictures kept in the
// memory cache.
// A URL that failed to load or decode fails again at once for `retryAfter`, so a broken picture is
// not fetched over and over.
//
// The default fetch uses a client of its own without cookie jar or credentials: the service's session
// cookies and tokens never travel to picture hosts. It reaches public hosts only: a picture address from a
// reply, or a picture host's redirect, to this machine or the local network fails as a broken picture.

#include <gdkmm/pixbuf.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "murmel/async/lifetime.h"
#include "murmel/async/promise.h"
#include "murmel/async/task.h"
#include "ulo/image/image_cache.h"
#include "ulo/image/picture_decoder.h"

namespace murmel::async {
class WorkerPool;
}

namespace ulo {

class ImageLoader {
 public:
  using Fetch = std::function<murmel::async::Task<std::string>(std::string url)>;
  using Now = std::function<std::chrono::steady_clock::time_point()>;

  struct Options {
    Options() = default;
    std::filesystem::path cacheFolder;        // "<data folder>/image_cache"
    std::uintmax_t diskBytes = 256ull << 20;  // 256 MiB of raw bytes
    std::size_t memoryBytes = 32u << 20;      // decoded pixels: the pictures of a few screens
    std::chrono::seconds retryAfter{60};
    Fetch fetch;                              // empty: defaultFetch(localService)
    // An origin ("scheme://host[:port]") the default fetch may reach on this machine or network: the
    // stand-in service of tests and local runs. Empty: public hosts only.
    std::string localService;
    murmel::async::WorkerPool* pool = nullptr;  // null: the shared pool
    Now now;                                  // empty: the steady clock
  };

  explicit ImageLoader(Options options);
  ~ImageLoader();

  // The picture of `url` decoded to cover width × height (`fit`: the part the box shows, or all of it).
  // Fails with ImageLoadError.
  [[nodiscard]] murmel::async::Task<Glib::RefPtr<Gdk::Pixbuf>> load(std::string url, int width, int height,
                                                                    PictureFit fit = PictureFit::cover);
  // The raw bytes of `url` (for copying and dragging a picture out). Fails with ImageLoadError.
  [[nodiscard]] murmel::async::Task<std::string> bytes(std::string url);
  // A decoded picture already in memory, or null.
  [[nodiscard]] Glib::RefPtr<Gdk::Pixbuf> cached(const std::string& url, int width, int height,
                                                 PictureFit fit = PictureFit::cover);

  [[nodiscard]] ImageMemoryCache& memory() { return memory_; }
  // The workers that decode (and do the other work on pictures that would hold up a frame).
  [[nodiscard]] murmel::async::WorkerPool& pool() const { return *options_.pool; }
  [[nodiscard]] const std::shared_ptr<ImageDiskCache>& disk() const { return disk_; }

  // GET without cookies or credentials, 30 s time-outs, redirects followed, public hosts only (and
  // `localService`, see Options).
  [[nodiscard]] static Fetch defaultFetch(std::string localService = std::string());

 private:
  // What every view waiting for one URL shares: one copy of the bytes, and whether a decode of them
  // has put them on disk yet (UI thread only).
  struct Fetched {
    std::shared_ptr<const std::string> bytes;
    bool fromDisk = false;
    std::shared_ptr<bool> kept;
  };
  [[nodiscard]] murmel::async::Task<Fetched> fetched(std::string url);
  [[nodiscard]] murmel::async::Task<Glib::RefPtr<Gdk::Pixbuf>> decoded(std::string url, int width, int height,
                                                                       PictureFit fit);
  [[nodiscard]] bool recentlyFailed(const std::string& url);
  void fail(const std::string& url);
  static std::string key(const std::string& url, int width, int height, PictureFit fit);

  Options options_;
  ImageMemoryCache memory_;
  std::shared_ptr<ImageDiskCache> disk_;
  std::map<std::string, murmel::async::Promise<Fetched>> inFlight_;
  std::map<std::string, murmel::async::Promise<Glib::RefPtr<Gdk::Pixbuf>>> decoding_;  // by key()
  std::map<std::string, std::chrono::steady_clock::time_point> failed_;
  murmel::async::Lifetime lifetime_;
};

}  // namespace ulo
