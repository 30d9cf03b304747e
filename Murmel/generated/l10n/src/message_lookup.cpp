/*
 * Indexes one catalogue's entries by key and builds a message from its fixed parts and an optional
 * argument. The index points into the span given to the constructor, so that table must outlive
 * the lookup.
 */
#include "murmel/l10n/message_lookup.h"

#include <stdexcept>

namespace murmel::l10n {

MessageLookup::MessageLookup(std::string_view localeName, std::span<const MessageEntry> entries)
    : localeName_(localeName), entries_(entries) {
  messages_.reserve(entries.size());
  for (const MessageEntry& e : entries) messages_.emplace(e.key, &e);
}

const MessageEntry* MessageLookup::entry(std::string_view key) const {
  const auto it = messages_.find(key);
  return it == messages_.end() ? nullptr : it->second;
}

std::optional<std::string> MessageLookup::evaluate(std::string_view key,
                                                   std::optional<std::string_view> argument) const {
  // An unknown key is a normal result, left to the caller's fallback; a parameterised entry
  // without its argument throws.
  const MessageEntry* e = entry(key);
  if (!e) return std::nullopt;
  if (!e->parameterised) return std::string(e->before);
  if (!argument) throw std::invalid_argument("message \"" + std::string(key) + "\" needs its argument");
  std::string text;
  text.reserve(e->before.size() + argument->size() + e->after.size());
  text.append(e->before).append(*argument).append(e->after);
  return text;
}

}  // namespace murmel::l10n
