// The user page's state against the fake service: the page data of captured replies in the older
// (legacy) and the newer (core, avatar, relationship_perspectives) shapes; suspended, unavailable and
// unknown accounts; and the relationship actions, each shown at once and, for follow and unfollow,
// put back when the service refuses, with what the user is told.

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <optional>

#include "murmel/data_test/captures.h"
#include "murmel/l10n/s.h"
#include "murmel/api/translate_service.h"
#include "murmel/services/twitter_error_handler.h"
#include "murmel/settings/translate_preferences.h"
#include "murmel/timeline_view_test/service_screens.h"
#include "murmel/user/user_page_notifier.h"
#include "murmel/user/user_page_rules.h"

namespace murmel::user {
namespace {

using testing::FakeService;
using testing::Reply;

// The query id and the operation name given here form the path in kUserPath, so the two constants
// must change together or the lookups miss the prepared replies.
const char* kOperations = R"({"UserByScreenName": {"queryId": "qUser", "variables": {}}})";
const std::string kUserPath = "/i/api/graphql/qUser/UserByScreenName";

// The captured 2026 profile of @XDevelopers with the relationship and the flags a case needs.
std::string profileReply(bool isProtected, bool following, bool requested, bool blocking, bool muting,
                         std::int64_t followers = 100) {
  // The capture is parsed anew on each call, so one case's changes never reach the next. The
  // nested records "privacy", "relationship_perspectives" and "relationship_counts" must already
  // be in it: operator[] would add a missing one as null, and as_object() throws on that.
  auto root = boost::json::parse(data_test::readCapture("twscrape/raw_user_by_login.json"));
  auto& user = root.at("data").at("user").at("result").as_object();
  user["privacy"].as_object()["protected"] = isProtected;
  user["follow_request_sent"] = requested;
  // This reference points into `user`, so it is taken after "follow_request_sent" is written, a
  // write that may add a key and move the members.
  auto& r = user["relationship_perspectives"].as_object();
  r["following"] = following;
  r["blocking"] = blocking;
  r["muting"] = muting;
  user["relationship_counts"].as_object()["followers"] = followers;
  return boost::json::serialize(root);
}

// Fixture holding one container over the fake service. A test registers the lookup's reply, calls
// open(), then acts through notifier() and looks at data(); closing `keep` and running the loop
// until idle drops the page again. What the page tells the user lands in `messages` and `errors`,
// which live as long as the fixture and so gather over several cases unless cleared.
class UserPageStateTest : public ::testing::Test, protected timeline_view_test::ServiceScreens {
 protected:
  // The labels and messages compared below are English, so the texts are loaded once before the
  // suite's first test.
  static void SetUpTestSuite() { S::load(l10n::Locale{"en", std::nullopt, std::nullopt}); }
  UserPageStateTest() {
    service.on("GET", "/", Reply::html(FakeService::fixture("web_root.html")));
    // The lambda is called on the spot and yields the list of overrides. The two callbacks inside
    // it capture `this` and run later, whenever the page reports something.
    container = std::make_unique<state::ProviderContainer>([this] {
      auto overrides = timeline_view_test::serviceScreenOverrides(service.url(), kOperations, store, secrets, database,
                                                                 dir / "images");
      UserPageEnvironment env;
      env.showText = [this](const std::string& text) { messages.push_back(text); };
      // The exception becomes text as it arrives, so the tests compare what a user would read and
      // not exception types.
      env.reportError = [this](const std::exception_ptr& e) {
        errors.push_back(twitterErrorMessage(e, std::chrono::system_clock::now()).text);
      };
      overrides.push_back(userPageEnvironmentProvider.overrideWithValue(env));
      return overrides;
    }());
    timeline_view_test::signIn(*container, kUser);
  }
  ~UserPageStateTest() override {
    // The order matters: the subscription goes before the container it listens in, and the
    // container before the service and the message lists its callbacks write to. The last turns of
    // the loop let pending work finish while those still exist.
    keep.close();
    container.reset();
    testing::runUntilIdle();
  }

