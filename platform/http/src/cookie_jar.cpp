#include "murmel/http/cookie_jar.h"

#include <libsoup/soup.h>

#include <algorithm>

#include "murmel/ascii/ascii.h"

namespace murmel::http {

namespace {

using ascii::trim;

std::string lower(std::string_view text) { return ascii::toLower(text); }

// The earliest instant there is: an expiry in the past.
constexpr async::WallTime kLongAgo{};

// Max-Age: digits with an optional minus sign; the expiry is now + that many seconds, at most the cap.
// Zero or negative expires the cookie at once. Anything else leaves the attribute unread.
std::optional<async::WallTime> maxAgeExpiry(std::string_view text, async::WallTime now) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return ascii::isDigit(c); })) {
    return std::nullopt;
  }
  if (negative) return kLongAgo;
  const auto cap = std::chrono::duration_cast<std::chrono::seconds>(kMaxCookieLifetime).count();
  long long seconds = 0;
  for (char c : text) {
    seconds = seconds * 10 + (c - '0');
    if (seconds >= cap) return now + kMaxCookieLifetime;  // stops before the number can overflow
  }
  if (seconds == 0) return kLongAgo;
  return now + std::chrono::seconds(seconds);
}

// Expires: an HTTP date, clamped to now + the cap; a date before 1970 is in the past.
std::optional<async::WallTime> expiresAt(std::string_view text, async::WallTime now) {
  GDateTime* date = soup_date_time_new_from_http_string(std::string(text).c_str());
  if (date == nullptr) return std::nullopt;
  const gint64 unix = g_date_time_to_unix(date);
  g_date_time_unref(date);
  if (unix <= 0) return kLongAgo;
  const auto latest = now + kMaxCookieLifetime;
  const auto latestSeconds = std::chrono::duration_cast<std::chrono::seconds>(latest.time_since_epoch()).count();
  if (unix >= latestSeconds) return latest;
  return async::WallTime(std::chrono::seconds(unix));
}

bool isIpAddress(const std::string& host) { return g_hostname_is_ip_address(host.c_str()); }

bool domainMatches(const std::string& host, const std::string& domain) {
  if (host == domain) return true;
  // An address has no parent domains: "0.1" does not cover 127.0.0.1.
  if (isIpAddress(host)) return false;
  return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

// A domain under which different owners register their own names (com, co.uk, github.io): a cookie for
// it would go to every site below it. libsoup asks the public suffix list.
bool isPublicSuffix(const std::string& domain) {
  if (isIpAddress(domain)) return false;
  return soup_tld_domain_is_public_suffix(domain.c_str());
}

// Cookies travel only where no one on the way can read or change them: https, or this machine (the
// local test service).
bool privateChannel(const Url& url) { return url.scheme == "https" || url.isLoopback(); }

bool pathMatches(const std::string& requestPath, const std::string& cookiePath) {
  if (requestPath == cookiePath) return true;
  if (!requestPath.starts_with(cookiePath)) return false;
  return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

// RFC 6265 5.1.4: the directory of the request path.
std::string defaultPath(const std::string& requestPath) {
  if (requestPath.empty() || requestPath.front() != '/') return "/";
  auto slash = requestPath.rfind('/');
  return slash == 0 ? "/" : requestPath.substr(0, slash);
}

}  // namespace

bool validCookieName(std::string_view name) noexcept {
  static constexpr std::string_view separators = "()<>@,;:\\\"/[]?={} \t";
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char ch) {
    auto c = static_cast<unsigned char>(ch);
    return c > 32 && c < 127 && separators.find(ch) == std::string_view::npos;
  });
}

bool validCookieValue(std::string_view value) noexcept {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return std::all_of(value.begin(), value.end(), [](char ch) {
    auto c = static_cast<unsigned char>(ch);
    return c == 0x21 || (c >= 0x23 && c <= 0x2B) || (c >= 0x2D && c <= 0x3A) || (c >= 0x3C && c <= 0x5B) ||
           (c >= 0x5D && c <= 0x7E);
  });
}

Cookie::Cookie(std::string cookieName, std::string cookieValue) : name(std::move(cookieName)), value(std::move(cookieValue)) {
  if (!validCookieName(name)) throw CookieFormatError("invalid cookie name");
  if (!validCookieValue(value)) throw CookieFormatError("invalid value of cookie \"" + name + "\"");
}

