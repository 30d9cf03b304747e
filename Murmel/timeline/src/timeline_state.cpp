/*
 * Answers questions about a timeline's current state, which is held in one variant. The accessors
 * differ in which alternatives they look at: some see only finished data, others also the list
 * kept while older tweets load.
 */
#include "murmel/timeline/timeline_state.h"

#include <charconv>

namespace murmel::timeline {

std::optional<std::string> TimelineStateData::requestMaxId() const {
  if (!maxId || maxId->empty()) return std::nullopt;
  return maxId;
}

// The whole text must be a number that fits 64 bits: "123a" stops short of the end and gives
// nothing.
std::optional<std::int64_t> parseTweetId(const std::string& text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> TimelineStateData::requestMinId() const {
  if (tweets->empty()) return std::nullopt;
  return parseTweetId(tweets->front().originalId);
}

const TimelineStateData* TimelineState::shownData() const {
  if (const auto* d = data()) return d;
  if (const auto* more = std::get_if<TimelineStateLoadingOlder>(&value_)) return &more->data;
  return nullptr;
}

std::string TimelineState::errorMessage() const {
  const auto* e = std::get_if<TimelineStateError>(&value_);
  return e ? e->message : std::string();
}

// The static empty list lets a reference be returned when the state holds no tweets.
const std::vector<data::LegacyTweetData>& TimelineState::tweets() const {
  static const std::vector<data::LegacyTweetData> kNone;
  const auto* d = shownData();
  return d ? *d->tweets : kNone;
}

std::string TimelineState::topCursor() const {
  const auto* d = data();
  return d && d->topCursor ? *d->topCursor : "";
}

std::string TimelineState::bottomCursor() const {
  const auto* d = data();
  return d && d->bottomCursor ? *d->bottomCursor : "";
}

VisibleTweetIds TimelineState::visibleTweetIds() const {
  const auto* d = data();
  if (d && d->visibleTweetIds) return d->visibleTweetIds;
  return std::make_shared<std::vector<std::string>>();
}

// A max id of "0" also counts as the end, which requestMaxId does not check.
bool TimelineState::canLoadMore() const {
  const auto* d = data();
  return d && d->maxId && !d->maxId->empty() && *d->maxId != "0";
}

bool TimelineState::scrollToEnd() const {
  const auto* d = shownData();
  return d && d->isInitialResult && d->initialResultsCount && *d->initialResultsCount > 0;
}

// The names follow the order of the variant's alternatives; a new alternative needs its name at
// the same position.
const char* TimelineState::kind() const {
  static constexpr const char* kNames[] = {"initial", "loading", "data", "noData", "loadingMore", "error"};
  return kNames[value_.index()];
}

}  // namespace murmel::timeline
