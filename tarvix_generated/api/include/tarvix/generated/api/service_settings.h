#pragma once
// Where the service is and how its web client identifies itself. These are settings with defaults, kept
// here and nowhere else; MURMEL_SERVICE_URL (for example "http://127.0.0.1:8080") points every host at a
// local server, scheme included, for tests and local runs.

#include <string>
#include <string_view>

namespace tarvix {

struct ServiceSettings {
  static constexpr const char* kEnvironmentVariable = "MURMEL_SERVICE_URL";

  std::string scheme;
  std::string webHost;        // host[:port]
  std::string formerWebHost;
  std::string mobileWebHost;
  std::string uploadHost;
  std::string cookieDomain;   // "." and the web host's name
  std::string bearerToken;    // the web client's public application token, URL-encoded
  std::string userAgent;      // the browser the web client presents itself as

  // The service itself.
  [[nodiscard]] static ServiceSettings defaults();
  // The defaults with every host at `url` (scheme://host[:port]); throws std::invalid_argument otherwise.
  [[nodiscard]] static ServiceSettings pointedAt(std::string_view url);
  // pointedAt($MURMEL_SERVICE_URL) when it is set and not empty, else the defaults.
  [[nodiscard]] static ServiceSettings fromEnvironment();

  [[nodiscard]] std::string webOrigin() const { return scheme + "://" + webHost; }
  [[nodiscard]] std::string webRoot() const { return webOrigin() + "/"; }
  [[nodiscard]] std::string home() const { return webOrigin() + "/home"; }
  [[nodiscard]] std::string apiBase() const { return webOrigin() + "/i/api"; }
  [[nodiscard]] std::string uploadOrigin() const { return scheme + "://" + uploadHost; }

  friend bool operator==(const ServiceSettings&, const ServiceSettings&) = default;
};

}  // namespace tarvix
