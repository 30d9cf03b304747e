/*
 * Builds request URLs from their parts and takes finished ones apart. One half assembles text: a
 * path is joined to a base, then query names and values are percent-encoded and appended. The
 * other half reads URLs through GLib's GUri and keeps scheme and host in lower case, so that
 * origins can be compared as plain strings. Parsing and resolving answer malformed input with
 * nullopt instead of throwing, and nothing is remembered between calls.
 */
#include "murmel/http/url.h"

#include <gio/gio.h>

#include "murmel/ascii/ascii.h"

#include <glib.h>

#include <algorithm>
#include <memory>

namespace murmel::http {

namespace {

bool unreserved(unsigned char c) {
  return ascii::isAlnum(static_cast<char>(c)) || c == '-' || c == '.' || c == '_' || c == '~';
}

std::string lower(std::string_view text) { return ascii::toLower(text); }

struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, UriDeleter>;

}  // namespace

std::string percentEncode(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Where char is signed, a byte above 0x7F is negative and `c >> 4` would index before the
    // table. As unsigned, 0xE6 gives "%E6".
    auto c = static_cast<unsigned char>(ch);
    if (unreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0x0F]);
    }
  }
  return out;
}

std::string encodeQuery(const QueryParameters& parameters) {
  std::string out;
  for (const auto& [name, value] : parameters) {
    if (!out.empty()) out.push_back('&');
    out += percentEncode(name);
    out.push_back('=');
    out += percentEncode(value);
  }
  return out;
}

std::string joinUrl(std::string_view baseUrl, std::string_view path, const QueryParameters& query) {
  std::string url;
  auto lowerPath = lower(path.substr(0, std::min<std::size_t>(path.size(), 8)));
  if (lowerPath.starts_with("http://") || lowerPath.starts_with("https://")) {
    url = std::string(path);
  } else if (baseUrl.empty()) {
    url = std::string(path);
  } else if (path.empty()) {
    url = std::string(baseUrl);
  } else {
    while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.remove_suffix(1);
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    url = std::string(baseUrl) + "/" + std::string(path);
  }
  if (!query.empty()) {
    url.push_back(url.find('?') == std::string::npos ? '?' : '&');
    url += encodeQuery(query);
  }
  return url;
}

std::optional<Url> Url::parse(std::string_view text) {
  UriPtr uri(g_uri_parse(std::string(text).c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE), nullptr));
  if (!uri) return std::nullopt;
  const char* host = g_uri_get_host(uri.get());
  const char* scheme = g_uri_get_scheme(uri.get());
  // A URI such as "mailto:a@b" parses but names no host, so it is refused here.
  if (!host || !*host || !scheme) return std::nullopt;
  Url url;
  url.scheme = lower(scheme);
  url.host = lower(host);
  url.port = g_uri_get_port(uri.get());
  url.path = g_uri_get_path(uri.get());
  if (url.path.empty()) url.path = "/";
  if (const char* q = g_uri_get_query(uri.get())) url.query = q;
  return url;
}

std::string Url::origin() const {
  // GUri hands out an IPv6 host without its brackets. They are put back, since "::1" followed by
  // ":8080" could not be read again.
  std::string out = scheme + "://" + (host.find(':') != std::string::npos ? "[" + host + "]" : host);
  if (port >= 0) out += ":" + std::to_string(port);
  return out;
}

int Url::effectivePort() const {
  if (port >= 0) return port;
  return scheme == "https" ? 443 : 80;
}

bool Url::sameOrigin(const Url& other) const {
  return scheme == other.scheme && host == other.host && effectivePort() == other.effectivePort();
}

bool Url::isLoopback() const {
  if (host == "localhost") return true;
  // A name such as "127.0.0.1.example.com" is anyone's host; only an address says loopback.
  GInetAddress* address = g_inet_address_new_from_string(host.c_str());
  if (address == nullptr) return false;
  const bool loopback = g_inet_address_get_is_loopback(address);
  g_object_unref(address);
  return loopback;
}

std::optional<std::string> resolveUrl(std::string_view base, std::string_view reference) {
  // Without a base GLib accepts only an absolute URI, so a relative `base` ends here.
  UriPtr resolved(g_uri_parse_relative(nullptr, std::string(base).c_str(), G_URI_FLAGS_ENCODED, nullptr));
  if (!resolved) return std::nullopt;
  UriPtr target(g_uri_parse_relative(resolved.get(), std::string(reference).c_str(), G_URI_FLAGS_ENCODED, nullptr));
  if (!target) return std::nullopt;
  char* text = g_uri_to_string(target.get());
  std::string out(text);
  g_free(text);
  return out;
}

}  // namespace murmel::http
