/*
 * Holds the working copy of one filter while it is edited. The update, add and remove methods each
 * pass change a lambda that touches a single field or list, and the starting filter is kept beside
 * the state so that modified can compare the two. The provider is a family keyed by that starting
 * filter, so edits do not alter the key.
 */
#include "murmel/timeline/timeline_filter_creation.h"

#include <boost/json.hpp>

#include <vector>

namespace murmel::timeline {

namespace {

// Empty text is ignored. Other text is added as given: it is not trimmed, and a duplicate is kept.
void addTo(std::vector<std::string>& list, const std::string& text) {
  if (!text.empty()) list.push_back(text);
}

// An index past the end is ignored: with three entries, 2 removes the last and 3 does nothing.
// Later entries move down by one, so indexes taken before a removal no longer fit.
void removeFrom(std::vector<std::string>& list, std::size_t index) {
  if (index < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace

// The base class is built first and gets initial as an lvalue, so it still has its value when it
// is moved into initial_ afterwards.
TimelineFilterCreationNotifier::TimelineFilterCreationNotifier(TimelineFilter initial)
    : StateNotifier(initial), initial_(std::move(initial)) {}

// An empty name is accepted here and shows up as valid() returning false.
void TimelineFilterCreationNotifier::updateName(const std::string& name) {
  change([&](TimelineFilter& f) { f.name = name; });
}
void TimelineFilterCreationNotifier::updateIncludeImages(bool value) {
  change([&](TimelineFilter& f) { f.includes.image = value; });
}
void TimelineFilterCreationNotifier::updateIncludeGif(bool value) {
  change([&](TimelineFilter& f) { f.includes.gif = value; });
}
void TimelineFilterCreationNotifier::updateIncludeVideo(bool value) {
  change([&](TimelineFilter& f) { f.includes.video = value; });
}
void TimelineFilterCreationNotifier::updateExcludeReplies(bool value) {
  change([&](TimelineFilter& f) { f.excludes.replies = value; });
}
void TimelineFilterCreationNotifier::updateExcludeRetweets(bool value) {
  change([&](TimelineFilter& f) { f.excludes.retweets = value; });
}
// change runs even when addTo drops an empty text; the filter then simply stays as it was.
void TimelineFilterCreationNotifier::addIncludingPhrase(const std::string& text) {
  change([&](TimelineFilter& f) { addTo(f.includes.phrases, text); });
}
void TimelineFilterCreationNotifier::removeIncludingPhrase(std::size_t index) {
  change([&](TimelineFilter& f) { removeFrom(f.includes.phrases, index); });
}
void TimelineFilterCreationNotifier::addIncludingHashtags(const std::string& text) {
  change([&](TimelineFilter& f) { addTo(f.includes.hashtags, text); });
}
void TimelineFilterCreationNotifier::removeIncludingHashtags(std::size_t index) {
  change([&](TimelineFilter& f) { removeFrom(f.includes.hashtags, index); });
}
void TimelineFilterCreationNotifier::addIncludingMentions(const std::string& text) {
  change([&](TimelineFilter& f) { addTo(f.includes.mentions, text); });
}
void TimelineFilterCreationNotifier::removeIncludingMentions(std::size_t index) {
  change([&](TimelineFilter& f) { removeFrom(f.includes.mentions, index); });
}
// The exclude lists are independent of the include lists, so the same text may stand in both.
void TimelineFilterCreationNotifier::addExcludingPhrase(const std::string& text) {
  change([&](TimelineFilter& f) { addTo(f.excludes.phrases, text); });
}
void TimelineFilterCreationNotifier::removeExcludingPhrase(std::size_t index) {
  change([&](TimelineFilter& f) { removeFrom(f.excludes.phrases, index); });
}
void TimelineFilterCreationNotifier::addExcludingHashtags(const std::string& text) {
  change([&](TimelineFilter& f) { addTo(f.excludes.hashtags, text); });
}
void TimelineFilterCreationNotifier::removeExcludingHashtags(std::size_t index) {
  change([&](TimelineFilter& f) { removeFrom(f.excludes.hashtags, index); });
}
void TimelineFilterCreationNotifier::addExcludingMentions(const std::string& text) {
  change([&](TimelineFilter& f) { addTo(f.excludes.mentions, text); });
}
void TimelineFilterCreationNotifier::removeExcludingMentions(std::size_t index) {
  change([&](TimelineFilter& f) { removeFrom(f.excludes.mentions, index); });
}

// Only the name is checked. A filter without any phrases, hashtags or mentions is valid, and so is
// a name made of one space.
bool TimelineFilterCreationNotifier::valid() const { return !state().name.empty(); }

// Compares values instead of recording edits, so changing a name and then typing the old one back
// counts as unmodified.
bool TimelineFilterCreationNotifier::modified() const { return state() != initial_; }

// toJson inserts its keys in a fixed order, so filters with the same fields give the same text and
// the same hash, as a lookup key needs.
std::size_t TimelineFilterHash::operator()(const TimelineFilter& f) const {
  // The stored form holds every field; filters are small and keyed only while a page edits one.
  return std::hash<std::string>{}(boost::json::serialize(f.toJson()));
}

const state::Family<state::StateNotifierProvider<TimelineFilterCreationNotifier>, TimelineFilter, TimelineFilterHash>
    timelineFilterCreationProvider(
        [](state::Ref&, const TimelineFilter& initial) {
          return std::make_unique<TimelineFilterCreationNotifier>(initial);
        },
        {.name = "TimelineFilterCreationProvider", .autoDispose = true});

}  // namespace murmel::timeline
