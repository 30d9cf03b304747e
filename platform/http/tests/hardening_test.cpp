// Replies no well-behaved server sends, and requests that must not leak or hang: bodies cut short, a
// reply that drips in, bodies past the size limit (a gzip bomb among them), TLS failures, throwing
// progress callbacks, credentials on a redirect to another origin, and out-of-range cookie lifetimes.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "murmel/http/client.h"
#include "murmel/http/cookie_jar.h"
#include "murmel/http/retry_interceptor.h"
#include "murmel/testing/fake_clock.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/main_loop.h"
#include "failure_of.h"
#include "raw_server.h"

namespace murmel::http {
namespace {

using test::failureOf;
using test::RawServer;
using testing::FakeService;
using testing::Reply;
using testing::runSync;

// Runs a real HttpClient against servers on this machine and checks how each request ends.
// RawServer plays scripted bytes for replies that break the protocol, while FakeService answers
// the cases where the reply is well formed and the client's own behaviour matters. Expected
// failures go through failureOf, which hands back the RequestError so that its kind, message or
// cause can be checked. Most tests walk a table of cases, and those using RawServer take a new
// server and client for each case, so no connection carries over. The head helper ends with the
// blank line that closes the header block, so a case's body is simply appended to it.
std::string head(std::string_view fields) { return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n" + std::string(fields) + "\r\n"; }

TEST(BrokenReplies, ABodyCutShortIsAConnectionErrorAndACompleteOnePasses) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> body;  // none: fails with a connection error
  };
  // Chunk sizes are hexadecimal: "a" announces 10 bytes and only "hel" follows, so that body is
  // incomplete. The last case has neither a length nor chunks, so there the closing connection is
  // the regular end of the body and "hello" must pass.
  const std::vector<Case> cases = {
      {"shorter than Content-Length", head("Content-Length: 10\r\n") + "abc", std::nullopt},
      {"chunk cut in the middle", head("Transfer-Encoding: chunked\r\n") + "a\r\nhel", std::nullopt},
      {"exactly Content-Length", head("Content-Length: 5\r\n") + "hello", "hello"},
      {"complete chunked", head("Transfer-Encoding: chunked\r\n") + "5\r\nhello\r\n0\r\n\r\n", "hello"},
      {"ended by closing (no length)", head("Connection: close\r\n") + "hello", "hello"},
  };
  for (const auto& c : cases) {
    RawServer server;
    // Closing after the bytes is what ends the short replies: with the connection left open, the
    // client would go on waiting for the rest.
    server.setScript({c.bytes, true});
    auto client = HttpClient::create();
    if (c.body) {
      EXPECT_EQ(runSync(client->get(server.url("/x"))).body, *c.body) << c.name;
    } else {
      const RequestError error = failureOf(client->get(server.url("/x")));
      EXPECT_EQ(error.kind(), ErrorKind::connection) << c.name << ": " << error.what();
    }
  }
}

// One byte every 2 s keeps each gap short; the receive time-out still bounds the whole reply.
TEST(BrokenReplies, AReplyThatDripsInEndsAtTheReceiveTimeOut) {
  testing::FakeClock clock;
  RawServer server;
  // One of the 100 announced bytes goes out with the head, and the connection stays open so that
  // the loop below can add the others one by one.
  server.setScript({head("Content-Length: 100\r\n") + "x", false});
  auto client = HttpClient::create({.receiveTimeout = std::chrono::seconds(20)});
  client->setClock(&clock);
  std::int64_t received = 0;
  RequestOptions request = client->prepare(server.url("/slow"));
  request.onReceiveProgress = [&received](std::int64_t done, std::int64_t) { received = done; };
  std::optional<async::Outcome<Response>> outcome;
  async::start(client->fetch(request), [&](async::Outcome<Response> o) { outcome.emplace(std::move(o)); });
  // The first byte must be in before the clock moves. It also proves that a connection exists,
  // without which server.send throws.
  ASSERT_TRUE(testing::runUntil([&] { return received == 1; }));
  // Each turn moves the clock 2 s and adds one byte, so after second 2 the count is 2/2 + 1 = 2,
  // and after second 18 it is 10. The loop runs to 40 s, twice the time-out, so a request that is
  // never ended shows up as a failed assertion and not as a hang.
  for (int second = 2; second <= 40 && !outcome; second += 2) {
    clock.advance(std::chrono::seconds(2));
    // The time-out may end the request during the advance itself; then there is nobody left to
    // send to.
    if (outcome) break;
    server.send("x");
    ASSERT_TRUE(testing::runUntil([&] { return received == second / 2 + 1 || outcome.has_value(); }));
  }
  ASSERT_TRUE(outcome.has_value()) << "still running after 40 s";
  ASSERT_FALSE(outcome->ok());
  // The outcome holds a plain exception pointer, so it is thrown again to get at the typed error.
  // An exception of another type would leave the test body and fail it.
  try {
    std::rethrow_exception(outcome->error());
  } catch (const RequestError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::timeout) << error.what();
  }
  // One byte came with the head and at most ten more fit into 20 s at one every 2 s.
  EXPECT_LE(received, 11);
}