Cookie Cookie::parseSetCookie(std::string_view header, const async::Clock& clock) {
  auto semicolon = header.find(';');
  std::string_view pair = header.substr(0, semicolon);
  auto equals = pair.find('=');
  if (equals == std::string_view::npos) throw CookieFormatError("Set-Cookie without name=value");
  Cookie cookie(std::string(trim(pair.substr(0, equals))), std::string(trim(pair.substr(equals + 1))));

  std::string_view rest = semicolon == std::string_view::npos ? std::string_view() : header.substr(semicolon + 1);
  std::optional<async::WallTime> maxAge;
  while (!rest.empty()) {
    auto next = rest.find(';');
    std::string_view attribute = trim(rest.substr(0, next));
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    auto eq = attribute.find('=');
    std::string key = lower(trim(attribute.substr(0, eq)));
    std::string_view val = eq == std::string_view::npos ? std::string_view() : trim(attribute.substr(eq + 1));
    if (key == "domain" && !val.empty()) {
      cookie.domain = lower(val);
    } else if (key == "path" && !val.empty() && val.front() == '/') {
      cookie.path = std::string(val);
    } else if (key == "max-age") {
      // An unreadable Max-Age is ignored, as browsers do.
      if (auto expiry = maxAgeExpiry(val, clock.wallNow())) maxAge = expiry;
    } else if (key == "expires") {
      if (auto expiry = expiresAt(val, clock.wallNow())) cookie.expires = expiry;
    } else if (key == "secure") {
      cookie.secure = true;
    } else if (key == "httponly") {
      cookie.httpOnly = true;
    }
  }
  if (maxAge) cookie.expires = maxAge;  // Max-Age wins over Expires
  return cookie;
}

std::string cookieHeader(const std::vector<Cookie>& cookies) {
  std::string out;
  for (const auto& cookie : cookies) {
    if (!out.empty()) out += "; ";
    out += cookie.name + "=" + cookie.value;
  }
  return out;
}

async::WallTime CookieJar::now() const { return (clock_ ? *clock_ : async::defaultClock()).wallNow(); }

bool CookieJar::expired(const Stored& stored) const { return stored.cookie.expires && *stored.cookie.expires <= now(); }

void CookieJar::saveFromResponse(std::string_view url, const std::vector<Cookie>& cookies) {
  auto parsed = Url::parse(url);
  if (!parsed || !privateChannel(*parsed)) return;
  for (const auto& cookie : cookies) {
    Stored stored{cookie, parsed->host, true, cookie.path.value_or(defaultPath(parsed->path)), nextOrder_++};
    if (cookie.domain) {
      std::string domain = *cookie.domain;
      if (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
      if (domain.empty() || !domainMatches(parsed->host, domain)) continue;
      if (isPublicSuffix(domain)) {
        // A host that is itself a suffix (localhost) may keep a cookie for itself alone.
        if (domain != parsed->host) continue;
      } else {
        stored.domain = domain;
        stored.hostOnly = false;
      }
    }
    auto same = std::find_if(stored_.begin(), stored_.end(), [&](const Stored& s) {
      return s.domain == stored.domain && s.path == stored.path && s.cookie.name == cookie.name;
    });
    if (same != stored_.end()) {
      stored.order = same->order;  // a replaced cookie keeps its place
      stored_.erase(same);
    }
    if (!expired(stored)) stored_.push_back(std::move(stored));
  }
}

std::vector<Cookie> CookieJar::loadForRequest(std::string_view url) const {
  auto parsed = Url::parse(url);
  if (!parsed || !privateChannel(*parsed)) return {};
  std::vector<const Stored*> matches;
  for (const auto& stored : stored_) {
    if (expired(stored)) continue;
    bool hostOk = stored.hostOnly ? parsed->host == stored.domain : domainMatches(parsed->host, stored.domain);
    if (!hostOk || !pathMatches(parsed->path, stored.path)) continue;
    matches.push_back(&stored);
  }
  std::stable_sort(matches.begin(), matches.end(), [](const Stored* a, const Stored* b) {
    if (a->path.size() != b->path.size()) return a->path.size() > b->path.size();
    return a->order < b->order;
  });
  std::vector<Cookie> out;
  out.reserve(matches.size());
  for (const auto* stored : matches) out.push_back(stored->cookie);
  return out;
}

std::size_t CookieJar::size() const {
  return static_cast<std::size_t>(std::count_if(stored_.begin(), stored_.end(), [&](const Stored& s) { return !expired(s); }));
}

}  // namespace murmel::http
