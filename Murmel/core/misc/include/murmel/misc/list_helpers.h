#pragma once
// Copy-on-change edits of text lists for immutable filter states, and splitting of upload data.
// An edit that changes nothing returns a list equal to the given one, so a state built from it compares
// equal and its listeners are not told about a change.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace murmel {

// A new list with `text` at the end when it is present and not empty; otherwise the list as it is.
[[nodiscard]] std::vector<std::string> copySafeAdd(const std::vector<std::string>& list,
                                                   const std::optional<std::string>& text);

// A new list without the element at `index` when 0 <= index < size; otherwise the list as it is.
[[nodiscard]] std::vector<std::string> copySafeRemoveAt(const std::vector<std::string>& list,
                                                        long long index);

// The size of the chunks the media upload sends.
inline constexpr std::size_t kSplitListChunk = 500000;

// Consecutive chunks of `chunk` elements in order, the last holding the rest; none for an empty list.
template <typename T>
[[nodiscard]] std::vector<std::vector<T>> splitList(const std::vector<T>& list,
                                                    std::size_t chunk = kSplitListChunk) {
  std::vector<std::vector<T>> chunks;
  if (chunk == 0) return chunks;
  chunks.reserve((list.size() + chunk - 1) / chunk);
  for (std::size_t start = 0; start < list.size(); start += chunk) {
    const std::size_t end = start + chunk < list.size() ? start + chunk : list.size();
    chunks.emplace_back(list.begin() + static_cast<std::ptrdiff_t>(start),
                        list.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return chunks;
}

}  // namespace murmel