// `size` zero bytes, gzip-compressed.
std::string gzipOfZeros(std::size_t size) {
  GZlibCompressor* compressor = g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, 9);
  GOutputStream* memory = g_memory_output_stream_new_resizable();
  GOutputStream* out = g_converter_output_stream_new(memory, G_CONVERTER(compressor));
  const std::string zeros(size, '\0');
  EXPECT_TRUE(g_output_stream_write_all(out, zeros.data(), zeros.size(), nullptr, nullptr, nullptr));
  // Closing makes the compressor write out what it still holds and the gzip trailer; without it
  // the data would be incomplete. The memory stream's data can still be read after the close.
  EXPECT_TRUE(g_output_stream_close(out, nullptr, nullptr));
  const auto* data = static_cast<const char*>(g_memory_output_stream_get_data(G_MEMORY_OUTPUT_STREAM(memory)));
  // The bytes belong to the memory stream, so they are copied before it is released.
  std::string compressed(data, g_memory_output_stream_get_data_size(G_MEMORY_OUTPUT_STREAM(memory)));
  // The converter stream holds its own references to the other two objects, so the ones taken here
  // at creation have to be dropped as well.
  g_object_unref(out);
  g_object_unref(memory);
  g_object_unref(compressor);
  return compressed;
}

TEST(BrokenReplies, AReplyPastTheSizeLimitFailsWithoutBeingKept) {
  constexpr std::int64_t kLimit = 64 * 1024;
  const std::string bomb = gzipOfZeros(8 * 1024 * 1024);  // a few kilobytes that unpack to 8 MB
  // The compressed size has to be under the limit, or the case would only repeat the
  // Content-Length check and say nothing about unpacked size.
  ASSERT_LT(bomb.size(), static_cast<std::size_t>(kLimit));
  const std::string big(kLimit + 1, 'a');
  struct Case {
    const char* name;
    std::string bytes;
    bool passes;
  };
  // The cases reach the limit by different ways: a length announced as 65537, a body of that size
  // with no announcement, and a small announced length whose content unpacks to 8 MB. The last one
  // holds exactly 65536 bytes and passes, so the limit itself is still allowed.
  const std::vector<Case> cases = {
      {"Content-Length above the limit", head("Content-Length: " + std::to_string(big.size()) + "\r\n") + big, false},
      {"no length, body above the limit", head("Connection: close\r\n") + big, false},
      {"gzip bomb",
       head("Content-Encoding: gzip\r\nContent-Length: " + std::to_string(bomb.size()) + "\r\n") + bomb, false},
      {"at the limit", head("Content-Length: " + std::to_string(kLimit) + "\r\n") + std::string(kLimit, 'a'), true},
  };
  for (const auto& c : cases) {
    RawServer server;
    server.setScript({c.bytes, true});
    auto client = HttpClient::create({.maxReplyBytes = kLimit});
    std::int64_t most = 0;
    RequestOptions request = client->prepare(server.url("/big"));
    // Keeps the highest count reported, to show below that progress never went past the limit.
    request.onReceiveProgress = [&most](std::int64_t done, std::int64_t) { most = std::max(most, done); };
    if (c.passes) {
      EXPECT_EQ(runSync(client->fetch(request)).body.size(), static_cast<std::size_t>(kLimit)) << c.name;
      continue;
    }
    const RequestError error = failureOf(client->fetch(request));
    EXPECT_EQ(error.kind(), ErrorKind::unknown) << c.name;
    // The kind is also used for other failures, such as a throwing callback, so the message is
    // what identifies the size limit.
    EXPECT_NE(error.message().find("larger than"), std::string::npos) << c.name << ": " << error.message();
    EXPECT_LE(most, kLimit) << c.name;
  }
}

