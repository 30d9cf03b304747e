/*
 * Defines the concrete timelines and the providers that create them. Each one fetches its page
 * from a different service endpoint and reduces the reply with pageOf; the base class does the
 * loading, paging and state changes. Home and following also read settings and a saved position
 * for restoring, and mentions keep track of what has been viewed. Edits to a shown list copy the
 * state data, change the copy and put it back with replaceState, and do nothing unless the state
 * holds finished data.
 */
#include "murmel/timeline/timelines.h"

#include <chrono>

#include "murmel/api/twitter_api_v3.h"
#include "murmel/misc/cache_for.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/startup/startup_trace.h"
#include "ulo/misc/is_test.h"

namespace murmel::timeline {

namespace {

using namespace std::chrono_literals;

std::string cursorText(const std::optional<std::string>& cursor) { return cursor.value_or(""); }

// The service's answer when the home timeline asks for it; a diagnostic trace of the page.
void logPage(murmel::log::Logger& logger, const std::optional<std::string>& cursor, const TimelinePage& page) {
  logger.fine("request cursor: " + (cursor ? *cursor : std::string("null")));
  for (const auto& t : page.tweets) {
    const tarvix::TweetLegacy* l = t.tweet && t.tweet->legacy ? t.tweet->legacy.get() : nullptr;
    logger.fine("idStr: " + (l ? l->idStr : std::string("null")) + " createdAt: " + (l ? l->createdAt : "null"));
  }
  logger.fine("topCursor: " + page.topCursor + " bottomCursor: " + page.bottomCursor);
}

}  // namespace

// Looks up the user id on each call, so the values belong to the account that is current at that
// moment. The preferences() used for behaviour settings come from the provider without an account.
ulo::Preferences accountPreferences(state::Ref& ref) {
  return ref.read(preferencesProvider(std::optional<std::string>(ref.read(authPreferencesProvider).userId)));
}

// Home.

HomeTimelineNotifier::HomeTimelineNotifier(state::Ref& ref) : TimelineNotifier(ref) { start(); }

// Sends the ids of tweets already seen along with the cursor; a null list is sent as an empty one.
// The reply is kept whole because tracePage needs it after pageOf has reduced it.
async::Task<TimelinePage> HomeTimelineNotifier::request(std::optional<std::string> cursor, VisibleTweetIds ids) {
  std::vector<std::string> seen = ids ? *ids : std::vector<std::string>{};
  tarvix::TarvixClient client = co_await api::twitterApiV3(ref().container());
  markStartupMilestone("home timeline client ready");
  auto reply = co_await client.getPostApi().postHomeTimeline(cursorText(cursor), std::move(seen));
  markStartupMilestone("home timeline reply");
  TimelinePage page = pageOf(reply);
  markStartupMilestone("home timeline page");
  logPage(log(), cursor, page);
  tracePage(cursor, reply);
  co_return page;
}

std::optional<TimelineFilter> HomeTimelineNotifier::currentFilter(const TimelineFilterState& filters) const {
  return homeFilterOf(filters);
}

// A missing setting counts as 2, the value that turns restoring off; any other number turns it on.
bool HomeTimelineNotifier::restoreInitialPosition() {
  return preferences().getInt(kHomeTimelinePositionBehaviorKey, 2) != 2;
}
bool HomeTimelineNotifier::restoreRefreshPosition() {
  return preferences().getBool(kHomeTimelineRefreshBehaviorKey, false);
}
// The default of 0 tells loadInitial that there is no position to restore.
std::int64_t HomeTimelineNotifier::restoredTweetId() { return accountPreferences(ref()).getInt(kLastVisibleTweetKey, 0); }
std::string HomeTimelineNotifier::savedTopCursor() { return accountPreferences(ref()).getString(kTopCursorKey, ""); }

void HomeTimelineNotifier::addTweet(const data::LegacyTweetData& tweet) {
  const auto* current = state().data();
  if (current == nullptr) return;
  TimelineStateData next = *current;
  // A reply is not put into the list, though the state is still replaced with isInitialResult
  // cleared. Other tweets go to the front of a new vector: adding 9 to 8, 7 gives 9, 8, 7.
  if (!tweet.parentTweetId) {
    std::vector<data::LegacyTweetData> tweets;
    tweets.reserve(current->tweets->size() + 1);
    tweets.push_back(tweet);
    tweets.insert(tweets.end(), current->tweets->begin(), current->tweets->end());
    next.tweets = makeTweetList(std::move(tweets));
  }
  next.isInitialResult = false;
  replaceState(TimelineState(std::move(next)));
}

void HomeTimelineNotifier::removeTweet(const data::LegacyTweetData& tweet) {
  const auto* current = state().data();
  if (current == nullptr) return;
  TimelineStateData next = *current;
  if (!tweet.parentTweetId) {
    std::vector<data::LegacyTweetData> tweets = *current->tweets;
    // Compares id and not originalId. A retweet carries the id of the tweet it repeats and its own
    // originalId, so removing a tweet also takes out retweets of it that share the id. maxId and
    // the cursors stay, and loadOlder continues from the same place.
    std::erase_if(tweets, [&](const data::LegacyTweetData& t) { return t.id == tweet.id; });
    next.tweets = makeTweetList(std::move(tweets));
  }
  next.isInitialResult = false;
  replaceState(TimelineState(std::move(next)));
}

void HomeTimelineNotifier::addVisibleTweetIds(const std::string& id) {
  const auto* current = state().data();
  if (current == nullptr) return;
  if (current->visibleTweetIds && std::ranges::find(*current->visibleTweetIds, id) != current->visibleTweetIds->end()) {
    return;
  }
  TimelineStateData next = *current;
  // Copies the list before adding, because a request still under way may hold a pointer to the old
  // one. An id already present was turned away above, so each is added once.
  auto ids = std::make_shared<std::vector<std::string>>(current->visibleTweetIds ? *current->visibleTweetIds
                                                                                  : std::vector<std::string>{});
  ids->push_back(id);
  next.visibleTweetIds = std::move(ids);
  replaceState(TimelineState(std::move(next)));
}

// Following.

FollowingTimelineNotifier::FollowingTimelineNotifier(state::Ref& ref) : TimelineNotifier(ref) { start(); }

async::Task<TimelinePage> FollowingTimelineNotifier::request(std::optional<std::string> cursor, VisibleTweetIds) {
  tarvix::TarvixClient client = co_await api::twitterApiV3(ref().container());
  co_return pageOf(co_await client.getPostApi().postHomeLatestTimeline(cursorText(cursor)));
}

std::optional<TimelineFilter> FollowingTimelineNotifier::currentFilter(const TimelineFilterState& filters) const {
  return followingFilterOf(filters);
}

bool FollowingTimelineNotifier::restoreInitialPosition() {
  return preferences().getInt(kFollowingTimelinePositionBehaviorKey, 2) != 2;
}
bool FollowingTimelineNotifier::restoreRefreshPosition() {
  return preferences().getBool(kFollowingTimelineRefreshBehaviorKey, false);
}
std::int64_t FollowingTimelineNotifier::restoredTweetId() {
  return accountPreferences(ref()).getInt(kLastVisibleTweetKey, 0);
}
std::string FollowingTimelineNotifier::savedTopCursor() {
  return accountPreferences(ref()).getString(kTopCursorKey, "");
}

// Lists.

ListTimelineNotifier::ListTimelineNotifier(state::Ref& ref, std::string listId)
    : TimelineNotifier(ref), listId_(std::move(listId)) {
  // start() has to wait until listId_ is set, since currentFilter picks the filter by it; the base
  // constructor runs too early for that.
  start();
}

async::Task<TimelinePage> ListTimelineNotifier::request(std::optional<std::string> cursor, VisibleTweetIds) {
  tarvix::TarvixClient client = co_await api::twitterApiV3(ref().container());
  co_return pageOf(co_await client.getTweetApi().getListLatestTweetsTimeline(listId_, cursorText(cursor)));
}

std::optional<TimelineFilter> ListTimelineNotifier::currentFilter(const TimelineFilterState& filters) const {
  return listFilterOf(filters, listId_);
}

// Mentions.

MentionsTimelineNotifier::MentionsTimelineNotifier(state::Ref& ref) : TimelineNotifier(ref) { start(); }

// Ignores the cursor, so loadOlder repeats the same request and its check for repeated tweets
// leaves out those already shown. The reversal puts at the front the tweet that buildCustomData
// and updateViewedMentions take as the newest.
async::Task<TimelinePage> MentionsTimelineNotifier::request(std::optional<std::string>, VisibleTweetIds) {
  tarvix::TarvixClient client = co_await api::twitterApiV3(ref().container());
  TimelinePage page = pageOf(co_await client.getV20GetApi().getNotificationsMentions());
  std::reverse(page.tweets.begin(), page.tweets.end());
  co_return page;
}

// Tells whether there are unviewed mentions. The list must not be empty; the loads check that
// before calling. With 100 stored and 105 in front the answer is true, and once
// updateViewedMentions has stored 105 it is false, as equal ids do not count. An id that does not
// parse also gives false.
std::optional<bool> MentionsTimelineNotifier::buildCustomData(const std::vector<data::LegacyTweetData>& tweets) {
  auto newest = parseTweetId(tweets.front().originalId);
  return newest && *newest > accountPreferences(ref()).getInt(kLastViewedMentionKey, 0);
}

void MentionsTimelineNotifier::updateViewedMentions() {
  log().fine("updating viewed mentions");
  const auto* current = state().data();
  if (current == nullptr || current->tweets->empty()) return;
  auto newest = parseTweetId(current->tweets->front().originalId);
  if (!newest) return;
  (void)accountPreferences(ref()).setInt(kLastViewedMentionKey, *newest);
  // Clears the flag in the shown state as well, so the change is visible without a reload.
  TimelineStateData next = *current;
  next.customData = false;
  replaceState(TimelineState(std::move(next)));
}

// A user's media and replies.

UserMediaTimelineNotifier::UserMediaTimelineNotifier(state::Ref& ref, std::string userId)
    : TimelineNotifier(ref), userId_(std::move(userId)) {
  start();
}

async::Task<TimelinePage> UserMediaTimelineNotifier::request(std::optional<std::string> cursor, VisibleTweetIds) {
  tarvix::TarvixClient client = co_await api::twitterApiV3(ref().container());
  co_return pageOf(co_await client.getTweetApi().getUserMedia(userId_, cursorText(cursor)));
}

UserRepliesTimelineNotifier::UserRepliesTimelineNotifier(state::Ref& ref, std::string userId)
    : TimelineNotifier(ref), userId_(std::move(userId)) {
  start();
}

async::Task<TimelinePage> UserRepliesTimelineNotifier::request(std::optional<std::string> cursor, VisibleTweetIds) {
  tarvix::TarvixClient client = co_await api::twitterApiV3(ref().container());
  co_return pageOf(co_await client.getTweetApi().getUserTweetsAndReplies(userId_, cursorText(cursor)));
}

// Providers.

const state::StateNotifierProvider<HomeTimelineNotifier> homeTimelineProvider(
    [](state::Ref& ref) {
      cacheFor(ref, 900s);
      // The notifier is handed out in its initial state; nothing is loaded until loadInitial or
      // another load is called.
      return std::make_unique<HomeTimelineNotifier>(ref);
    },
    {.name = "HomeTimelineProvider", .autoDispose = true});

const state::StateNotifierProvider<FollowingTimelineNotifier> followingTimelineProvider(
    [](state::Ref& ref) {
      cacheFor(ref, 900s);
      return std::make_unique<FollowingTimelineNotifier>(ref);
    },
    {.name = "FollowingTimelineProvider", .autoDispose = true});

const state::Family<state::StateNotifierProvider<ListTimelineNotifier>, std::string> listTimelineProvider(
    [](state::Ref& ref, const std::string& listId) {
      cacheFor(ref, 300s);
      auto notifier = std::make_unique<ListTimelineNotifier>(ref, listId);
      // Loading begins on creation here, as a task held by the notifier's own tasks(), so users of
      // the provider need not call loadInitial.
      notifier->tasks().fireAndForget(notifier->loadInitial());
      return notifier;
    },
    {.name = "ListTimelineProvider", .autoDispose = true});

const state::StateNotifierProvider<MentionsTimelineNotifier> mentionsTimelineProvider(
    [](state::Ref& ref) {
      cacheFor(ref, 900s);
      return std::make_unique<MentionsTimelineNotifier>(ref);
    },
    {.name = "MentionsTimelineProvider", .autoDispose = true});

const state::Family<state::StateNotifierProvider<UserMediaTimelineNotifier>, std::string> userMediaTimelineProvider(
    [](state::Ref& ref, const std::string& userId) {
      cacheFor(ref, 300s);
      auto notifier = std::make_unique<UserMediaTimelineNotifier>(ref, userId);
      // Under test no load starts by itself, so a test can decide when the first request is made.
      if (!ulo::isTest()) notifier->tasks().fireAndForget(notifier->loadInitial());
      return notifier;
    },
    {.name = "UserMediaTimelineProvider", .autoDispose = true});

const state::Family<state::StateNotifierProvider<UserRepliesTimelineNotifier>, std::string> userRepliesTimelineProvider(
    [](state::Ref& ref, const std::string& userId) {
      cacheFor(ref, 300s);
      auto notifier = std::make_unique<UserRepliesTimelineNotifier>(ref, userId);
      // As with the media timeline, the automatic first load is left out under test.
      if (!ulo::isTest()) notifier->tasks().fireAndForget(notifier->loadInitial());
      return notifier;
    },
    {.name = "UserRepliesTimelineProvider", .autoDispose = true});

}  // namespace murmel::timeline
