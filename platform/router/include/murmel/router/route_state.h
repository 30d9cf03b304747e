#pragma once
// What a page builder (and the redirect) learns about the location being shown.

#include <any>
#include <optional>
#include <string>

#include "murmel/router/location.h"
#include "murmel/router/path_pattern.h"

namespace murmel::router {

struct RouteState {
  Location uri;                          // the whole location: path and query parameters
  std::string matchedLocation;           // the part of the path this route matched ("/a/user/bob")
  std::optional<std::string> name;       // the route's name; none for the redirect's state
  std::optional<std::string> path;       // the route's own path ("user/:screenName"); none for the redirect
  std::string fullPath;                  // the matched route's full pattern; empty when nothing matched
  PathParameters pathParameters;         // decoded
  std::any extra;                        // what the caller handed along with the navigation
  std::string pageKey;                   // the matched location, unique per pushed page

  [[nodiscard]] std::string location() const { return uri.toString(); }
  [[nodiscard]] std::optional<std::string> queryParameter(std::string_view key) const {
    return uri.queryParameter(key);
  }
  [[nodiscard]] std::optional<std::string> pathParameter(std::string_view key) const {
    const auto found = pathParameters.find(key);
    return found == pathParameters.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
};

}  // namespace murmel::router
