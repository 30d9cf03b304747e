// The client factory: cookie string, cookie-jar bootstrap from the web root, the session client's
// settings and the exact headers of an authenticated request.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>

#include "client_test_support.h"
#include "murmel/log/logger.h"
#include "murmel/testing/fake_clock.h"
#include "tarvix/client/header_auth.h"
#include "tarvix/records/header.h"

namespace tarvix {
namespace {

using murmel::testing::FakeService;
using murmel::testing::Reply;
using murmel::testing::runSync;
using testing::kAuthToken;
using testing::kCt0;
using testing::SessionFixture;

// The string is cut at "; ", and a piece counts only if splitting it at "=" gives exactly two
// parts. "ct0=a;auth_token=b" has no space after the semicolon, so it stays one piece with the
// parts "ct0", "a;auth_token" and "b" and yields nothing. Pieces that do not fit are skipped
// without an error, so callers have to check for the names they need.
TEST(ParseCookieString, SplitsAtSemicolonSpace) {
  struct Case {
    std::string cookie;
    std::map<std::string, std::string> pairs;
  };
  // The case with \0 passes an explicit length, because a string made from the bare literal would
  // end at the first \0. It expects the NULs after a value and the space before one to be
  // stripped.
  for (const Case& c : std::vector<Case>{
           {"ct0=a; auth_token=b", {{"ct0", "a"}, {"auth_token", "b"}}},
           {"ct0=a;auth_token=b", {}},                                // one piece with three parts: skipped
           {"ct0=a; twid=u=1; auth_token=b", {{"ct0", "a"}, {"auth_token", "b"}}},  // a value with "=" is skipped
           {std::string("ct0=a\0\0; auth_token= b ", 22), {{"ct0", "a"}, {"auth_token", "b"}}},
           {" ct0 =a; ct0=c", {{"ct0", "c"}}},                      // the later pair wins
           {"flag; ct0=a", {{"ct0", "a"}}},
           {"", {}},
       }) {
    EXPECT_EQ(parseCookieString(c.cookie), c.pairs) << c.cookie;
  }
}

TEST(Tarvix, RefusesACookieStringWithoutCt0OrAuthTokenBeforeAnyRequest) {
  SessionFixture fixture;
  // The last string names both cookies but lacks the space after the semicolon, so it parses to no
  // pairs and is refused like the empty one.
  for (const char* cookie : {"ct0=a", "auth_token=b", "", "ct0=a;auth_token=b"}) {
    EXPECT_THROW(fixture.signIn(cookie), MissingSessionCookie) << cookie;
  }
  // The names are checked before the bootstrap starts, so not even the web root is fetched.
  EXPECT_EQ(fixture.service.requestCount(), 0u);
}

TEST(Tarvix, RandomCt0IsThirtyTwoHexDigits) {
  auto ct0 = Tarvix::randomCt0();
  EXPECT_EQ(ct0.size(), 32u);
  EXPECT_EQ(ct0.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Two tokens of 128 random bits are equal with a chance of 1 in 2^128, so a match means the
  // source repeats itself.
  EXPECT_NE(ct0, Tarvix::randomCt0());
}

// The token is all the random source's bytes and nothing else (no seeded generator in between): 16
// bytes of the system CSPRNG, each as two digits.
TEST(Tarvix, RandomCt0IsTheHexOfSixteenBytesOfTheRandomSource) {
  std::size_t asked = 0;
  const auto counting = [&asked](std::span<unsigned char> out) {
    asked += out.size();
    // Multiplying by 17 gives 0x00, 0x11, 0x22 up to 15 * 17 = 0xff, so every hex digit appears in
    // the expected text, in order.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<unsigned char>(i * 17);
  };
  EXPECT_EQ(Tarvix::randomCt0(counting), "00112233445566778899aabbccddeeff");
  EXPECT_EQ(asked, 16u);
  std::array<unsigned char, 64> bytes{};
  Tarvix::systemRandomBytes(bytes);
  // All 64 bytes still zero would mean that nothing was written; random output has that form with
  // a chance of 1 in 2^512.
  EXPECT_NE(std::count(bytes.begin(), bytes.end(), 0), 64);
}

TEST(ScrapeCookieScript, ReadsTheCookiesOfTheFirstScript) {
  auto page = FakeService::fixture("web_root.html");
  // The names passed in are those already in the jar. The page's ct0 is left out for that reason,
  // and gt alone comes back.
  auto cookies = scrapeCookieScript(page, {"ct0"});
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_EQ(cookies[0].name, "gt");
  EXPECT_EQ(cookies[0].value, "1720000000000000001");
  EXPECT_FALSE(cookies[0].domain);
  EXPECT_FALSE(cookies[0].expires);

  // 48 characters, the length the scraper accepts; the nonce "short" below is refused as if there
  // were no script.
  const std::string nonce(48, 'n');
  auto script = [&](const std::string& body) { return "<script nonce=\"" + nonce + "\">" + body + "</script>"; };
  // Name and value part at the first "=", so the value keeps the second one; what follows the
  // semicolon is not part of it.
  EXPECT_EQ(scrapeCookieScript(script("document.cookie=\"a=b=c; Path=/\";"), {}).at(0).value, "b=c");
  EXPECT_THROW((void)scrapeCookieScript(FakeService::fixture("web_root_no_script.html"), {}), std::runtime_error);
  EXPECT_THROW((void)scrapeCookieScript("<script nonce=\"short\">document.cookie=\"a=b\";</script>", {}), std::runtime_error);
  // A line break inside the text keeps the script from being recognised. A space, in the next
  // check, gets past that step but is not allowed in a cookie value, hence the different
  // exception.
  EXPECT_THROW((void)scrapeCookieScript(script("document.cookie=\"a=b\nc\";"), {}), std::runtime_error);
  EXPECT_THROW((void)scrapeCookieScript(script("document.cookie=\"a=b c\";"), {}), murmel::http::CookieFormatError);
}

TEST(Tarvix, BootstrapFetchesTheWebRootTwiceAndKeepsThePagesGuestToken) {
  SessionFixture fixture;
  // The queued reply serves the first fetch only; the second gets the page the fixture registered.
  fixture.service.enqueue("GET", "/", Reply::html("<html></html>").withCookie("guest_id=v1%3A17; Path=/"));
  auto client = fixture.signIn();
  auto requests = fixture.service.requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.path, "/");
    EXPECT_EQ(request.header("user-agent"), std::string(Tarvix::kUserAgent));
  }
  EXPECT_FALSE(requests[0].header("cookie"));
  EXPECT_EQ(requests[1].header("cookie"), "guest_id=v1%3A17");  // the bootstrap client's own jar