// A TLS failure is a failure without a reply: tried again as the policy says, each time refused the same.
TEST(BrokenReplies, ATlsFailureIsRetriedAndStillRefused) {
  RawServer server;
  // The last false sends the bytes as soon as the connection opens. A TLS client starts with a
  // handshake and not with a request head, so a server waiting for the blank line would never
  // answer.
  server.setScript({"this is not TLS\r\n\r\n", true, false});
  auto client = HttpClient::create();
  RetryPolicy policy;
  // A zero delay lets the retry run on the real clock without slowing the test.
  policy.delays = {Duration(0)};
  policy.retries = 1;
  client->addInterceptor(std::make_shared<RetryInterceptor>(client, policy));
  const RequestError error = failureOf(client->get(server.url("/", "https")));
  EXPECT_EQ(error.kind(), ErrorKind::tls) << error.what();
  // One connection for the first try and one for the single retry.
  EXPECT_EQ(server.connections(), 2);
}

TEST(ProgressCallbacks, AThrowingCallbackFailsItsRequestWithThatError) {
  FakeService service;
  // White space before a JSON value is legal, so the padding makes a body of 200002 bytes that
  // still parses.
  service.on("GET", "/down", Reply::json(std::string(200000, ' ') + "{}"));
  service.on("POST", "/up", Reply::json("{}"));
  auto client = HttpClient::create({.baseUrl = service.url()});
  const Progress boom = [](std::int64_t, std::int64_t) { throw std::runtime_error("boom"); };
  for (const bool upload : {false, true}) {
    RequestOptions request = client->prepare(upload ? "/up" : "/down");
    if (upload) {
      request.method = "POST";
      request.body = Body::json(std::string(100000, ' ') + "{}");
      request.onSendProgress = boom;
    } else {
      request.onReceiveProgress = boom;
    }
    const RequestError error = failureOf(client->fetch(request));
    EXPECT_EQ(error.kind(), ErrorKind::unknown) << (upload ? "upload" : "download");
    // Rethrowing a null exception pointer is undefined behaviour, so the test has to stop here if
    // there is no cause.
    ASSERT_TRUE(error.cause()) << error.what();
    EXPECT_THROW(std::rethrow_exception(error.cause()), std::runtime_error);
  }
  // The client goes on working.
  EXPECT_EQ(runSync(client->post("/up", Body::json("{}"))).statusCode, 200);
}

