#include "murmel/download/file_names.h"

#include <glib.h>

namespace murmel {

namespace {

// Cuts `text` to at most `bytes` bytes without splitting a UTF-8 character.
std::string cutUtf8(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// Format controls (direction marks, overrides and isolates, zero-width characters, the byte order mark)
// show nothing themselves and change how the rest shows: "clip\u202E4pm.exe" is shown as "clipexe.mp4".
std::string withoutFormatControls(const std::string& text) {
  std::string out;
  const char* end = text.data() + text.size();
  for (const char* at = text.data(); at < end;) {
    const char* next = g_utf8_next_char(at);
    if (g_unichar_type(g_utf8_get_char(at)) != G_UNICODE_FORMAT) out.append(at, next);
    at = next;
  }
  return out;
}

}  // namespace

std::string safeFileName(std::string_view name) {
  std::string clean;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    clean.push_back(c == '/' || c == '\\' || u < 0x20 || u == 0x7F ? '_' : c);
  }
  // Invalid UTF-8 would make a name the file manager cannot show.
  gchar* valid = g_utf8_make_valid(clean.data(), static_cast<gssize>(clean.size()));
  clean = withoutFormatControls(valid);
  g_free(valid);
  // "..", "." and leading dots would name the folder itself, its parent or a hidden file.
  while (!clean.empty() && (clean.front() == '.' || clean.front() == ' ')) clean.erase(clean.begin());
  while (!clean.empty() && (clean.back() == '.' || clean.back() == ' ')) clean.pop_back();
  for (std::size_t at; (at = clean.find("..")) != std::string::npos;) clean.replace(at, 2, ".");
  if (clean.empty()) return "media";
  if (clean.size() > kMaxFileNameBytes) {
    const std::filesystem::path path(clean);
    std::string extension = path.extension().string();
    if (extension.size() > 16) extension.clear();
    std::string stem = cutUtf8(clean.substr(0, clean.size() - extension.size()), kMaxFileNameBytes - extension.size());
    clean = stem + extension;
  }
  return clean;
}

std::filesystem::path partialPath(const std::filesystem::path& target) {
  std::filesystem::path partial = target;
  partial += ".part";
  return partial;
}

}  // namespace murmel
