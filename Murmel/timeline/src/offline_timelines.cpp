/*
 * Loads bookmarks, likes and a user's tweets page by page, and keeps a local copy of pages that
 * belong to the signed-in account. The subclasses supply fetchPage; the shared request calls it,
 * stores the page and passes it on. GetAll follows the cursors through request to fill the store,
 * and searchStoredTweets rebuilds tweets from the stored JSON without asking the service. The
 * providers at the end create the notifiers and, outside tests, start their first load.
 */
#include "murmel/timeline/offline_timelines.h"

#include <boost/json.hpp>

#include "murmel/api/twitter_api_v3.h"
#include "murmel/async/delay.h"
#include "murmel/data/user_data.h"
#include "murmel/log/debug_print.h"
#include "murmel/misc/cache_for.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/services/toast_utils.h"
#include "murmel/timeline/local_database_provider.h"
#include "tarvix/runtime/values.h"
#include "ulo/misc/is_test.h"

namespace murmel::timeline {

namespace {

using namespace std::chrono_literals;

std::int64_t millis(async::WallTime t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// The record of one entry; none when it cannot be stored (no tweet, a creation time that cannot be read).
std::optional<db::OfflineTweet> recordOf(const tarvix::TweetApiUtils& entry, const std::string& loginUserId,
                                         std::int64_t now) {
  if (!entry.tweet || !entry.tweet->legacy) return std::nullopt;
  const auto& l = *entry.tweet->legacy;
  db::OfflineTweet record;
  record.tid = entry.tweet->restId;
  // Without a user the author fields keep their defaults; the tweet is stored all the same.
  if (entry.user) {
    const data::UserData author = data::UserData::fromV3(*entry.user);
    record.name = author.name;
    record.userId = author.id;
    record.screenName = author.screenName;
  }
  record.loginUserId = loginUserId;
  record.content = l.fullText;
  // The whole entry is kept, not just the tweet: searchStoredTweets reads it back with fromJson,
  // while `content` serves the text search.
  record.json = boost::json::serialize(entry.toJson());
  record.createdTime =
      std::chrono::duration_cast<std::chrono::milliseconds>(tarvix::dateFormatFromTwitterFormat(l.createdAt).instant.time_since_epoch())
          .count();
  record.markedTime = now;
  record.insertTime = now;
  return record;
}

// The first record stored for a tweet id wins: loading the same page again leaves its markedTime
// and insertTime as they were. A found record with a missing or empty id does not count as stored.
template <class Collection, class Record>
void putIfNew(const db::LocalDatabase& database, Collection collection, const db::OfflineTweet& record) {
  auto found = collection.where().tidEqualTo(record.tid).findFirst();
  if (found && found->tid && !found->tid->empty()) return;
  Record typed;
  // Fills only the shared OfflineTweet part; anything the collection's own type adds keeps its
  // default.
  static_cast<db::OfflineTweet&>(typed) = record;
  database.write([&] { collection.put(typed); });
}

// `count` returns the size of the whole collection, not the number of hits, so the caller can tell
// an empty store from a search without matches.
template <class Collection>
std::vector<db::OfflineTweet> search(Collection collection, const std::string& text, std::size_t& count) {
  count = collection.count();
  std::vector<db::OfflineTweet> out;
  if (count == 0) return out;
  // Each hit is cut down to its OfflineTweet part, which lets the three collections share one
  // result type.
  for (const auto& r : collection.where().contentContains(text).findAll()) out.push_back(r);
  return out;
}

}  // namespace

// start() is not called here: each subclass calls it in its own constructor body, once its members
// exist.
OfflineTimelineNotifier::OfflineTimelineNotifier(state::Ref& ref, OfflineCollection collection,
                                                 std::optional<std::string> ownerId, async::Clock& clock)
    : TimelineNotifier(ref, clock), collection_(collection), ownerId_(std::move(ownerId)), clock_(clock) {}

const char* OfflineTimelineNotifier::consoleLine() const {
  switch (collection_) {
    case OfflineCollection::bookMarks:
      return "bookmark bottom cursor: ";
    case OfflineCollection::myLikes:
      return "my likes bottom cursor: ";
    case OfflineCollection::myTweets:
      return "my tweets bottom cursor: ";
  }
  return "";
}

const char* OfflineTimelineNotifier::emptyToast() const {
  switch (collection_) {
    case OfflineCollection::bookMarks:
      return "please load all bookmarks first";
    case OfflineCollection::myLikes:
      return "please load all my likes first";
    case OfflineCollection::myTweets:
      return "please load all my tweets first";
  }
  return "";
}

// The page is stored before it is returned. A failed fetch reaches the caller, but a database that
// is not open or an entry that cannot be stored does not cost the caller the page.
async::Task<TimelinePage> OfflineTimelineNotifier::request(std::optional<std::string> cursor, VisibleTweetIds) {
  TimelinePage page = co_await fetchPage(cursor);
  storePage(page);
  co_return page;
}

// No owner id, as for bookmarks, means the list belongs to whoever is signed in. With owner "7"
// the answer is true for account "7" and false for "9" or when nobody is signed in.
bool OfflineTimelineNotifier::stored() {
  const std::string signedIn = ref().read(authPreferencesProvider).userId;
  // Another account's likes or tweets are shown, not kept as the signed-in account's own.
  return !signedIn.empty() && (!ownerId_ || *ownerId_ == signedIn);
}

void OfflineTimelineNotifier::storePage(const TimelinePage& page) {
  if (!stored()) return;
  const std::string signedIn = ref().read(authPreferencesProvider).userId;
  const db::LocalDatabase* database = nullptr;
  try {
    database = &ref().read(localDatabaseProvider);
  } catch (const std::exception& e) {
    log().warning(std::string("offline copy unavailable: ") + e.what());
    return;
  }
  // Taken once, so all records of a page carry the same time.
  const std::int64_t now = millis(clock_.wallNow());
  for (const auto& entry : page.tweets) {
    // Caught per entry: one tweet that cannot be stored is logged and the rest of the page still
    // goes in.
    try {
      auto record = recordOf(entry, signedIn, now);
      if (!record) continue;
      // Each collection has its own record type, so the template arguments must be picked here at
      // compile time.
      switch (collection_) {
        case OfflineCollection::bookMarks:
          putIfNew<db::BookMarksCollection, db::BookMarks>(*database, database->bookMarks(), *record);
          break;
        case OfflineCollection::myLikes:
          putIfNew<db::MyLikesCollection, db::MyLikes>(*database, database->myLikes(), *record);
          break;
        case OfflineCollection::myTweets:
          putIfNew<db::MyTweetsCollection, db::MyTweets>(*database, database->myTweets(), *record);
          break;
      }
    } catch (const std::exception& e) {
      log().warning(std::string("cannot store tweet: ") + e.what());
      log::debugPrint(e.what());
    }
  }
}

// Walks the list from its start until a page is empty, has no bottom cursor or repeats the cursor
// just used; without that last test a repeated cursor would loop for ever. Pages of 20, 20 and 0
// tweets show "loading 20", then "loading 40", and end.
async::Task<void> OfflineTimelineNotifier::GetAll() {
  std::string cursor;
  std::size_t count = 0;
  while (true) {
    // Going through request, not fetchPage, is what writes each page to the store; here the page
    // serves only for its cursor and its size.
    TimelinePage page = co_await request(cursor, nullptr);
    if (page.tweets.empty() || page.bottomCursor.empty() || page.bottomCursor == cursor) co_return;
    log().fine(consoleLine() + page.bottomCursor);
    log::debugPrint(consoleLine() + page.bottomCursor);
    count += page.tweets.size();
    ToastUtils::showLoading("loading " + std::to_string(count));
    // Spaces the requests out; the wait runs on the clock given to the constructor.
    co_await async::delay(5s, clock_);
    cursor = page.bottomCursor;
  }
}

// An empty collection gives a toast and an empty page; a search without hits gives an empty page
// and no toast. Unlike storePage, it lets the exception of an unopened database through to the
// caller.
async::Task<TimelinePage> OfflineTimelineNotifier::searchStoredTweets(std::string text) {
  const db::LocalDatabase& database = ref().read(localDatabaseProvider);
  std::size_t count = 0;
  std::vector<db::OfflineTweet> found;
  switch (collection_) {
    case OfflineCollection::bookMarks:
      found = search(database.bookMarks(), text, count);
      break;
    case OfflineCollection::myLikes:
      found = search(database.myLikes(), text, count);
      break;
    case OfflineCollection::myTweets:
      found = search(database.myTweets(), text, count);
      break;
  }
  if (count == 0) {
    ToastUtils::showInfoToast(emptyToast());
    co_return TimelinePage{};
  }
  const std::string signedIn = ref().read(authPreferencesProvider).userId;
  TimelinePage page;
  for (const auto& record : found) {
    // Records carry the account that stored them, and hits of other accounts are left out.
    if (record.loginUserId != signedIn) continue;
    auto entry = tarvix::TweetApiUtils::fromJson(record.json.value_or(""));
    // One unreadable record fails the whole search; it is not skipped.
    if (!entry) throw std::runtime_error("stored tweet " + record.tid.value_or("?") + " cannot be read");
    page.tweets.push_back(std::move(*entry));
  }
  co_return page;
}

BookMarksTimelineNotifier::BookMarksTimelineNotifier(state::Ref& ref)
    : OfflineTimelineNotifier(ref, OfflineCollection::bookMarks, std::nullopt) {
  start();
}

// An absent cursor is sent as the empty string, as in the other two fetchPage methods.
async::Task<TimelinePage> BookMarksTimelineNotifier::fetchPage(std::optional<std::string> cursor) {
  tarvix::TarvixClient client = co_await api::twitterApiV3(ref().container());
  co_return pageOf(co_await client.getTweetApi().getBookmarks(cursor.value_or("")));
}

// The base gets a copy and the member the moved string. Bases are initialised before members, so
// the copy is made while `userId` is still whole.
LikesTimelineNotifier::LikesTimelineNotifier(state::Ref& ref, std::string userId)
    : OfflineTimelineNotifier(ref, OfflineCollection::myLikes, userId), userId_(std::move(userId)) {
  start();
}

async::Task<TimelinePage> LikesTimelineNotifier::fetchPage(std::optional<std::string> cursor) {
  tarvix::TarvixClient client = co_await api::twitterApiV3(ref().container());
  // stored() is asked anew for each page, so the request follows the account signed in at that
  // moment.
  co_return pageOf(co_await client.getTweetApi().getLikes(userId_, cursor.value_or(""), stored()));
}

UserTimelineNotifier::UserTimelineNotifier(state::Ref& ref, std::string userId)
    : OfflineTimelineNotifier(ref, OfflineCollection::myTweets, userId), userId_(std::move(userId)) {
  start();
}

async::Task<TimelinePage> UserTimelineNotifier::fetchPage(std::optional<std::string> cursor) {
  tarvix::TarvixClient client = co_await api::twitterApiV3(ref().container());
  auto reply = co_await client.getTweetApi().getUserTweets(userId_, cursor.value_or(""), stored());
  tracePage(cursor, reply);
  co_return pageOf(reply);
}

// The filter is looked up by this user's id, so it can differ from one user's timeline to
// another's.
std::optional<TimelineFilter> UserTimelineNotifier::currentFilter(const TimelineFilterState& filters) const {
  return userFilterOf(filters, userId_);
}

namespace {
// Under test the notifier is returned without a request being made, so a test has to call
// loadInitial itself.
template <class N>
std::unique_ptr<N> started(std::unique_ptr<N> notifier) {
  if (!ulo::isTest()) notifier->tasks().fireAndForget(notifier->loadInitial());
  return notifier;
}
}  // namespace

// The factory ignores the key; it only tells instances apart, so two keys give two separate
// bookmark notifiers.
const state::Family<state::StateNotifierProvider<BookMarksTimelineNotifier>, std::string> bookMarksTimelineProvider(
    [](state::Ref& ref, const std::string&) {
      cacheFor(ref, 900s);
      return started(std::make_unique<BookMarksTimelineNotifier>(ref));
    },
    {.name = "BookMarksTimelineProvider", .autoDispose = true});

const state::Family<state::StateNotifierProvider<LikesTimelineNotifier>, std::string> likesTimelineProvider(
    [](state::Ref& ref, const std::string& userId) {
      cacheFor(ref, 900s);
      return started(std::make_unique<LikesTimelineNotifier>(ref, userId));
    },
    {.name = "LikesTimelineProvider", .autoDispose = true});

// The cache time passed here is a third of the one for bookmarks and likes: 300 seconds against
// 900.
const state::Family<state::StateNotifierProvider<UserTimelineNotifier>, std::string> userTimelineProvider(
    [](state::Ref& ref, const std::string& userId) {
      cacheFor(ref, 300s);
      return started(std::make_unique<UserTimelineNotifier>(ref, userId));
    },
    {.name = "UserTimelineProvider", .autoDispose = true});

}  // namespace murmel::timeline
