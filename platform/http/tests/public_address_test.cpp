// Requests for addresses taken from outside reach public hosts only: an address in the URL, a name that
// resolves to this machine, and a redirect there are refused before any request goes out; the local
// service a test points at passes.

#include <gtest/gtest.h>

#include "murmel/http/client.h"
#include "murmel/http/public_address.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/main_loop.h"
#include "failure_of.h"

namespace murmel::http {
namespace {

using test::failureOf;
using testing::FakeService;
using testing::Reply;
using testing::runSync;

TEST(PublicAddress, OnlyPublicUnicastAddressesPass) {
  struct Case {
    const char* address;
    bool isPublic;
  };
  const std::vector<Case> cases = {
      {"93.184.216.34", true},
      {"8.8.8.8", true},
      {"172.32.0.1", true},     // just past 172.16/12
      {"100.128.0.1", true},    // just past 100.64/10
      {"2606:4700::1111", true},
      {"2a00:1450:4001:80b::200e", true},
      {"::ffff:8.8.8.8", true},
      {"0.0.0.0", false},
      {"127.0.0.1", false},
      {"127.255.0.9", false},
      {"10.1.2.3", false},
      {"172.16.0.1", false},
      {"172.31.255.254", false},
      {"192.168.1.1", false},
      {"169.254.169.254", false},
      {"100.64.0.1", false},
      {"224.0.0.251", false},
      {"255.255.255.255", false},
      {"::", false},
      {"::1", false},
      {"::127.0.0.1", false},
      {"::ffff:127.0.0.1", false},
      {"::ffff:192.168.0.1", false},
      {"fe80::1", false},
      {"febf::1", false},
      {"fec0::1", false},
      {"fc00::1", false},
      {"fd12:3456::1", false},
      {"ff02::1", false},
      {"localhost", false},
      {"not an address", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isPublicAddress(c.address), c.isPublic) << c.address;
}

std::shared_ptr<HttpClient> publicOnlyClient(std::string localService = {}) {
  BaseOptions options;
  options.publicHostsOnly = true;
  options.localService = std::move(localService);
  return HttpClient::create(std::move(options));
}

TEST(PublicHostsOnly, AddressesAndNamesOfThisMachineAreRefusedUnlessTheLocalService) {
  FakeService service;
  service.on("GET", "/a.png", Reply::media("picture", "image/png"));
  const std::string port = std::to_string(service.port());
  // A name ("localhost") is refused on the address it resolves to.
  for (const std::string host : {"127.0.0.1", "localhost", "[::ffff:127.0.0.1]", "[::1]", "0.0.0.0"}) {
    const std::string url = "http://" + host + ":" + port + "/a.png";
    const RequestError error = failureOf(publicOnlyClient()->get(url));
    EXPECT_EQ(error.kind(), ErrorKind::connection) << host;
    EXPECT_NE(error.message().find("not a public address"), std::string::npos) << host << ": " << error.message();
  }
  EXPECT_EQ(service.requestCount(), 0U);
  // The local service named is reached, and a client that is not for public hosts only reaches anything.
  EXPECT_EQ(runSync(publicOnlyClient(service.url() + "/")->get(service.url("/a.png"))).body, "picture");
  EXPECT_EQ(runSync(HttpClient::create()->get(service.url("/a.png"))).body, "picture");
  EXPECT_EQ(service.requestCount(), 2U);
}

TEST(PublicHostsOnly, ARedirectToThisMachineIsRefused) {
  FakeService allowed;
  FakeService other;
  other.on("GET", "/landing", Reply::media("local", "image/png"));
  allowed.on("GET", "/to-other", Reply::redirect(other.url("/landing")));
  allowed.on("GET", "/to-name", Reply::redirect("http://localhost:" + std::to_string(allowed.port()) + "/landing"));
  allowed.on("GET", "/landing", Reply::media("allowed", "image/png"));
  allowed.on("GET", "/to-self", Reply::redirect(allowed.url("/landing")));
  auto client = publicOnlyClient(allowed.url());
  for (const char* path : {"/to-other", "/to-name"}) {
    const RequestError error = failureOf(client->get(allowed.url(path)));
    EXPECT_NE(error.message().find("not a public address"), std::string::npos) << path << ": " << error.message();
  }
  EXPECT_EQ(other.requestCount(), 0U);
  EXPECT_EQ(allowed.requestCount(), 2U) << "nothing reached the allowed service under another name";
  EXPECT_EQ(runSync(client->get(allowed.url("/to-self"))).body, "allowed");
}

}  // namespace
}  // namespace murmel::http
