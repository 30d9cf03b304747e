#pragma once
// An in-memory cookie store: cookies are kept by domain, path and name and handed back for the URLs they
// match (RFC 6265 domain and path matching). Cookies are taken from and sent over https only, or to this
// machine (the local test service); a cookie whose Domain is a public suffix (com, co.uk) is dropped.
// Nothing is written to disk. Main thread only.
//
// Cookie values are credentials: the texts of CookieFormatError name the cookie, never its value.

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "murmel/async/clock.h"
#include "murmel/http/url.h"

namespace murmel::http {

// The longest a cookie is kept: Max-Age and Expires beyond it are cut to it (as browsers do), which also
// keeps the clock arithmetic far from overflowing.
inline constexpr std::chrono::hours kMaxCookieLifetime{400 * 24};

struct CookieFormatError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

struct Cookie {
  // Checks the name (an HTTP token) and the value (cookie octets, optionally in double quotes).
  Cookie(std::string name, std::string value);

  std::string name;
  std::string value;
  std::optional<std::string> domain;  // the Domain attribute; none: host-only
  std::optional<std::string> path;    // none: the default path of the URL it is saved for
  std::optional<async::WallTime> expires;
  bool secure = false;
  bool httpOnly = false;

  // One Set-Cookie header. Throws CookieFormatError for a header without a valid name=value pair.
  [[nodiscard]] static Cookie parseSetCookie(std::string_view header, const async::Clock& clock);
};

[[nodiscard]] bool validCookieName(std::string_view name) noexcept;
[[nodiscard]] bool validCookieValue(std::string_view value) noexcept;

// "name=value; name2=value2"
[[nodiscard]] std::string cookieHeader(const std::vector<Cookie>& cookies);

class CookieJar {
 public:
  // Time for expiry; null: the default clock. The clock must outlive the jar.
  explicit CookieJar(const async::Clock* clock = nullptr) : clock_(clock) {}

  // Keeps `cookies` as if `url` had set them. A cookie whose domain does not cover the URL's host or is a
  // public suffix is dropped, and so is every cookie of a plain http URL to another machine; an expired
  // one removes the stored cookie of the same domain, path and name.
  void saveFromResponse(std::string_view url, const std::vector<Cookie>& cookies);
  // The cookies to send to `url`: longer paths first, then older ones first.
  [[nodiscard]] std::vector<Cookie> loadForRequest(std::string_view url) const;

  void deleteAll() { stored_.clear(); }
  [[nodiscard]] std::size_t size() const;

 private:
  struct Stored {
    Cookie cookie;
    std::string domain;  // lower case, no leading dot
    bool hostOnly;
    std::string path;
    std::uint64_t order;
  };
  [[nodiscard]] async::WallTime now() const;
  [[nodiscard]] bool expired(const Stored& stored) const;

  const async::Clock* clock_;
  std::vector<Stored> stored_;
  std::uint64_t nextOrder_ = 0;
};

}  // namespace murmel::http
