// The client against the fake service: status rules, redirects, URLs and query encoding, bodies,
// time-outs on the fake clock, cancellation and the interceptor chain.

#include <gtest/gtest.h>

#include <type_traits>

#include "murmel/http/client.h"
#include "murmel/http/shared_client.h"
#include "murmel/testing/fake_clock.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/main_loop.h"

namespace murmel::http {
namespace {

using testing::FakeService;
using testing::Reply;
using testing::runSync;

// Runs the task to its end and returns the kind of the RequestError it threw; other exceptions
// pass through to the test. If the task succeeds, the failure is recorded and `unknown` is
// returned merely to have a value. A test that expects `unknown` therefore still fails, through
// the recorded failure.
ErrorKind failureKind(async::Task<Response> task) {
  try {
    runSync(std::move(task));
  } catch (const RequestError& error) {
    return error.kind();
  }
  ADD_FAILURE() << "request did not fail";
  return ErrorKind::unknown;
}

std::shared_ptr<HttpClient> sharedStyleClient(const FakeService& service) {
  auto client = HttpClient::create();
  applySharedClientDefaults(client);
  // Set after the shared defaults, so that the requests go to the fake service whatever the
  // defaults put here.
  client->options().baseUrl = service.url();
  return client;
}

// The first test of the file, so that its request is the process's first connection: it is made while
// a worker loads GIO's proxy and TLS modules, and must neither wait for ever nor fail.
TEST(SharedClient, TheFirstRequestWhileAWorkerLoadsTheNetworkModulesSucceeds) {
  FakeService service;
  auto client = sharedStyleClient(service);
  service.on("GET", "/", Reply::html("<html></html>"));
  prepareNetworkModules();
  EXPECT_EQ(runSync(client->get("/")).statusCode, 200);
  prepareNetworkModules();  // again: nothing left to load
  EXPECT_EQ(runSync(client->get("/")).statusCode, 200);
}

// GCC 12 destroys an aggregate temporary made in a co_await statement twice (a `{}` argument or an `= {}`
// default of a task's parameter), which frees whatever the options hold twice. The options of a call are
// therefore no aggregates, and a request whose options are a temporary of its co_await statement is whole.
async::Task<Response> getWithTemporaryOptions(std::shared_ptr<HttpClient> client) {
  QueryParameters page{{"page", "2"}};  // a braced list here does not even compile with GCC 12
  co_return co_await client->get("/echo", Options(), std::move(page));
}

TEST(HttpOptions, AreSafeAsTemporariesInACoAwaitStatement) {
  // These stop the build as soon as a change, such as dropping a constructor, turns either type
  // back into an aggregate.
  static_assert(!std::is_aggregate_v<Options>);
  static_assert(!std::is_aggregate_v<RequestOptions>);
  FakeService service;
  service.on("GET", "/echo", Reply::json("{}"));
  auto client = HttpClient::create();
  client->options().baseUrl = service.url();
  // Set on the client and not on the call. Its arrival shows that the client's headers were merged
  // with the temporary, empty options of the request.
  client->options().headers.set("X-Client", "murmel");
  EXPECT_EQ(runSync(getWithTemporaryOptions(client)).statusCode, 200);
  EXPECT_EQ(service.lastRequest().header("x-client"), "murmel");
  EXPECT_EQ(service.lastRequest().query, "page=2");
}

TEST(SharedClient, AcceptsStatusesFrom200To399AndReturnsRedirectsUnfollowed) {
  FakeService service;
  auto client = sharedStyleClient(service);
  // A 1xx status never ends an HTTP exchange, so 199 is checked on the rule itself.
  EXPECT_FALSE(client->options().validateStatus(199));

  struct Case {
    int status;
    bool passes;
  };
  // 399 and 400 are the two sides of the upper limit.
  for (Case c : {Case{200, true}, Case{399, true}, Case{400, false}, Case{404, false}}) {
    service.on("GET", "/s" + std::to_string(c.status), Reply::code(c.status));
    auto task = client->get("/s" + std::to_string(c.status));
    if (c.passes) {
      EXPECT_EQ(runSync(std::move(task)).statusCode, c.status);
    } else {
      EXPECT_EQ(failureKind(std::move(task)), ErrorKind::status) << c.status;
    }
  }

  service.on("GET", "/moved", Reply::redirect(service.url("/target")));
  service.on("GET", "/target", Reply::json("{}"));
  Response moved = runSync(client->get("/moved"));
  EXPECT_EQ(moved.statusCode, 302);
  // The flag says that a redirect was followed, not that the reply is one. It is false here
  // despite the 302, and true in FollowsAtMostMaxRedirects, where the final reply is a 200.
  EXPECT_FALSE(moved.isRedirect);
  // The last path the service saw is still "/moved", so "/target" was never asked for.
  EXPECT_EQ(service.requests().back().path, "/moved");
}

TEST(SharedClient, SendsExactlyItsUserAgentAsDefaultHeader) {
  FakeService service;
  auto client = sharedStyleClient(service);
  // The count comes first: checking the user agent alone would not notice a second default header
  // going out with the requests.
  ASSERT_EQ(client->options().headers.size(), 1u);
  service.on("GET", "/", Reply::html("<html></html>"));
  runSync(client->get("/"));
  EXPECT_EQ(service.lastRequest().header("user-agent"), std::string(kSharedUserAgent));
  EXPECT_EQ(client->options().connectTimeout, std::chrono::seconds(30));
  EXPECT_EQ(client->options().receiveTimeout, std::chrono::seconds(30));
}

// A refused status must not lose the reply. Status, headers and body all stay readable from the
// error, so a caller can still look up the rate-limit header of a 429.
TEST(Client, StatusErrorCarriesTheReply) {
  FakeService service;
  service.on("GET", "/limited", Reply::rateLimited(1704070000));
  auto client = HttpClient::create({.baseUrl = service.url()});
  try {
    runSync(client->get("/limited"));
    FAIL() << "no error";
  } catch (const RequestError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::status);
    ASSERT_TRUE(error.response());
    EXPECT_EQ(error.response()->statusCode, 429);
    EXPECT_EQ(error.response()->headers->get("x-rate-limit-reset"), "1704070000");
    EXPECT_NE(error.response()->body.find("Rate limit exceeded"), std::string::npos);
  }
}

TEST(Client, FollowsAtMostMaxRedirects) {
  FakeService service;
  // Each page points to the next, /r1 to /r2 and so on up to /r6 to /r7, so the starting page sets
  // the number of redirects: five from /r2, six from /r1.
  for (int i = 1; i <= 6; ++i) {
    service.on("GET", "/r" + std::to_string(i), Reply::redirect("/r" + std::to_string(i + 1)));
  }
  service.on("GET", "/r7", Reply::json(R"({"ok":true})"));
  auto client = HttpClient::create({.baseUrl = service.url(), .followRedirects = true, .maxRedirects = 5});

  Response five = runSync(client->get("/r2"));  // r2..r6: five redirects, then the page
  EXPECT_EQ(five.statusCode, 200);
  EXPECT_TRUE(five.isRedirect);
  ASSERT_EQ(five.redirects.size(), 5u);
  // The service sent the relative "/r7"; the recorded location is already resolved to a full URL.
  EXPECT_EQ(five.redirects.back().location, service.url("/r7"));
  EXPECT_EQ(five.realUri, service.url("/r7"));

  try {
    runSync(client->get("/r1"));
    FAIL() << "six redirects were followed";
  } catch (const RequestError& error) {
    // Too many redirects is no status error, although a 302 reply comes with it for the caller to
    // inspect.
    EXPECT_EQ(error.kind(), ErrorKind::unknown);
    ASSERT_TRUE(error.response());
    EXPECT_EQ(error.response()->statusCode, 302);
  }
}

TEST(Client, RedirectToAnotherOriginDropsCredentials) {
  FakeService service;
  FakeService other;
  // A full URL on the second service. Url::sameOrigin compares scheme, host and port, so a
  // different port alone already makes another origin.
  service.on("GET", "/go", Reply::redirect(other.url("/landing")));
  other.on("GET", "/landing", Reply::json("{}"));
  auto client = HttpClient::create({.baseUrl = service.url()});
  Options options;
  options.headers = Headers{{"authorization", "Bearer secret"}, {"cookie", "auth_token=secret"}, {"x-keep", "1"}};
  runSync(client->get("/go", options));
  ASSERT_EQ(other.requestCount(), 1u);
  auto landing = other.lastRequest();
  EXPECT_FALSE(landing.header("authorization"));
  EXPECT_FALSE(landing.header("cookie"));
  // Only the credentials are dropped. An ordinary header must survive the hop, or the test would
  // also pass for a client that cleared them all.
  EXPECT_EQ(landing.header("x-keep"), "1");
}

// A 303 tells the client to fetch the new address with GET. The JSON of the POST must not travel
// on to "/done", so both the method and the empty body are checked.
TEST(Client, PostFollows303AsGetWithoutBody) {
  FakeService service;
  service.on("POST", "/submit", Reply::redirect("/done", 303));
  service.on("GET", "/done", Reply::json("{}"));
  auto client = HttpClient::create({.baseUrl = service.url()});
  Response done = runSync(client->post("/submit", Body::json(R"({"a":1})")));
  EXPECT_EQ(done.statusCode, 200);
  auto last = service.lastRequest();
  EXPECT_EQ(last.method, "GET");
  EXPECT_TRUE(last.body.empty());
}

TEST(Client, EncodesQueryTextsAsUtf8PercentEscapes) {
  FakeService service;
  service.on("GET", "/i/api/graphql/q/Op", Reply::json("{}"));
  // The base has a path of its own. "/graphql/q/Op" is appended to it and gives
  // "/i/api/graphql/q/Op", although it starts with a slash.
  auto client = HttpClient::create({.baseUrl = service.url() + "/i/api"});
  // Holds the characters that would break an unescaped query: '&' and '=' would split the value,
  // and the space and the Japanese text are not allowed as they stand.
  std::string variables = R"({"rawQuery":"a b & c=d","lang":"日本"})";
  runSync(client->get("/graphql/q/Op", {}, {{"variables", variables}, {"features", "null"}}));
  auto request = service.lastRequest();
  EXPECT_EQ(request.path, "/i/api/graphql/q/Op");
  EXPECT_EQ(request.queryValue("variables"), variables);
  EXPECT_EQ(request.queryValue("features"), "null");
  EXPECT_EQ(request.query.find(' '), std::string::npos);
  // E6 97 A5 are the UTF-8 bytes of the first Japanese character. The raw query is searched
  // because queryValue gives the decoded text and would hide how it was sent.
  EXPECT_NE(request.query.find("%E6%97%A5"), std::string::npos);
}

TEST(Client, SendsUrlEncodedAndMultipartForms) {
  FakeService service;
  service.on("POST", "/form", Reply::json("{}"));
  auto client = HttpClient::create({.baseUrl = service.url()});

  runSync(client->post("/form", Body::form({{"user_id", "12"}, {"note", "a b&c"}})));
  auto urlEncoded = service.lastRequest();
  EXPECT_EQ(urlEncoded.header("content-type"), "application/x-www-form-urlencoded");
  // The form uses the same escapes as a query: a space becomes "%20" and not "+", and the '&'
  // inside the note becomes "%26", so it does not start a new field.
  EXPECT_EQ(urlEncoded.body, "user_id=12&note=a%20b%26c");

  FormData form;
  // The content starts with a zero byte. Without the explicit length of 3 the string would end
  // there and be empty, and the search for it below would match any body.
  form.addField("media_id", "77").addFile("media", FormFile{"clip.bin", "video/mp4", std::string("\0\x01\x02", 3)});
  runSync(client->post("/form", Body::multipart(form)));
  auto multipart = service.lastRequest();
  auto type = multipart.header("content-type").value_or("");
  EXPECT_TRUE(type.starts_with("multipart/form-data; boundary=")) << type;
  // The blank line ends the headers of the part; the value has to follow it directly.
  EXPECT_NE(multipart.body.find("name=\"media_id\"\r\n\r\n77"), std::string::npos);
  EXPECT_NE(multipart.body.find("filename=\"clip.bin\""), std::string::npos);
  EXPECT_NE(multipart.body.find(std::string("\0\x01\x02", 3)), std::string::npos);
}

// Three cases fix the rule: no body at all and the JSON literal null with white space around it
// both read as null, while an empty object is data.
TEST(Client, EmptyAndNullBodiesReadAsNull) {
  FakeService service;
  service.on("GET", "/empty", Reply::empty());
  service.on("GET", "/null", Reply::json(" null\n"));
  service.on("GET", "/data", Reply::json("{}"));
  auto client = HttpClient::create({.baseUrl = service.url()});
  EXPECT_TRUE(runSync(client->get("/empty")).bodyIsNull());
  EXPECT_TRUE(runSync(client->get("/null")).bodyIsNull());
  EXPECT_FALSE(runSync(client->get("/data")).bodyIsNull());
}

TEST(Client, ReceiveTimeoutRunsOnTheInjectedClock) {
  testing::FakeClock clock;
  FakeService service;
  service.on("GET", "/slow", Reply::held());
  // The connect time-out ends once the request is written; only the receive time-out is left then.
  auto client = HttpClient::create({.baseUrl = service.url(), .connectTimeout = std::chrono::seconds(5),
                                    .receiveTimeout = std::chrono::seconds(20)});
  client->setClock(&clock);

  std::optional<async::Outcome<Response>> outcome;
  // Started without waiting. runSync would sit here until the reply came, and nobody would be left
  // to move the fake clock.
  async::start(client->get("/slow"), std::function<void(async::Outcome<Response>)>(
                                         [&](async::Outcome<Response> o) { outcome.emplace(std::move(o)); }));
  // The clock may move only once the service holds the request. Advanced earlier, the time could
  // be charged to the connect time-out instead.
  ASSERT_TRUE(testing::runUntil([&] { return service.heldCount() == 1; }));
  // One millisecond short of the 20 seconds, and far beyond the 5 seconds for connecting, so a
  // connect time-out that was left running would show here.
  clock.advance(std::chrono::milliseconds(19999));
  // Lets a time-out that fired too early reach `outcome` before it is checked.
  testing::runUntilIdle();
  EXPECT_FALSE(outcome);
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(testing::runUntil([&] { return outcome.has_value(); }));
  ASSERT_FALSE(outcome->ok());
  try {
    std::rethrow_exception(outcome->error());
  } catch (const RequestError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::timeout);
    // No part of a reply had arrived, so there is none to carry.
    EXPECT_FALSE(error.response());
  }
}