  fixture.read(client);
  // guest_id is not expected here: it went to the bootstrap client's jar, while the session jar
  // holds the page's cookies and the user's two.
  auto cookie = fixture.service.lastRequest().header("cookie").value_or("");
  // The page's ct0 is not taken; the user's replaces the random one.
  EXPECT_EQ(cookie, std::string("ct0=") + kCt0 + "; gt=1720000000000000001; auth_token=" + kAuthToken);
}

TEST(Tarvix, PageWithoutCookieScriptLogsAndStillMakesTheClient) {
  murmel::log::Capture capture("Tarvix");
  SessionFixture fixture;
  // Replaces the fixture's page for both fetches, so the bootstrap itself succeeds and only the
  // scrape fails.
  fixture.service.on("GET", "/", Reply::html(FakeService::fixture("web_root_no_script.html")));
  ::testing::internal::CaptureStdout();
  auto client = fixture.signIn();
  const std::string console = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(capture.contains("getCookie by html  error !!!!!!!!!!!!!!!!!!!!!!!!"));
  // On the console too, whether or not a log is attached: the line, then the error's text.
  const std::string line = "getCookie by html  error !!!!!!!!!!!!!!!!!!!!!!!!\n";
  ASSERT_NE(console.find(line), std::string::npos) << console;
  // Asks for at least two characters after the line, so that a lone line break does not pass for
  // the error's text.
  EXPECT_GT(console.size(), console.find(line) + line.size() + 1) << "the error follows: " << console;
  fixture.read(client);
  // No gt without the script, and the user's ct0 has replaced the random one.
  EXPECT_EQ(fixture.service.lastRequest().header("cookie"), std::string("ct0=") + kCt0 + "; auth_token=" + kAuthToken);
}

TEST(Tarvix, FailedWebRootStartsAnEmptyJarWithTheUsersTwoCookies) {
  SessionFixture fixture;
  fixture.service.on("GET", "/", Reply::code(404));
  ::testing::internal::CaptureStdout();
  auto client = fixture.signIn();
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("404"), std::string::npos) << "the error on the console";
  // The first fetch accepts only statuses below 400, so the 404 ends the bootstrap before the
  // second.
  EXPECT_EQ(fixture.service.requestCount(), 1u);
  fixture.read(client);
  EXPECT_EQ(fixture.service.lastRequest().header("cookie"), std::string("ct0=") + kCt0 + "; auth_token=" + kAuthToken);
}

