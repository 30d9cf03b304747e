// The router's location parser: any text parses, and a parsed location survives its own text form.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "murmel/router/location.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using murmel::router::Location;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Location location = Location::parse(text);
  if (location.path.empty() || location.path.front() != '/') std::abort();
  if (Location::parse(location.toString()) != location) std::abort();
  for (const auto& [name, value] : location.query) {
    if (location.queryParameter(name) == std::nullopt) std::abort();
  }
  return 0;
}
