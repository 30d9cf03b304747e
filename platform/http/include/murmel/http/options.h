#pragma once
// Base options of a client and the options of one request. A request starts as a copy of its client's
// base options with the call's own values over them; interceptors may change it before it is sent.

#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "murmel/http/body.h"
#include "murmel/http/cancel_token.h"
#include "murmel/http/headers.h"
#include "murmel/http/url.h"

namespace murmel::http {

using Duration = std::chrono::milliseconds;
// Free-form values that travel with a request to its interceptors (the auth descriptors, retry counts).
using Extra = std::map<std::string, std::any, std::less<>>;
// Answers whether a status is a success. Empty: the client's base rule.
using ValidateStatus = std::function<bool(int status)>;
// Bytes done, bytes in all (-1 when unknown).
// A progress callback that throws ends its request, which fails with that error as its cause.
using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

[[nodiscard]] ValidateStatus statusRange(int first, int last);

// The largest reply body a request keeps in memory, after decompression (a small compressed reply can
// unpack to gigabytes). Media that may be larger streams to disk instead.
inline constexpr std::int64_t kDefaultMaxReplyBytes = 64LL * 1024 * 1024;

struct BaseOptions {
  std::string baseUrl;
  Duration connectTimeout{0};  // zero: no time-out
  Duration receiveTimeout{0};  // the whole reply, from the end of the request; zero: no time-out
  std::int64_t maxReplyBytes = kDefaultMaxReplyBytes;  // zero: no limit
  Headers headers;
  ValidateStatus validateStatus = statusRange(200, 299);
  bool followRedirects = true;
  int maxRedirects = 5;
  // For addresses taken from outside: connect to public addresses only (isPublicAddress), checked on every
  // redirect and on the address a name resolves to.
  bool publicHostsOnly = false;
  // An origin ("scheme://host[:port]") that a publicHostsOnly request may still reach wherever it lies:
  // the stand-in service of tests and local runs on this machine. Empty: none.
  std::string localService;
};

// What a call may set over the base options. Its constructor keeps GCC 12 from destroying a `{}` or `= {}`
// argument twice when it stands in a co_await statement (see task.h).
struct Options {
  Options() = default;
  std::optional<std::string> method;
  Headers headers;  // set over the base headers
  Extra extra;
  ValidateStatus validateStatus;
  std::optional<std::string> contentType;
  std::optional<bool> followRedirects;
  std::optional<int> maxRedirects;
  std::optional<Duration> receiveTimeout;
  std::optional<std::int64_t> maxReplyBytes;
};

struct RequestOptions {
  RequestOptions() = default;  // as Options: safe as a temporary argument of a task
  std::string method = "GET";
  std::string baseUrl;
  std::string path;
  QueryParameters queryParameters;
  Headers headers;
  Extra extra;
  Body body;
  ValidateStatus validateStatus;
  bool followRedirects = true;
  int maxRedirects = 5;
  Duration connectTimeout{0};
  Duration receiveTimeout{0};
  std::int64_t maxReplyBytes = kDefaultMaxReplyBytes;
  bool publicHostsOnly = false;  // as in BaseOptions
  std::string localService;
  std::shared_ptr<CancelToken> cancelToken;
  Progress onSendProgress;
  Progress onReceiveProgress;

  // The full URL: base URL, path and the percent-encoded query parameters.
  [[nodiscard]] std::string uri() const { return joinUrl(baseUrl, path, queryParameters); }
  // Replaces the parameter of that name, or appends it.
  void setQueryParameter(const std::string& name, std::string value);
};

// The request options of a call: `base`, then `options` over them.
[[nodiscard]] RequestOptions compose(const BaseOptions& base, std::string path, const Options& options);

}  // namespace murmel::http
