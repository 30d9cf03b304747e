#pragma once
// File names for downloaded media: taken from the address, made safe for the downloads folder (no path
// separators, no "..", no leading dot, no control characters, no format controls such as direction
// overrides, bounded length) and unique in it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "murmel/misc/text_helpers.h"  // filenameFromUrl: the name part of an address

namespace murmel {

inline constexpr std::size_t kMaxFileNameBytes = 120;

// `name` as a plain file name of at most kMaxFileNameBytes bytes (whole UTF-8 characters, the extension
// kept); "media" when nothing usable is left.
[[nodiscard]] std::string safeFileName(std::string_view name);

// `name`, or "stem (2).ext", "stem (3).ext" … : the first for which `taken` says no.
template <typename Taken>
[[nodiscard]] std::string uniqueFileName(const std::string& name, Taken taken) {
  if (!taken(name)) return name;
  const std::filesystem::path path(name);
  const std::string stem = path.stem().string();
  const std::string extension = path.extension().string();
  for (int n = 2;; ++n) {
    std::string candidate = stem + " (" + std::to_string(n) + ")" + extension;
    if (!taken(candidate)) return candidate;
  }
}

// The name of the file that holds a download while it is incomplete.
[[nodiscard]] std::filesystem::path partialPath(const std::filesystem::path& target);

}  // namespace murmel
