/*
 * Decides from an address's raw bytes whether it lies outside the private and special ranges
 * listed here. The text overload parses and hands over to the GIO one, which picks the IPv4 or
 * IPv6 check by family.
 */
#include "murmel/http/public_address.h"

#include <gio/gio.h>

#include <string>

#include "public_address_gio.h"

namespace murmel::http {
namespace {

bool publicV4(const guint8* a) {
  if (a[0] == 0 || a[0] == 10 || a[0] == 127) return false;
  if (a[0] >= 224) return false;  // multicast, reserved, broadcast
  // The mask keeps the top two bits, so 100.64 to 100.127 match and 100.128 does not. The 172 test
  // works alike with four bits: 172.16 to 172.31.
  if (a[0] == 100 && (a[1] & 0xc0) == 64) return false;
  if (a[0] == 169 && a[1] == 254) return false;
  if (a[0] == 172 && (a[1] & 0xf0) == 16) return false;
  if (a[0] == 192 && a[1] == 168) return false;
  return true;
}

bool publicV6(const guint8* a) {
  bool zeroes = true;  // the first 80 bits
  for (int i = 0; i < 10; ++i) zeroes = zeroes && a[i] == 0;
  if (zeroes && a[10] == 0xff && a[11] == 0xff) return publicV4(a + 12);
  if (zeroes && a[10] == 0 && a[11] == 0) return false;  // ::, ::1 and the IPv4-compatible ::/96
  if ((a[0] & 0xfe) == 0xfc) return false;              // unique local
  if (a[0] == 0xfe && (a[1] & 0x80) == 0x80) return false;  // link-local and the former site-local
  if (a[0] == 0xff) return false;                        // multicast
  return true;
}

}  // namespace

bool isPublicAddress(GInetAddress* address) {
  const guint8* bytes = g_inet_address_to_bytes(address);
  return g_inet_address_get_family(address) == G_SOCKET_FAMILY_IPV4 ? publicV4(bytes) : publicV6(bytes);
}

bool isPublicAddress(std::string_view address) {
  GInetAddress* parsed = g_inet_address_new_from_string(std::string(address).c_str());
  // Text that isn't a numeric address, a host name for instance, counts as not public; no name is
  // looked up.
  if (parsed == nullptr) return false;
  const bool result = isPublicAddress(parsed);
  g_object_unref(parsed);
  return result;
}

}  // namespace murmel::http
