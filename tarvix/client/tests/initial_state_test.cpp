// The initial-state page: which user it names, its failures, and the request it sends.

#include <gtest/gtest.h>

#include "client_test_support.h"
#include "murmel/log/logger.h"

namespace tarvix {
namespace {

using murmel::testing::FakeService;
using murmel::testing::Reply;
using murmel::testing::runSync;
using testing::SessionFixture;

// 48 characters long. The length counts: PageOfAnotherFormFails shows that a script with a
// three-character nonce is not recognised.
const std::string kNonce = "Q2FmZWJhYmVDYWZlYmFiZUNhZmViYWJlQ2FmZWJhYmVDYWZl";

std::string stateScript(const std::string& text) {
  return "<script type=\"text/javascript\" charset=\"utf-8\" nonce=\"" + kNonce + "\">" + text + "</script>";
}

// Both arguments are spliced in unescaped, so they must not hold quotes or backslashes.
std::string userJson(const std::string& id, const std::string& screenName) {
  return R"({"entities":{"description":{"urls":[]}},"id_str":")" + id + R"(","screen_name":")" + screenName + R"("})";
}

// users is the inside of the users table, written as raw JSON members; an empty text gives an
// empty table. An empty sessionUserId leaves out the whole session member, not just its id. So
// page("", "1") holds the state {"entities":{"users":{"entities":{}}},"session":{"user_id":"1"}}.
std::string page(const std::string& users, const std::string& sessionUserId) {
  std::string session = sessionUserId.empty() ? "" : R"(,"session":{"user_id":")" + sessionUserId + R"("})";
  return "<html><body>" +
         stateScript(R"(window.__INITIAL_STATE__={"entities":{"users":{"entities":{)" + users + "}}}" + session +
                     R"(};window.__META_DATA__={"env":"prod"};)") +
         "</body></html>";
}

// A session of user 1 with every member it needs, and `extra` (a member) beside them.
std::string sessionJson(const std::string& extra) {
  // extra follows a comma, so it has to be one complete member such as "seen":1. An empty text
  // would leave a trailing comma, which is not valid JSON.
  return R"({"SsoInitTokens":{},"communitiesActions":{"create":false},"country":"DE","guestId":"1",)"
         R"("hasCommunityMemberships":false,"isActiveCreator":false,"isRestrictedSession":false,)"
         R"("isSuperFollowSubscriber":false,"language":"en","superFollowersCount":0,)"
         R"("superFollowsApplicationStatus":"NotStarted","userFeatures":{"mediatool_studio_library":false},)"
         R"("user_id":"1",)" + extra + "}";
}

InitialStateApiUtilsResponse parse(const std::string& text) { return InitialStateApi::parse(text, standardSerializers()); }

TEST(InitialState, HomePageGivesTheSessionsUserAndTheSession) {
  auto result = parse(FakeService::fixture("home.html"));
  ASSERT_TRUE(result.user);
  // The page lists another user first; the signed-in one is the entry of the session's user id.
  EXPECT_EQ(result.user->screenName, "murmel_user");
  ASSERT_TRUE(result.session);
  EXPECT_EQ(result.session->userId, "1500000000000000001");
  // raw keeps the two JSON texts as the page wrote them, without the assignment before them and
  // the semicolon after them.
  EXPECT_EQ(result.raw.metaData, R"({"env":"prod","isCanary":false,"sha":"0123abcd"})");
  EXPECT_TRUE(result.raw.initialState.starts_with(R"({"optimist":[])"));
}

// With a session user id, an entry must match it by key or by id_str, and a lone entry of somebody
// else is refused. Without an id, the user is known only when the table has a single entry. The
// cases with no screenName expect no user rather than an error.
TEST(InitialState, PicksTheUserByTheSessionsUserId) {
  struct Case {
    const char* name;
    std::string users;
    std::string sessionUserId;
    std::optional<std::string> screenName;
  };
  const std::string first = R"("1":)" + userJson("1", "first");
  const std::string second = R"("2":)" + userJson("2", "second");
  for (const Case& c : std::vector<Case>{
           {"matching key", first + "," + second, "2", "second"},
           {"matching id_str", R"("x":)" + userJson("2", "second") + "," + first, "2", "second"},
           {"only entry, no user id", first, "", "first"},
           {"several entries, no user id", first + "," + second, "", std::nullopt},
           {"no entry of the user id", first + "," + second, "3", std::nullopt},
           {"lone entry of another user", first, "3", std::nullopt},
           {"empty table", "", "1", std::nullopt},
       }) {
    // The session built here holds nothing but user_id, too little to decode as a session, yet its
    // id still selects the user.
    auto result = parse(page(c.users, c.sessionUserId));
    EXPECT_EQ(result.user ? result.user->screenName : std::nullopt, c.screenName) << c.name;
  }
}

TEST(InitialState, UndecodableUserOrSessionIsLeftAbsentAndLogged) {
  murmel::log::Capture capture("InitialStateApi");
  ::testing::internal::CaptureStdout();
  auto result = parse(page(R"("1":{"id_str":"1","entities":"not an object"})", "1"));
  const std::string console = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(result.user);
  EXPECT_FALSE(result.session);  // {"user_id": ...} alone lacks the session's required members
  // One record for the user and one for the session. An ASSERT, because the comparison below
  // indexes both.
  ASSERT_EQ(capture.records().size(), 2u);
  // Each error's text is a line of the console as well, whether or not a log is attached.
  EXPECT_EQ(console, capture.records()[0].error + "\n" + capture.records()[1].error + "\n");
}

// The home page's state is large and holds numbers of every size: one beyond what the parser holds (an
// integer beyond 64 bits, a value beyond a double) where nothing reads it never costs the sign-in.
TEST(InitialState, ANumberBeyondRangeWhereNothingReadsItLeavesTheUserAndTheSession) {
  // 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer holds, and
  // -9223372036854775809 is one less than the smallest signed one. The other two lie beyond a
  // double, whose largest value is about 1.8e308.
  for (const std::string n : {"18446744073709551616", "-9223372036854775809", "1e400", "-2.5E+999"}) {
    SCOPED_TRACE(n);
    const std::string user = R"({"id_str":"1","screen_name":"first","entities":{"description":{"urls":[]}},"pinned":[)" +
                             n + "]}";
    const std::string session = sessionJson(R"("seen":)" + n);
    // The number stands in four places: inside the user, inside the session, in another member of
    // the state and in the meta data. A parser that gave up at any of them would lose the user,
    // the session or the whole page.
    auto result = parse("<html><body>" +
                        stateScript(R"(window.__INITIAL_STATE__={"entities":{"users":{"entities":{"1":)" + user +
                                    R"(}}},"session":)" + session + R"(,"featureSwitch":{"n":)" + n +
                                    R"(}};window.__META_DATA__={"env":"prod","serverDate":)" + n + "};") +
                        "</body></html>");
    EXPECT_EQ(result.user ? result.user->screenName : std::nullopt, "first");
    ASSERT_TRUE(result.session);
    EXPECT_EQ(result.session->userId, "1");
  }
}

// A broken character (half a surrogate pair, a byte that is no UTF-8) costs only its own string: the user
// whose name holds one is still the session's user, with U+FFFD in place of what is broken.
TEST(InitialState, ABrokenCharacterFailsOnlyItsOwnString) {
  struct Case {
    const char* name;
    std::string written;
    std::string read;
  };
  for (const Case& c : std::vector<Case>{{"lone high", R"(first\ud83d)", "first\xEF\xBF\xBD"},
                                         {"lone low", R"(\udc00first)", "\xEF\xBF\xBD" "first"},
                                         {"invalid byte", "fi\xC0rst", "fi\xEF\xBF\xBD" "rst"},
                                         {"valid pair", R"(first\ud83d\ude00)", "first\xF0\x9F\x98\x80"}}) {
    SCOPED_TRACE(c.name);
    // The same text goes into name, which is read and compared below, and into unread, which no
    // check looks at.
    const std::string user = R"({"id_str":"1","screen_name":"first","name":")" + c.written +
                             R"(","entities":{"description":{"urls":[]}},"unread":")" + c.written + R"("})";
    auto result = parse("<html><body>" +
                        stateScript(R"(window.__INITIAL_STATE__={"entities":{"users":{"entities":{"1":)" + user +
                                    R"(}}},"session":)" + sessionJson(R"("seen":")" + c.written + R"(")") +
                                    R"(,"featureSwitch":{"n":")" + c.written +
                                    R"("}};window.__META_DATA__={"env":"prod"};)") +
                        "</body></html>");
    ASSERT_TRUE(result.user);
    EXPECT_EQ(result.user->screenName, "first");
    EXPECT_EQ(result.user->name, c.read);
    ASSERT_TRUE(result.session);
    EXPECT_EQ(result.session->userId, "1");
  }
}

