#pragma once
// The tweet timelines of the application, each a TimelineNotifier that differs in how it fetches a page,
// which filter applies to it, and (mentions) a flag for unseen mentions. The bookmarks, likes and
// user-tweets timelines also keep an offline copy of what they load (offline_timelines.h).
//
//   auto& home = container.read(homeTimelineProvider.notifier());
//   co_await home.loadInitial(true);

#include <string>

#include "murmel/state/providers.h"
#include "murmel/timeline/timeline_notifier.h"

namespace murmel::timeline {

// The settings the home and following timelines read (general settings, plain keys).
inline constexpr const char* kHomeTimelineRefreshBehaviorKey = "homeTimelineRefreshBehavior";
inline constexpr const char* kFollowingTimelineRefreshBehaviorKey = "followingTimelineRefreshBehavior";
inline constexpr const char* kHomeTimelinePositionBehaviorKey = "homeTimelinePositionBehavior";
inline constexpr const char* kFollowingTimelinePositionBehaviorKey = "followingTimelinePositionBehavior";
// Per account.
inline constexpr const char* kLastVisibleTweetKey = "lastVisibleTweet";
inline constexpr const char* kTopCursorKey = "topCursor";
inline constexpr const char* kBottomCursorKey = "bottomCursor";
inline constexpr const char* kLastViewedMentionKey = "lastViewedMention";

// The signed-in account's own preference view ("<userId>.<key>").
[[nodiscard]] ulo::Preferences accountPreferences(state::Ref& ref);

class HomeTimelineNotifier : public TimelineNotifier {
 public:
  explicit HomeTimelineNotifier(state::Ref& ref);

  // Each acts only in the data state. A reply (a tweet with a parent) is neither added nor removed.
  void addTweet(const data::LegacyTweetData& tweet);
  void removeTweet(const data::LegacyTweetData& tweet);
  void addVisibleTweetIds(const std::string& id);

 protected:
  async::Task<TimelinePage> request(std::optional<std::string> cursor, VisibleTweetIds visibleTweetIds) override;
  std::optional<TimelineFilter> currentFilter(const TimelineFilterState& filters) const override;
  bool restoreInitialPosition() override;
  bool restoreRefreshPosition() override;
  std::int64_t restoredTweetId() override;
  std::string savedTopCursor() override;
};

class FollowingTimelineNotifier : public TimelineNotifier {
 public:
  explicit FollowingTimelineNotifier(state::Ref& ref);

 protected:
  async::Task<TimelinePage> request(std::optional<std::string> cursor, VisibleTweetIds visibleTweetIds) override;
  std::optional<TimelineFilter> currentFilter(const TimelineFilterState& filters) const override;
  bool restoreInitialPosition() override;
  bool restoreRefreshPosition() override;
  std::int64_t restoredTweetId() override;
  std::string savedTopCursor() override;
};

class ListTimelineNotifier : public TimelineNotifier {
 public:
  ListTimelineNotifier(state::Ref& ref, std::string listId);

 protected:
  async::Task<TimelinePage> request(std::optional<std::string> cursor, VisibleTweetIds visibleTweetIds) override;
  std::optional<TimelineFilter> currentFilter(const TimelineFilterState& filters) const override;

 private:
  std::string listId_;
};

class MentionsTimelineNotifier : public TimelineNotifier {
 public:
  explicit MentionsTimelineNotifier(state::Ref& ref);

  // Marks the mentions shown as seen.
  void updateViewedMentions();

 protected:
  async::Task<TimelinePage> request(std::optional<std::string> cursor, VisibleTweetIds visibleTweetIds) override;
  std::optional<bool> buildCustomData(const std::vector<data::LegacyTweetData>& tweets) override;
};

class UserMediaTimelineNotifier : public TimelineNotifier {
 public:
  UserMediaTimelineNotifier(state::Ref& ref, std::string userId);

 protected:
  async::Task<TimelinePage> request(std::optional<std::string> cursor, VisibleTweetIds visibleTweetIds) override;

 private:
  std::string userId_;
};

class UserRepliesTimelineNotifier : public TimelineNotifier {
 public:
  UserRepliesTimelineNotifier(state::Ref& ref, std::string userId);

 protected:
  async::Task<TimelinePage> request(std::optional<std::string> cursor, VisibleTweetIds visibleTweetIds) override;

 private:
  std::string userId_;
};

extern const state::StateNotifierProvider<HomeTimelineNotifier> homeTimelineProvider;
extern const state::StateNotifierProvider<FollowingTimelineNotifier> followingTimelineProvider;
extern const state::Family<state::StateNotifierProvider<ListTimelineNotifier>, std::string> listTimelineProvider;
extern const state::StateNotifierProvider<MentionsTimelineNotifier> mentionsTimelineProvider;
extern const state::Family<state::StateNotifierProvider<UserMediaTimelineNotifier>, std::string>
    userMediaTimelineProvider;
extern const state::Family<state::StateNotifierProvider<UserRepliesTimelineNotifier>, std::string>
    userRepliesTimelineProvider;

}  // namespace murmel::timeline
