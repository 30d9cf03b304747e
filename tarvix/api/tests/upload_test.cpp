// Media upload against the fake service: the three commands to the media-upload address, the segments,
// the encoded query values, the base headers an upload leaves behind, and the waiting for processing on
// a fake clock (nothing sleeps).

#include <gtest/gtest.h>

#include "api_test_support.h"
#include "murmel/testing/fake_clock.h"

namespace tarvix {
namespace {

namespace async = murmel::async;
using murmel::testing::FakeClock;
using murmel::testing::Reply;
using testing::ApiSession;

// INIT, APPEND, FINALIZE and the repeated status checks all post to this one path and differ only
// in the query. The tests therefore queue replies in the order of the commands instead of
// registering one reply for the path.
constexpr const char* kUploadPath = "/i/media/upload.json";

// Builds the body for INIT and FINALIZE alike. Only the string id can be changed: with "999" the
// numeric id and the key keep their value. The numeric id is above 2^53 and odd, so a double could
// not hold it exactly.
std::string uploaded(std::string processing = "", const std::string& idString = "710511363345354753") {
  std::string body = R"({"media_id":710511363345354753,"media_id_string":")" + idString + R"(",)"
                     R"("media_key":"3_710511363345354753","expires_after_secs":86400)";
  if (!processing.empty()) body += R"(,"processing_info":)" + processing;
  return body + "}";
}

// For example state("pending", 2) gives {"state":"pending","check_after_secs":2}. A checkAfter of
// 0 leaves the member out, which is how the default wait is tested, and "failed" brings its error
// object along.
std::string state(const std::string& name, int checkAfter = 0) {
  std::string info = R"({"state":")" + name + "\"";
  if (checkAfter > 0) info += R"(,"check_after_secs":)" + std::to_string(checkAfter);
  if (name == "failed") info += R"(,"error":{"code":1,"name":"InvalidMedia","message":"Unsupported video format"})";
  return info + "}";
}

// Runs an upload to its end, moving the fake clock on whenever the upload waits for it. Returns the
// outcome and the time the clock moved.
struct Finished {
  // Holds either the value or the failure; calling value() on a failure throws it, so tests can
  // look at both without a try around the run.
  async::Outcome<std::optional<std::string>> outcome;
  async::Duration waited{};
};

// Starts the task, then alternates between letting it run and moving the clock, until it has an
// outcome. No real time is spent on the waits.
Finished runUpload(async::Task<std::optional<std::string>> task, FakeClock& clock) {
  // Shared with the callback, so the slot still exists if this function leaves by its exception
  // while the task is unfinished.
  auto slot = std::make_shared<std::optional<async::Outcome<std::optional<std::string>>>>();
  async::start(std::move(task), std::function<void(async::Outcome<std::optional<std::string>>)>(
                                    [slot](auto outcome) { slot->emplace(std::move(outcome)); }));
  const auto start = clock.now();
  // The bound stops an upload that keeps setting timers from looping for good.
  for (int turns = 0; turns < 1000; ++turns) {
    // Waits until the upload is done or has a timer pending. If neither comes about, the loop ends
    // and the missing outcome is reported below.
    if (!murmel::testing::runUntil([&] { return slot->has_value() || clock.pendingTimers() > 0; })) break;
    if (slot->has_value()) break;
    // Moves the clock just as far as the nearest timer, so the total is the sum of the waits asked
    // for: checks after 2 and 3 seconds give 5.
    clock.advance(*clock.nextDue());
  }
  if (!slot->has_value()) throw std::runtime_error("the upload did not finish");
  return Finished{std::move(**slot), clock.now() - start};
}

// Passes only the address of the clock, so the clock must outlive the task. The default limit of
// 60 seconds is the figure the timeout message is checked against.
async::Task<std::optional<std::string>> startUpload(const ApiSession& session, FakeClock& clock, std::string bytes,
                                                   std::string type = "video/mp4",
                                                   std::chrono::seconds limit = std::chrono::seconds(60)) {
  api::MediaUploadOptions options;
  options.clock = &clock;
  options.processingLimit = limit;
  return session.client.getMediaApi().upload(std::move(bytes), std::move(type), api::kTweetVideo, options);
}

// Keeps the order in which the service recorded the requests, so tests can index the result by
// command.
std::vector<murmel::testing::RecordedRequest> uploadCommands(const ApiSession& session) {
  std::vector<murmel::testing::RecordedRequest> out;
  for (const auto& r : session.service.requests())
    if (r.path == kUploadPath) out.push_back(r);
  return out;
}

// The framework builds a new fixture for each test, so the reply queue, the recorded requests and
// the clock start afresh every time.
class UploadTest : public ::testing::Test {
 protected:
  async::Task<std::optional<std::string>> upload(std::string bytes, std::string type = "video/mp4") {
    return startUpload(session, clock, std::move(bytes), std::move(type));
  }
  std::vector<murmel::testing::RecordedRequest> commands() const { return uploadCommands(session); }

