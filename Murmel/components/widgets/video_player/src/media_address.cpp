/*
 * Decides whether an address counts as the service's own media. The address is split into scheme,
 * host and port, then compared with the test service, if one is set, and after that with a fixed
 * list of domains reached over https on port 443. An address that does not parse, or that carries
 * a user part, is refused before either comparison.
 */
#include "murmel/video_player/media_address.h"

#include <glib.h>

#include <array>
#include <cstdlib>

#include "murmel/ascii/ascii.h"

namespace murmel {
namespace {

struct Origin {
  std::string scheme;
  std::string host;
  int port = -1;  // -1: the scheme's default
  bool hasUser = false;
};

std::optional<Origin> parse(std::string_view url) {
  // Control characters and spaces are never part of an address the service gives out; refusing them
  // keeps parsers that disagree on them from seeing two different hosts.
  for (char c : url) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
    // refused here as control characters.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '\\') return std::nullopt;
  }
  const std::string text(url);
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return std::nullopt;
  Origin origin;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  origin.scheme = scheme != nullptr ? ascii::toLower(scheme) : "";
  origin.host = host != nullptr ? ascii::toLower(host) : "";
  origin.port = g_uri_get_port(uri);
  origin.hasUser = g_uri_get_userinfo(uri) != nullptr;
  g_uri_unref(uri);
  if (origin.host.empty()) return std::nullopt;
  // A decoded host with a slash, a percent or the like names no real host of anyone's.
  for (char c : origin.host) {
    if (!ascii::isAlnum(c) && c != '.' && c != '-' && c != ':') return std::nullopt;
  }
  // Filling in the default makes an address with ":443" equal to the same https address without
  // it.
  if (origin.port == -1) {
    if (origin.scheme == "https") origin.port = 443;
    if (origin.scheme == "http") origin.port = 80;
  }
  return origin;
}

bool withinDomain(const std::string& host, std::string_view domain) {
  if (host == domain) return true;
  // The dot keeps lookalikes out: "video.twimg.com" passes because index 15 - 9 - 1 = 5 is a dot,
  // while "nottwimg.com" has a 't' at index 2.
  return host.size() > domain.size() + 1 && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

}  // namespace

bool isServiceMediaAddress(std::string_view url, const std::optional<std::string>& testService) {
  const auto origin = parse(url);
  if (!origin || origin->hasUser) return false;
  if (testService && !testService->empty()) {
    std::string_view service = *testService;
    while (!service.empty() && service.back() == '/') service.remove_suffix(1);
    const auto test = parse(service);
    // Runs before the https rule, so a test service may use http and a port of its own.
    if (test && origin->scheme == test->scheme && origin->host == test->host && origin->port == test->port) return true;
  }
  if (origin->scheme != "https" || origin->port != 443) return false;
  constexpr std::array<std::string_view, 3> kMediaDomains = {"twimg.com", "pscp.tv", "periscope.tv"};
  for (std::string_view domain : kMediaDomains) {
    if (withinDomain(origin->host, domain)) return true;
  }
  return false;
}

bool isServiceMediaAddress(std::string_view url) {
  const char* service = std::getenv("MURMEL_SERVICE_URL");
  return isServiceMediaAddress(url, service != nullptr ? std::optional<std::string>(service) : std::nullopt);
}

}  // namespace murmel