TEST(Redirects, EveryCredentialHeaderStaysWithItsOrigin) {
  FakeService service;
  FakeService other;
  // The port is part of an origin, so two services on one machine count as two origins. The first
  // redirect crosses between them, the second stays on the same one.
  service.on("GET", "/away", Reply::redirect(other.url("/landing")));
  service.on("GET", "/home", Reply::redirect(service.url("/landing")));
  other.on("GET", "/landing", Reply::json("{}"));
  service.on("GET", "/landing", Reply::json("{}"));
  auto client = HttpClient::create({.baseUrl = service.url()});
  Options options;
  // The last two headers are no credentials: they must survive the hop, which shows that the
  // client drops headers selectively and not all at once.
  options.headers = Headers{{"authorization", "Bearer secret"}, {"cookie", "auth_token=secret; ct0=c"},
                            {"x-csrf-token", "c"},              {"x-guest-token", "g"},
                            {"x-twitter-auth-type", "OAuth2Session"}, {"user-agent", "Murmel"},
                            {"accept-language", "en"}};
  runSync(client->get("/away", options));
  const auto landing = other.lastRequest();
  for (const char* name : {"authorization", "cookie", "x-csrf-token", "x-guest-token", "x-twitter-auth-type"})
    EXPECT_FALSE(landing.header(name)) << name << " crossed to another origin";
  EXPECT_EQ(landing.header("user-agent"), "Murmel");
  EXPECT_EQ(landing.header("accept-language"), "en");

  runSync(client->get("/home", options));
  const auto same = service.lastRequest();
  // Makes sure the recorded request is the one after the redirect; /home itself would carry the
  // token in any case.
  EXPECT_EQ(same.path, "/landing");
  EXPECT_EQ(same.header("x-csrf-token"), "c") << "a hop within the origin keeps its credentials";

  struct Case {
    const char* name;
    bool credential;
  };
  for (Case c : {Case{"Authorization", true}, Case{"Proxy-Authorization", true}, Case{"Cookie", true},
                 Case{"X-CSRF-Token", true}, Case{"x-guest-token", true}, Case{"X-Api-Key", true},
                 Case{"x-session-id", true}, Case{"x-client-secret", true}, Case{"User-Agent", false},
                 Case{"Accept", false}, Case{"Content-Type", false}, Case{"x-twitter-client-language", false},
                 Case{"x-twitter-active-user", false}}) {
    EXPECT_EQ(isCredentialHeader(c.name), c.credential) << c.name;
  }
}

TEST(SetCookie, OutOfRangeLifetimesAreClampedNeverOverflowed) {
  testing::FakeClock clock;
  const auto now = clock.wallNow();
  const auto cap = now + kMaxCookieLifetime;
  // The zero time point, the epoch, is the value the parser gives every cookie that is already
  // expired, however far back its date lies.
  const async::WallTime past{};
  struct Case {
    const char* attributes;
    std::optional<async::WallTime> expires;
  };
  // 10000000000 s is about 317 years; in nanoseconds that is 10^19, more than a signed 64-bit
  // integer holds, and the 26-digit values do not even fit as seconds. Text that is not a plain
  // number, "+5" included, counts as no Max-Age at all. The 2024 date equals now plus one hour
  // because the fake clock starts at midnight GMT on 1 January 2024. With both attributes present,
  // Max-Age wins.
  const std::vector<Case> cases = {
      {"Max-Age=3600", now + std::chrono::hours(1)},
      {"Max-Age=10000000000", cap},
      {"Max-Age=99999999999999999999999999", cap},
      {"Max-Age=0", past},
      {"Max-Age=-1", past},
      {"Max-Age=-99999999999999999999999999", past},
      {"Max-Age=abc", std::nullopt},
      {"Max-Age=+5", std::nullopt},
      {"Max-Age=", std::nullopt},
      {"Expires=Fri, 31 Dec 9999 23:59:59 GMT", cap},
      {"Expires=Thu, 01 Jan 1970 00:00:00 GMT", past},
      {"Expires=Mon, 01 Jan 2024 01:00:00 GMT", now + std::chrono::hours(1)},
      {"Expires=Fri, 31 Dec 9999 23:59:59 GMT; Max-Age=60", now + std::chrono::seconds(60)},
  };
  for (const auto& c : cases) {
    const std::string header = std::string("ct0=abc; Path=/; ") + c.attributes;
    const Cookie cookie = Cookie::parseSetCookie(header, clock);
    EXPECT_EQ(cookie.expires, c.expires) << c.attributes;
    // A far-future cookie is kept; an expired one is not.
    CookieJar jar(&clock);
    jar.saveFromResponse("https://x.com/", {cookie});
    // A cookie without an expiry compares unequal to past, so it is expected to be kept like one
    // with a future date.
    EXPECT_EQ(jar.size(), c.expires == past ? 0U : 1U) << c.attributes;
  }
}

}  // namespace
}  // namespace murmel::http
