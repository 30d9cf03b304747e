#pragma once
// The locales whose relative-time texts ("3 minutes ago") the formatter knows. `setupLocales` registers
// en, de, ja, th, zh_CN, zh (the zh_CN texts) and ar; other locales fall back to English.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace murmel {

void setupLocales();

// The registered locale names, in registration order.
[[nodiscard]] std::vector<std::string> relativeTimeLocales();
// The message set registered under `locale` (zh gives zh_CN's), or none.
[[nodiscard]] std::optional<std::string> relativeTimeMessages(std::string_view locale);

}  // namespace murmel