TEST(Tarvix, InvalidCookieValueFailsTheCreation) {
  SessionFixture fixture;
  // A double quote is not allowed in a cookie value. Unlike a failed bootstrap, which is logged
  // and passed over, bad cookies from the user end the sign-in.
  EXPECT_THROW(fixture.signIn("ct0=a\"b; auth_token=c"), murmel::http::CookieFormatError);
}

TEST(Tarvix, SessionClientHasItsOwnOptionsAndChain) {
  SessionFixture fixture;
  auto client = fixture.signIn();
  const auto& options = client.dio()->options();
  EXPECT_EQ(options.baseUrl, fixture.service.url("/i/api"));
  EXPECT_EQ(options.connectTimeout, std::chrono::seconds(20));
  EXPECT_EQ(options.receiveTimeout, std::chrono::seconds(20));
  EXPECT_TRUE(options.followRedirects);
  EXPECT_EQ(options.maxRedirects, 5);
  // User agent, bearer token and the like are added per request by interceptors, so nothing stands
  // among the default headers.
  EXPECT_TRUE(options.headers.empty());
  // Three of the seven are added by the factory: the cookie manager, HeaderAuth and the request
  // logger, in that order. The other four are there already when the generated client is made. An
  // interceptor added in either place changes this number.
  EXPECT_EQ(client.dio()->interceptors().size(), 7u);
  EXPECT_NE(client.dio(), fixture.bootstrap);
  EXPECT_EQ(client.placeholder()->at("HomeTimeline").at("queryId").as_string(), "fakeHomeTimeline01");
  EXPECT_EQ(client.toString(), "TarvixClient {operations=3}");
}

TEST(Tarvix, OperationTableMustBeAJsonObject) {
  EXPECT_THROW((void)Tarvix::getPlaceholder("[1,2]"), std::invalid_argument);
  // Text that is not JSON fails inside the parser with its own exception type, so the type is left
  // open here.
  EXPECT_ANY_THROW((void)Tarvix::getPlaceholder("{not json"));
  EXPECT_EQ(Tarvix::getPlaceholder("{}")->size(), 0u);
}

// The headers of the chain, without those the transport adds.
std::map<std::string, std::string> chainHeaders(const murmel::testing::RecordedRequest& request) {
  // Names are put in lower case so that the comparison does not depend on how they were written.
  // If a name came twice, the later value would stand.
  std::map<std::string, std::string> out;
  for (const auto& [name, value] : request.headers) {
    auto lower = name;
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "host" || lower == "accept-encoding" || lower == "connection") continue;
    out[lower] = value;
  }
  return out;
}

TEST(SessionClient, SendsTheExactHeaderSetOfAnAuthenticatedRequest) {
  SessionFixture fixture;
  // A page without the script gives no gt cookie, and without gt the request is marked as
  // OAuth2Session.
  fixture.service.on("GET", "/", Reply::html(FakeService::fixture("web_root_no_script.html")));
  auto client = fixture.signIn();
  fixture.read(client);
  const std::string bearer = "Bearer " + ServiceSettings::defaults().bearerToken;
  EXPECT_EQ(chainHeaders(fixture.service.lastRequest()),
            (std::map<std::string, std::string>{
                {"authorization", bearer},
                {"x-twitter-client-language", "en"},
                {"x-twitter-active-user", "yes"},
                {"user-agent", Tarvix::kUserAgent},
                {"cookie", std::string("ct0=") + kCt0 + "; auth_token=" + kAuthToken},
                {"x-csrf-token", kCt0},
                {"x-twitter-auth-type", "OAuth2Session"},
            }));

  // The fixture's own page does set gt. The guest token then takes the place of
  // x-twitter-auth-type, so the count stays at seven.
  SessionFixture guest;
  auto guestClient = guest.signIn();
  guest.read(guestClient);
  auto headers = chainHeaders(guest.service.lastRequest());
  EXPECT_EQ(headers["x-guest-token"], "1720000000000000001");
  EXPECT_EQ(headers["x-csrf-token"], kCt0);
  EXPECT_FALSE(headers.contains("x-twitter-auth-type"));
  EXPECT_EQ(headers.size(), 7u);
}