  // Opens the page of `screenName` and waits until it is loaded or failed.
  const state::AsyncValue<UserPageData>& open(const std::string& screenName) {
    // The provider is keyed by the screen name, so each account has its own page state.
    page.emplace(userPageNotifierProvider(screenName));
    // The listener does nothing itself; the subscription is what keeps the page's state alive
    // between reads.
    keep = container->listen(*page, [](const auto&) {});
    // A failed load also ends the wait, so callers must check hasValue() or hasError() themselves.
    // EXPECT is used because ASSERT cannot return from a function that has a result.
    EXPECT_TRUE(testing::runUntil([&] { return !container->read(*page).isLoading(); })) << screenName;
    return container->read(*page);
  }
  // Needs an earlier open(): until then `page` is empty and must not be dereferenced.
  UserPageNotifier& notifier() { return container->read(page->notifier()); }
  // Dereferences without a check, so a test first asserts that open() gave a value.
  const UserPageData& data() { return *container->read(*page).valueOrNull(); }
  // Lookups are GET requests, so filtering by POST leaves what the relationship actions sent.
  std::vector<testing::RecordedRequest> posts() {
    std::vector<testing::RecordedRequest> out;
    for (auto& r : service.requests())
      if (r.method == "POST") out.push_back(r);
    return out;
  }

  const UserData kUser{"1500000000000000042", "Ada Murmel", "ada_murmel", std::nullopt};
  std::optional<state::AsyncNotifierProvider<UserPageNotifier>> page;
  // Holds the open page. Closing it and then running the loop until idle discards the state, and a
  // later open() loads afresh.
  state::Subscription keep;
  std::vector<std::string> messages;
  std::vector<std::string> errors;
};

TEST_F(UserPageStateTest, CapturedProfilesOfBothShapesBecomeThePage) {
  struct Case {
    const char* capture;
    const char* screenName;
    const char* name;
    const char* banner;
    std::int64_t followers, following;
    const char* location;
    const char* link;
    const char* joined;
    const char* avatar;
    bool followingThem;
  };
  const Case cases[] = {
      // 2025: everything under "legacy".
      {"fxtwitter/UserByScreenName/x.json", "X", "X", "https://pbs.twimg.com/profile_banners/783214/1690175171",
       68941492, 1, "everywhere", "x.com", "Joined February 2007",
       "https://pbs.twimg.com/profile_images/1683899100922511378/5lY42eHs.jpg", false},
      // 2026: names under "core", the avatar under "avatar", counts and relations in their own records.
      {"twscrape/raw_user_by_login.json", "XDevelopers", "Developers",
       "https://pbs.twimg.com/profile_banners/2244994945/1690213128", 695695, 762, "127.0.0.1", "docs.x.com",
       "Joined December 2013", "https://pbs.twimg.com/profile_images/1683501992314798080/xl1POYLw.jpg", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capture);
    // Both cases are served from the same path, so the reply is set again before each page is
    // opened.
    service.on("GET", kUserPath, Reply::json(data_test::readCapture(c.capture)));
    ASSERT_TRUE(open(c.screenName).hasValue());
    const UserPageData& d = data();
    EXPECT_EQ(d.user.screenName, c.screenName);
    EXPECT_EQ(d.user.name, c.name);
    EXPECT_EQ(d.bannerUrl.value_or(""), c.banner);
    EXPECT_EQ(d.user.followersCount, c.followers);
    EXPECT_EQ(d.user.followingCount, c.following);
    // Both levels are asserted before the next line dereferences them; a missing avatar then ends
    // the test with a failure and not a crash.
    ASSERT_TRUE(d.user.profileImage && d.user.profileImage->original());
    EXPECT_EQ(*d.user.profileImage->original(), c.avatar);
    EXPECT_EQ(d.relationship.following, c.followingThem);
    EXPECT_FALSE(d.pinnedTweet.has_value());
    EXPECT_EQ(d.descriptionTranslationState, DescriptionTranslationState::untranslated);
    // Both profiles have all three data, so the full list and its order are checked here; the
    // rules test at the end covers entries that drop out.
    const auto entries = metadataEntries(d.user, "en");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], (MetadataEntry{MetadataKind::location, c.location}));
    EXPECT_EQ(entries[1], (MetadataEntry{MetadataKind::link, c.link}));
    EXPECT_EQ(entries[2], (MetadataEntry{MetadataKind::joined, c.joined}));
    EXPECT_EQ(resolveLabel(d), c.followingThem ? RelationshipLabel::following : RelationshipLabel::follow);
    EXPECT_TRUE(d.toString().starts_with("UserPageData(user: "));
    const auto sent = service.lastRequest();
    // The variables travel as JSON text in the query. If the parameter is absent, "{}" still
    // parses and at() throws, which fails the test.
    EXPECT_EQ(boost::json::parse(sent.queryValue("variables").value_or("{}")).at("screen_name").as_string(),
              c.screenName);
    keep.close();
    testing::runUntilIdle();
  }
}

