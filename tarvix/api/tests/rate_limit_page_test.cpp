// A home timeline the service answers with its rate-limit notice in place of the tweets (cursors and one
// message prompt, testing/fixtures/real/cuts/home_rate_limited.json): the request fails as the rate
// limit, with the notice's words, instead of passing as an empty page, the end of the timeline.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "api_test_support.h"
#include "tarvix/api_util/api_util.h"
#include "tarvix/serializers/standard_serializers.h"

namespace tarvix {
namespace {

using murmel::testing::Reply;
using testing::ApiSession;

std::string cut(const std::string& name) {
  const char* source = std::getenv("MURMEL_SOURCE_DIR");
  if (source == nullptr) throw std::runtime_error("MURMEL_SOURCE_DIR is not set");
  std::ifstream in(std::string(source) + "/testing/fixtures/real/cuts/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("fixture missing: " + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::string kNotice =
    "Rate limit exceeded You have reached the limit of posts you can see for now. Please wait a few minutes, then try "
    "again.";

TEST(RateLimitPage, TheNoticeInPlaceOfTheTweetsFailsAsTheRateLimitWithTheServicesWords) {
  for (const bool latest : {false, true}) {
    ApiSession session;
    session.service.setFallback(Reply::json(cut("home_rate_limited.json")));
    try {
      auto page = session.run(latest ? session.client.getPostApi().postHomeLatestTimeline("")
                                     : session.client.getPostApi().postHomeTimeline("", {}));
      ADD_FAILURE() << "passed as a page of " << page.data->size() << " tweets";
    } catch (const RateLimitedError& error) {
      EXPECT_EQ(error.serviceText(), kNotice);
      ASSERT_TRUE(error.response());
      EXPECT_EQ(error.response()->statusCode, 200);
      // Its text, as every request error's, quotes nothing of the reply.
      EXPECT_EQ(std::string(error.what()).find("wait a few minutes"), std::string::npos);
    }
  }
}

// The notice counts only where it stands in place of the tweets; prompts of other kinds are no notice.
TEST(RateLimitPage, OtherPromptsAndPagesWithTweetsPassAsPages) {
  const std::string page = cut("home_rate_limited.json");
  const auto replaced = [&page](const std::string& from, const std::string& to) {
    std::string out = page;
    out.replace(out.find(from), from.size(), to);
    return out;
  };
  const std::string tweetEntry = testjson::tweetEntry("tweet-1", testjson::tweet("1", "10"));
  struct Case {
    const char* name;
    std::string body;
    std::size_t tweets;
  };
  const std::vector<Case> cases = {
      {"notice beside a tweet", replaced(R"("entries":[)", R"("entries":[)" + tweetEntry + ","), 1},
      {"another prompt",
       replaced(R"("headerText":"Rate limit exceeded","bodyText":"You have reached the limit of posts you can see for now. Please wait a few minutes, then try again.")",
                R"("headerText":"Turn on notifications","bodyText":"Never miss a post.")"),
       0},
  };
  for (const auto& c : cases) {
    ApiSession session;
    session.service.setFallback(Reply::json(c.body));
    auto result = session.run(session.client.getPostApi().postHomeTimeline("", {}));
    EXPECT_EQ(result.data->size(), c.tweets) << c.name;
    ASSERT_TRUE(result.cursor.bottom) << c.name;
    EXPECT_FALSE(result.cursor.bottom->value.empty()) << c.name;
  }
}

// The wording of the notice varies: the header, the body, or the rich-text form of either.
TEST(RateLimitPage, TheNoticeIsReadFromItsHeaderAndBody) {
  struct Case {
    const char* content;
    std::optional<std::string> words;
  };
  const std::vector<Case> cases = {
      {R"({"headerText":"Rate limit exceeded"})", "Rate limit exceeded"},
      {R"({"bodyText":"Sorry, you are rate limited. Please wait."})", "Sorry, you are rate limited. Please wait."},
      {R"({"headerRichText":{"text":"Limit reached"},"bodyRichText":{"text":"Come back later."}})",
       "Limit reached Come back later."},
      {R"({"headerText":"Who to follow"})", std::nullopt},
      {R"("rate limit")", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string entry = R"({"entryId":"messageprompt-1","sortIndex":"1","content":{"entryType":"TimelineTimelineItem",)"
                              R"("__typename":"TimelineTimelineItem","itemContent":{"itemType":"TimelineMessagePrompt",)"
                              R"("__typename":"TimelineMessagePrompt","content":)" +
                              std::string(c.content) + "}}}";
    auto decoded = standardSerializers().decode<TimelineAddEntry>(entry);
    ASSERT_TRUE(decoded) << c.content << ": " << decoded.error().what();
    EXPECT_EQ(rateLimitNotice({*decoded}), c.words) << c.content;
  }
}

}  // namespace
}  // namespace tarvix
