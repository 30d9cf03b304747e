// The live list against the fake service: the items of the fleet line (broadcasts, spaces, a space
// without title, a thread with both, a host not looked up), the record of what plays as the cards and
// the floating player change it, items whose stream address is missing or not https (they play
// nothing and say why), a failed stream request (nothing plays, nothing said), and a fleet line that is
// empty, malformed or refused.

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "murmel/live/live_notifier.h"
#include "murmel/live_audio/live_audio_player.h"
#include "murmel/timeline_view_test/service_screens.h"

namespace murmel::live {
namespace {

using testing::FakeService;
using testing::Reply;

const char* kOperations = R"({"UsersByRestIds": {"queryId": "qUsers", "variables": {}}, "AudioSpaceById": {"queryId": "qSpace", "variables": {}}})";
const std::string kFleetPath = "/i/api/fleets/v1/fleetline";
const std::string kUsersPath = "/i/api/graphql/qUsers/UsersByRestIds";
const std::string kSpacePath = "/i/api/graphql/qSpace/AudioSpaceById";
const std::string kStatusPath = "/i/api/1.1/live_video_stream/status/";

const char* kFleetLine = R"({"refresh_delay_secs": 30, "threads": [
  {"thread_id": "t1", "participants_str": ["101", "102", "103", "104"],
   "live_content": {"livevideo": {"user_display_name": "Ada", "media_key": "28_1", "state": "RUNNING",
                                  "twitter_id": "101", "n_total_watching": 1234}}},
  {"thread_id": "t2", "participants_str": ["201"],
   "live_content": {"audiospace": {"title": "GTK office hours", "broadcast_id": "1OwxW", "state": "Running",
                                   "creator_twitter_user_id": 201, "total_participating": 42}}},
  {"thread_id": "t3", "participants_str": ["101"],
   "live_content": {"audiospace": {"broadcast_id": "1YqKD", "state": "Running", "creator_twitter_user_id": 301,
                                   "total_participating": 7}}},
  {"thread_id": "t4", "participants_str": ["201", "202"],
   "live_content": {"audiospace": {"title": "Both", "broadcast_id": "1Both", "creator_twitter_user_id": 202},
                    "livevideo": {"user_display_name": "Grace", "media_key": "28_4", "state": "RUNNING",
                                  "twitter_id": "202", "n_total_watching": 5}}}
]})";

std::string usersReply() {
  boost::json::array users;
  for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{
           {"101", "Ada Lovelace"}, {"102", "Bob"}, {"201", "GNOME"}, {"202", "Grace Hopper"}}) {
    users.push_back(boost::json::object{{"result",
                      {{"__typename", "User"}, {"id", "VXNlcjo" + id}, {"rest_id", id},
                       {"legacy", {{"name", name}, {"screen_name", "u" + id},
                                   {"profile_image_url_https", "https://pbs.twimg.com/profile_images/" + id + "/a_normal.jpg"}}}}}});
  }
  return boost::json::serialize(boost::json::object{{"data", {{"users", users}}}});
}

class LiveNotifierTest : public ::testing::Test, protected timeline_view_test::ServiceScreens {
 protected:
  LiveNotifierTest() {
    service.on("GET", "/", Reply::html(FakeService::fixture("web_root.html")));
    service.on("GET", kFleetPath, Reply::json(kFleetLine));
    service.on("GET", kUsersPath, Reply::json(usersReply()));
    service.on("GET", kSpacePath, Reply::json(R"({"data":{"audioSpace":{"metadata":{"media_key":"28_space"}}}})"));
    streamAt("28_space", service.url("/live/space.m3u8"));
    streamAt("28_1", service.url("/live/broadcast.m3u8"));
    start(kOperations, kUser);
  }
  ~LiveNotifierTest() override {
    keep.close();
    container.reset();
    testing::runUntilIdle();
  }
  void streamAt(const std::string& mediaKey, const std::string& address) {
    service.on("GET", kStatusPath + mediaKey,
               Reply::json(boost::json::serialize(boost::json::object{{"source", {{"noRedirectPlaybackUrl", address}}}})));
  }
  const LiveState& load() {
    keep = container->listen(liveProvider, [](const auto&) {});
    EXPECT_TRUE(testing::runUntil([&] { return !container->read(liveProvider).as<LiveState::Loading>(); }));
    return container->read(liveProvider);
  }
  LiveNotifier& live() { return container->read(liveProvider.notifier()); }
  LiveStart tap(const std::string& id, bool broadcast) {
    std::optional<LiveStart> out;
    live().tasks().start(live().start(id, broadcast), [&](async::Outcome<LiveStart> o) { out = o.value(); });
    EXPECT_TRUE(testing::runUntil([&] { return out.has_value(); }));
    return out.value_or(LiveStart{});
  }
  std::string playing() { return container->read(liveProvider).nowPlayingTid().value_or("(none)"); }
  bool playerShown() { return container->read(playerVisibilityProvider); }