TEST(Client, CancelTokenStopsARequestInFlightAndBeforeItStarts) {
  FakeService service;
  service.on("GET", "/slow", Reply::held());
  auto client = HttpClient::create({.baseUrl = service.url()});
  auto token = CancelToken::create();

  std::optional<async::Outcome<Response>> outcome;
  async::start(client->get("/slow", {}, {}, token), std::function<void(async::Outcome<Response>)>(
                                                         [&](async::Outcome<Response> o) { outcome.emplace(std::move(o)); }));
  // Cancelling before the request has reached the service would test the other case, the one at
  // the end.
  ASSERT_TRUE(testing::runUntil([&] { return service.heldCount() == 1; }));
  token->cancel("user left");
  ASSERT_TRUE(testing::runUntil([&] { return outcome.has_value(); }));
  try {
    std::rethrow_exception(outcome->error());
  } catch (const RequestError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::cancel);
    // The reason given to the token becomes the message of the error.
    EXPECT_EQ(error.message(), "user left");
  }

  auto count = service.requestCount();
  // A cancelled token stays cancelled. A second request with it fails before anything is sent,
  // which the unchanged request count proves.
  EXPECT_EQ(failureKind(client->get("/slow", {}, {}, token)), ErrorKind::cancel);
  EXPECT_EQ(service.requestCount(), count);
}