TEST(SessionClient, BearerTokenComesFromTheSettings) {
  SessionFixture fixture;
  auto settings = fixture.settings();
  // The %3D has to arrive as written: the token is neither decoded nor encoded on its way into the
  // header.
  settings.bearerToken = "AAAAconfigured%3Dtoken";
  auto client = fixture.signIn(testing::kCookieString, settings);
  fixture.read(client);
  EXPECT_EQ(fixture.service.lastRequest().header("authorization"), "Bearer AAAAconfigured%3Dtoken");
}

TEST(SessionClient, RenewedCt0UpdatesTheCsrfHeaderOfTheNextRequest) {
  SessionFixture fixture;
  auto client = fixture.signIn();
  auto domain = fixture.settings().cookieDomain;
  // Domain and path match those of the session's ct0, so the renewed cookie replaces it in the
  // jar.
  fixture.service.enqueue("GET", "/i/api/graphql/qid/Op",
                          Reply::json("{}").withCookie("ct0=renewed0ct0; Max-Age=21600; Domain=" + domain + "; Path=/"));
  fixture.read(client);
  // This request left before the reply that renews the cookie, so it still carries the old token.
  // The next one takes the header and the cookie from the same updated jar.
  EXPECT_EQ(fixture.service.lastRequest().header("x-csrf-token"), kCt0);
  fixture.read(client);
  auto next = fixture.service.lastRequest();
  EXPECT_EQ(next.header("x-csrf-token"), "renewed0ct0");
  EXPECT_NE(next.header("cookie").value_or("").find("ct0=renewed0ct0"), std::string::npos);
  // The old value must be gone, not merely joined by the new one: two ct0 cookies would leave it
  // open which one the csrf header has to match.
  EXPECT_EQ(next.header("cookie").value_or("").find(kCt0), std::string::npos);
}

TEST(SessionClient, RequestTimesOutAfterTwentySeconds) {
  // Installed before the fixture, so that the clients are created with the fake clock already in
  // place.
  murmel::testing::InstalledFakeClock clock;
  SessionFixture fixture;
  auto client = fixture.signIn();
  // Set only after the sign-in, and the request is started below without waiting for it: a
  // blocking read would never return while the reply is held.
  fixture.service.on("GET", "/i/api/graphql/qid/Op", Reply::held());
  // The outer optional tells "not finished yet" from "finished", which a bare exception_ptr could
  // not do, as it is null in both cases when there is no error.
  std::optional<std::exception_ptr> failure;
  auto options = readRequest(*client.dio(), "/graphql/qid/Op", graphqlQuery("{}", "{}"), {});
  murmel::async::start(client.dio()->fetch(options),
                       std::function<void(murmel::async::Outcome<murmel::http::Response>)>(
                           [&](murmel::async::Outcome<murmel::http::Response> o) { failure = o.error(); }));
  // The clock may move only once the request has reached the service; earlier, the advance could
  // fall before the wait for the reply begins.
  ASSERT_TRUE(murmel::testing::runUntil([&] { return fixture.service.heldCount() == 1; }));
  // One millisecond short of the 20 seconds set by the factory. The single millisecond added below
  // completes them, which pins the limit exactly.
  clock.advance(std::chrono::milliseconds(19999));
  murmel::testing::runUntilIdle();
  EXPECT_FALSE(failure);
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(murmel::testing::runUntil([&] { return failure.has_value(); }));
  try {
    std::rethrow_exception(*failure);
  } catch (const murmel::http::RequestError& error) {
    EXPECT_EQ(error.kind(), murmel::http::ErrorKind::timeout);
  }
}