  const UserData kUser{"1500000000000000042", "Ada Murmel", "ada_murmel", std::nullopt};
  state::Subscription keep;
};

TEST_F(LiveNotifierTest, EachThreadOfTheFleetLineIsACardWithItsHost) {
  const auto* data = load().as<LiveState::Data>();
  ASSERT_NE(data, nullptr) << container->read(liveProvider).toString();
  EXPECT_EQ(data->nowPlayingTid, "");
  // The first three participants of each thread are looked up, repeats and all.
  EXPECT_EQ(participantIds(data->fleetLineListThreads),
            (std::vector<std::string>{"101", "102", "103", "201", "101", "201", "202"}));
  std::optional<testing::RecordedRequest> lookup;
  for (const auto& r : service.requests())
    if (r.path == kUsersPath) lookup = r;
  ASSERT_TRUE(lookup.has_value());
  EXPECT_EQ(boost::json::parse(lookup->queryValue("variables").value()).at("userIds").as_array().size(), 7u);

  const std::vector<LiveListItem> expected = {
      {"Ada Broadcast", "28_1", "RUNNING", "Ada Lovelace", 1234,
       "https://pbs.twimg.com/profile_images/101/a_normal.jpg", true},
      {"GTK office hours Space", "1OwxW", "Running", "GNOME", 42,
       "https://pbs.twimg.com/profile_images/201/a_normal.jpg", false},
      // No title: the host's id names it; a host nobody looked up leaves the name empty.
      {"301 Space", "1YqKD", "Running", "", 7, "", false},
      // A video and a space: the video wins.
      {"Grace Broadcast", "28_4", "RUNNING", "Grace Hopper", 5,
       "https://pbs.twimg.com/profile_images/202/a_normal.jpg", true},
  };
  ASSERT_EQ(data->fleetLineListThreads.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(liveListItemOf(data->fleetLineListThreads[i], data->users), expected[i]) << i;
  }
}

// Threads that name no participant still ask for their users (an empty list); a title the service sent
// names the space even when it is empty, and only a missing one gives way to the host's id.
TEST_F(LiveNotifierTest, AFleetLineWithoutParticipantsAsksForUsersAndKeepsItsTitles) {
  service.on("GET", kFleetPath, Reply::json(R"({"threads": [
      {"thread_id": "t1", "live_content": {"audiospace": {"title": "", "broadcast_id": "b1",
                                                          "creator_twitter_user_id": 301}}},
      {"thread_id": "t2", "live_content": {"audiospace": {"broadcast_id": "b2"}}}]})"));
  service.on("GET", kUsersPath, Reply::json(R"({"data":{"users":[]}})"));
  const auto* data = load().as<LiveState::Data>();
  ASSERT_NE(data, nullptr) << container->read(liveProvider).toString();
  std::optional<testing::RecordedRequest> lookup;
  for (const auto& r : service.requests())
    if (r.path == kUsersPath) lookup = r;
  ASSERT_TRUE(lookup.has_value()) << "the users are asked for";
  EXPECT_TRUE(boost::json::parse(lookup->queryValue("variables").value()).at("userIds").as_array().empty());
  ASSERT_EQ(data->fleetLineListThreads.size(), 2u);
  EXPECT_EQ(liveListItemOf(data->fleetLineListThreads[0], data->users).title, " Space");
  EXPECT_EQ(liveListItemOf(data->fleetLineListThreads[1], data->users).title, " Space");
}