TEST(InitialState, PageOfAnotherFormFails) {
  const std::string state = R"(window.__INITIAL_STATE__={};window.__META_DATA__={};)";
  struct Case {
    const char* name;
    std::string page;
  };
  // Each case departs in one respect from a page that parses; the last check of this test shows
  // that the state alone, in its script, is accepted.
  for (const Case& c : std::vector<Case>{
           {"no script", "<html></html>"},
           {"state in the second script", stateScript("window.__OTHER__=1;") + stateScript(state)},
           {"line break after the last ;", stateScript(state + "\n")},
           {"space before the state", stateScript(" " + state)},
           {"short nonce", "<script type=\"text/javascript\" charset=\"utf-8\" nonce=\"abc\">" + state + "</script>"},
           {"no meta data", stateScript(R"(window.__INITIAL_STATE__={};)")},
       }) {
    EXPECT_THROW((void)parse(c.page), InitialStateError) << c.name;
  }
  // Here the script has the right form and the content is at fault: {oops} is not JSON and [1] is
  // not an object. That gives CodecError, not InitialStateError.
  EXPECT_THROW((void)parse(stateScript(R"(window.__INITIAL_STATE__={oops};window.__META_DATA__={};)")), CodecError);
  EXPECT_THROW((void)parse(stateScript(R"(window.__INITIAL_STATE__=[1];window.__META_DATA__={};)")), CodecError);
  // Two empty objects are enough: a page without user or session is not a failure.
  EXPECT_NO_THROW((void)parse(stateScript(state)));
}

