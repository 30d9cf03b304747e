#pragma once
// A route's full path pattern ("/a/user/:userId/status/:id"): matching a whole path against it and
// filling it in. A ":name" segment matches one non-empty segment; its value is decoded. Literal segments
// compare exactly (case-sensitive).

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace murmel::router {

using PathParameters = std::map<std::string, std::string, std::less<>>;

// A location could not be built: an unknown route name or a missing path parameter.
class LocationError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class PathPattern {
 public:
  explicit PathPattern(std::string pattern);

  [[nodiscard]] const std::string& text() const noexcept { return pattern_; }
  [[nodiscard]] std::vector<std::string> parameterNames() const;

  // The decoded path parameters when `path` (encoded, without query) matches as a whole.
  [[nodiscard]] std::optional<PathParameters> match(std::string_view path) const;
  // The path with each parameter encoded as a URI component. Throws LocationError for a missing one.
  [[nodiscard]] std::string fill(const PathParameters& parameters) const;

 private:
  struct Segment {
    std::string text;
    bool parameter = false;
  };
  std::string pattern_;
  std::vector<Segment> segments_;
};

}  // namespace murmel::router
