#pragma once
// URL pieces the client needs: RFC 3986 percent-encoding, joining a base URL with a path and query
// parameters, and a parsed view for cookie matching and redirects.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace murmel::http {

using QueryParameters = std::vector<std::pair<std::string, std::string>>;

// Every byte except letters, digits, "-", ".", "_" and "~" becomes %XX (upper-case hex). Used for one path
// segment and for query names and values, so "/", "?", "&", "=" and "%" never leave their place.
[[nodiscard]] std::string percentEncode(std::string_view text);

// "name=value&..." with both sides percent-encoded; the body of a URL-encoded form as well.
[[nodiscard]] std::string encodeQuery(const QueryParameters& parameters);

// `path` when it is an absolute http(s) URL, else `baseUrl` and `path` joined by exactly one "/"; the
// parameters are appended with "?" (or "&" when the path already has a query).
[[nodiscard]] std::string joinUrl(std::string_view baseUrl, std::string_view path, const QueryParameters& query = {});

// The address without its query, for log lines: a query may carry what the log must not.
[[nodiscard]] inline std::string withoutQuery(const std::string& url) { return url.substr(0, url.find('?')); }

struct Url {
  std::string scheme;  // lower case
  std::string host;    // lower case, no port
  int port = -1;       // -1 when the URL names none
  std::string path;    // "/" when empty
  std::string query;   // without "?"

  [[nodiscard]] static std::optional<Url> parse(std::string_view text);
  // "scheme://host[:port]"
  [[nodiscard]] std::string origin() const;
  [[nodiscard]] int effectivePort() const;
  [[nodiscard]] bool sameOrigin(const Url& other) const;
  // 127.0.0.0/8, ::1 and "localhost": treated as secure for cookies, like browsers do.
  [[nodiscard]] bool isLoopback() const;
};

// `reference` (a Location header) resolved against `base`; nullopt when it is not a valid URL.
[[nodiscard]] std::optional<std::string> resolveUrl(std::string_view base, std::string_view reference);

}  // namespace murmel::http
