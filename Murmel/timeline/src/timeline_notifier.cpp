/*
 * Loads pages of tweets for a timeline and publishes each outcome as a TimelineState. A request
 * task goes through fetch, which notes the page's cursors and last id, hands block, filter and
 * mute rules to handleTweets, and turns errors into a failed result; the load method then builds
 * the next state. Subclasses supply the request and settings, and call start() from their
 * constructors. Loads that replace the list raise generation_ and compare it after waiting, so an
 * overtaken one drops its result; loadOlder extends the list and gives way to them.
 */
#include "murmel/timeline/timeline_notifier.h"

#include <unordered_set>

#include "murmel/async/delay.h"
#include "murmel/log/debug_print.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/services/toast_utils.h"
#include "murmel/services/twitter_error_handler.h"
#include "murmel/timeline/block_lists.h"
#include "murmel/timeline/handle_tweets.h"
#include "murmel/timeline/local_database_provider.h"
#include "tarvix/api/operation_table.h"
#include "tarvix/records/rate_limited.h"

namespace murmel::timeline {

namespace {

// The page must hold at least one tweet, since back() on an empty vector is undefined; fetch
// checks hasTweets first.
std::optional<std::string> lastTweetId(const TimelinePage& page) {
  const auto& last = page.tweets.back();
  if (!last.tweet || !last.tweet->legacy) return std::nullopt;
  return last.tweet->legacy->idStr;
}

}  // namespace

TimelinePage pageOf(const tarvix::TweetListApiUtilsResponse& response) {
  TimelinePage page;
  page.tweets = response.tweets();
  if (response.cursor.top) page.topCursor = response.cursor.top->value;
  if (response.cursor.bottom) page.bottomCursor = response.cursor.bottom->value;
  return page;
}

void tracePage(const std::optional<std::string>& cursor, const tarvix::TweetListApiUtilsResponse& reply) {
  const std::string rule = "-----------------";
  for (const char* line : {"", ""}) log::debugPrint(line);
  log::debugPrint(rule);
  log::debugPrint("");
  log::debugPrint("request cursor: " + cursor.value_or("null"));
  for (const auto& entry : reply.tweets()) {
    const tarvix::TweetLegacy* l = entry.tweet && entry.tweet->legacy ? entry.tweet->legacy.get() : nullptr;
    log::debugPrint("");
    log::debugPrint(rule);
    log::debugPrint("idStr: " + (l != nullptr ? l->idStr : std::string("null")));
    log::debugPrint("createdAt: " + (l != nullptr ? l->createdAt : std::string("null")));
    log::debugPrint("fullText: " + (l != nullptr ? l->fullText : std::string("null")));
    log::debugPrint(rule);
    log::debugPrint("");
  }
  log::debugPrint("topCursor: " + (reply.cursor.top ? reply.cursor.top->value : std::string("null")));
  log::debugPrint("bottomCursor: " + (reply.cursor.bottom ? reply.cursor.bottom->value : std::string("null")));
  log::debugPrint(rule);
  for (const char* line : {"", ""}) log::debugPrint(line);
}

// The filter is not read here: while the base is being constructed, currentFilter would resolve to
// the base version, which returns nothing. Subclass constructors call start() for that.
TimelineNotifier::TimelineNotifier(state::Ref& ref, async::Clock& clock)
    : StateNotifier(TimelineState::initial()),
      ref_(ref),
      clock_(clock),
      lock_(clock),
      preferences_(ref.watch(preferencesProvider(std::nullopt))) {
  perAccount(ref);
}

void TimelineNotifier::start() {
  filter_ = currentFilter(ref_.read(timelineFilterProvider));
  ref_.listen(timelineFilterProvider, [this](const TimelineFilterState& next) { onFiltersChanged(next); });
}

// A change that leaves this timeline's own filter equal causes no reload. The new filter is stored
// before the load starts, because fetch reads filter_ when it handles the page.
void TimelineNotifier::onFiltersChanged(const TimelineFilterState& filters) {
  auto next = currentFilter(filters);
  if (next == filter_) return;
  log().fine("updated timeline filter");
  filter_ = std::move(next);
  tasks().fireAndForget(loadImpl(true, false));
}

async::Task<TimelinePage> TimelineNotifier::searchStoredTweets(std::string) { co_return TimelinePage{}; }

std::optional<TimelineFilter> TimelineNotifier::currentFilter(const TimelineFilterState&) const { return std::nullopt; }

std::optional<bool> TimelineNotifier::buildCustomData(const std::vector<data::LegacyTweetData>&) { return std::nullopt; }

async::Task<void> TimelineNotifier::owned(async::Task<void> work) { return runOwned(tasks(), std::move(work)); }

async::Task<void> TimelineNotifier::load(bool clearPrevious, bool isDisorderedTimeline) {
  return owned(loadImpl(clearPrevious, isDisorderedTimeline));
}

// Works only from the initial state, which it leaves before the first wait, so a second call
// returns at once. Restoring needs both a saved id other than 0 and a saved top cursor. If either
// is missing, load finds no data in the loading state and asks with an empty cursor.
async::Task<void> TimelineNotifier::loadInitial(bool isDisorderedTimeline) {
  if (!state().isInitial()) co_return;
  log().fine("loading initial timeline");
  setState(TimelineState::loading());
  const std::int64_t restoreId = restoreInitialPosition() ? restoredTweetId() : 0;
  const std::string cursor = restoreId != 0 ? savedTopCursor() : "";
  if (restoreId != 0 && !cursor.empty()) {
    co_await loadAndRestore(restoreId, cursor, std::make_shared<std::vector<std::string>>(), isDisorderedTimeline);
  } else {
    co_await load(false, false);
  }
}

async::Task<void> TimelineNotifier::loadOlder() { return owned(loadOlderImpl()); }

async::Task<void> TimelineNotifier::loadAndRestore(std::int64_t restoreId, std::string topCursor, VisibleTweetIds ids,
                                                   bool isDisorderedTimeline) {
  return owned(loadAndRestoreImpl(restoreId, std::move(topCursor), std::move(ids), isDisorderedTimeline));
}

async::Task<void> TimelineNotifier::searchLocalTweets(std::string text) { return owned(searchImpl(std::move(text))); }

// A std::exception from the block check is logged here and does not reach fetch, which would turn
// it into a failed load.
std::vector<std::string> TimelineNotifier::getBlackUserId(const std::vector<tarvix::TweetApiUtils>& tweets) {
  BlockedAuthors blocked;
  try {
    collectBlockedAuthors(ref_.read(localDatabaseProvider), tweets, blocked);
  } catch (const std::exception& e) {
    const std::string line = std::string("getBlackUserId error: ") + e.what();
    log::debugPrint(line);
    log().warning(line);
    // The authors matched before the failing read still leave the page; the count is told only of a
    // complete check.
    return blocked.ids;
  }
  if (blocked.matches > 0) ToastUtils::showInfoToast("remove " + std::to_string(blocked.matches) + " tweets by block");
  return blocked.ids;
}

// Takes the request as a task so that its exceptions surface at the co_await inside the try. Apart
// from cancellation, a failure comes back as a Fetched without tweets, which each load turns into
// a state.
async::Task<TimelineNotifier::Fetched> TimelineNotifier::fetch(async::Task<TimelinePage> pageTask, Capture rule) {
  Fetched out;
  std::exception_ptr failure;
  try {
    TimelinePage page = co_await std::move(pageTask);
    const bool hasTweets = !page.tweets.empty();
    // Cursors and last id are taken before handleTweets can remove tweets, so paging moves on even
    // when a whole page is hidden. With the older rule, 20 tweets and an empty bottom cursor leave
    // maxId unset; requestMaxId then gives nothing and loadOlder stops there.
    switch (rule) {
      case Capture::newest:
        out.captured.topCursor = page.topCursor;
        out.captured.bottomCursor = page.bottomCursor;
        if (!page.topCursor.empty() && hasTweets) out.captured.maxId = lastTweetId(page);
        break;
      case Capture::older:
        out.captured.topCursor = page.topCursor;
        out.captured.bottomCursor = page.bottomCursor;
        if (!page.bottomCursor.empty() && hasTweets) out.captured.maxId = lastTweetId(page);
        break;
      case Capture::since:
        if (!page.bottomCursor.empty()) {
          out.captured.topCursor = page.topCursor;
          out.captured.bottomCursor = page.bottomCursor;
          if (hasTweets) out.captured.maxId = lastTweetId(page);
        }
        break;
    }
    auto blocked = getBlackUserId(page.tweets);
    const std::string mute = preferences_.getString(kMuteKeywordsKey, "");
    out.tweets = co_await handleTweets(std::move(page.tweets), filter_, std::move(blocked), splitMuteKeywords(mute),
                                       lifetime());
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Cancellation is passed on before the error handler sees it, so the waiting load ends without
    // showing an error state.
    if (async::isCancelled(failure)) std::rethrow_exception(failure);
    twitterErrorHandler(ref_, failure);
    out.tweets.reset();
    out.failure = tarvix::api::serviceMessage(failure);
    try {
      std::rethrow_exception(failure);
    } catch (const tarvix::RateLimitedError&) {
      out.rateLimited = true;
    } catch (...) {
    }
  }
  co_return out;
}

// A refresh that keeps the reading position goes through loadAndRestoreImpl, with the first
// tweet's id as the place to return to, and leaves the old list in the state while it waits.
async::Task<void> TimelineNotifier::loadImpl(bool clearPrevious, bool isDisorderedTimeline) {
  log().fine("loading timeline");
  if (const auto* current = state().data(); !clearPrevious && current != nullptr && restoreRefreshPosition()) {
    if (auto minId = current->requestMinId()) {
      // Named before the co_await: GCC 12 destroys a class temporary chosen by ?: inside one twice.
      std::string topCursor = current->topCursor.value_or("");
      VisibleTweetIds ids =
          current->visibleTweetIds ? current->visibleTweetIds : std::make_shared<std::vector<std::string>>();
      co_await loadAndRestoreImpl(*minId, std::move(topCursor), std::move(ids), isDisorderedTimeline);
      co_return;
    }
  }
  std::string cursor;
  // Taken before setState below, because visibleTweetIds() reads the data state and would give an
  // empty list once the state is loading.
  VisibleTweetIds ids = state().visibleTweetIds();
  if (!clearPrevious && state().data() != nullptr && restoreRefreshPosition()) {
    cursor = state().topCursor();  // a first tweet without a numeric id: plain reload from the top cursor
  } else {
    setState(TimelineState::loading());
  }
  // If this load gets number 5 and another starts during the wait, generation_ is 6 when the first
  // resumes, and its page is dropped.
  const std::uint64_t mine = ++generation_;
  Fetched fetched = co_await fetch(request(cursor, ids), Capture::newest);
  if (mine != generation_) co_return;  // a newer load has started: its result decides
  showNewest(std::move(fetched), true);
}

// Missing tweets mean the fetch failed; an empty list is a success with nothing to show.
// buildCustomData runs after the empty check, because an override may read the first tweet, and
// before the vector is moved away.
void TimelineNotifier::showNewest(Fetched fetched, bool withCustomData) {
  if (!fetched.tweets) {
    setState(TimelineState::error(std::move(fetched.failure)));
    return;
  }
  log().fine("found " + std::to_string(fetched.tweets->size()) + " tweets");
  if (fetched.tweets->empty()) {
    setState(TimelineState::noData());
    return;
  }
  TimelineStateData data;
  if (withCustomData) data.customData = buildCustomData(*fetched.tweets);
  data.tweets = makeTweetList(std::move(*fetched.tweets));
  data.maxId = fetched.captured.maxId;
  data.topCursor = fetched.captured.topCursor;
  data.bottomCursor = fetched.captured.bottomCursor;
  setState(TimelineState(std::move(data)));
}

// A true answer from lock_ drops the call, and so does a loadingMore state, for which data() is
// null. maxId only gates the call: the request itself pages by the bottom cursor.
async::Task<void> TimelineNotifier::loadOlderImpl() {
  if (lock_.lock()) co_return;
  const auto* current = state().data();
  if (current == nullptr) co_return;
  if (!current->requestMaxId()) {
    log().info("tried to load older but max id was null");
    co_return;
  }
  log().fine("loading older timeline tweets");
  // A copy, because setState replaces the state that current points into.
  TimelineStateData old = *current;
  setState(TimelineState::loadingMore(old));
  const std::uint64_t mine = generation_;
  Fetched fetched = co_await fetch(request(old.bottomCursor, old.visibleTweetIds), Capture::older);
  if (mine != generation_) co_return;  // a newer load replaced the list meanwhile
  TimelineStateData next = old;
  next.isInitialResult = false;
  if (fetched.rateLimited) {
    // The service held the page back, and said so: the timeline goes on where it stood, for a later try.
    setState(TimelineState(std::move(next)));
    co_return;
  }
  // If the request itself failed, captured is empty: the tweets stay, but maxId is cleared and
  // canLoadMore() is false until another load sets it.
  next.maxId = fetched.captured.maxId;
  next.topCursor = fetched.captured.topCursor;
  next.bottomCursor = fetched.captured.bottomCursor;
  if (fetched.tweets) {
    log().fine("found " + std::to_string(fetched.tweets->size()) + " older tweets");
    std::vector<data::LegacyTweetData> all = *old.tweets;
    // The service's next page may repeat tweets of the last (a timeline that moved between the two):
    // each tweet is shown once, where it came first.
    std::unordered_set<std::string> shown;
    for (const auto& tweet : all) shown.insert(tweet.originalId);
    for (auto& tweet : *fetched.tweets) {
      // With 9, 8, 7 shown and a page of 7, 6, inserting 7 reports false and only 6 is added.
      if (shown.insert(tweet.originalId).second) all.push_back(std::move(tweet));
    }
    next.tweets = makeTweetList(std::move(all));
  }
  setState(TimelineState(std::move(next)));
}

async::Task<void> TimelineNotifier::loadAndRestoreImpl(std::int64_t restoreId, std::string topCursor, VisibleTweetIds ids,
                                                       bool isDisorderedTimeline) {
  const std::uint64_t mine = ++generation_;
  Fetched fetched = co_await fetch(request(std::move(topCursor), std::move(ids)), Capture::since);
  if (mine != generation_) co_return;
  if (!fetched.tweets || fetched.tweets->empty()) {
    setState(TimelineState::error(std::move(fetched.failure)));
    co_return;
  }
  auto& tweets = *fetched.tweets;
  log().fine("found " + std::to_string(tweets.size()) + " tweets");

  std::optional<std::size_t> index;
  // Stops at the first id at or below restoreId, so a deleted tweet still gives a place: for 50,
  // 40, 30, 20 and restoreId 35, index is 2. A disordered timeline needs an exact match. Without a
  // match, index stays at the last id that parses.
  for (std::size_t i = 0; i < tweets.size(); ++i) {
    auto id = parseTweetId(tweets[i].originalId);
    if (!id) continue;
    index = i;
    if (isDisorderedTimeline ? *id == restoreId : *id <= restoreId) break;
  }

  TimelineStateData data;
  data.maxId = tweets.back().originalId;
  data.topCursor = fetched.captured.topCursor.value_or("");
  data.bottomCursor = fetched.captured.bottomCursor.value_or("");
  data.customData = buildCustomData(tweets);
  // The partial list holds the tweets above the found one: index 2 of 50, 40, 30, 20 gives 50 and
  // 40, a count of 2 and 30 as last id. Its isInitialResult makes scrollToEnd() true. With fewer
  // than two tweets above, the full list is shown at once.
  if (index && *index >= 2) {
    data.initialResultsLastId = tweets[*index].originalId;
    data.initialResultsCount = static_cast<std::int64_t>(*index);
    data.isInitialResult = true;
    TimelineStateData partial = data;
    partial.tweets = makeTweetList(std::vector<data::LegacyTweetData>(tweets.begin(), tweets.begin() + *index));
    data.tweets = makeTweetList(std::move(tweets));
    data.isInitialResult = false;
    setState(TimelineState::loadingMore(std::move(partial)));
    // The full list comes when the view has scrolled the partial one to its end.
    co_await async::delay(std::chrono::seconds(2), clock_);
    if (mine != generation_) co_return;
    setState(TimelineState(std::move(data)));
    co_return;
  }
  data.tweets = makeTweetList(std::move(tweets));
  setState(TimelineState(std::move(data)));
}

async::Task<void> TimelineNotifier::searchImpl(std::string text) {
  log().fine("loading searchLocalTweets timeline");
  setState(TimelineState::loading());
  const std::uint64_t mine = ++generation_;
  Fetched fetched = co_await fetch(searchStoredTweets(std::move(text)), Capture::newest);
  if (mine != generation_) co_return;
  showNewest(std::move(fetched), false);
}

}  // namespace murmel::timeline
