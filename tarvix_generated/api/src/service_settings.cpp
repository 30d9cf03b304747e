/*
 * Chooses the scheme and hosts the client talks to: the real service by default, or one server
 * named by an environment variable. fromEnvironment makes the choice, and pointedAt starts from
 * defaults, so the bearer token and user agent are the same either way.
 */
#include "tarvix/generated/api/service_settings.h"

#include <cstdlib>
#include <stdexcept>

#include "murmel/http/url.h"

namespace tarvix {

ServiceSettings ServiceSettings::defaults() {
  ServiceSettings settings;
  settings.scheme = "https";
  settings.webHost = "x.com";
  settings.formerWebHost = "twitter.com";
  settings.mobileWebHost = "mobile.x.com";
  settings.uploadHost = "upload.x.com";
  settings.cookieDomain = ".x.com";
  settings.bearerToken =
      "AAAAAAAAAAAAAAAAAAAAANRILgAAAAAAnNwIzUejRCOuH5E6I8xnZz4puTs%3D1Zv7ttfk8LF81IUq16cHjhLTvJu4FA33AGWWjCpTnA";
  settings.userAgent =
      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/112.0.0.0 "
      "Safari/537.36";
  return settings;
}

ServiceSettings ServiceSettings::pointedAt(std::string_view url) {
  auto parsed = murmel::http::Url::parse(url);
  if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https")) {
    throw std::invalid_argument(std::string(kEnvironmentVariable) + " must be an http(s) URL such as http://127.0.0.1:8080");
  }
  std::string host = parsed->port >= 0 ? parsed->host + ":" + std::to_string(parsed->port) : parsed->host;
  ServiceSettings settings = defaults();
  settings.scheme = parsed->scheme;
  settings.webHost = host;
  settings.formerWebHost = host;
  settings.mobileWebHost = host;
  settings.uploadHost = host;
  settings.cookieDomain = "." + parsed->host;
  return settings;
}

ServiceSettings ServiceSettings::fromEnvironment() {
  const char* url = std::getenv(kEnvironmentVariable);
  // A variable that is set but empty counts as unset; any other bad value makes pointedAt throw.
  if (!url || !*url) return defaults();
  return pointedAt(url);
}

}  // namespace tarvix
