#pragma once
// Which addresses a request with addresses from outside may connect to. A picture address in a reply, or a
// picture host's redirect, must not reach the user's own machine or network: a router's page, a printer,
// a local service without a password.

#include <string_view>

namespace murmel::http {

// Whether `address` (an IPv4 or IPv6 address in text) is a public unicast address. Refused: unspecified,
// loopback, private (10/8, 172.16/12, 192.168/16, fc00::/7), shared (100.64/10), link-local (169.254/16,
// fe80::/10, fec0::/10), multicast, reserved and broadcast (240/4), the IPv4-compatible ::/96, and an
// IPv4-mapped address by the IPv4 address it maps. Not an address at all: false.
[[nodiscard]] bool isPublicAddress(std::string_view address);

}  // namespace murmel::http