TEST_F(LiveNotifierTest, ThePlayingRecordFollowsTheCardsAndTheFloatingPlayer) {
  ASSERT_NE(load().as<LiveState::Data>(), nullptr);
  // A space goes to the floating player.
  LiveStart started = tap("1OwxW", false);
  EXPECT_EQ(started.address, service.url("/live/space.m3u8"));
  EXPECT_EQ(playing(), "1OwxW");
  EXPECT_EQ(container->read(currentAudioUrlProvider), service.url("/live/space.m3u8"));
  EXPECT_TRUE(playerShown());
  EXPECT_TRUE(container->read(isPlayingProvider));
  // The same card again stops it, asking nothing.
  const std::size_t asked = service.requestCount();
  EXPECT_TRUE(tap("1OwxW", false).stopped);
  EXPECT_EQ(service.requestCount(), asked);
  EXPECT_EQ(playing(), "");
  EXPECT_FALSE(playerShown());
  EXPECT_FALSE(container->read(isPlayingProvider));
  // Another space while one plays: the first stops, the second plays.
  tap("1OwxW", false);
  std::vector<bool> shown;
  state::Subscription watch = container->listen(playerVisibilityProvider, [&](const bool& v) { shown.push_back(v); });
  tap("1YqKD", false);
  EXPECT_EQ(playing(), "1YqKD");
  EXPECT_EQ(shown, (std::vector<bool>{false, true}));  // hidden, then shown with the new address
  // Closing the floating player ("Yes" in its dialog) clears the record: every card shows play again.
  {
    LiveAudioController controller(*container);
    controller.close();
  }
  EXPECT_EQ(playing(), "");
  EXPECT_EQ(container->read(currentAudioUrlProvider), std::nullopt);
  // A broadcast is marked and its address handed back for the pop-up; the floating player stays away.
  started = tap("28_1", true);
  EXPECT_EQ(started.address, service.url("/live/broadcast.m3u8"));
  EXPECT_EQ(playing(), "28_1");
  EXPECT_FALSE(playerShown());
  live().updateNowPlayingTid("");  // the pop-up closed
  EXPECT_EQ(playing(), "");
}