TEST(InitialStateApi, FetchesTheHomePageWithCookiesOnly) {
  SessionFixture fixture;
  auto client = fixture.signIn();
  auto result = runSync(client.getInitialStateApi().getHome());
  EXPECT_TRUE(result.user);
  auto request = fixture.service.lastRequest();
  EXPECT_EQ(request.path, "/home");
  // The page is asked for with the user agent of InitialStateApi, not the one the session client
  // registers.
  EXPECT_EQ(request.header("user-agent"), std::string(InitialStateApi::kUserAgent));
  EXPECT_TRUE(request.header("cookie"));
  // These headers come from interceptors that act on the schemes a request names. This request
  // names none, so the cookie manager alone adds to it.
  for (const char* absent : {"authorization", "x-csrf-token", "x-twitter-auth-type", "x-twitter-active-user",
                             "x-twitter-client-language", "x-guest-token"}) {
    EXPECT_FALSE(request.header(absent)) << absent;
  }
}

TEST(InitialStateApi, FollowsAtMostFiveRedirects) {
  SessionFixture fixture;
  auto client = fixture.signIn();
  for (int i = 1; i <= 6; ++i) {
    // Hops 1 to 5 each lead to the next one, and hop 6 leads to the home page.
    fixture.service.on("GET", "/hop" + std::to_string(i), Reply::redirect(i == 6 ? "/home" : "/hop" + std::to_string(i + 1)));
  }
  auto api = client.getInitialStateApi();
  // From hop 2 the way is 3, 4, 5, 6, /home: five redirects, exactly the limit.
  EXPECT_TRUE(runSync(api.getInitialState(fixture.service.url("/hop2"))).user);
  try {
    // Starting one hop earlier makes it six, so the call has to throw before it reaches the home
    // page.
    runSync(api.getInitialState(fixture.service.url("/hop1")));
    FAIL() << "six redirects were followed";
  } catch (const murmel::http::RequestError& error) {
    EXPECT_EQ(error.kind(), murmel::http::ErrorKind::unknown);
  }
}

TEST(InitialStateApi, PageWithoutScriptFailsTheCall) {
  SessionFixture fixture;
  auto client = fixture.signIn();
  // Can be changed after signing in, since the sign-in asks only for the web root. The request
  // succeeds; it is the form of the page that fails the call.
  fixture.service.on("GET", "/home", Reply::html("<html><body>Something went wrong.</body></html>"));
  EXPECT_THROW(runSync(client.getInitialStateApi().getHome()), InitialStateError);
}

}  // namespace
}  // namespace tarvix
