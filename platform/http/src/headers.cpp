/*
 * Stores headers as a flat list of name and value pairs in insertion order, matching names without
 * regard to case. One name may hold several entries: add and merge can create them, set collapses
 * them to one. Lookups scan the list and differ in how they treat repeats: get takes the first,
 * value refuses them, values returns them in order.
 */
#include "murmel/http/headers.h"

#include "murmel/ascii/ascii.h"

#include <algorithm>

namespace murmel::http {

MultipleHeaderValues::MultipleHeaderValues(std::string_view name)
    : std::runtime_error("\"" + std::string(name) + "\" header has more than one value") {}

bool equalsIgnoreCase(std::string_view a, std::string_view b) noexcept {
  return ascii::equalsIgnoreCase(a, b);
}

Headers::Headers(std::initializer_list<Entry> entries) {
  // Going through set means a name repeated in the list ends up with its last value.
  for (const auto& [name, value] : entries) set(name, value);
}

// Overwrites the first match where it stands, so the header keeps its position but takes the new
// spelling of the name. Later matches are erased.
void Headers::set(std::string_view name, std::string value) {
  auto first = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return equalsIgnoreCase(e.first, name); });
  if (first == entries_.end()) {
    entries_.emplace_back(std::string(name), std::move(value));
    return;
  }
  first->first = std::string(name);
  first->second = std::move(value);
  entries_.erase(std::remove_if(std::next(first), entries_.end(), [&](const Entry& e) { return equalsIgnoreCase(e.first, name); }),
                 entries_.end());
}

void Headers::add(std::string name, std::string value) { entries_.emplace_back(std::move(name), std::move(value)); }

void Headers::remove(std::string_view name) {
  std::erase_if(entries_, [&](const Entry& e) { return equalsIgnoreCase(e.first, name); });
}

void Headers::merge(const Headers& over) {
  // Names that appear several times in `over` (Set-Cookie) keep all their values.
  Headers copy;
  // The copy records which names have been seen. The first value of a name replaces what was
  // there, and later ones are appended: an old x merged with a and b under the same name gives a,
  // b. Calling set for each would leave just b.
  for (const auto& [name, value] : over.entries_) {
    if (copy.contains(name)) {
      entries_.emplace_back(name, value);
    } else {
      set(name, value);
      copy.add(name, value);
    }
  }
}

bool Headers::contains(std::string_view name) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return equalsIgnoreCase(e.first, name); });
}

std::optional<std::string> Headers::get(std::string_view name) const {
  for (const auto& [n, v] : entries_) {
    if (equalsIgnoreCase(n, name)) return v;
  }
  return std::nullopt;
}

std::optional<std::string> Headers::value(std::string_view name) const {
  auto all = values(name);
  if (all.empty()) return std::nullopt;
  if (all.size() > 1) throw MultipleHeaderValues(name);
  // The explicit move is needed: front() is an element, not a local variable, so a plain return
  // would copy the string.
  return std::move(all.front());
}

std::vector<std::string> Headers::values(std::string_view name) const {
  std::vector<std::string> out;
  for (const auto& [n, v] : entries_) {
    if (equalsIgnoreCase(n, name)) out.push_back(v);
  }
  return out;
}

}  // namespace murmel::http
