// Set-Cookie headers and cookie strings. Each line of the input is one Set-Cookie header of a reply
// from the service; the jar keeps what it accepts and hands cookies back for requests. The whole input
// is also read as the user's session cookie string and as a request's cookie header.
//
// A malformed header fails with CookieFormatError and is skipped; anything else that escapes, a crash
// or a sanitizer report is a fault. What the jar hands back must be sendable as it stands.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "murmel/http/cookie_jar.h"
#include "murmel/testing/fake_clock.h"
#include "tarvix/client/header_auth.h"
#include "tarvix/client/tarvix.h"

namespace {

namespace http = murmel::http;

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const auto end = text.find('\n');
    out.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  static murmel::testing::FakeClock clock;
  static const auto start = clock.wallNow();
  clock.setWallNow(start);

  std::vector<http::Cookie> parsed;
  for (auto line : lines(input)) {
    try {
      parsed.push_back(http::Cookie::parseSetCookie(line, clock));
    } catch (const http::CookieFormatError&) {
    }
  }
  http::CookieJar jar(&clock);
  jar.saveFromResponse("https://x.com/i/api/graphql/abc/HomeTimeline", parsed);
  jar.saveFromResponse("http://127.0.0.1:8080/", parsed);
  for (const char* url : {"https://x.com/", "https://api.x.com/1.1/x.json", "https://x.com/i/api/graphql/abc/Likes",
                          "http://x.com/", "http://127.0.0.1:8080/a"}) {
    const auto cookies = jar.loadForRequest(url);
    for (const auto& cookie : cookies) {
      if (!http::validCookieName(cookie.name) || !http::validCookieValue(cookie.value)) std::abort();
    }
    const std::string header = http::cookieHeader(cookies);
    for (const auto& cookie : cookies) {
      if (!tarvix::cookieValue(header, cookie.name)) std::abort();
    }
  }
  clock.setWallNow(start + std::chrono::hours(24 * 400));
  (void)jar.loadForRequest("https://x.com/");

  (void)tarvix::parseCookieString(input);
  (void)tarvix::cookieValue(input, "ct0");
  return 0;
}
