/*
 * Turns typed text and presets into single keywords and keeps the shown list and the stored text
 * in step. Typed input is split and checked before it is added; each change is first stored and
 * then set as the new state, which tells the listeners. Keywords are compared byte by byte, so
 * "Spam" and "spam" are two entries.
 */
#include "murmel/filters/mute_keywords.h"

#include <boost/json.hpp>

#include <algorithm>
#include <ctime>

#include "murmel/preferences/preferences_provider.h"
#include "murmel/timeline/handle_tweets.h"

namespace murmel::filters {

namespace {

// ASCII blanks only, compared as plain chars: std::isspace would depend on the locale and must not
// be given the negative values that bytes of UTF-8 letters can have.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// True for an empty text as well, so keywordsFromInput needs no separate check for it.
bool onlyBlanks(const std::string& text) { return std::ranges::all_of(text, isBlank); }

std::string trimmed(const std::string& text) {
  auto begin = std::ranges::find_if_not(text, isBlank);
  // Searching from the back, base() points just past the last character that is not blank. In a
  // text of blanks only, begin lands at the end and end at the start, so the test below gives an
  // empty result.
  auto end = std::find_if_not(text.rbegin(), text.rend(), isBlank).base();
  return begin < end ? std::string(begin, end) : std::string();
}

// The list with each keyword once (the first of each stays).
std::vector<std::string> withoutRepeats(const std::vector<std::string>& keywords) {
  std::vector<std::string> out;
  for (const auto& k : keywords)
    if (std::ranges::find(out, k) == out.end()) out.push_back(k);
  return out;
}

std::string joined(const std::vector<std::string>& keywords) {
  std::string text;
  for (const auto& k : keywords) {
    if (!text.empty()) text += ',';
    text += k;
  }
  return text;
}

}  // namespace

std::vector<std::string> readMuteKeywords(const ulo::Preferences& preferences) {
  auto keywords = timeline::splitMuteKeywords(preferences.getString(kMuteKeywordsKey, ""));
  // Every empty entry goes (two commas in a row, a comma at either end), not only the first.
  std::erase_if(keywords, [](const std::string& k) { return k.empty(); });
  return keywords;
}

void saveMuteKeywords(const ulo::Preferences& preferences, const std::vector<std::string>& keywords) {
  (void)preferences.setString(kMuteKeywordsKey, joined(withoutRepeats(keywords)));
}

std::vector<std::string> keywordsFromInput(const std::string& text) {
  if (text.find(',') == std::string::npos) {
    if (onlyBlanks(text)) return {};
    return {text};
  }
  std::vector<std::string> out;
  for (const auto& part : timeline::splitMuteKeywords(text)) {
    auto keyword = trimmed(part);
    if (!keyword.empty()) out.push_back(std::move(keyword));
  }
  return out;
}

std::vector<std::string> MuteList::keywords() const { return timeline::splitMuteKeywords(content); }

std::string MuteList::toJson() const {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(listUpdateTime);
  std::tm local{};
  localtime_r(&seconds, &local);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &local);
  boost::json::object o;
  o["id"] = id;
  o["name"] = name;
  o["description"] = description;
  o["content"] = content;
  o["listUpdateTime"] = when;
  return boost::json::serialize(o);
}

// The base is set up before the member, so the preferences are read before they are moved away.
MuteKeywordsNotifier::MuteKeywordsNotifier(ulo::Preferences preferences)
    : StateNotifier(readMuteKeywords(preferences)), preferences_(std::move(preferences)) {}

bool MuteKeywordsNotifier::add(const std::string& text) {
  const auto keywords = keywordsFromInput(text);
  if (keywords.empty()) return false;
  addAll(keywords);
  // True also when the list held all the keywords already and nothing was added.
  return true;
}

void MuteKeywordsNotifier::addAll(const std::vector<std::string>& keywords) {
  auto next = state();
  for (const auto& k : keywords) {
    // A preset's entries hold no comma and no empty entry; a caller's might.
    if (k.empty() || k.find(',') != std::string::npos) continue;
    // Looked up in the growing copy, so a keyword given twice in one call is added once too.
    if (std::ranges::find(next, k) == next.end()) next.push_back(k);
  }
  saveMuteKeywords(preferences_, next);
  setState(std::move(next));
}

void MuteKeywordsNotifier::remove(const std::string& keyword) {
  auto next = state();
  const auto it = std::ranges::find(next, keyword);
  // Without a match nothing is stored and the state is not set.
  if (it == next.end()) return;
  next.erase(it);
  saveMuteKeywords(preferences_, next);
  setState(std::move(next));
}

void MuteKeywordsNotifier::removeAll() {
  (void)preferences_.setString(kMuteKeywordsKey, "");
  setState({});
}

const state::StateNotifierProvider<MuteKeywordsNotifier> muteKeywordsProvider(
    [](state::Ref& ref) { return std::make_unique<MuteKeywordsNotifier>(ref.read(preferencesProvider(std::nullopt))); },
    {.name = "MuteKeywordsProvider", .autoDispose = true});

}  // namespace murmel::filters
