/*
 * Matches paths against patterns such as "/user/:id" and builds paths from them. The constructor
 * cuts the pattern into literal and parameter segments, which match and fill both walk in order.
 * Since match decodes values and fill encodes them, a value containing a slash survives the round
 * trip.
 */
#include "murmel/router/path_pattern.h"

#include "murmel/router/location.h"

namespace murmel::router {
namespace {

std::vector<std::string_view> split(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    // Leading, trailing and doubled slashes produce no parts, so "/" has none and matches only a
    // pattern without segments.
    if (path.front() == '/') {
      path.remove_prefix(1);
      continue;
    }
    const auto slash = path.find('/');
    parts.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash);
  }
  return parts;
}

}  // namespace

PathPattern::PathPattern(std::string pattern) : pattern_(std::move(pattern)) {
  for (const std::string_view part : split(pattern_)) {
    // A lone ":" has no name and stays a literal.
    if (part.size() > 1 && part.front() == ':') {
      segments_.push_back({std::string(part.substr(1)), true});
    } else {
      segments_.push_back({std::string(part), false});
    }
  }
}

std::vector<std::string> PathPattern::parameterNames() const {
  std::vector<std::string> names;
  for (const auto& segment : segments_) {
    if (segment.parameter) names.push_back(segment.text);
  }
  return names;
}

std::optional<PathParameters> PathPattern::match(std::string_view path) const {
  const auto parts = split(path);
  // The whole path has to match: "/user/:id" does not take "/user/7/edit".
  if (parts.size() != segments_.size()) return std::nullopt;
  PathParameters parameters;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Segment& segment = segments_[i];
    if (segment.parameter) {
      // Decoded only after the split: "a%2Fb" is one segment with the value "a/b".
      parameters[segment.text] = decodeComponent(parts[i]);
    } else if (parts[i] != segment.text) {
      return std::nullopt;
    }
  }
  return parameters;
}

std::string PathPattern::fill(const PathParameters& parameters) const {
  std::string path;
  for (const auto& segment : segments_) {
    path += '/';
    if (!segment.parameter) {
      path += segment.text;
      continue;
    }
    const auto found = parameters.find(segment.text);
    if (found == parameters.end()) {
      throw LocationError("missing path parameter \"" + segment.text + "\" for " + pattern_);
    }
    path += encodeComponent(found->second);
  }
  return path.empty() ? "/" : path;
}

}  // namespace murmel::router
