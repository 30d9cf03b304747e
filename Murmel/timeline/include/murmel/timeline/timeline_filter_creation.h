#pragma once
// The filter being created or edited on the filter editor: a private copy that reaches the store only
// when the page saves it. Every operation replaces the whole filter, changing exactly one field.
//
//   auto& editor = container.read(timelineFilterCreationProvider(initial).notifier());
//   editor.addExcludingHashtags("#spoilers");
//   if (editor.valid()) store.updateTimelineFilter(editor.state());
//   if (editor.modified()) askBeforeLeaving();

#include <cstddef>
#include <string>

#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "murmel/timeline/timeline_filter.h"

namespace murmel::timeline {

class TimelineFilterCreationNotifier : public state::StateNotifier<TimelineFilter> {
 public:
  explicit TimelineFilterCreationNotifier(TimelineFilter initial);

  void updateName(const std::string& name);  // as typed: no trimming, no length check
  void updateIncludeImages(bool value);
  void updateIncludeGif(bool value);
  void updateIncludeVideo(bool value);
  void updateExcludeReplies(bool value);
  void updateExcludeRetweets(bool value);
  // An add of "" changes nothing; any other text is appended as typed (repeats included). A remove with
  // an index outside the list changes nothing.
  void addIncludingPhrase(const std::string& text);
  void removeIncludingPhrase(std::size_t index);
  void addIncludingHashtags(const std::string& text);
  void removeIncludingHashtags(std::size_t index);
  void addIncludingMentions(const std::string& text);
  void removeIncludingMentions(std::size_t index);
  void addExcludingPhrase(const std::string& text);
  void removeExcludingPhrase(std::size_t index);
  void addExcludingHashtags(const std::string& text);
  void removeExcludingHashtags(std::size_t index);
  void addExcludingMentions(const std::string& text);
  void removeExcludingMentions(std::size_t index);

  // The filter has a name (blanks count).
  [[nodiscard]] bool valid() const;
  // The filter differs from the one it started from (a change undone is no change).
  [[nodiscard]] bool modified() const;
  [[nodiscard]] const TimelineFilter& initial() const { return initial_; }

 private:
  template <class F>
  void change(F&& f) {
    TimelineFilter next = state();
    f(next);
    setState(std::move(next));
  }
  TimelineFilter initial_;
};

struct TimelineFilterHash {
  std::size_t operator()(const TimelineFilter& f) const;
};

// "TimelineFilterCreationProvider": one editor per starting filter, disposed with the page that watches it.
extern const state::Family<state::StateNotifierProvider<TimelineFilterCreationNotifier>, TimelineFilter,
                           TimelineFilterHash>
    timelineFilterCreationProvider;

}  // namespace murmel::timeline
