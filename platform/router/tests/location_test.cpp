/*
 * Pins down how text becomes a path with query parameters and back, and how path patterns are
 * matched and filled. Parsing decodes and tidies its input, so writing it back gives a normal form
 * that can differ from the text. Patterns decode values on match and encode them on fill.
 */
#include <gtest/gtest.h>

#include "murmel/router/location.h"
#include "murmel/router/path_pattern.h"

namespace murmel::router {
namespace {

TEST(Location, ParsesAndWritesBack) {
  struct Case {
    const char* text;
    const char* path;
    QueryParameters query;
    const char* written;
  };
  // The path gains a leading slash and loses trailing ones, the fragment is dropped, and a bare
  // flag becomes an empty value. A percent sign without two hex digits stays literal: %zz%4 is
  // read as it stands, then written as %25zz%254 because the percent signs themselves get escaped.
  const std::vector<Case> cases{
      {"/a/splash?transition=fade&redirect=null", "/a/splash", {{"transition", "fade"}, {"redirect", "null"}},
       "/a/splash?transition=fade&redirect=null"},
      {"/", "/", {}, "/"},
      {"", "/", {}, "/"},
      {"a/b/", "/a/b", {}, "/a/b"},
      {"/a//", "/a", {}, "/a"},
      {"/s?query=a+b%20c&flag", "/s", {{"query", "a b c"}, {"flag", ""}}, "/s?query=a+b+c&flag="},
      {"/w?initialUrl=https%3A%2F%2Fx.com%2Fi%3Fa%3D1#top", "/w", {{"initialUrl", "https://x.com/i?a=1"}},
       "/w?initialUrl=https%3A%2F%2Fx.com%2Fi%3Fa%3D1"},
      {"/p?bad=%zz%4", "/p", {{"bad", "%zz%4"}}, "/p?bad=%25zz%254"},
  };
  for (const auto& c : cases) {
    const Location location = Location::parse(c.text);
    EXPECT_EQ(location.path, c.path) << c.text;
    EXPECT_EQ(location.query, c.query) << c.text;
    EXPECT_EQ(location.toString(), c.written) << c.text;
  }
}

TEST(Location, FirstQueryValueWins) {
  const Location location = Location::parse("/x?a=1&a=2");
  EXPECT_EQ(location.queryParameter("a"), "1");
  EXPECT_EQ(location.queryParameter("b"), std::nullopt);
}

TEST(Location, ComponentsEncodeEverythingButUnreserved) {
  EXPECT_EQ(encodeComponent("a b/c?d=é~._-"), "a%20b%2Fc%3Fd%3D%C3%A9~._-");
  EXPECT_EQ(encodeQueryComponent("a b"), "a+b");
  // A plus stays a plus by default; it turns into a space when the second argument is true, as in
  // the next check.
  EXPECT_EQ(decodeComponent("a%20b%2Fc%C3%A9+"), "a b/cé+");
  EXPECT_EQ(decodeComponent("a+b", true), "a b");
}

TEST(Location, JoinsPaths) {
  EXPECT_EQ(joinPaths("/", "a"), "/a");
  EXPECT_EQ(joinPaths("/a", "splash"), "/a/splash");
  EXPECT_EQ(joinPaths("/a/", "user/:id"), "/a/user/:id");
  // An absolute second path replaces the first instead of being appended.
  EXPECT_EQ(joinPaths("/a", "/abs"), "/abs");
  EXPECT_EQ(joinPaths("/a", ""), "/a");
}

TEST(PathPattern, MatchesWholePathsOnly) {
  const PathPattern pattern("/a/user/:userId/status/:id");
  EXPECT_EQ(pattern.parameterNames(), (std::vector<std::string>{"userId", "id"}));
  const auto found = pattern.match("/a/user/b%20b/status/42");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->at("userId"), "b b");
  EXPECT_EQ(found->at("id"), "42");
  EXPECT_FALSE(pattern.match("/a/user/bob/status").has_value());
  EXPECT_FALSE(pattern.match("/a/user/bob/status/42/share").has_value());
  EXPECT_FALSE(pattern.match("/a/User/bob/status/42").has_value());
  EXPECT_FALSE(pattern.match("/a/user//status/42").has_value()) << "a parameter needs a segment";
}

TEST(PathPattern, FillsEncodedParametersAndNamesAMissingOne) {
  const PathPattern pattern("/a/user/:screenName");
  // The slash inside the value becomes %2F, so the value stays one segment and adds no level to
  // the path.
  EXPECT_EQ(pattern.fill({{"screenName", "a/b c"}}), "/a/user/a%2Fb%20c");
  EXPECT_EQ(PathPattern("/").fill({}), "/");
  try {
    (void)pattern.fill({});
    FAIL() << "a missing parameter must fail";
  } catch (const LocationError& error) {
    EXPECT_NE(std::string(error.what()).find("screenName"), std::string::npos);
  }
}

}  // namespace
}  // namespace murmel::router