TEST(Client, RefusedConnectionIsAConnectionError) {
  std::string url;
  {
    // The service lives only inside this block. Once it is destroyed, its URL points to a port
    // where nobody listens, which gives a refused connection without relying on a fixed port.
    FakeService gone;
    url = gone.url();
  }
  auto client = HttpClient::create({.baseUrl = url});
  EXPECT_EQ(failureKind(client->get("/")), ErrorKind::connection);
}

TEST(Client, InvalidUrlIsAnUnknownError) {
  auto client = HttpClient::create();
  // The text has no scheme and no host, so there is nothing to connect to, and the kind differs
  // from that of a refused connection.
  EXPECT_EQ(failureKind(client->get("not a url")), ErrorKind::unknown);
}

// Records the order in which the chain's steps run.
class Tracing : public Interceptor {
 public:
  // Keeps a reference to the caller's vector, so the vector must outlive the client that holds
  // this interceptor.
  Tracing(std::string name, std::vector<std::string>& trace) : name_(std::move(name)), trace_(trace) {}
  async::Task<RequestOptions> onRequest(RequestOptions options) override {
    trace_.push_back(name_ + ".request");
    // Appends to what earlier steps wrote instead of replacing it, so the header itself shows the
    // order: "a" then "b" arrives as "ab".
    options.headers.set("x-trace", options.headers.get("x-trace").value_or("") + name_);
    co_return options;
  }
  async::Task<Response> onResponse(Response response) override {
    trace_.push_back(name_ + ".response");
    co_return response;
  }
  async::Task<std::optional<Response>> onError(RequestError) override {
    trace_.push_back(name_ + ".error");
    // No reply means that the error is not settled and goes on to the next interceptor.
    co_return std::nullopt;
  }

