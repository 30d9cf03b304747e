#pragma once
// A stand-in for the service: a SoupServer on 127.0.0.1 (a free port) on the test's main context. It
// answers from scripted replies, sends the service's diagnostic and rate-limit headers, sets cookies, and
// records every request for assertions. Nothing sleeps: a held reply waits until the test releases it (or
// the client gives up on its own fake-clock time-out).
//
//   testing::FakeService service;
//   service.on("GET", "/home", Reply::html(FakeService::fixture("home.html")));
//   service.enqueue("GET", "/i/api/x", Reply::code(503));   // first call; later calls use on(...)
//   ... run the client against service.url() ...
//   EXPECT_EQ(service.requests().at(0).header("x-csrf-token"), "abc");

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "murmel/http/headers.h"
#include "murmel/http/url.h"

namespace murmel::testing {

struct RecordedRequest {
  std::string method;
  std::string path;   // as sent, percent-escapes kept
  std::string query;  // raw, without "?"
  http::QueryParameters queryParameters;  // decoded
  http::Headers headers;
  std::string body;

  [[nodiscard]] std::optional<std::string> header(std::string_view name) const { return headers.get(name); }
  [[nodiscard]] std::optional<std::string> queryValue(std::string_view name) const;
};

struct Reply {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  http::Headers headers;                // sent after the diagnostic headers, replacing those of the same name
  std::vector<std::string> setCookies;  // one Set-Cookie header each
  bool diagnosticHeaders = true;        // the service's x-connection-hash, x-rate-limit-* ... headers
  bool hold = false;                    // do not answer until releaseHeld()
  bool acceptRanges = false;            // answer "Range: bytes=a-b" requests with 206 and that part
  std::optional<std::size_t> cutAfter;  // announce the whole body, send this many bytes, then hang up
  bool stallAfterCut = false;           // with cutAfter: keep the connection open instead, sending nothing more

  [[nodiscard]] static Reply json(std::string body, int status = 200);
  [[nodiscard]] static Reply html(std::string body, int status = 200);
  // No body at all.
  [[nodiscard]] static Reply empty(int status = 200);
  // Only the service's error list: {"errors":[{"message":..,"code":..}]}.
  [[nodiscard]] static Reply errors(int code, std::string message, int status = 200);
  // 429 with x-rate-limit-remaining 0 and the given reset time (seconds since the epoch).
  [[nodiscard]] static Reply rateLimited(std::int64_t resetEpochSeconds);
  [[nodiscard]] static Reply redirect(std::string location, int status = 302);
  [[nodiscard]] static Reply code(int status);  // "{}" with that status
  // A media file as a media host serves it: byte ranges honoured (seeking, resumed downloads).
  [[nodiscard]] static Reply media(std::string body, std::string contentType = "video/mp4");
  // A connection cut mid-body: the headers announce the whole body, `bytes` of it arrive, then nothing.
  [[nodiscard]] static Reply cut(std::string body, std::size_t bytes, std::string contentType = "video/mp4");
  // A download that stops part-way and stays open: `bytes` of the announced body arrive, then nothing
  // until the service goes.
  [[nodiscard]] static Reply stalled(std::string body, std::size_t bytes, std::string contentType = "video/mp4");
  // A reply that never comes unless released: for time-outs.
  [[nodiscard]] static Reply held(Reply reply = json("{}"));

  Reply&& withCookie(std::string setCookie) &&;
  Reply&& withHeader(std::string name, std::string value) &&;
};

class FakeService {
 public:
  FakeService();
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  [[nodiscard]] int port() const noexcept;
  // "http://127.0.0.1:PORT"
  [[nodiscard]] std::string url() const;
  [[nodiscard]] std::string url(std::string_view path) const { return url() + std::string(path); }

  // The reply for every request of `method` ("*" for any) to `path` (as sent, percent-escapes kept) that
  // finds no queued reply.
  void on(std::string method, std::string path, Reply reply);
  // The reply for every request of `method` ("*" for any) whose path starts with `prefix` and that no
  // route of its exact path answers (a media host's pictures in all their sizes).
  void onPrefix(std::string method, std::string prefix, Reply reply);
  // A one-time reply; queued replies of a route are used, in order, before its standing one.
  void enqueue(std::string method, std::string path, Reply reply);
  // The reply for requests of `method` to `path` whose Cookie header holds `cookie` (one account's
  // session, say): used before the route's queued and standing replies, so that each account is served
  // its own pages and a request sent with the wrong session gets the wrong account's.
  void onCookie(std::string method, std::string path, std::string cookie, Reply reply);
  // For requests that match no route: 404 unless set.
  void setFallback(Reply reply);
  // The diagnostic rate-limit values sent with every reply.
  void setRateLimit(std::int64_t limit, std::int64_t remaining, std::int64_t resetEpochSeconds);

  [[nodiscard]] std::vector<RecordedRequest> requests() const;
  [[nodiscard]] std::size_t requestCount() const;
  [[nodiscard]] RecordedRequest lastRequest() const;
  void clearRequests();

  // Held replies waiting now; releasing answers them.
  [[nodiscard]] std::size_t heldCount() const;
  void releaseHeld();

  // The text of a fixture of testing/fake_service/fixtures (throws when missing).
  [[nodiscard]] static std::string fixture(std::string_view name);
  [[nodiscard]] static std::filesystem::path fixtureDir();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Points the service settings at `url` through MURMEL_SERVICE_URL while it lives.
class ScopedServiceUrl {
 public:
  explicit ScopedServiceUrl(const std::string& url);
  ~ScopedServiceUrl();
  ScopedServiceUrl(const ScopedServiceUrl&) = delete;
  ScopedServiceUrl& operator=(const ScopedServiceUrl&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace murmel::testing
