/*
 * Recognises the service's rate-limit notice in a page's entries. rateLimitNotice takes the
 * message prompts that are items of their own, promptWords parses the JSON of each into one line
 * of text, and speaksOfRateLimit tests that line. tweetPage asks for the notice when a page gave
 * no records.
 */
#include <simdjson.h>

#include <string_view>

#include "murmel/ascii/ascii.h"
#include "tarvix/api_util/api_util.h"

namespace tarvix {

namespace {

// A prompt text: a plain string, or an object holding it under "text" (the rich-text form).
std::string_view promptText(simdjson::dom::object content, std::string_view key) {
  simdjson::dom::element value;
  // simdjson's get returns an error code, where zero is success: a true result here means the key
  // is missing, while the negated calls below mean the text was read.
  if (content.at_key(key).get(value)) return {};
  std::string_view text;
  if (!value.get_string().get(text)) return text;
  if (!value.at_key("text").get_string().get(text)) return text;
  return {};
}

// The words of a message prompt: its header, then its body.
std::string promptWords(const TimelineMessagePrompt& prompt) {
  // The parser owns the memory behind the string views, so the words are copied into a std::string
  // before it goes out of scope.
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  simdjson::dom::object content;
  if (parser.parse(prompt.content.text()).get(root) || root.get_object().get(content)) return {};
  std::string words;
  // The first form with a non-empty text wins; an empty plain header still lets the rich one be
  // tried.
  for (std::string_view header : {"headerText", "headerRichText"}) {
    if (auto text = promptText(content, header); !text.empty()) {
      words = std::string(text);
      break;
    }
  }
  for (std::string_view body : {"bodyText", "bodyRichText"}) {
    if (auto text = promptText(content, body); !text.empty()) {
      if (!words.empty()) words += ' ';
      words += text;
      break;
    }
  }
  return words;
}

bool speaksOfRateLimit(std::string_view words) {
  const std::string lower = murmel::ascii::toLower(words);
  const auto has = [&lower](std::string_view part) { return lower.find(part) != std::string::npos; };
  // "limit" alone is not enough: "You have reached your limit" matches, "Limit your replies" does
  // not.
  return has("rate limit") || has("rate-limit") ||
         (has("limit") && (has("reached") || has("exceeded")));
}

}  // namespace

std::optional<std::string> rateLimitNotice(const std::vector<TimelineAddEntry>& entries) {
  for (const auto& entry : entries) {
    const auto* item = entry.content.as<TimelineTimelineItem>();
    if (item == nullptr) continue;
    const auto* prompt = item->itemContent.as<TimelineMessagePrompt>();
    if (prompt == nullptr) continue;
    std::string words = promptWords(*prompt);
    // Returns the words in their original letter case; lowering happens only on the copy used for
    // the test.
    if (speaksOfRateLimit(words)) return words;
  }
  return std::nullopt;
}

}  // namespace tarvix
