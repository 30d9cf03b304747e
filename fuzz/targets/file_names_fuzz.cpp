// The name a download gets from an address or a record's title: whatever the text, a plain name inside
// the downloads folder: not empty, short, valid UTF-8, no separator, no control character, no format
// control (a direction override would turn the shown name around), not hidden and not the folder or its
// parent.

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "murmel/download/file_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string name = murmel::safeFileName(text);
  if (name.empty() || name.size() > murmel::kMaxFileNameBytes) std::abort();
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) std::abort();
  if (name.front() == '.' || name == "..") std::abort();
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) std::abort();
  }
  for (const char* at = name.c_str(); *at != '\0'; at = g_utf8_next_char(at)) {
    if (g_unichar_type(g_utf8_get_char(at)) == G_UNICODE_FORMAT) std::abort();
  }
  const std::string next = murmel::uniqueFileName(name, [&](const std::string& candidate) { return candidate == name; });
  if (next == name || next.find('/') != std::string::npos) std::abort();
  return 0;
}