// Nothing to play, or an address that is not one of the service's https media addresses: the item is not
// marked as playing and no player gets it; the state holds nothing but the lists and the (empty) record.
TEST_F(LiveNotifierTest, AnItemWithoutASecureStreamAddressPlaysNothingAndIsNotMarked) {
  const LiveState loaded = load();
  ASSERT_NE(loaded.as<LiveState::Data>(), nullptr);
  struct Case {
    const char* what;
    std::function<void()> serve;
  };
  const std::vector<Case> cases = {
      {"no source", [&] { service.on("GET", kStatusPath + "28_space", Reply::json("{}")); }},
      {"an empty address", [&] { streamAt("28_space", ""); }},
      {"no media key", [&] { service.on("GET", kSpacePath, Reply::json(R"({"data":{"audioSpace":{}}})")); }},
      {"an empty space reply", [&] { service.on("GET", kSpacePath, Reply::json("{}")); }},
      {"a space reply without data", [&] { service.on("GET", kSpacePath, Reply::json(R"({"data":null})")); }},
      {"plain http", [&] { streamAt("28_space", "http://prod-fastly.pscp.tv/space.m3u8"); }},
      {"another scheme", [&] { streamAt("28_space", "rtmp://prod-fastly.pscp.tv/space"); }},
      {"a host of nobody", [&] { streamAt("28_space", "https://evil.example/space.m3u8"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    service.on("GET", kSpacePath, Reply::json(R"({"data":{"audioSpace":{"metadata":{"media_key":"28_space"}}}})"));
    c.serve();
    const LiveStart started = tap("1OwxW", false);
    EXPECT_FALSE(started.ok());
    EXPECT_EQ(playing(), "");
    EXPECT_FALSE(playerShown());
    EXPECT_EQ(container->read(currentAudioUrlProvider), std::nullopt);
    EXPECT_EQ(container->read(liveProvider), loaded) << "the state holds more than the lists and the record";
  }
  service.on("GET", kSpacePath, Reply::json(R"({"data":{"audioSpace":{"metadata":{"media_key":"28_space"}}}})"));
  streamAt("28_space", service.url("/live/space.m3u8"));
  EXPECT_TRUE(tap("1OwxW", false).ok());
  EXPECT_EQ(playing(), "1OwxW");
}

// A request of the stream that fails plays nothing, and the item that played stays stopped.
TEST_F(LiveNotifierTest, AFailedStreamRequestPlaysNothingAndSaysNothing) {
  ASSERT_NE(load().as<LiveState::Data>(), nullptr);
  streamAt("28_space", "http://prod-fastly.pscp.tv/space.m3u8");
  ASSERT_FALSE(tap("1OwxW", false).ok());
  ASSERT_TRUE(tap("28_1", true).ok());
  ASSERT_EQ(playing(), "28_1");
  const std::vector<std::pair<const char*, std::function<void()>>> refusals = {
      {"a refused status", [&] { service.on("GET", kStatusPath + "28_space", Reply::code(500)); }},
      {"a refused space", [&] { service.on("GET", kSpacePath, Reply::code(503)); }},
  };
  for (const auto& [what, serve] : refusals) {
    SCOPED_TRACE(what);
    service.on("GET", kSpacePath, Reply::json(R"({"data":{"audioSpace":{"metadata":{"media_key":"28_space"}}}})"));
    serve();
    const LiveStart started = tap("1OwxW", false);
    EXPECT_FALSE(started.ok());
    EXPECT_EQ(playing(), "");
    EXPECT_FALSE(playerShown());
  }
}

TEST_F(LiveNotifierTest, EmptyMalformedAndRefusedFleetLinesEndTheirOwnWay) {
  struct Case {
    const char* what;
    Reply fleet;
    Reply users;
    LiveState expected;
  };
  const std::vector<Case> cases = {
      {"no threads", Reply::json(R"({"threads": []})"), Reply::json(usersReply()), LiveState::NoData{}},
      {"no thread list", Reply::json(R"({"refresh_delay_secs": 30})"), Reply::json(usersReply()), LiveState::Error{}},
      {"no body", Reply::empty(), Reply::json(usersReply()), LiveState::Error{}},
      {"refused", Reply::code(503), Reply::json(usersReply()), LiveState::Error{}},
      {"hosts not served", Reply::json(kFleetLine), Reply::code(503), LiveState::Error{}},
      {"hosts unreadable", Reply::json(kFleetLine), Reply::json(R"({"data":{"users":5}})"), LiveState::Error{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    service.on("GET", kFleetPath, c.fleet);
    service.on("GET", kUsersPath, c.users);
    const LiveState& ended = load();
    EXPECT_EQ(ended, c.expected) << ended.toString();
    // Nothing to play outside the data state; the record stays absent.
    live().updateNowPlayingTid("x");
    EXPECT_EQ(container->read(liveProvider).nowPlayingTid(), std::nullopt);
    keep.close();
    testing::runUntilIdle();
  }
}

// A host lookup answered without any user (errors alone, no data, empty data) names nobody: every thread
// still shows, each without a host name or picture.
TEST_F(LiveNotifierTest, HostsTheLookupAnswersWithNobodyLeaveTheCardsWithoutThem) {
  const char* errors = R"("errors":[{"code":88,"message":"Rate limit exceeded"}])";
  for (const std::string& users : {std::string("{") + errors + "}", std::string(R"({"data":null,)") + errors + "}",
                                   std::string(R"({"data":{},)") + errors + "}", std::string("{}"),
                                   std::string(R"({"data":{"users":[]},)") + errors + "}"}) {
    SCOPED_TRACE(users);
    service.on("GET", kUsersPath, Reply::json(users));
    const LiveState& ended = load();
    const auto* data = ended.as<LiveState::Data>();
    ASSERT_NE(data, nullptr) << ended.toString();
    ASSERT_EQ(data->fleetLineListThreads.size(), 4u);
    EXPECT_TRUE(data->users.empty());
    const LiveListItem first = liveListItemOf(data->fleetLineListThreads[0], data->users);
    EXPECT_EQ(first.title, "Ada Broadcast");
    EXPECT_EQ(first.userName, "");
    EXPECT_EQ(first.avatarUrl, "");
    keep.close();
    testing::runUntilIdle();
  }
}

}  // namespace
}  // namespace murmel::live
