// The generated endpoint recipe against the fake service: path filling, the request it builds, decoding
// through the registry, and its failures.

#include <gtest/gtest.h>

#include "murmel/testing/fake_service.h"
#include "murmel/testing/main_loop.h"
#include "tarvix/generated/api/endpoint.h"
#include "tarvix/generated/api/tarvix_generated.h"
#include "tarvix/serializers/standard_serializers.h"

namespace tarvix {
namespace {

namespace http = murmel::http;
using murmel::testing::FakeService;
using murmel::testing::Reply;
using murmel::testing::runSync;

// Encoding works on UTF-8 bytes, so "é" becomes two escapes, %C3%A9, while letters, digits and
// "-_.~" pass through. A "%" already in the value is escaped again as %25, and an empty value
// leaves two slashes side by side.
TEST(FillPath, EncodesThePlaceholderAsOneSegment) {
  struct Case {
    const char* value;
    const char* path;
  };
  for (Case c : {
           Case{"Ab-_09.~", "/graphql/Ab-_09.~/UserTweets"},
           Case{"a/b?c%d", "/graphql/a%2Fb%3Fc%25d/UserTweets"},
           Case{"x y#é", "/graphql/x%20y%23%C3%A9/UserTweets"},
           Case{"", "/graphql//UserTweets"},
       }) {
    EXPECT_EQ(fillPath("/graphql/{pathQueryId}/UserTweets", "{pathQueryId}", c.value), c.path) << c.value;
  }
  EXPECT_EQ(fillPath("/1.1/live_video_stream/status/{id}", "{id}", "1/2"), "/1.1/live_video_stream/status/1%2F2");
  // A template without the placeholder comes back as it was and the value is dropped.
  EXPECT_EQ(fillPath("/2/guide.json", "{id}", "x"), "/2/guide.json");
}

// Pins the names and their order, since the next check picks CookieCt0 by its index 1. Using at()
// makes a descriptor without the member fail the test instead of passing as empty.
TEST(StandardSecurity, ListsTheNineDescriptorsInOrder) {
  std::vector<std::string> names;
  for (const auto& d : standardSecurity()) names.push_back(d.at("name"));
  EXPECT_EQ(names, (std::vector<std::string>{"ClientLanguage", "CookieCt0", "ActiveUser", "UserAgent", "CookieAuthToken",
                                             "AuthType", "CsrfToken", "GuestToken", "BearerAuth"}));
  EXPECT_EQ(standardSecurity().back().at("scheme"), "bearer");
  EXPECT_EQ(standardSecurity()[1].at("where"), "");
}

// Gives each test its own fake service and a bare generated client pointed at it.
class EndpointTest : public ::testing::Test {
 protected:
  EndpointTest() : generated(ServiceSettings::pointedAt(service.url())) {}

  // The operation name and both JSON texts are fixed, so tests vary only the query id and the
  // caller's arguments.
  http::RequestOptions read(std::string id, ReadArgs args = {}) {
    return readRequest(*generated.dio(), fillPath("/graphql/{pathQueryId}/Op", "{pathQueryId}", id),
                       graphqlQuery(R"({"count":20})", R"({"f":true})"), std::move(args));
  }

