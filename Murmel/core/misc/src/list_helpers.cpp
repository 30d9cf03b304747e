/*
 * Returns edited copies of string lists, or an unedited copy when the edit does not apply.
 */
#include "murmel/misc/list_helpers.h"

namespace murmel {

std::vector<std::string> copySafeAdd(const std::vector<std::string>& list,
                                     const std::optional<std::string>& text) {
  if (!text || text->empty()) return list;
  std::vector<std::string> out = list;
  out.push_back(*text);
  return out;
}

std::vector<std::string> copySafeRemoveAt(const std::vector<std::string>& list, long long index) {
  // The negative test must come first: cast to unsigned, -1 would become a huge index.
  if (index < 0 || static_cast<unsigned long long>(index) >= list.size()) return list;
  std::vector<std::string> out = list;
  out.erase(out.begin() + static_cast<std::ptrdiff_t>(index));
  return out;
}

}  // namespace murmel
