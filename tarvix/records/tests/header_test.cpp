// ApiUtilsHeader: how each field is read from a reply's headers, and its failures.

#include <gtest/gtest.h>

#include <map>

#include "tarvix/records/header.h"
#include "tarvix/runtime/errors.h"

namespace tarvix {
namespace {

using murmel::http::Headers;

// A full set of the headers buildHeader reads, with changes applied on top. Overrides go in before
// removals, so a name given in both ends up absent. Each call returns a new object, which the
// identity test below depends on.
std::shared_ptr<const Headers> serviceHeaders(std::initializer_list<Headers::Entry> overrides = {},
                                              std::initializer_list<const char*> removed = {}) {
  Headers headers{{"x-connection-hash", "abc"},   {"x-content-type-options", "nosniff"},
                  {"x-frame-options", "SAMEORIGIN"}, {"x-rate-limit-limit", "500"},
                  {"x-rate-limit-remaining", "499"}, {"x-rate-limit-reset", "1704067200"},
                  {"x-response-time", "12"},       {"x-tfe-preserve-body", "true"},
                  {"x-transaction-id", "t1"},      {"x-twitter-response-tags", "BouncerCompliant"},
                  {"x-xss-protection", "0"}};
  // set() replaces the default value; add() would leave two values under one name, which
  // buildHeader rejects.
  for (const auto& [name, value] : overrides) headers.set(name, value);
  for (const char* name : removed) headers.remove(name);
  return std::make_shared<const Headers>(std::move(headers));
}

TEST(ApiUtilsHeader, ReadsEveryField) {
  // The override is spelled in mixed case and still replaces the default 499, so header names
  // match without regard to case.
  auto raw = serviceHeaders({{"X-Rate-Limit-Remaining", "7"}});
  auto header = buildHeader(raw);
  // Compares the pointers: the header keeps the very object it was read from, not a copy.
  EXPECT_EQ(header.raw, raw);
  EXPECT_EQ(header.connectionHash, "abc");
  EXPECT_EQ(header.contentTypeOptions, "nosniff");
  EXPECT_EQ(header.frameOptions, "SAMEORIGIN");
  EXPECT_EQ(header.rateLimitLimit, 500);
  EXPECT_EQ(header.rateLimitRemaining, 7);
  EXPECT_EQ(header.rateLimitReset, 1704067200);
  EXPECT_EQ(header.responseTime, 12);
  EXPECT_TRUE(header.tfePreserveBody);
  EXPECT_EQ(header.transactionId, "t1");
  EXPECT_EQ(header.twitterResponseTags, "BouncerCompliant");
  EXPECT_EQ(header.xssProtection, 0);
}

TEST(ApiUtilsHeader, IntegersAreZeroWhenMissingOrNotWholeIntegers) {
  struct Case {
    std::optional<const char*> value;
    std::int64_t expected;
  };
  // A number must fill the whole value apart from surrounding spaces: " 5 " gives 5, but "1;
  // mode=block" gives 0 and not 1. 9223372036854775808 is one above the largest int64 and gives 0
  // instead of being clamped. The nullopt case removes the header altogether.
  for (Case c : {Case{"0", 0}, Case{std::nullopt, 0}, Case{"1; mode=block", 0}, Case{"", 0}, Case{"+42", 42},
                 Case{"-3", -3}, Case{"9223372036854775808", 0}, Case{" 5 ", 5}}) {
    for (const char* name : {"x-rate-limit-limit", "x-rate-limit-remaining", "x-rate-limit-reset", "x-response-time"}) {
      auto raw = c.value ? serviceHeaders({{name, *c.value}}) : serviceHeaders({}, {name});
      const ApiUtilsHeader header = buildHeader(raw);
      const std::map<std::string, std::int64_t> read = {{"x-rate-limit-limit", header.rateLimitLimit},
                                                        {"x-rate-limit-remaining", header.rateLimitRemaining},
                                                        {"x-rate-limit-reset", header.rateLimitReset},
                                                        {"x-response-time", header.responseTime}};
      EXPECT_EQ(read.at(name), c.expected) << name << ": " << c.value.value_or("(absent)");
      // The "=" and "," enclose the number, so an expected 5 is not found inside "=500,".
      EXPECT_NE(header.toString().find("=" + std::to_string(c.expected) + ","), std::string::npos) << header.toString();
    }
  }
  // Checked apart from the loop because its value often carries a mode suffix; the leading 1 is
  // not picked out.
  EXPECT_EQ(buildHeader(serviceHeaders({{"x-xss-protection", "1; mode=block"}})).xssProtection, 0);
}

TEST(ApiUtilsHeader, PreserveBodyIsTrueOnlyForLowerCaseTrue) {
  EXPECT_FALSE(buildHeader(serviceHeaders({{"x-tfe-preserve-body", "TRUE"}})).tfePreserveBody);
  // A missing header reads as false and does not fail.
  EXPECT_FALSE(buildHeader(serviceHeaders({}, {"x-tfe-preserve-body"})).tfePreserveBody);
}

TEST(ApiUtilsHeader, RepeatedHeaderFails) {
  // Works on a copy because the shared headers are const. add() keeps the default 500 beside 600,
  // and the read throws instead of choosing one.
  Headers headers = *serviceHeaders();
  headers.add("x-rate-limit-limit", "600");
  EXPECT_THROW((void)buildHeader(std::make_shared<const Headers>(headers)), murmel::http::MultipleHeaderValues);
}

TEST(ApiUtilsHeader, EqualityComparesTheRawHeadersByIdentity) {
  auto raw = serviceHeaders();
  EXPECT_EQ(buildHeader(raw), buildHeader(raw));
  EXPECT_EQ(hashValue(buildHeader(raw)), hashValue(buildHeader(raw)));
  // The second set has the same names and values but is another object, which is enough to make
  // the headers unequal.
  EXPECT_NE(buildHeader(raw), buildHeader(serviceHeaders()));
  // The round trip has to carry the raw pointer along, or the rebuilt header would differ.
  EXPECT_EQ(buildHeader(raw).toBuilder().build(), buildHeader(raw));
}

TEST(ApiUtilsHeader, TextFormShowsNoHeaderValues) {
  // No parsed field holds set-cookie, so its value could reach the text only if the raw headers
  // were printed. Parsed fields such as rateLimitRemaining do appear.
  auto raw = serviceHeaders({{"set-cookie", "ct0=secretvalue; Path=/"}});
  auto text = buildHeader(raw).toString();
  EXPECT_TRUE(text.starts_with("ApiUtilsHeader {")) << text;
  EXPECT_NE(text.find("rateLimitRemaining=499"), std::string::npos);
  EXPECT_EQ(text.find("secretvalue"), std::string::npos);
}

}  // namespace
}  // namespace tarvix
