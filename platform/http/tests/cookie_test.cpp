// The in-memory cookie jar, Set-Cookie parsing, and the cookie manager against the fake service.

#include <gtest/gtest.h>

#include "murmel/http/client.h"
#include "murmel/http/cookie_manager.h"
#include "murmel/testing/fake_clock.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/main_loop.h"

namespace murmel::http {
namespace {

using testing::FakeService;
using testing::Reply;
using testing::runSync;

// Makes a cookie with an explicit domain, which may reach subdomains. One built from name and
// value alone has none, and the jar keeps it for the host that set it.
Cookie domainCookie(std::string name, std::string value, std::string domain, std::string path = "/") {
  Cookie cookie(std::move(name), std::move(value));
  cookie.domain = std::move(domain);
  cookie.path = std::move(path);
  return cookie;
}

TEST(CookieJar, MatchesDomainPathAndSecurity) {
  testing::FakeClock clock;
  CookieJar jar(&clock);
  jar.saveFromResponse("https://x.com/", {domainCookie("ct0", "a", ".x.com")});
  // The default path is the URL's path up to its last slash, so "/i/api/graphql" gives "/i/api".
  jar.saveFromResponse("https://x.com/i/api/graphql", {Cookie("host", "h")});  // host-only, path /i/api
  Cookie secure("sec", "s");
  secure.secure = true;
  jar.saveFromResponse("https://x.com/", {secure});

  struct Case {
    const char* url;
    const char* header;
  };
  for (Case c : {
           // The order matters: "host" was saved second but comes first because its path is
           // longer. The two cookies with path "/" follow in the order they were saved.
           Case{"https://x.com/i/api/graphql/q/Op", "host=h; ct0=a; sec=s"},
           Case{"https://api.x.com/", "ct0=a"},  // a domain cookie covers subdomains, host-only ones do not
           Case{"http://x.com/", ""},                    // nothing travels over plain http
           Case{"https://x.com/i/apix", "ct0=a; sec=s"},  // "/i/api" does not cover "/i/apix"
           Case{"https://notx.com/", ""},
           Case{"https://twitter.com/", ""},
       }) {
    EXPECT_EQ(cookieHeader(jar.loadForRequest(c.url)), c.header) << c.url;
  }
}

TEST(CookieJar, ReplacesByDomainPathAndNameAndForgetsExpiredCookies) {
  testing::FakeClock clock;
  CookieJar jar(&clock);
  jar.saveFromResponse("https://x.com/", {domainCookie("ct0", "old", ".x.com"), domainCookie("gt", "1", ".x.com")});
  // Domain, path and name agree with the stored cookie, so the value is replaced where it stands
  // and "ct0" stays ahead of "gt".
  jar.saveFromResponse("https://x.com/", {domainCookie("ct0", "new", ".x.com")});
  EXPECT_EQ(cookieHeader(jar.loadForRequest("https://x.com/")), "ct0=new; gt=1");

  auto expiring = Cookie::parseSetCookie("gt=2; Max-Age=60; Domain=.x.com; Path=/", clock);
  jar.saveFromResponse("https://x.com/", {expiring});
  EXPECT_EQ(cookieHeader(jar.loadForRequest("https://x.com/")), "ct0=new; gt=2");
  // Exactly the Max-Age: a cookie is already gone at the moment it expires, not only after it.
  clock.advance(std::chrono::seconds(60));
  EXPECT_EQ(cookieHeader(jar.loadForRequest("https://x.com/")), "ct0=new");

  // A Max-Age of 0 is how a server deletes a cookie. The size of 0 also shows that the expired
  // "gt" is no longer counted.
  jar.saveFromResponse("https://x.com/", {Cookie::parseSetCookie("ct0=gone; Domain=.x.com; Max-Age=0", clock)});
  EXPECT_EQ(jar.size(), 0u);
}

TEST(CookieJar, RefusesADomainThatDoesNotCoverTheHost) {
  CookieJar jar;
  jar.saveFromResponse("https://x.com/", {domainCookie("a", "1", ".evil.com")});
  EXPECT_EQ(jar.size(), 0u);
}

TEST(Cookie, ParsesSetCookieAttributes) {
  testing::FakeClock clock;
  auto cookie = Cookie::parseSetCookie(
      "guest_id=v1%3A17; Max-Age=34214400; Expires=Sun, 06 Nov 1994 08:49:37 GMT; Path=/; Domain=.x.com; Secure; "
      "HttpOnly; SameSite=None",
      clock);
  EXPECT_EQ(cookie.name, "guest_id");
  // The value is kept as sent; "%3A" is not decoded to a colon.
  EXPECT_EQ(cookie.value, "v1%3A17");
  EXPECT_EQ(cookie.domain, ".x.com");
  EXPECT_EQ(cookie.path, "/");
  EXPECT_TRUE(cookie.secure);
  EXPECT_TRUE(cookie.httpOnly);
  // The date in Expires lies in 1994. Had it won, the cookie would have expired on arrival.
  EXPECT_EQ(cookie.expires, clock.wallNow() + std::chrono::seconds(34214400));  // Max-Age wins

  auto dated = Cookie::parseSetCookie("a=b; Expires=Sun, 06 Nov 1994 08:49:37 GMT", clock);
  // The same date in seconds since 1970, used when there is no Max-Age.
  EXPECT_EQ(dated.expires, async::WallTime(std::chrono::seconds(784111777)));
}

TEST(Cookie, RefusesInvalidNamesAndValuesWithoutShowingTheValue) {
  for (const char* bad : {"a b", "", "a;b", "a=b"}) EXPECT_THROW(Cookie(bad, "v"), CookieFormatError) << bad;
  for (const char* bad : {"has space", "semi;colon", "back\\slash", "comma,"}) {
    try {
      Cookie("auth_token", bad);
      ADD_FAILURE() << bad;
    } catch (const CookieFormatError& error) {
      // The value may be a login token, and error texts end up in logs, so the message must not
      // contain it.
      EXPECT_EQ(std::string(error.what()).find(bad), std::string::npos);
    }
  }
  // Double quotes around the whole value are allowed.
  EXPECT_NO_THROW(Cookie("ct0", "\"quoted\""));
  EXPECT_THROW((void)Cookie::parseSetCookie("no pair here", async::defaultClock()), CookieFormatError);
}

TEST(CookieManager, SendsJarCookiesAndKeepsThoseRepliesSet) {
  FakeService service;
  // The second cookie has a space in its name and cannot be parsed. It must neither fail the
  // request nor cost the good cookie beside it.
  service.on("GET", "/set", Reply::json("{}").withCookie("ct0=fresh; Path=/").withCookie("bad cookie=1"));
  // Cookies count on refused replies too: "att" must be in the jar although the caller gets an
  // error.
  service.on("GET", "/fail", Reply::code(500).withCookie("att=1; Path=/"));
  service.on("GET", "/echo", Reply::json("{}"));
  auto jar = std::make_shared<CookieJar>();
  auto client = HttpClient::create({.baseUrl = service.url()});
  client->addInterceptor(std::make_shared<CookieManager>(jar));

  runSync(client->get("/set"));
  EXPECT_THROW(runSync(client->get("/fail")), RequestError);

  Options options;
  options.headers.set("cookie", "mine=1; ct0=stale");
  runSync(client->get("/echo", options));
  // The two sources are merged by name: "mine" stays, the jar's "ct0" takes the place of the stale
  // one, and "att" is added at the end.
  EXPECT_EQ(service.lastRequest().header("cookie"), "mine=1; ct0=fresh; att=1");
}

// The cookie comes with the redirect and not with the final reply, so it has to be in the jar
// before the next hop is sent. A manager that looked only at the last reply would miss it.
TEST(CookieManager, KeepsCookiesOfRedirectHops) {
  FakeService service;
  service.on("GET", "/login", Reply::redirect("/home").withCookie("auth=1; Path=/"));
  service.on("GET", "/home", Reply::json("{}"));
  auto client = HttpClient::create({.baseUrl = service.url()});
  client->addInterceptor(std::make_shared<CookieManager>(std::make_shared<CookieJar>()));
  runSync(client->get("/login"));
  EXPECT_EQ(service.lastRequest().path, "/home");
  EXPECT_EQ(service.lastRequest().header("cookie"), "auth=1");
}

}  // namespace
}  // namespace murmel::http
