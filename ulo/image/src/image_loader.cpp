/*
 * Turns a picture's URL into a decoded pixbuf, looking in memory, then on disk, then over HTTP,
 * with disk work and decoding run on a worker pool. load() answers from memory or joins a running
 * decode with the same key; otherwise decoded() gets the bytes through fetched(), which joins
 * requests for one URL, and decodes them. A URL that failed is refused until retryAfter has
 * passed. A coroutine here may outlive the loader, so after a wait it tests a weak lifetime token
 * before it touches members.
 */
#include "ulo/image/image_loader.h"

#include "murmel/async/worker_pool.h"
#include "murmel/http/client.h"
#include "murmel/http/shared_client.h"
#include "murmel/log/logger.h"

namespace ulo {
namespace {

murmel::log::Logger& logger() {
  return murmel::log::Logger::get("BrindleImage");
}

}  // namespace

// memory_ and disk_ are built from options_, so options_ must be declared before them in the
// class. disk_ is shared so that a pool job can still hold it once the loader has gone.
ImageLoader::ImageLoader(Options options)
    : options_(std::move(options)),
      memory_(options_.memoryBytes),
      disk_(std::make_shared<ImageDiskCache>(options_.cacheFolder, options_.diskBytes)) {
  // Later code uses these three without testing them, so none may stay empty.
  if (!options_.fetch) options_.fetch = defaultFetch(options_.localService);
  if (!options_.now) options_.now = [] { return std::chrono::steady_clock::now(); };
  if (!options_.pool) options_.pool = &murmel::async::WorkerPool::shared();
}

ImageLoader::~ImageLoader() = default;

// A picture "u" at 40 × 30 gets "40x30 whole u" when shown whole and "40x30 u" otherwise, so each
// size and fit is cached and decoded separately.
std::string ImageLoader::key(const std::string& url, int width, int height, PictureFit fit) {
  return std::to_string(width) + "x" + std::to_string(height) + (fit == PictureFit::whole ? " whole " : " ") + url;
}

Glib::RefPtr<Gdk::Pixbuf> ImageLoader::cached(const std::string& url, int width, int height, PictureFit fit) {
  return memory_.get(key(url, width, height, fit));
}

// The entry is dropped by the first lookup after it has run out: with a retryAfter of 30 s, a call
// at 29 s is refused and one at 30 s fetches again.
bool ImageLoader::recentlyFailed(const std::string& url) {
  auto it = failed_.find(url);
  if (it == failed_.end()) return false;
  if (options_.now() - it->second < options_.retryAfter) return true;
  failed_.erase(it);
  return false;
}

void ImageLoader::fail(const std::string& url) {
  failed_[url] = options_.now();
}

// Returns a copy, as other callers may share the fetched bytes. Nothing is decoded on this path,
// so nothing is written to disk.
murmel::async::Task<std::string> ImageLoader::bytes(std::string url) {
  Fetched got = co_await fetched(std::move(url));
  co_return *got.bytes;
}

murmel::async::Task<ImageLoader::Fetched> ImageLoader::fetched(std::string url) {
  if (url.empty()) throw ImageLoadError("no picture address");
  if (recentlyFailed(url)) throw ImageLoadError("failed a moment ago: " + url);
  if (auto it = inFlight_.find(url); it != inFlight_.end()) {
    murmel::async::Future<Fetched> shared = it->second.future();
    co_return co_await shared;
  }
  murmel::async::Promise<Fetched> promise;
  // Registered before the first wait, so that a call for the same URL made meanwhile joins this
  // one.
  inFlight_.emplace(url, promise);
  std::weak_ptr<void> alive = lifetime_.weak();
  std::shared_ptr<ImageDiskCache> disk = disk_;
  // The loader may go while the bytes come (its program's providers are gone): nothing of it is read
  // after the first wait but through these copies.
  murmel::async::WorkerPool* pool = options_.pool;
  // The default fetch is a coroutine lambda that reads its client from the closure, so this copy
  // must live until the reply has come.
  Fetch fetch = options_.fetch;
  Fetched got;
  got.kept = std::make_shared<bool>(false);
  std::exception_ptr error;
  try {
    auto readJob = [disk, url] { return disk->read(url); };
    std::optional<std::string> stored = co_await pool->run(std::move(readJob));
    got.fromDisk = stored.has_value();
    if (stored) {
      got.bytes = std::make_shared<const std::string>(std::move(*stored));
    } else {
      std::string reply = co_await fetch(url);
      if (reply.empty()) throw ImageLoadError("empty reply for " + url);
      got.bytes = std::make_shared<const std::string>(std::move(reply));
    }
  } catch (...) {
    error = std::current_exception();
  }
  // Done before the promise is settled: a waiter that asks again must not find a finished request.
  if (!alive.expired()) {
    inFlight_.erase(url);
    if (error) fail(url);
  }
  if (error) {
    promise.setError(error);
    try {
      std::rethrow_exception(error);
    } catch (const ImageLoadError&) {
      throw;
    } catch (const std::exception& e) {
      logger().info("cannot load picture", e.what());
      throw ImageLoadError(e.what());
    }
  }
  promise.setValue(got);
  co_return std::move(got);
}

murmel::async::Task<Glib::RefPtr<Gdk::Pixbuf>> ImageLoader::load(std::string url, int width, int height,
                                                                  PictureFit fit) {
  const std::string k = key(url, width, height, fit);
  // A hit is served even for a URL marked as failed, since only fetched() checks that.
  if (Glib::RefPtr<Gdk::Pixbuf> hit = memory_.get(k)) co_return hit;
  // Views showing the same picture at the same size wait for one decode.
  if (auto it = decoding_.find(k); it != decoding_.end()) {
    murmel::async::Future<Glib::RefPtr<Gdk::Pixbuf>> shared = it->second.future();
    co_return co_await shared;
  }
  murmel::async::Promise<Glib::RefPtr<Gdk::Pixbuf>> promise;
  decoding_.emplace(k, promise);
  std::weak_ptr<void> alive = lifetime_.weak();
  try {
    Glib::RefPtr<Gdk::Pixbuf> picture = co_await decoded(url, width, height, fit);
    if (!alive.expired()) {
      memory_.put(k, picture);
      decoding_.erase(k);
    }
    promise.setValue(picture);
    co_return picture;
  } catch (...) {
    if (!alive.expired()) decoding_.erase(k);
    promise.setError(std::current_exception());
    throw;
  }
}

murmel::async::Task<Glib::RefPtr<Gdk::Pixbuf>> ImageLoader::decoded(std::string url, int width, int height,
                                                                     PictureFit fit) {
  std::weak_ptr<void> alive = lifetime_.weak();
  murmel::async::WorkerPool* pool = options_.pool;
  std::shared_ptr<ImageDiskCache> disk = disk_;
  Fetched got = co_await fetched(url);
  if (alive.expired()) throw ImageLoadError("the picture layer closed while " + url + " came");
  Glib::RefPtr<Gdk::Pixbuf> picture;
  // C++ allows no co_await inside a catch block, so the error is held here until the disk entry
  // has been removed.
  std::exception_ptr refused;
  try {
    auto decodeJob = [raw = got.bytes, width, height, fit] { return decodePicture(*raw, width, height, fit); };
    picture = co_await pool->run(std::move(decodeJob));
  } catch (const ImageLoadError& e) {
    // Undecodable bytes count as a failure too, or each new view would fetch them again at once.
    if (!alive.expired()) fail(url);
    logger().info("cannot decode picture " + url, e.what());
    refused = std::current_exception();
  }
  if (refused) {
    // Kept by an earlier version, which cached before decoding: fetched whole next time.
    if (got.fromDisk) {
      auto removeJob = [disk, url] { disk->remove(url); };
      co_await pool->run(std::move(removeJob));
    }
    std::rethrow_exception(refused);
  }
  // Only now, decoded whole, is the picture kept on disk, by the first of the views that share its bytes.
  if (!got.fromDisk && !*got.kept) {
    *got.kept = true;
    auto writeJob = [disk, url, raw = got.bytes] { disk->write(url, *raw); };
    co_await pool->run(std::move(writeJob));
  }
  co_return picture;
}

ImageLoader::Fetch ImageLoader::defaultFetch(std::string localService) {
  // One client for pictures: no interceptors, so no cookie jar and no authorization.
  murmel::http::BaseOptions base;
  base.connectTimeout = std::chrono::seconds(30);
  base.receiveTimeout = std::chrono::seconds(30);
  base.headers.set("user-agent", murmel::http::kSharedUserAgent);
  base.publicHostsOnly = true;
  base.localService = std::move(localService);
  auto client = murmel::http::HttpClient::create(std::move(base));
  return [client](std::string url) -> murmel::async::Task<std::string> {
    // Named first: aggregate temporaries in a co_await statement are destroyed twice by GCC 12.
    murmel::http::Options options;
    murmel::http::QueryParameters query;
    murmel::http::Response reply = co_await client->get(std::move(url), options, query);
    co_return std::move(reply.body);
  };
}

}  // namespace ulo
