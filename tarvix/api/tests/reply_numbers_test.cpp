// The readers that walk a reply by hand (the user lookup's answers without a user, the check that a
// reply carries data, the trends) read it as the model decoders do: a number beyond what the parser
// holds (an integer beyond 64 bits, a value beyond a double) or a broken character where nothing reads it
// never fails the reply.

#include <gtest/gtest.h>

#include <functional>

#include "api_test_support.h"
#include "tarvix/api/operation_table.h"
#include "tarvix/api/trends.h"

namespace tarvix {
namespace {

namespace http = murmel::http;
using murmel::testing::Reply;
using testing::ApiSession;

// What one reader made of a reply holding `n` where it reads nothing: a summary, or the failure.
struct Reader {
  const char* name;
  std::function<std::string(const std::string& n)> read;
  const char* summary;  // with an ordinary number in its place
};

template <class Call>
std::string summarize(Call call) {
  try {
    return call();
  } catch (const std::exception& error) {
    return std::string("failed: ") + error.what();
  }
}

std::string lookup(const std::string& body) {
  ApiSession session;
  session.service.on("GET", "/i/api/graphql/qUserByScreenName/UserByScreenName", Reply::json(body));
  return summarize([&] {
    const auto reply = session.run(session.client.getUserApi().getUserByScreenName("someone"));
    return std::string(reply.lookup == UserLookup::unavailable ? "unavailable " : "not found ") +
           reply.unavailableReason;
  });
}

std::vector<Reader> readers() {
  return {
      {"user lookup, unavailable",
       [](const std::string& n) {
         return lookup(R"({"data":{"user":{"result":{"__typename":"UserUnavailable","reason":"Suspended","since":)" +
                       n + R"(}}},"trace":[)" + n + "]}");
       },
       "unavailable Suspended"},
      {"user lookup, no user", [](const std::string& n) { return lookup(R"({"data":{"user":{},"count":)" + n + "}}"); },
       "not found "},
      {"users by ids, none",
       [](const std::string& n) {
         ApiSession session;
         session.service.on("GET", "/i/api/graphql/qUsersByRestIds/UsersByRestIds",
                            Reply::json(R"({"data":{"users":[],"total":)" + n + "}}"));
         return summarize([&] {
           return std::to_string(session.run(session.client.getUserApi().getUsersByRestIds({"1"})).data->size()) +
                  " users";
         });
       },
       "0 users"},
      {"a reply checked for data",
       [](const std::string& n) {
         http::Response reply;
         reply.body = R"({"data":{"user":{"result":{"rest_id":)" + n + R"(}}},"extensions":{"cost":)" + n + "}}";
         return summarize([&] {
           api::requireData(reply);
           return std::string("has data");
         });
       },
       "has data"},
      {"trends",
       [](const std::string& n) {
         http::Response reply;
         reply.body = R"({"data":{"timeline":{"timeline":{"instructions":[{"entries":[{"sortIndex":)" + n +
                      R"(,"content":{"itemContent":{"__typename":"TimelineTrend","name":"#Murmel","rank":)" + n +
                      R"(,"trend_metadata":{"meta_description":"12K posts"}}}}]}]}}}})";
         return summarize([&] {
           std::string names;
           for (const GuideTrend& trend : api::trendsOf(reply)) names += trend.name + " ";
           return names;
         });
       },
       "#Murmel "},
  };
}

TEST(ServiceReplies, ANumberBeyondRangeWhereNothingReadsItNeverFailsAReplyReadByHand) {
  for (const Reader& reader : readers()) {
    SCOPED_TRACE(reader.name);
    ASSERT_EQ(reader.read("7"), reader.summary);
    for (const char* n : {"18446744073709551616", "-9223372036854775809", "123456789012345678901234567890", "1e400",
                          "-2.5E+999"}) {
      EXPECT_EQ(reader.read(n), reader.summary) << n;
    }
  }
}

// So too a broken character (half a surrogate pair, a byte that is no UTF-8) in a string nothing reads.
TEST(ServiceReplies, ABrokenCharacterWhereNothingReadsItNeverFailsAReplyReadByHand) {
  for (const Reader& reader : readers()) {
    SCOPED_TRACE(reader.name);
    for (const char* text : {R"("\ud800")", R"("cut \ud83d")", R"("\ude00\ud83d")", "\"na\xFFme\"", "\"euro \xE2\x82\""}) {
      EXPECT_EQ(reader.read(text), reader.summary) << text;
    }
  }
}

}  // namespace
}  // namespace tarvix
