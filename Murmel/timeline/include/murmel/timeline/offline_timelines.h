#pragma once
// The bookmarks, likes and user-tweets timelines, which keep an offline copy of every tweet they load
// (the collections BookMarks, MyLikes, MyTweets) so that the user can search it without the service.
//
// Each copy records the signed-in account it belongs to (loginUserId): bookmarks always belong to the
// signed-in account, likes and tweets only when the timeline shows that account's own. Another user's
// likes or tweets are shown but not stored, and a search finds only the signed-in account's copies.
//
//   auto& likes = container.read(likesTimelineProvider(userId).notifier());
//   co_await likes.GetAll();                       // pages through the whole history into the copy
//   co_await likes.searchLocalTweets("word");

#include <chrono>
#include <string>

#include "murmel/async/clock.h"
#include "murmel/db/local_database.h"
#include "murmel/state/providers.h"
#include "murmel/timeline/timeline_notifier.h"

namespace murmel::timeline {

enum class OfflineCollection { bookMarks, myLikes, myTweets };

class OfflineTimelineNotifier : public TimelineNotifier {
 public:
  // Pages from the newest to the oldest, storing each page, 5 s apart; ends when a page holds no tweet,
  // has no bottom cursor or repeats the cursor it was asked with. Errors end it.
  async::Task<void> GetAll();  // NOLINT: the name the views use

  [[nodiscard]] const std::string& searchText() const noexcept { return searchText_; }
  void setSearchText(std::string text) { searchText_ = std::move(text); }
  void clear() { searchText_.clear(); }

 protected:
  OfflineTimelineNotifier(state::Ref& ref, OfflineCollection collection, std::optional<std::string> ownerId,
                          async::Clock& clock = async::defaultClock());

  async::Task<TimelinePage> request(std::optional<std::string> cursor, VisibleTweetIds visibleTweetIds) final;
  async::Task<TimelinePage> searchStoredTweets(std::string text) override;

  // One page from the service; the cursor is absent on a first load.
  [[nodiscard]] virtual async::Task<TimelinePage> fetchPage(std::optional<std::string> cursor) = 0;
  // Whether the pages are stored: the timeline is the signed-in account's own.
  [[nodiscard]] bool stored();

 private:
  // Stores the page's tweets that the copy does not hold yet, for the signed-in account.
  void storePage(const TimelinePage& page);
  [[nodiscard]] const char* consoleLine() const;
  [[nodiscard]] const char* emptyToast() const;

  OfflineCollection collection_;
  std::optional<std::string> ownerId_;  // whose likes or tweets; none for bookmarks
  async::Clock& clock_;
  std::string searchText_;
};

class BookMarksTimelineNotifier : public OfflineTimelineNotifier {
 public:
  explicit BookMarksTimelineNotifier(state::Ref& ref);

 protected:
  async::Task<TimelinePage> fetchPage(std::optional<std::string> cursor) override;
};

class LikesTimelineNotifier : public OfflineTimelineNotifier {
 public:
  LikesTimelineNotifier(state::Ref& ref, std::string userId);

 protected:
  async::Task<TimelinePage> fetchPage(std::optional<std::string> cursor) override;

 private:
  std::string userId_;
};

class UserTimelineNotifier : public OfflineTimelineNotifier {
 public:
  UserTimelineNotifier(state::Ref& ref, std::string userId);

 protected:
  async::Task<TimelinePage> fetchPage(std::optional<std::string> cursor) override;
  std::optional<TimelineFilter> currentFilter(const TimelineFilterState& filters) const override;

 private:
  std::string userId_;
};

extern const state::Family<state::StateNotifierProvider<BookMarksTimelineNotifier>, std::string>
    bookMarksTimelineProvider;
extern const state::Family<state::StateNotifierProvider<LikesTimelineNotifier>, std::string> likesTimelineProvider;
extern const state::Family<state::StateNotifierProvider<UserTimelineNotifier>, std::string> userTimelineProvider;

}  // namespace murmel::timeline
