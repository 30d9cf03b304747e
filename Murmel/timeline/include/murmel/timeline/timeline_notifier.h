#pragma once
// TimelineNotifier: the engine of every tweet timeline. It loads the newest page, appends older pages,
// reloads keeping the reading position, searches the offline copy, and runs every page through the
// block lists, the mute keywords and the timeline's filter (handleTweets, on a worker). A timeline
// supplies `request` (one raw page from the service) and, where it differs, the other virtual steps.
//
//   class ListTimelineNotifier : public TimelineNotifier {
//     async::Task<TimelinePage> request(std::optional<std::string> cursor, VisibleTweetIds) override;
//   };
//   co_await notifier.load(false);   // completes when the state is final
//   notifier.tasks().fireAndForget(notifier.loadOlder());
//
// Loads take no lock: when two overlap, the one started last decides the state and the result of an
// earlier one is dropped. Work under way is destroyed with the notifier; nothing is published after.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "murmel/async/clock.h"
#include "murmel/async/task.h"
#include "murmel/state/container.h"
#include "murmel/state/state_notifier.h"
#include "murmel/timeline/request_lock.h"
#include "murmel/timeline/timeline_filter_store.h"
#include "murmel/timeline/timeline_state.h"
#include "tarvix/records/tweet.h"
#include "ulo/misc/logger_mixin.h"
#include "ulo/misc/preferences.h"

namespace murmel::timeline {

// One raw page: the entries in reply order and the cursors ("" when the reply has none).
struct TimelinePage {
  std::vector<tarvix::TweetApiUtils> tweets;
  std::string topCursor;
  std::string bottomCursor;
};

[[nodiscard]] TimelinePage pageOf(const tarvix::TweetListApiUtilsResponse& response);
// The developer's trace of a page the home or a user's tweets timeline asked for, on the console: the
// cursor asked with ("null" when none), each tweet's id, creation time and text, and the reply's cursors.
void tracePage(const std::optional<std::string>& cursor, const tarvix::TweetListApiUtilsResponse& reply);

inline constexpr const char* kMuteKeywordsKey = "mute_keywords";

class TimelineNotifier : public state::StateNotifier<TimelineState>, public ulo::LoggerMixin {
 public:
  ~TimelineNotifier() override = default;

  // No default for clearPrevious: a notifier with a bare load() would be started by its provider.
  async::Task<void> load(bool clearPrevious, bool isDisorderedTimeline = false);
  async::Task<void> loadInitial(bool isDisorderedTimeline = false);
  async::Task<void> loadOlder();
  async::Task<void> loadAndRestore(std::int64_t restoreId, std::string topCursor, VisibleTweetIds visibleTweetIds,
                                   bool isDisorderedTimeline);
  async::Task<void> searchLocalTweets(std::string text);

  // The author ids (the service's global ids) of the page's tweets that stand on an open block list.
  [[nodiscard]] std::vector<std::string> getBlackUserId(const std::vector<tarvix::TweetApiUtils>& tweets);

  [[nodiscard]] const std::optional<TimelineFilter>& filter() const noexcept { return filter_; }

 protected:
  explicit TimelineNotifier(state::Ref& ref, async::Clock& clock = async::defaultClock());

  // The last step of every concrete constructor: takes the timeline's filter and follows the store.
  void start();

  [[nodiscard]] virtual async::Task<TimelinePage> request(std::optional<std::string> cursor,
                                                          VisibleTweetIds visibleTweetIds) = 0;
  [[nodiscard]] virtual async::Task<TimelinePage> searchStoredTweets(std::string text);
  [[nodiscard]] virtual std::optional<TimelineFilter> currentFilter(const TimelineFilterState& filters) const;
  [[nodiscard]] virtual std::optional<bool> buildCustomData(const std::vector<data::LegacyTweetData>& tweets);
  [[nodiscard]] virtual bool restoreInitialPosition() { return false; }
  [[nodiscard]] virtual bool restoreRefreshPosition() { return false; }
  [[nodiscard]] virtual std::int64_t restoredTweetId() { return 0; }
  [[nodiscard]] virtual std::string savedTopCursor() { return ""; }

  [[nodiscard]] state::Ref& ref() noexcept { return ref_; }
  [[nodiscard]] const ulo::Preferences& preferences() const noexcept { return preferences_; }
  void replaceState(TimelineState next) { setState(std::move(next)); }

 private:
  enum class Capture { newest, older, since };
  struct Captured {
    std::optional<std::string> maxId;
    std::optional<std::string> topCursor;
    std::optional<std::string> bottomCursor;
  };
  struct Fetched {
    std::optional<std::vector<data::LegacyTweetData>> tweets;  // none: the request or its handling failed
    Captured captured;
    std::string failure;  // the service's message when it refused the request
    bool rateLimited = false;  // the service sent its rate-limit notice in place of the page
  };

  async::Task<void> owned(async::Task<void> work);
  async::Task<Fetched> fetch(async::Task<TimelinePage> page, Capture rule);
  async::Task<void> loadImpl(bool clearPrevious, bool isDisorderedTimeline);
  async::Task<void> loadOlderImpl();
  async::Task<void> loadAndRestoreImpl(std::int64_t restoreId, std::string topCursor, VisibleTweetIds ids,
                                       bool isDisorderedTimeline);
  async::Task<void> searchImpl(std::string text);
  void onFiltersChanged(const TimelineFilterState& filters);
  // The state after a newest page (or a local search) came back.
  void showNewest(Fetched fetched, bool withCustomData);

  state::Ref& ref_;
  async::Clock& clock_;
  RequestLock lock_;
  std::optional<TimelineFilter> filter_;
  ulo::Preferences preferences_;
  std::uint64_t generation_ = 0;  // raised by every load that replaces the list
};

}  // namespace murmel::timeline
