/*
 * Loads the direct replies to one tweet and pages through them. A page of the tweet's detail is
 * stripped of blocked authors and muted text, cut down to entries that answer the tweet itself,
 * and converted. The first load ends in Data, NoData or Error; loadMore shows LoadingMore and then
 * extends the Data it began with. Both compare generation_ after their request, so a page
 * overtaken by a newer first load leaves the state alone.
 */
#include "murmel/timeline/replies.h"

#include "murmel/api/twitter_api_v3.h"
#include "murmel/log/debug_print.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/timeline/block_lists.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/services/toast_utils.h"
#include "murmel/timeline/handle_tweets.h"
#include "murmel/timeline/local_database_provider.h"

namespace murmel::timeline {

// Returns a reference into the state, or to a static empty list for states without replies, so it
// must not be kept across a state change.
const std::vector<data::LegacyTweetData>& RepliesState::replies() const {
  static const std::vector<data::LegacyTweetData> kNone;
  if (const auto* d = std::get_if<Data>(&value_)) return d->replies;
  if (const auto* m = std::get_if<LoadingMore>(&value_)) return m->replies;
  return kNone;
}

// False while a page is loading, since LoadingMore is not Data, and false once paging has ended,
// which an empty cursor marks.
bool RepliesState::canLoadMore() const {
  const auto* d = std::get_if<Data>(&value_);
  return d && !d->cursor.empty();
}

RepliesNotifier::RepliesNotifier(state::Ref& ref, data::LegacyTweetData tweet, async::Clock& clock)
    : StateNotifier(RepliesState::Loading{}), ref_(ref), tweet_(std::move(tweet)), lock_(clock) {
  perAccount(ref);
}

async::Task<void> RepliesNotifier::owned(async::Task<void> work) { return runOwned(tasks(), std::move(work)); }

// Starts the load and returns at once; loadFirstPage runs the same load but can be awaited.
void RepliesNotifier::load() { tasks().fireAndForget(loadImpl()); }
async::Task<void> RepliesNotifier::loadFirstPage() { return owned(loadImpl()); }
async::Task<void> RepliesNotifier::loadMore() { return owned(loadMoreImpl()); }

async::Task<TimelinePage> RepliesNotifier::requestPage(std::string tweetId, std::string cursor) {
  tarvix::TarvixClient client = co_await api::twitterApiV3(ref_.container());
  co_return pageOf(co_await client.getTweetApi().getTweetDetail(tweetId, cursor));
}

// Works in place, on blocked authors first and muted text second, so the second pair of counts
// starts from what the first step left. The block lines are printed even when nobody is blocked.
void RepliesNotifier::filterTweetByBlackUser(std::vector<tarvix::TweetApiUtils>& entries) {
  const auto print = [this](const std::string& line) {
    log::debugPrint(line);
    log().fine(line);
  };
  // A block list that cannot be read leaves the replies shown, without the authors it failed to match:
  // the authors matched before the failure still leave.
  BlockedAuthors blocked;
  try {
    collectBlockedAuthors(ref_.read(localDatabaseProvider), entries, blocked);
  } catch (const std::exception& e) {
    log().warning(std::string("block lists unreadable: ") + e.what());
  }
  print("remove black userId count: " + std::to_string(blocked.ids.size()));
  print("remove black tweet before count: " + std::to_string(entries.size()));
  // An entry without a user cannot be matched and stays.
  std::erase_if(entries, [&](const tarvix::TweetApiUtils& e) {
    return e.user && std::ranges::find(blocked.ids, e.user->id) != blocked.ids.end();
  });
  print("remove black tweet after count: " + std::to_string(entries.size()));
  // The number is what collectBlockedAuthors counted, not the number of entries erased above.
  if (blocked.matches > 0) ToastUtils::showInfoToast("remove " + std::to_string(blocked.matches) + " tweets by block");

  // Watched: replacing the store (another account) rebuilds the notifier, which loads again.
  const std::string stored = ref_.watch(preferencesProvider(std::nullopt)).getString(kMuteKeywordsKey, "");
  const MuteKeywords keywords(splitMuteKeywords(stored));
  if (keywords.empty()) return;
  print("remove mute keyWord count: " + std::to_string(keywords.size()));
  print("remove mute keyWord before count: " + std::to_string(entries.size()));
  std::erase_if(entries, [&](const tarvix::TweetApiUtils& e) {
    return e.tweet && e.tweet->legacy && keywords.matches(e.tweet->legacy->fullText);
  });
  print("remove mute keyWord after count: " + std::to_string(entries.size()));
}

// Takes the entries by value because the filter erases from them; the callers move their page in.
std::vector<data::LegacyTweetData> RepliesNotifier::repliesOf(std::vector<tarvix::TweetApiUtils> entries,
                                                              const std::string& tweetId) {
  filterTweetByBlackUser(entries);
  std::vector<data::LegacyTweetData> out;
  // The replies of a conversation come from few users (a thread's author again and again): each is
  // converted once.
  data::PageUsers users;
  for (const auto& e : entries) {
    if (!e.tweet || !e.tweet->legacy) continue;
    // The page can hold the tweet itself among the entries; it is not its own reply.
    if (e.tweet->restId == tweetId || e.promotedMetadata) continue;
    // Keeps direct replies only. If 11 answers tweet 10 and 12 answers 11, the list for 10 holds
    // 11 and not 12.
    if (e.tweet->legacy->inReplyToStatusIdStr != tweet_.id) continue;
    // A reply that cannot be converted is logged and left out; the others stay.
    try {
      out.push_back(data::LegacyTweetData::fromV3(*e.tweet, users));
    } catch (const std::exception& error) {
      log().warning("dropped reply " + e.tweet->restId + ": " + error.what());
    }
  }
  log().fine("found " + std::to_string(out.size()) + " replies");
  return out;
}

// An unset `replies` and an empty one differ: unset means the request failed or brought no
// entries, and gives Error; empty means there were entries but none was left as a reply, and gives
// NoData.
async::Task<void> RepliesNotifier::loadImpl() {
  log().fine("loading replies for " + tweet_.id);
  setState(RepliesState::Loading{});
  // Raised before the request, so that earlier loads still waiting find themselves outdated.
  const std::uint64_t mine = ++generation_;
  std::optional<std::vector<data::LegacyTweetData>> replies;
  std::string cursor;
  std::exception_ptr failure;
  try {
    TimelinePage page = co_await requestPage(tweet_.id, "");
    if (!page.tweets.empty()) {
      cursor = page.bottomCursor;
      replies = repliesOf(std::move(page.tweets), tweet_.id);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Cancellation is passed on to whoever awaits the load and leaves the state as it stands; other
  // failures end in Error.
  if (failure && async::isCancelled(failure)) std::rethrow_exception(failure);
  if (mine != generation_) co_return;
  if (!replies) {
    log().fine("error requesting replies");
    setState(RepliesState::Error{});
  } else if (replies->empty()) {
    log().fine("no replies found");
    setState(RepliesState::NoData{});
  } else {
    setState(RepliesState::Data{std::move(*replies), tweet_.id, cursor});
  }
}

async::Task<void> RepliesNotifier::loadMoreImpl() {
  if (lock_.lock()) co_return;
  const auto* current = std::get_if<RepliesState::Data>(&state().value());
  if (current == nullptr || current->cursor.empty()) co_return;
  // A copy, because the next line replaces the state that `current` points into; `current` must
  // not be used after it.
  const RepliesState::Data kept = *current;
  setState(RepliesState::LoadingMore{kept.replies});
  const std::uint64_t mine = generation_;
  std::optional<RepliesState::Data> next;
  std::exception_ptr failure;
  try {
    TimelinePage page = co_await requestPage(kept.tweetId, kept.cursor);
    // An empty page leaves `next` unset, which is told apart below from a failure.
    if (!page.tweets.empty()) {
      auto more = repliesOf(std::move(page.tweets), kept.tweetId);
      next = kept;
      next->replies.insert(next->replies.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
      // The cursor moves on even when the filters left nothing of the page: the list stays the
      // same, but the page after it can still be asked for.
      next->cursor = page.bottomCursor;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && async::isCancelled(failure)) std::rethrow_exception(failure);
  if (mine != generation_) co_return;
  if (failure) {
    log().fine("error requesting replies");
    setState(RepliesState::Error{});
  } else if (next) {
    setState(std::move(*next));
  } else {
    // The conversation has no further entries: paging ends and the replies shown stay.
    log().fine("no replies found");
    // Going back to Data with an empty cursor makes canLoadMore false, so the same last page is
    // not requested again.
    RepliesState::Data ended = kept;
    ended.cursor.clear();
    setState(std::move(ended));
  }
}

// Keyed by the whole tweet record, of which the notifier gets its own copy. This factory does not
// start a load, unlike the ones for followers and following.
const state::Family<state::StateNotifierProvider<RepliesNotifier>, data::LegacyTweetData> repliesProvider(
    [](state::Ref& ref, const data::LegacyTweetData& tweet) { return std::make_unique<RepliesNotifier>(ref, tweet); },
    {.name = "RepliesProvider", .autoDispose = true});

}  // namespace murmel::timeline