  // The service must be declared before the client: members are initialised in this order and the
  // client's initialiser calls service.url(). Destruction runs in reverse, so the client goes
  // first.
  FakeService service;
  TarvixGenerated generated;
};

// Follows one read from its arguments to what the service received. The escaped path must arrive
// exactly as fillPath made it, with %2F still an escape and not a path separator.
TEST_F(EndpointTest, ReadSendsTheQueryTextsAndOnlyTheCallersHeaders) {
  service.on("GET", "/i/api/graphql/a%2Fb%3Fc%25d/Op", Reply::json(R"({"code":88,"message":"slow down"})"));
  ReadArgs args;
  args.headers.set("x-mine", "1");
  args.extra["note"] = 7;
  auto options = read("a/b?c%d", std::move(args));
  EXPECT_EQ(std::any_cast<int>(options.extra.at("note")), 7);
  // The count of nine shows that the caller's "note" was added next to the standard descriptors
  // and did not displace them. The cast needs the exact stored type, as it does in getAuthInfo.
  EXPECT_EQ(std::any_cast<AuthDescriptors>(options.extra.at(kSecureKey)).size(), 9u);

  auto reply = runSync(sendAndDecode<ServiceError>(generated.dio(), generated.serializers(), options));
  // An ASSERT stops the test here, because the next line dereferences the data.
  ASSERT_TRUE(reply.data);
  EXPECT_EQ(reply.data->code, 88);
  EXPECT_EQ(reply.response.statusCode, 200);

  auto request = service.lastRequest();
  EXPECT_EQ(request.path, "/i/api/graphql/a%2Fb%3Fc%25d/Op");
  EXPECT_EQ(request.queryParameters,
            (http::QueryParameters{{"variables", R"({"count":20})"}, {"features", R"({"f":true})"}}));
  EXPECT_EQ(request.header("x-mine"), "1");
  // No credentials are stored in a bare generated client, so nothing else of ours is sent.
  for (const char* absent : {"authorization", "content-type", "x-csrf-token", "cookie"}) {
    EXPECT_FALSE(request.header(absent)) << absent;
  }
}

// readRequest copies the caller's extras over its own, so the empty list wins. With no descriptors
// left the interceptors have nothing to match, which lets a caller send a request without stored
// credentials.
TEST_F(EndpointTest, CallersSecureEntryReplacesTheDescriptors) {
  ReadArgs args;
  args.extra[kSecureKey] = AuthDescriptors{};
  auto options = read("q", std::move(args));
  EXPECT_TRUE(std::any_cast<AuthDescriptors>(options.extra.at(kSecureKey)).empty());
}

TEST_F(EndpointTest, NullOrEmptyBodyGivesAbsentDataWithTheRealStatus) {
  // Two replies are queued for the same path and taken in turn, so the statuses in the loop must
  // stay in this order.
  service.enqueue("GET", "/i/api/graphql/q/Op", Reply::json("null", 201));
  service.enqueue("GET", "/i/api/graphql/q/Op", Reply::empty(200));
  for (int status : {201, 200}) {
    auto reply = runSync(sendAndDecode<ServiceError>(generated.dio(), generated.serializers(), read("q")));
    EXPECT_FALSE(reply.data);
    EXPECT_EQ(reply.response.statusCode, status);
  }
}

// The body is valid JSON but a string where an object is expected, so the failure comes from
// decoding the model and not from parsing. The status is a plain 200, which is why the kind is
// unknown and not status.
TEST_F(EndpointTest, BodyThatDoesNotDecodeIsAnUnknownErrorWithTheRawReply) {
  // An error entry of another kind than an object (its odd members alone are read as absent).
  const std::string body = R"("eighty-eight")";
  service.on("GET", "/i/api/graphql/q/Op", Reply::json(body));
  try {
    runSync(sendAndDecode<ServiceError>(generated.dio(), generated.serializers(), read("q")));
    // FAIL returns from the test, so a decode that wrongly succeeds cannot pass by skipping the
    // handler.
    FAIL() << "decoded";
  } catch (const http::RequestError& error) {
    EXPECT_EQ(error.kind(), http::ErrorKind::unknown);
    ASSERT_TRUE(error.response());
    EXPECT_EQ(error.response()->body, body);
    EXPECT_EQ(error.response()->statusCode, 200);
    // The cause holds the CodecError that decodeFailure stored, and rethrowing it is how its type
    // can be checked.
    EXPECT_THROW(std::rethrow_exception(error.cause()), CodecError);
  }
}

// 429 lies outside the accepted 200 to 299, so the client raises the error before any decoding.
// That leaves no codec error to carry, hence the empty cause.
TEST_F(EndpointTest, FailedStatusIsTheClientsErrorAndNeverDecoded) {
  service.on("GET", "/i/api/graphql/q/Op", Reply::rateLimited(1704070000));
  try {
    runSync(sendAndDecode<ServiceError>(generated.dio(), generated.serializers(), read("q")));
    FAIL() << "no error";
  } catch (const http::RequestError& error) {
    EXPECT_EQ(error.kind(), http::ErrorKind::status);
    EXPECT_EQ(error.response()->statusCode, 429);
    EXPECT_FALSE(error.cause());
  }
}

// Compares the whole body text, so a change in member order or spacing fails as well. The "{}"
// reply is decoded too, and it has to pass as a ServiceError although it has neither code nor
// message.
TEST_F(EndpointTest, WriteSendsTheEncodedModelAsJson) {
  service.on("POST", "/i/api/graphql/w/Write", Reply::json("{}"));
  ServiceError model;
  model.code = 5;
  model.message = "hi";
  auto options = writeRequestFor(*generated.dio(), fillPath("/graphql/{pathQueryId}/Write", "{pathQueryId}", "w"),
                                 generated.serializers(), model);
  runSync(sendAndDecode<ServiceError>(generated.dio(), generated.serializers(), options));
  auto request = service.lastRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.header("content-type"), "application/json");
  EXPECT_EQ(request.body, R"({"code":5,"message":"hi"})");
}

// Checks the options without sending anything. 299 and 300 sit on either side of the upper limit,
// showing that the accepted range includes its end.
TEST(TarvixGenerated, StartsWithItsBaseOptionsAndTheFourAuthInterceptors) {
  TarvixGenerated generated(ServiceSettings::defaults());
  const auto& options = generated.dio()->options();
  EXPECT_EQ(options.baseUrl, "https://x.com/i/api");
  EXPECT_EQ(options.connectTimeout, std::chrono::seconds(5));
  EXPECT_EQ(options.receiveTimeout, std::chrono::seconds(3));
  EXPECT_TRUE(options.followRedirects);
  EXPECT_EQ(options.maxRedirects, 5);
  EXPECT_TRUE(options.headers.empty());
  EXPECT_TRUE(options.validateStatus(299));
  EXPECT_FALSE(options.validateStatus(300));
  EXPECT_EQ(generated.dio()->interceptors().size(), 4u);
}

// One URL has to replace every host, with the port kept in the origins and dropped from the cookie
// domain. The bearer token stays the default one, and an address without a scheme is refused.
TEST(ServiceSettings, PointsEveryHostAtALocalServer) {
  auto local = ServiceSettings::pointedAt("http://127.0.0.1:8080");
  EXPECT_EQ(local.webRoot(), "http://127.0.0.1:8080/");
  EXPECT_EQ(local.home(), "http://127.0.0.1:8080/home");
  EXPECT_EQ(local.apiBase(), "http://127.0.0.1:8080/i/api");
  EXPECT_EQ(local.uploadOrigin(), "http://127.0.0.1:8080");
  EXPECT_EQ(local.cookieDomain, ".127.0.0.1");
  EXPECT_EQ(local.bearerToken, ServiceSettings::defaults().bearerToken);
  EXPECT_THROW((void)ServiceSettings::pointedAt("127.0.0.1:8080"), std::invalid_argument);

  auto real = ServiceSettings::defaults();
  EXPECT_EQ(real.apiBase(), "https://x.com/i/api");
  EXPECT_EQ(real.cookieDomain, ".x.com");
  EXPECT_EQ(real.bearerToken.size(), 104u);

  {
    // The variable is pointed at this URL only within the block, which shows that fromEnvironment
    // reads it on each call.
    murmel::testing::ScopedServiceUrl pointed("http://127.0.0.1:9");
    EXPECT_EQ(ServiceSettings::fromEnvironment().webRoot(), "http://127.0.0.1:9/");
  }
  // This holds only if the variable is unset or empty outside the block, so a test run started
  // with it set fails here.
  EXPECT_EQ(ServiceSettings::fromEnvironment(), ServiceSettings::defaults());
}

}  // namespace
}  // namespace tarvix