TEST(SessionClient, ServiceReplyHeadersFillTheHeaderRecord) {
  SessionFixture fixture;
  auto client = fixture.signIn();
  fixture.service.setRateLimit(500, 0, 1704068100);
  // The three numbers set on the service come back in the same order: limit, remaining and reset.
  auto header = buildHeader(fixture.read(client).headers);
  EXPECT_EQ(header.rateLimitLimit, 500);
  EXPECT_EQ(header.rateLimitRemaining, 0);
  EXPECT_EQ(header.rateLimitReset, 1704068100);
  EXPECT_EQ(header.twitterResponseTags, "BouncerCompliant");
}

TEST(HeaderAuth, DerivesHeadersFromTheCookieBeingSent) {
  const AuthDescriptor bearer{{"type", "http"}, {"scheme", "bearer"}, {"name", "BearerAuth"}};
  const AuthDescriptor other{{"type", "http"}, {"scheme", "bearer"}, {"name", "Other"}};
  struct Case {
    const char* name;
    std::optional<std::string> cookie;
    std::optional<AuthDescriptors> secure;
    std::map<std::string, std::string> added;
  };
  // Headers are added only if the secure list names BearerAuth and a cookie is being sent. ct0
  // becomes x-csrf-token, and gt becomes x-guest-token; without gt, x-twitter-auth-type is sent
  // instead, even if ct0 is missing too. A value ends at its second "=", so "ct0=c1=x" gives "c1".
  for (const Case& c : std::vector<Case>{
           {"gt and ct0", "gt=7; ct0=c1", AuthDescriptors{bearer}, {{"x-guest-token", "7"}, {"x-csrf-token", "c1"}}},
           {"ct0 only", "ct0=c1; auth_token=t", AuthDescriptors{bearer},
            {{"x-csrf-token", "c1"}, {"x-twitter-auth-type", "OAuth2Session"}}},
           {"value cut at =", "ct0=c1=x", AuthDescriptors{bearer}, {{"x-csrf-token", "c1"}, {"x-twitter-auth-type", "OAuth2Session"}}},
           {"no ct0", "auth_token=t", AuthDescriptors{bearer}, {{"x-twitter-auth-type", "OAuth2Session"}}},
           {"no cookie", std::nullopt, AuthDescriptors{bearer}, {}},
           {"no secure list", "ct0=c1", std::nullopt, {}},
           {"no BearerAuth", "ct0=c1", AuthDescriptors{other}, {}},
       }) {
    murmel::http::RequestOptions options;
    if (c.cookie) options.headers.set("cookie", *c.cookie);
    // A case without a list leaves the key out altogether, which is not the same as an empty list.
    if (c.secure) options.extra[kSecureKey] = *c.secure;
    HeaderAuth auth;
    auto out = runSync(auth.onRequest(options));
    // The cookie was the input, so it is taken out and only what HeaderAuth added remains to
    // compare.
    out.headers.remove("cookie");
    std::map<std::string, std::string> added;
    for (const auto& [name, value] : out.headers) added[name] = value;
    EXPECT_EQ(added, c.added) << c.name;
  }
}

}  // namespace
}  // namespace tarvix

namespace tarvix {
namespace {

// The session cookies the client makes from the user's cookie string go only over https (or to this
// machine), for the service's cookie domain.
TEST(TarvixSessionCookies, AreSecureAndForTheCookieDomain) {
  // The second settings use plain http, and the cookies must be marked secure there too: the flag
  // does not depend on the scheme of the service's address.
  for (const auto& settings : {ServiceSettings::defaults(), ServiceSettings::pointedAt("http://127.0.0.1:8080")}) {
    for (const char* name : {"ct0", "auth_token"}) {
      const murmel::http::Cookie cookie = Tarvix::sessionCookie(name, "v", settings);
      EXPECT_TRUE(cookie.secure) << name;
      EXPECT_EQ(cookie.domain, settings.cookieDomain) << name;
    }
  }
  // Checks the effect of the flag: the jar gives the cookie to an https address of the service and
  // withholds it from the same address over http.
  murmel::http::CookieJar jar;
  const auto settings = ServiceSettings::defaults();
  jar.saveFromResponse(settings.webRoot(), {Tarvix::sessionCookie("auth_token", "secret", settings)});
  EXPECT_EQ(murmel::http::cookieHeader(jar.loadForRequest("https://x.com/i/api/graphql")), "auth_token=secret");
  EXPECT_EQ(murmel::http::cookieHeader(jar.loadForRequest("http://x.com/i/api/graphql")), "");
}

}  // namespace
}  // namespace tarvix