  ApiSession session;
  FakeClock clock;
};

// 1,200,000 bytes split at 500,000 give two full segments and one of 200,000. With INIT and
// FINALIZE that makes five commands, and the five replies are queued in exactly that order.
TEST_F(UploadTest, AVideoGoesAsInitThreeAppendsAndFinalize) {
  session.service.enqueue("POST", kUploadPath, Reply::json(uploaded()));
  for (int i = 0; i < 3; ++i) session.service.enqueue("POST", kUploadPath, Reply::empty(204));
  session.service.enqueue("POST", kUploadPath, Reply::json(uploaded()));
  // A run of one repeated letter lets the segment sizes be measured in the multipart bodies
  // further down.
  const std::string video(1'200'000, 'v');

  auto done = runUpload(upload(video), clock);
  EXPECT_EQ(done.outcome.value(), "710511363345354753");

  const auto sent = commands();
  ASSERT_EQ(sent.size(), 5u);
  // Compares the whole set of parameters, so an extra one fails the test just as a missing one
  // does.
  EXPECT_EQ(sent[0].queryParameters, (murmel::http::QueryParameters{{"command", "INIT"},
                                                                     {"total_bytes", "1200000"},
                                                                     {"media_type", "video/mp4"},
                                                                     {"media_category", "TWEET_VIDEO"}}));
  // Looks at the raw query, because the parsed parameters above are already decoded and would not
  // show whether the slash was escaped.
  EXPECT_NE(sent[0].query.find("media_type=video%2Fmp4"), std::string::npos) << sent[0].query;
  const std::size_t sizes[] = {500'000, 500'000, 200'000};
  for (int i = 0; i < 3; ++i) {
    const auto& append = sent[1 + i];
    EXPECT_EQ(append.queryValue("command"), "APPEND");
    EXPECT_EQ(append.queryValue("media_id"), "710511363345354753");
    EXPECT_EQ(append.queryValue("segment_index"), std::to_string(i));
    // rfind with position 0 is a test for a prefix; the boundary behind it may vary.
    EXPECT_EQ(append.header("content-type")->rfind("multipart/form-data; boundary=", 0), 0u);
    EXPECT_NE(append.body.find(R"(name="media"; filename="blob")"), std::string::npos);
    EXPECT_NE(append.body.find("application/octet-stream"), std::string::npos);
    // Together with the next line this pins the exact size: a run of that many letters is in the
    // body, but a run one longer is not.
    EXPECT_NE(append.body.find(std::string(sizes[i], 'v')), std::string::npos) << i;
    EXPECT_EQ(append.body.find(std::string(sizes[i] + 1, 'v')), std::string::npos) << i;
  }
  EXPECT_EQ(sent[4].queryParameters, (murmel::http::QueryParameters{
                                         {"command", "FINALIZE"}, {"media_id", "710511363345354753"}, {"allow_async", "true"}}));
  for (const auto& command : sent) {
    EXPECT_EQ(command.method, "POST");
    EXPECT_EQ(command.header("authorization"), "Bearer " + session.settings.bearerToken);
    EXPECT_EQ(command.header("origin"), session.settings.webOrigin());
  }
  // INIT carries everything in its query, so its body is empty even though it is labelled as JSON.
  EXPECT_EQ(sent[0].header("referer"), session.settings.webOrigin());
  EXPECT_EQ(sent[0].header("content-type"), "application/json");
  EXPECT_EQ(sent[0].body, "");
}

TEST_F(UploadTest, ProgressIsToldAfterEachSegment) {
  session.service.enqueue("POST", kUploadPath, Reply::json(uploaded()));
  for (int i = 0; i < 3; ++i) session.service.enqueue("POST", kUploadPath, Reply::empty(204));
  session.service.enqueue("POST", kUploadPath, Reply::json(uploaded()));
  std::vector<std::pair<std::size_t, std::size_t>> told;
  api::MediaUploadOptions options;
  options.clock = &clock;
  // Records by reference into a local. This holds because runUpload returns only after the upload
  // has reported its outcome.
  options.onProgress = [&](std::size_t sent, std::size_t total) { told.emplace_back(sent, total); };
  // Calls the client directly, since the helper builds its own options and has no place for a
  // progress callback.
  auto done = runUpload(session.client.getMediaApi().upload(std::string(1'200'000, 'v'), "video/mp4", api::kTweetVideo,
                                                            options),
                        clock);
  EXPECT_TRUE(done.outcome.ok());
  const std::vector<std::pair<std::size_t, std::size_t>> expected = {
      {500'000, 1'200'000}, {1'000'000, 1'200'000}, {1'200'000, 1'200'000}};
  // The first number is the running total and not the size of the segment, and the last call
  // reports the full size.
  EXPECT_EQ(told, expected);
}

TEST_F(UploadTest, SegmentsQueryValuesAndWhatIsNotSent) {
  // Exactly one segment's worth goes as one APPEND; a reply of 200 to it is no failure.
  session.service.enqueue("POST", kUploadPath, Reply::json(uploaded()));
  session.service.enqueue("POST", kUploadPath, Reply::json("{}", 200));
  session.service.enqueue("POST", kUploadPath, Reply::json(uploaded()));
  EXPECT_EQ(runUpload(upload(std::string(500'000, 'i'), "image/svg+xml"), clock).outcome.value(), "710511363345354753");
  // Three commands show that a file of exactly 500,000 bytes is not followed by an empty second
  // segment.
  auto sent = commands();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].queryValue("segment_index"), "0");
  // Reserved characters of the type are encoded and come back as they were.
  EXPECT_NE(sent[0].query.find("media_type=image%2Fsvg%2Bxml"), std::string::npos) << sent[0].query;
  EXPECT_EQ(sent[0].queryValue("media_type"), "image/svg+xml");

  // Nothing is announced for an empty file or an unknown type; INIT without a body gives no id.
  session.service.clearRequests();
  // An upload with nothing to send ends with an empty value and not with a failure, so callers
  // must check the value as well as catch exceptions.
  EXPECT_EQ(runUpload(upload(""), clock).outcome.value(), std::nullopt);
  EXPECT_EQ(runUpload(upload("data", ""), clock).outcome.value(), std::nullopt);
  EXPECT_EQ(session.service.requestCount(), 0u);
  // Without an id there is nothing to append to, so the upload stops after this one request, again
  // without throwing.
  session.service.enqueue("POST", kUploadPath, Reply::empty(200));
  EXPECT_EQ(runUpload(upload("data"), clock).outcome.value(), std::nullopt);
  EXPECT_EQ(session.service.requestCount(), 1u);
}

// The single command returns true for 204 and false for 200. The complete upload is more lenient
// and carries on after a 200.
TEST_F(UploadTest, AppendFlagIsTheStatus204) {
  auto media = session.client.getMediaApi();
  session.service.enqueue("POST", kUploadPath, Reply::empty(204));
  session.service.enqueue("POST", kUploadPath, Reply::json("{}", 200));
  EXPECT_TRUE(session.run(media.postMediaUploadByAppend("abc", "1", 0)));
  EXPECT_FALSE(session.run(media.postMediaUploadByAppend("abc", "1", 1)));
}

// INIT alone is enough to set the origin and referer, and they stay for later requests of other
// kinds. Code that shares a session between uploads and reads has to expect them. The empty page
// is enough, since only the request is examined.
TEST_F(UploadTest, AfterAnUploadEveryRequestOfTheSessionCarriesTheOrigin) {
  session.service.enqueue("POST", kUploadPath, Reply::json(uploaded()));
  (void)session.run(session.client.getMediaApi().postMediaUploadByInit(api::kTweetImage, "image/png", 10));
  session.service.on("GET", "/i/api/graphql/qUserTweets/UserTweets",
                     Reply::json(testing::envelope::userTweets(testjson::timeline({}))));
  (void)session.run(session.client.getTweetApi().getUserTweets("7", std::nullopt));
  const auto read = session.service.lastRequest();
  EXPECT_EQ(read.header("origin"), session.settings.webOrigin());
  EXPECT_EQ(read.header("referer"), session.settings.webOrigin());
}

// The client asks for the state by sending FINALIZE again, so one loop drives the first reply and
// every later check.
TEST_F(UploadTest, ProcessingStatesDecideTheResult) {
  struct Case {
    const char* name;
    std::vector<std::string> finalizeReplies;
    std::optional<std::string> error;  // text the failure holds; none: the id comes back
    // Counts the first FINALIZE plus one for each further check.
    int finalizes;
    int waitedSeconds;
  };
  // In the last row the state asks for 25 seconds each time. Two waits make 50; a third would
  // reach 75 and pass the limit of 60, so the upload gives up after the third reply without
  // waiting again. Ten replies are queued so that the limit ends it and not an empty queue.
  const std::vector<Case> cases = {
      {"no processing state", {uploaded()}, std::nullopt, 1, 0},
      {"succeeded", {uploaded(state("succeeded"))}, std::nullopt, 1, 0},
      {"failed", {uploaded(state("failed"))}, "Unsupported video format", 1, 0},
      {"pending, in progress, succeeded",
       {uploaded(state("pending", 2)), uploaded(state("in_progress", 3)), uploaded(state("succeeded"))},
       std::nullopt, 3, 5},
      // A poll's reply reports on the medium the first one named.
      {"pending, then succeeded under another id",
       {uploaded(state("pending", 2)), uploaded(state("succeeded"), "999")}, std::nullopt, 2, 2},
      {"pending without a check time waits one second", {uploaded(state("pending")), uploaded(state("succeeded"))},
       std::nullopt, 2, 1},
      {"pending, then failed", {uploaded(state("pending", 5)), uploaded(state("failed"))}, "failed", 2, 5},
      {"a state this client does not know", {uploaded(state("paused"))}, "paused", 1, 0},
      {"stuck in progress past the limit",
       std::vector<std::string>(10, uploaded(state("in_progress", 25))), "did not finish within 60 s", 3, 50},
  };
  // The clock is shared by all cases and keeps its advanced time, but runUpload reports the
  // difference, so the order of the rows does not matter.
  for (const auto& c : cases) {
    ApiSession fresh;
    fresh.service.enqueue("POST", kUploadPath, Reply::json(uploaded()));
    fresh.service.enqueue("POST", kUploadPath, Reply::empty(204));
    for (const auto& reply : c.finalizeReplies) fresh.service.enqueue("POST", kUploadPath, Reply::json(reply));
    // Ten bytes fit into one segment, which matches the single 204 queued between the INIT reply
    // and the FINALIZE replies.
    auto done = runUpload(startUpload(fresh, clock, "tiny video"), clock);
    if (c.error) {
      try {
        // Throws the stored failure. Only MediaUploadError is caught, so a failure of another type
        // leaves the test body and is reported by the framework.
        done.outcome.value();
        ADD_FAILURE() << c.name << ": no failure";
      } catch (const api::MediaUploadError& error) {
        EXPECT_NE(std::string(error.what()).find(*c.error), std::string::npos) << c.name << ": " << error.what();
      }
    } else {
      // Also holds for the row whose last reply names "999", so the id must be kept from an
      // earlier reply and not taken from the latest one.
      EXPECT_EQ(done.outcome.value(), "710511363345354753") << c.name;
    }
    int finalizes = 0;
    for (const auto& r : uploadCommands(fresh)) finalizes += r.queryValue("command") == "FINALIZE" ? 1 : 0;
    EXPECT_EQ(finalizes, c.finalizes) << c.name;
    // The cast drops fractions of a second, so the check is exact only to whole seconds.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(done.waited).count(), c.waitedSeconds) << c.name;
  }
}

}  // namespace
}  // namespace tarvix
