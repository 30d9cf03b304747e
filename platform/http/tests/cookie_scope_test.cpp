// Where cookies may go: never to a public suffix (a "Domain=com" cookie from the service's host would go
// to every .com host), never over plain http except to this machine, and the session cookies the client
// makes itself are Secure.

#include <gtest/gtest.h>

#include <vector>

#include "murmel/http/cookie_jar.h"
#include "murmel/testing/fake_clock.h"

namespace murmel::http {
namespace {

Cookie setCookie(const char* header, const async::Clock& clock) { return Cookie::parseSetCookie(header, clock); }

TEST(CookieScope, NoCookieIsKeptForAPublicSuffix) {
  struct Case {
    const char* setBy;
    const char* header;
    const char* askedBy;
    const char* sent;  // the cookie header `askedBy` gets
  };
  const std::vector<Case> cases = {
      {"https://x.com/", "id=1; Domain=com", "https://other.com/", ""},
      {"https://x.com/", "id=1; Domain=com", "https://x.com/", ""},
      {"https://x.com/", "id=1; Domain=.com", "https://x.com/", ""},
      {"https://www.example.co.uk/", "id=1; Domain=co.uk", "https://bank.co.uk/", ""},
      {"https://me.github.io/", "id=1; Domain=github.io", "https://you.github.io/", ""},
      {"https://api.x.com/", "id=1; Domain=x.com", "https://x.com/", "id=1"},
      {"https://api.x.com/", "id=1; Domain=.x.com", "https://upload.x.com/", "id=1"},
      {"https://www.example.co.uk/", "id=1; Domain=example.co.uk", "https://example.co.uk/", "id=1"},
      // A host that is itself a suffix keeps the cookie for itself alone.
      {"http://localhost:8080/", "id=1; Domain=localhost", "http://localhost:8080/", "id=1"},
      // Addresses have no parent domains.
      {"http://127.0.0.1:8080/", "id=1; Domain=0.1", "http://127.0.0.1:8080/", ""},
      {"http://127.0.0.1:8080/", "id=1; Domain=127.0.0.1", "http://127.0.0.1:9090/", "id=1"},
  };
  for (const auto& c : cases) {
    testing::FakeClock clock;
    CookieJar jar(&clock);
    jar.saveFromResponse(c.setBy, {setCookie(c.header, clock)});
    EXPECT_EQ(cookieHeader(jar.loadForRequest(c.askedBy)), c.sent) << c.header << " set by " << c.setBy;
  }
}

TEST(CookieScope, NothingIsSentOrTakenOverPlainHttpButToThisMachine) {
  struct Case {
    const char* url;
    bool travels;
  };
  const std::vector<Case> cases = {
      {"https://x.com/", true},        {"http://x.com/", false},        {"http://api.x.com/i/api", false},
      {"http://127.0.0.1:8080/", true}, {"http://localhost:8080/", true}, {"http://[::1]:8080/", true},
      {"http://127.0.0.1.x.com/", false}, {"http://127.evil.example/", false},
  };
  for (const auto& c : cases) {
    testing::FakeClock clock;
    CookieJar jar(&clock);
    jar.saveFromResponse(c.url, {Cookie("session", "s")});
    EXPECT_EQ(jar.size(), c.travels ? 1u : 0u) << "taken from " << c.url;

    CookieJar https(&clock);
    const std::string sameHost = std::string(c.url).replace(0, std::string(c.url).find("://"), "https");
    https.saveFromResponse(sameHost, {Cookie("session", "s")});
    EXPECT_EQ(cookieHeader(https.loadForRequest(c.url)), c.travels ? "session=s" : "") << "sent to " << c.url;
  }
}

}  // namespace
}  // namespace murmel::http
