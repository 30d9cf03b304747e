#pragma once
// Which addresses may reach a media player. libVLC and libmpv open whatever their modules know: a
// reply's variant of "udp://@:47001" would make the client listen on every interface, "file://" would
// read local files, others reach cameras, microphones and network shares. Only https addresses of the
// service's media hosts pass, and the local test service (MURMEL_SERVICE_URL) for tests and local runs.

#include <optional>
#include <string>
#include <string_view>

namespace murmel {

// https on port 443, no user part, on a host of the service's media domains (twimg.com for videos and
// GIFs, pscp.tv and periscope.tv for broadcasts and live audio) or a sub-domain of one; or an address
// on the same scheme, host and port as `testService` when that is given.
[[nodiscard]] bool isServiceMediaAddress(std::string_view url, const std::optional<std::string>& testService);

// The same with the test service taken from MURMEL_SERVICE_URL.
[[nodiscard]] bool isServiceMediaAddress(std::string_view url);

// What a player shows for an address that is refused.
inline constexpr const char* kNotAServiceMediaAddress = "This media address is not one of the service's media hosts";

}  // namespace murmel