 private:
  std::string name_;
  std::vector<std::string>& trace_;
};

class Rejecting : public Interceptor {
 public:
  // Has no co_return and so is no coroutine: the exception leaves the call itself, before there is
  // a task to await. The client has to catch it there too.
  async::Task<RequestOptions> onRequest(RequestOptions) override { throw std::runtime_error("no"); }
};

class Resolving : public Interceptor {
 public:
  async::Task<std::optional<Response>> onError(RequestError error) override {
    Response substitute;
    // A status the fake service is never told to send, so a test can tell this reply from a real
    // one.
    substitute.statusCode = 299;
    substitute.requestOptions = error.requestOptions();
    co_return substitute;
  }
};

// Covers three paths with one trace: a good reply, a refused status and a request step that
// throws. All steps run in the order of adding; replies and errors do not go through the chain
// backwards.
TEST(Client, InterceptorsRunInOrderOnEveryPath) {
  FakeService service;
  service.on("GET", "/ok", Reply::json("{}"));
  service.on("GET", "/bad", Reply::code(500));
  std::vector<std::string> trace;
  auto client = HttpClient::create({.baseUrl = service.url()});
  client->addInterceptor(std::make_shared<Tracing>("a", trace));
  client->addInterceptor(std::make_shared<Tracing>("b", trace));

  runSync(client->get("/ok"));
  EXPECT_EQ(service.lastRequest().header("x-trace"), "ab");
  EXPECT_EQ(trace, (std::vector<std::string>{"a.request", "b.request", "a.response", "b.response"}));

  trace.clear();
  EXPECT_EQ(failureKind(client->get("/bad")), ErrorKind::status);
  EXPECT_EQ(trace, (std::vector<std::string>{"a.request", "b.request", "a.error", "b.error"}));

  trace.clear();
  // Added last, so the request steps of "a" and "b" have already run when it throws. Both still
  // get to see the error, although nothing was sent.
  client->addInterceptor(std::make_shared<Rejecting>());
  auto count = service.requestCount();
  try {
    runSync(client->get("/ok"));
    FAIL() << "no error";
  } catch (const RequestError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::unknown);
    // The std::runtime_error is wrapped, not lost: it stays available as the cause.
    EXPECT_TRUE(error.cause());
  }
  EXPECT_EQ(service.requestCount(), count);
  EXPECT_EQ(trace, (std::vector<std::string>{"a.request", "b.request", "a.error", "b.error"}));
}

TEST(Client, AnErrorStepMayEndTheRequestWithAReply) {
  FakeService service;
  service.on("GET", "/bad", Reply::code(500));
  auto client = HttpClient::create({.baseUrl = service.url()});
  client->addInterceptor(std::make_shared<Resolving>());
  // The caller sees a normal reply and no exception, although the service answered 500.
  EXPECT_EQ(runSync(client->get("/bad")).statusCode, 299);
}

}  // namespace
}  // namespace murmel::http
