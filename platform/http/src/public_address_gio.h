#pragma once
// isPublicAddress for an address GIO resolved or connects to.

#include <gio/gio.h>

namespace murmel::http {

[[nodiscard]] bool isPublicAddress(GInetAddress* address);

}  // namespace murmel::http
