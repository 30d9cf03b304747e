#pragma once
// Header fields of a request or a reply: an ordered list of name/value pairs whose names compare without
// regard to case. A name may appear more than once (Set-Cookie); `set` replaces every field of the name.

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace murmel::http {

// Asking for the single value of a header that the reply carries more than once.
struct MultipleHeaderValues : std::runtime_error {
  explicit MultipleHeaderValues(std::string_view name);
};

[[nodiscard]] bool equalsIgnoreCase(std::string_view a, std::string_view b) noexcept;

class Headers {
 public:
  using Entry = std::pair<std::string, std::string>;

  Headers() = default;
  Headers(std::initializer_list<Entry> entries);

  // Replaces every field named `name` (any case) by one field; a new name goes to the end.
  void set(std::string_view name, std::string value);
  // Adds a field, keeping those of the same name.
  void add(std::string name, std::string value);
  void remove(std::string_view name);
  // Sets every field of `over` here, replacing fields of the same names.
  void merge(const Headers& over);

  [[nodiscard]] bool contains(std::string_view name) const;
  // The first value of the name.
  [[nodiscard]] std::optional<std::string> get(std::string_view name) const;
  // The one value of the name; throws MultipleHeaderValues when there are several.
  [[nodiscard]] std::optional<std::string> value(std::string_view name) const;
  [[nodiscard]] std::vector<std::string> values(std::string_view name) const;

  [[nodiscard]] const std::vector<Entry>& entries() const noexcept { return entries_; }
  [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }
  [[nodiscard]] bool empty() const noexcept { return entries_.empty(); }
  [[nodiscard]] auto begin() const noexcept { return entries_.begin(); }
  [[nodiscard]] auto end() const noexcept { return entries_.end(); }

  friend bool operator==(const Headers&, const Headers&) = default;

 private:
  std::vector<Entry> entries_;
};

}  // namespace murmel::http
