#pragma once
// One message catalogue: a locale name and, per message key, a constant text or a text built around
// one argument. Catalogues are generated from the data files in Murmel/generated/intl at build time.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace murmel::l10n {

struct MessageEntry {
  std::string_view key;
  std::string_view before;  // the whole text of a constant message
  std::string_view after;   // empty for a constant message
  bool parameterised = false;
};

class MessageLookup {
 public:
  // `entries` must outlive the catalogue (generated tables are static). The key map is built here,
  // once.
  MessageLookup(std::string_view localeName, std::span<const MessageEntry> entries);

  [[nodiscard]] std::string_view localeName() const { return localeName_; }
  // Every entry in catalogue order.
  [[nodiscard]] std::span<const MessageEntry> entries() const { return entries_; }
  // The entry of a key this catalogue holds, or none. Keys match exactly (case-sensitive).
  [[nodiscard]] const MessageEntry* entry(std::string_view key) const;
  // The text of a held key: a constant message ignores the argument, a parameterised one puts the
  // argument's text between its fixed parts. None for a key the catalogue does not hold.
  [[nodiscard]] std::optional<std::string> evaluate(std::string_view key,
                                                    std::optional<std::string_view> argument) const;

 private:
  std::string_view localeName_;
  std::span<const MessageEntry> entries_;
  std::unordered_map<std::string_view, const MessageEntry*> messages_;
};

}  // namespace murmel::l10n
