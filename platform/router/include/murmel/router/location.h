#pragma once
// Locations the router navigates to: a path and ordered query parameters ("/a/user/bob?transition=fade").
// Path parameters are filled in encoded as URI components; query names and values are encoded the same
// way, with a space written as "+". A fragment ("#...") is dropped.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace murmel::router {

using QueryParameters = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes everything but the unreserved characters (A-Z a-z 0-9 - . _ ~).
[[nodiscard]] std::string encodeComponent(std::string_view text);
// Like encodeComponent, but a space becomes "+".
[[nodiscard]] std::string encodeQueryComponent(std::string_view text);
// Undoes percent-encoding; a malformed escape stays as it is. With `plusIsSpace`, "+" becomes a space.
[[nodiscard]] std::string decodeComponent(std::string_view text, bool plusIsSpace = false);

struct Location {
  std::string path;        // as given (still encoded), always starting with "/", no trailing "/" except the root
  QueryParameters query;   // decoded, in their order

  // Never fails: text without a leading "/" gets one.
  [[nodiscard]] static Location parse(std::string_view text);

  // The first value of `name`, or none.
  [[nodiscard]] std::optional<std::string> queryParameter(std::string_view name) const;
  // path, then "?" and the encoded query when there is one.
  [[nodiscard]] std::string toString() const;

  friend bool operator==(const Location&, const Location&) = default;
};

// "/a" + "splash" -> "/a/splash"; "/" + "x" -> "/x"; a child path starting with "/" stands alone.
[[nodiscard]] std::string joinPaths(std::string_view parent, std::string_view child);

}  // namespace murmel::router