// What the lookup answered, as the page's error carries it.
std::string answerOf(const std::exception_ptr& error) {
  // An exception_ptr can be told apart by type only by throwing it again. It must not be null, so
  // callers pass the error of a failed page.
  try {
    std::rethrow_exception(error);
  } catch (const UserUnavailable& e) {
    return "unavailable: " + e.reason();
  } catch (const UserNotFound& e) {
    return "not found: " + e.screenName();
  } catch (...) {
    return "other";
  }
}

TEST_F(UserPageStateTest, SuspendedUnavailableAndUnknownAccountsEndInTheirOwnError) {
  // The UserUnavailable that the captured retweeters page holds, as a lookup would answer it.
  const auto retweeters = boost::json::parse(data_test::readCapture("twscrape/raw_retweeters.json"));
  // The record taken is the whole "user_results" object with its "result" inside, so placed under
  // "user" below it has the data.user.result shape of a lookup. Each at() throws if the capture's
  // layout differs.
  const auto& unavailable = retweeters.at("data").at("retweeters_timeline").at("timeline").at("instructions").at(0)
                                .at("entries").at(7).at("content").at("itemContent").at("user_results");
  struct Case {
    std::string screenName;
    Reply reply;
    std::string expected;  // the lookup's answer, as the data layer tells it
  };
  // A "user" without "result" and a "data" without "user" both count as not found, under the name
  // that was asked for. The "limited" reply carries its error in a body with status 200, so a
  // successful status alone must not pass as an answer.
  const std::vector<Case> cases = {
      {"gone", Reply::json(R"({"data":{"user":{"result":{"__typename":"UserUnavailable","reason":"Suspended",)"
                           R"("message":"User is suspended"}}}})"),
       "unavailable: Suspended"},
      {"hidden", Reply::json(R"({"data":{"user":)" + boost::json::serialize(unavailable) + "}}"),
       "unavailable: NoReason"},
      {"nobody_here", Reply::json(R"({"data":{"user":{}}})"),
       "not found: nobody_here"},
      {"nobody_either", Reply::json(R"({"data":{}})"),
       "not found: nobody_either"},
      {"limited", Reply::errors(88, "Rate limit exceeded", 200), "other"},
      {"broken", Reply::code(500), "other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screenName);
    service.on("GET", kUserPath, c.reply);
    const auto& value = open(c.screenName);
    // Asserted first, since the next line rethrows the error and needs one to be there.
    ASSERT_TRUE(value.hasError());
    EXPECT_EQ(answerOf(value.error()), c.expected);
    // Nothing to act on: the actions leave the failure alone and send nothing.
    notifier().follow();
    notifier().block();
    // Gives a request sent by mistake the time to reach the service, where the check after the
    // loop would find it.
    testing::runUntilIdle();
    EXPECT_TRUE(container->read(*page).hasError());
    keep.close();
  }
  // Nothing is cleared between the cases, so this one check covers the actions of all six.
  EXPECT_TRUE(posts().empty());
  EXPECT_TRUE(messages.empty());
  // "/my" with nobody signed in asks for the empty name, and nobody is found.
  service.on("GET", kUserPath, Reply::json(R"({"data":{}})"));
  EXPECT_EQ(answerOf(open("").error()), "not found: ");
  const auto sent = service.lastRequest();
  EXPECT_EQ(sent.path, kUserPath);
  EXPECT_EQ(boost::json::parse(sent.queryValue("variables").value_or("{}")).at("screen_name").as_string(), "");
}

enum class Action { follow, unfollow, block, unblock, mute, unmute };

TEST_F(UserPageStateTest, RelationshipActionsShowAtOnceAndRollBackWhenRefused) {
  // One row gives the flags the profile starts with, the action, and the label and follower count
  // expected twice: straight after the call, and once the service has answered. For the actions
  // that send nothing both moments must look alike.
  struct Case {
    const char* what;
    bool isProtected, following, requested, blocking, muting;
    Action action;
    bool refused;
    RelationshipLabel shownAtOnce;
    std::int64_t followersAtOnce;
    RelationshipLabel settled;
    std::int64_t followersSettled;
    const char* path;  // the request sent; "" for none
    const char* message;
  };
  const std::string create = "/i/api/1.1/friendships/create.json";
  const std::string destroy = "/i/api/1.1/friendships/destroy.json";
  using L = RelationshipLabel;
  // The web-API client's refusal is the unexpected error (only its 429 is told apart).
  const char* kRefused = "an unexpected error occurred";
  // The counts stay as the service gave them; the local actions change the page's buttons and say nothing.
  const Case cases[] = {
      {"follow", false, false, false, false, false, Action::follow, false, L::following, 100, L::following, 100,
       "create", ""},
      {"refused follow", false, false, false, false, false, Action::follow, true, L::following, 100, L::follow, 100,
       "create", kRefused},
      {"follow request", true, false, false, false, false, Action::follow, false, L::pending, 100, L::pending, 100,
       "create", ""},
      {"refused request", true, false, false, false, false, Action::follow, true, L::pending, 100, L::request, 100,
       "create", kRefused},
      {"unfollow", false, true, false, false, false, Action::unfollow, false, L::follow, 100, L::follow, 100, "destroy",
       ""},
      {"refused unfollow", false, true, false, false, false, Action::unfollow, true, L::follow, 100, L::following, 100,
       "destroy", kRefused},
      {"withdrawn request", true, false, true, false, false, Action::unfollow, false, L::request, 100, L::request, 100,
       "destroy", ""},
      {"refused withdrawal", true, false, true, false, false, Action::unfollow, true, L::request, 100, L::pending, 100,
       "destroy", kRefused},
      {"block", false, true, false, false, false, Action::block, false, L::blocked, 100, L::blocked, 100, "", ""},
      {"unblock", true, false, false, true, false, Action::unblock, false, L::request, 100, L::request, 100, "", ""},
      {"mute", false, true, false, false, false, Action::mute, false, L::following, 100, L::following, 100, "", ""},
      {"unmute", false, false, false, false, true, Action::unmute, false, L::follow, 100, L::follow, 100, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fixture, so the lists and the recorded requests are emptied first;
    // otherwise the count of exactly one POST below would include earlier cases.
    messages.clear();
    errors.clear();
    service.clearRequests();
    service.on("GET", kUserPath, Reply::json(profileReply(c.isProtected, c.following, c.requested, c.blocking, c.muting)));
    const bool sends = !std::string(c.path).empty();
    // The table holds a short word, turned into the full path here. For "" this picks `destroy`,
    // which is then not used because `sends` is false.
    const std::string path = std::string(c.path) == "create" ? create : destroy;
    if (sends) {
      // The reply is held back until releaseHeld(), which leaves a moment to look at the page
      // before the service's answer. It is queued before the action, so it is ready when the POST
      // arrives.
      service.enqueue("POST", path,
                      Reply::held(c.refused ? Reply::errors(161, "You are unable to follow", 403) : Reply::json("{}")));
    }
    ASSERT_TRUE(open("XDevelopers").hasValue());
    // A copy and not a reference, because the action changes the page's data and a refusal is
    // compared with these flags.
    const data::RelationshipData before = data().relationship;
    switch (c.action) {
      case Action::follow: notifier().follow(); break;
      case Action::unfollow: notifier().unfollow(); break;
      case Action::block: notifier().block(); break;
      case Action::unblock: notifier().unblock(); break;
      case Action::mute: notifier().mute(); break;
      case Action::unmute: notifier().unmute(); break;
    }
    // The loop has not turned since the call, so the new label must have been set within the call
    // itself.
    EXPECT_EQ(resolveLabel(data()), c.shownAtOnce);
    EXPECT_EQ(data().user.followersCount, c.followersAtOnce);
    if (!sends) {
      testing::runUntilIdle();
      EXPECT_TRUE(posts().empty());
      EXPECT_TRUE(messages.empty());
    } else {
      // The request has to reach the service first; released earlier, there would be no held reply
      // to let go.
      ASSERT_TRUE(testing::runUntil([&] { return service.heldCount() == 1; }));
      service.releaseHeld();
      // The answer is handled in a task of the notifier. The settled state is read only after none
      // is active, when any rollback is done.
      ASSERT_TRUE(testing::runUntil([&] { return notifier().tasks().active() == 0; }));
      ASSERT_EQ(posts().size(), 1u);
      EXPECT_EQ(posts()[0].path, path);
      // The account is addressed by its numeric id from the captured profile, not by its screen
      // name.
      EXPECT_NE(posts()[0].body.find("user_id=2244994945"), std::string::npos) << posts()[0].body;
      EXPECT_TRUE(messages.empty());
      // A refusal arrives through reportError as exactly one text, and a success leaves the list
      // empty; showText stays unused either way.
      EXPECT_EQ(errors, c.refused ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
    // For "refused withdrawal" the label starts as pending, shows request at once, and is pending
    // again here.
    EXPECT_EQ(resolveLabel(data()), c.settled);
    EXPECT_EQ(data().user.followersCount, c.followersSettled);
    // The label alone could hide a difference, as muting never shows in it, so the whole
    // relationship is compared.
    if (c.refused) {
      EXPECT_EQ(data().relationship, before);  // exactly the flags there were
    }
    // The label is the same before and after muting, so the flag is checked itself: true after
    // mute, false after unmute, with following untouched.
    if (c.action == Action::mute || c.action == Action::unmute) {
      EXPECT_EQ(data().relationship.muting, c.action == Action::mute);
      EXPECT_EQ(data().relationship.following, before.following);
    }
    // The next case opens the same screen name. Without dropping the page first it would see this
    // case's state instead of its own profile.
    keep.close();
    testing::runUntilIdle();
  }
}

TEST_F(UserPageStateTest, LeavingThePageDropsLocalChangesAndReopeningAsksTheServiceAgain) {
  service.on("GET", kUserPath, Reply::json(profileReply(false, true, false, false, false)));
  ASSERT_TRUE(open("XDevelopers").hasValue());
  notifier().block();
  EXPECT_EQ(resolveLabel(data()), RelationshipLabel::blocked);
  // The block was never sent, so it lives only in the page's state and goes with it. The service
  // still answers with a followed account, hence the label after reopening.
  keep.close();
  testing::runUntilIdle();
  ASSERT_TRUE(open("XDevelopers").hasValue());
  EXPECT_EQ(resolveLabel(data()), RelationshipLabel::following);
  std::size_t lookups = 0;
  // The comparison adds 1 for a lookup and 0 for another request; two openings must make two
  // lookups.
  for (const auto& r : service.requests()) lookups += r.path == kUserPath;
  EXPECT_EQ(lookups, 2u);
}

// Another translation setting, and a translation service made anew, load the account again.
TEST_F(UserPageStateTest, TheTranslationSettingsAndServiceReloadThePage) {
  service.on("GET", kUserPath, Reply::json(profileReply(false, false, false, false, false)));
  ASSERT_TRUE(open("XDevelopers").hasValue());
  const auto lookups = [&] {
    std::size_t n = 0;
    for (const auto& r : service.requests()) n += r.path == kUserPath;
    return n;
  };
  ASSERT_EQ(lookups(), 1u);
  // Each entry changes something the page depends on while the page stays open, so the reload
  // comes from the change and not from a new listener.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"translation language", [&] { container->read(translatePreferencesProvider.notifier()).setTranslateLanguage("de"); }},
      {"translation service", [&] { container->invalidate(api::translateServiceProvider); }},
  };
  // The count runs on over the changes: 1 after opening, 2 after the new language, 3 after the new
  // service.
  std::size_t expected = 1;
  for (const auto& [what, change] : changes) {
    change();
    ++expected;
    // The request is recorded before its answer is loaded, so the wait is for both the count and a
    // value.
    EXPECT_TRUE(testing::runUntil([&] { return lookups() == expected && container->read(*page).hasValue(); })) << what;
  }
}

// Checks the rules as plain functions on data built by hand, with no service or container.
TEST(UserPageRules, WhatThePageShowsFollowsTheRelationship) {
  // Loaded here too, because the fixture's suite set-up does not run for this separate suite.
  S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  UserPageData page;
  page.user.screenName = "ada";
  page.user.id = "7";
  struct Case {
    // `own` is not a relationship flag; it is passed to timelinesVisible alone, and the label
    // ignores it.
    bool isProtected, following, requested, blocking, muting, own;
    RelationshipLabel label;
    LabelTone tone;
    bool timelines;
    const char* first;
    const char* second;
  };
  using L = RelationshipLabel;
  // Blocking wins over following in the label and the tone, yet a followed protected account keeps
  // its timelines visible while blocked. A protected account that is not followed hides them, even
  // with a request pending, unless the page is one's own.
  const Case cases[] = {
      {false, false, false, false, false, false, L::follow, LabelTone::onBackground, true, "Mute", "Block"},
      {true, false, false, false, false, false, L::request, LabelTone::onBackground, false, "Mute", "Block"},
      {true, false, true, false, false, false, L::pending, LabelTone::button, false, "Mute", "Block"},
      {true, true, false, false, true, false, L::following, LabelTone::button, true, "Unmute", "Block"},
      {true, true, false, true, false, false, L::blocked, LabelTone::error, true, "Mute", "Unblock"},
      {true, false, false, false, false, true, L::request, LabelTone::onBackground, true, "Mute", "Block"},
  };
  for (const Case& c : cases) {
    // `page` is reused for all rows, so every flag is written each time and none carries over.
    page.user.isProtected = c.isProtected;
    page.relationship.following = c.following;
    page.relationship.followingRequested = c.requested;
    page.relationship.blocking = c.blocking;
    page.relationship.muting = c.muting;
    EXPECT_EQ(resolveLabel(page), c.label);
    // The tone is worked out from the relationship without the protected flag, so follow and
    // request share one tone.
    EXPECT_EQ(resolveTone(page.relationship), c.tone);
    EXPECT_EQ(timelinesVisible(page, c.own), c.timelines);
    const auto menu = moreMenuEntries(page.relationship);
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[0].text, c.first);
    EXPECT_EQ(menu[1].text, c.second);
    EXPECT_EQ(menu[2], (MoreMenuEntry{"Report", MoreAction::toggleBlock}));  // reporting blocks
  }
  // Only the id is set, and it equals the page's "7" while the screen name differs, so the match
  // is by id. With nobody signed in the pointer is null and no page is one's own.
  data::UserData me;
  me.id = "7";
  EXPECT_TRUE(isOwnPage(page, &me));
  EXPECT_FALSE(isOwnPage(page, nullptr));
  // Entries without their data are left out; the ones after move up.
  data::UserData user;
  // Empty counts as absent: this location and the link whose first text is empty both drop out,
  // leaving the joining date as the single entry.
  user.location = "";
  user.url = data::UrlData{"", "https://a.example", "https://t.co/a"};
  user.createdAt = data::Instant(std::chrono::milliseconds(1386995755000));  // 14 Dec 2013
  EXPECT_EQ(metadataEntries(user, "en"), (std::vector<MetadataEntry>{{MetadataKind::joined, "Joined December 2013"}}));
}

}  // namespace
}  // namespace murmel::user
