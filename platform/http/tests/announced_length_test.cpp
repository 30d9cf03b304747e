// A reply whose body ends before (or runs past) its Content-Length fails, whatever kind of connection
// carried it: libsoup reads "Connection: close" and HTTP/1.0 replies until the peer closes and would
// hand a half body over as a complete 200.

#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>
#include <string>
#include <vector>

#include "murmel/http/client.h"
#include "murmel/testing/main_loop.h"
#include "raw_server.h"

namespace murmel::http {
namespace {

using test::RawServer;
using testing::runSync;

// Packs `text` with a single deflate call. Adding 16 to MAX_WBITS makes zlib write a gzip header
// and trailer instead of its own shorter ones; the 32 spare bytes leave room for them, so Z_FINISH
// can complete at once. The buffer is then cut to the bytes really written.
std::string gzip(const std::string& text) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(compressBound(static_cast<uLong>(text.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Crosses four kinds of connection with four bodies. Each header announces 1000 bytes and only the
// body sent differs. Server and client are new for each of the 16 exchanges, so no connection is
// carried over from the one before.
TEST(AnnouncedLength, ABodyOfAnotherLengthFailsOnEveryKindOfConnection) {
  struct Connection {
    const char* name;
    const char* statusLine;
    const char* field;
  };
  const std::vector<Connection> connections = {
      {"HTTP/1.1 Connection: close", "HTTP/1.1 200 OK\r\n", "Connection: close\r\n"},
      {"HTTP/1.0", "HTTP/1.0 200 OK\r\n", ""},
      {"HTTP/1.0 keep-alive", "HTTP/1.0 200 OK\r\n", "Connection: keep-alive\r\n"},
      {"HTTP/1.1 kept alive, peer closes", "HTTP/1.1 200 OK\r\n", ""},
  };
  struct Body {
    const char* name;
    std::string sent;
    bool complete;
  };
  const std::string picture(1000, 'p');
  // The 999-byte body catches a check that is off by one, and the empty one a check that runs only
  // once some data has arrived.
  const std::vector<Body> bodies = {
      {"complete", picture, true},
      {"half", picture.substr(0, 500), false},
      {"all but one byte", picture.substr(0, 999), false},
      {"nothing", "", false},
  };
  for (const auto& c : connections) {
    for (const auto& b : bodies) {
      SCOPED_TRACE(std::string(c.name) + ", " + b.name);
      RawServer server;
      server.setScript({std::string(c.statusLine) + "Content-Type: image/jpeg\r\nContent-Length: 1000\r\n" + c.field +
                            "\r\n" + b.sent,
                        true});
      auto client = HttpClient::create();
      if (b.complete) {
        // The complete body is the control: a check that refused every reply of this kind would
        // fail here.
        EXPECT_EQ(runSync(client->get(server.url("/photo.jpg"))).body, picture);
        continue;
      }
      try {
        (void)runSync(client->get(server.url("/photo.jpg")));
        ADD_FAILURE() << "a cut body arrived as complete";
      } catch (const RequestError& error) {
        // The status line said 200, so the failure has to be told as a broken connection and not
        // as a status error.
        EXPECT_EQ(error.kind(), ErrorKind::connection) << error.what();
      }
    }
  }
}

// What the length counts is not always what arrives: compressed bodies, HEAD and 204/304 replies.
TEST(AnnouncedLength, RepliesWhoseBodyTheLengthDoesNotCountPass) {
  const std::string text(4000, 'a');
  const std::string packed = gzip(text);
  {
    RawServer server;
    // The length counts the packed bytes, far fewer than the 4000 that come out. A check against
    // the unpacked body would refuse this good reply.
    server.setScript({"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nConnection: close\r\nContent-Length: " +
                          std::to_string(packed.size()) + "\r\n\r\n" + packed,
                      true});
    EXPECT_EQ(runSync(HttpClient::create()->get(server.url("/z"))).body, text);
  }
  {
    RawServer server;
    server.setScript({"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 1000\r\n\r\n", true});
    auto client = HttpClient::create();
    RequestOptions head = client->prepare(server.url("/h"));
    // For HEAD the 1000 describes the body a GET would bring, so an empty body is complete.
    head.method = "HEAD";
    EXPECT_EQ(runSync(client->fetch(head)).body, "");
  }
  {
    RawServer server;
    server.setScript({"HTTP/1.0 304 Not Modified\r\nContent-Length: 1000\r\n\r\n", true});
    // Every status is accepted, so a 304 cannot fail for its status and only the length rule is
    // tested.
    auto client = HttpClient::create({.validateStatus = [](int) { return true; }});
    EXPECT_EQ(runSync(client->get(server.url("/n"))).statusCode, 304);
  }
}

}  // namespace
}  // namespace murmel::http
