/*
 * Turns a page of API records into the converted tweets a timeline shows. The page is flattened to
 * single tweets, stripped of blocked authors and then of muted text, put through the timeline's
 * own filter, and what is left is converted. filterAndConvert does this synchronously and writes
 * no log: its console lines and warnings travel in the result. handleTweets hands that work to the
 * worker pool, awaits it, and then writes the lines out.
 */
#include "murmel/timeline/handle_tweets.h"

#include <algorithm>
#include <utility>

#include "murmel/async/worker_pool.h"
#include "murmel/log/debug_print.h"
#include "murmel/log/logger.h"
#include "murmel/misc/text_helpers.h"
#include "murmel/timeline/block_lists.h"
#include "murmel/timeline/page_tweets.h"

namespace murmel::timeline {

namespace {

// Matches exactly the empty string and one space; nothing is trimmed.
bool blank(const std::string& s) { return s.empty() || s == " "; }

std::vector<std::string> normalised(const std::vector<std::string>& entries, const std::vector<std::string>& signs) {
  std::vector<std::string> out;
  out.reserve(entries.size());
  for (const auto& e : entries) out.push_back(removePrependedSymbol(lowerCase(e), signs));
  return out;
}

// Whole strings are compared, and one common entry is enough. An empty `wanted` gives false.
bool anyIn(const std::vector<std::string>& wanted, const std::vector<std::string>& have) {
  return std::ranges::any_of(wanted, [&](const std::string& w) { return std::ranges::find(have, w) != have.end(); });
}

// A tweet's record made right in the page's list (the conversion's result initialises the element),
// instead of being moved there: a record is large, and the move cost a twentieth of the conversion.
struct RecordOf {
  // Both are borrowed: a RecordOf is meant to live only as a temporary inside the emplace_back
  // call.
  const tarvix::Tweet& tweet;
  data::PageUsers& users;
  operator data::LegacyTweetData() const { return data::LegacyTweetData::fromV3(tweet, users); }  // NOLINT: implicit by design
};

// Finds a phrase anywhere in the text, even inside a word. Only the phrases are lower-cased here,
// so `text` must come in lower case already.
bool anyPhraseIn(const std::vector<std::string>& phrases, const std::string& text) {
  return std::ranges::any_of(phrases, [&](const std::string& p) { return text.find(lowerCase(p)) != std::string::npos; });
}

}  // namespace

// Gives one piece more than there are commas, and keeps empty pieces: "a,,b" becomes "a", "", "b",
// and an empty string becomes one empty piece. Spaces around a comma stay in the pieces.
std::vector<std::string> splitMuteKeywords(const std::string& stored) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = stored.find(',', start);
    out.push_back(stored.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// True means the tweet is to be dropped. Each kind of include that is set must be met, while one
// matching exclude is enough to drop. Without a filter every tweet stays; with one, a tweet
// without legacy data goes, as there is nothing to test.
bool filterTweet(const tarvix::Tweet& tweet, const std::optional<TimelineFilter>& filter) {
  if (!filter) return false;
  if (!tweet.legacy) return true;
  const tarvix::TweetLegacy& l = *tweet.legacy;
  const auto& in = filter->includes;
  const auto& ex = filter->excludes;

  if (ex.retweets && l.retweetedStatusResult) return true;

  // The flags are alternatives: with image and video both set, either type passes. Only the first
  // medium decides, so a tweet with a photo followed by a video fails a filter for video alone.
  if (in.image || in.gif || in.video) {
    if (!l.extendedEntities || l.extendedEntities->media.empty()) return true;
    const std::string& type = l.extendedEntities->media.front().type;
    const bool pass = (in.image && type == "photo") || (in.gif && type == "animated_gif") || (in.video && type == "video");
    if (!pass) return true;
  }

  // These stay empty for a tweet without entities, so any include on hashtags or mentions drops
  // it.
  std::vector<std::string> hashtags;
  std::vector<std::string> mentions;
  if (l.entities) {
    for (const auto& h : l.entities->hashtags) hashtags.push_back(lowerCase(h.text.value_or("")));
    for (const auto& m : l.entities->userMentions) mentions.push_back(lowerCase(m.screenName.value_or("")));
  }
  const std::string text = lowerCase(l.fullText);
  // Static, so the lists are built once; the language makes that first initialisation safe when
  // several worker threads arrive together.
  static const std::vector<std::string> kHashSigns = {"#", "\xEF\xBC\x83"};  // "#" and the fullwidth "＃"
  static const std::vector<std::string> kAtSign = {"@"};

  // The emptiness tests on the includes are needed: an unset list matches nothing, and without the
  // test it would drop every tweet.
  if (!in.hashtags.empty() && !anyIn(normalised(in.hashtags, kHashSigns), hashtags)) return true;
  if (!in.mentions.empty() && !anyIn(normalised(in.mentions, kAtSign), mentions)) return true;
  if (!in.phrases.empty() && !anyPhraseIn(in.phrases, text)) return true;
  if (!ex.hashtags.empty() && anyIn(normalised(ex.hashtags, kHashSigns), hashtags)) return true;
  if (!ex.mentions.empty() && anyIn(normalised(ex.mentions, kAtSign), mentions)) return true;
  if (!ex.phrases.empty() && anyPhraseIn(ex.phrases, text)) return true;
  return false;
}

// The PageTweet entries point into `page`, so it must stay alive and unchanged until the
// conversion is done. The result holds converted tweets and text, no pointers to the entries.
HandledTweets filterAndConvert(const std::vector<tarvix::TweetApiUtils>& page, const std::optional<TimelineFilter>& filter,
                               const std::vector<std::string>& blockedUserIds,
                               const std::vector<std::string>& muteKeywords) {
  HandledTweets out;
  if (page.empty()) return out;  // nothing to count: no console lines
  std::vector<PageTweet> tweets = pageTweets(page);

  // Blank ids are left out first, so a list of nothing but blanks skips the step together with its
  // console lines.
  std::vector<std::string> blocked;
  for (const auto& id : blockedUserIds)
    if (!blank(id)) blocked.push_back(id);
  if (!blocked.empty()) {
    out.prints.push_back("remove black userId count: " + std::to_string(blocked.size()));
    out.prints.push_back("remove black tweet before count: " + std::to_string(tweets.size()));
    // A record without a user cannot be matched and stays.
    std::erase_if(tweets, [&](const PageTweet& t) {
      return t.record->user && std::ranges::find(blocked, t.record->user->id) != blocked.end();
    });
    out.prints.push_back("remove black tweet after count: " + std::to_string(tweets.size()));
  }

  const MuteKeywords keywords(muteKeywords);
  if (!keywords.empty()) {
    out.prints.push_back("remove mute keyWord count: " + std::to_string(keywords.size()));
    out.prints.push_back("remove mute keyWord before count: " + std::to_string(tweets.size()));
    std::erase_if(tweets, [&](const PageTweet& t) {
      const auto& tweet = t.record->tweet;
      return tweet && tweet->legacy && keywords.matches(tweet->legacy->fullText);
    });
    out.prints.push_back("remove mute keyWord after count: " + std::to_string(tweets.size()));
  }

  out.tweets.reserve(tweets.size());
  // A page names few users many times (a list page: 227 tweets by 96): each is converted once.
  data::PageUsers users;
  // Counts from 1 over the tweets left after both removals, so it is not the position in the
  // original page.
  std::size_t index = 0;
  for (auto& [t, thread] : tweets) {
    ++index;
    if (!t->tweet) {
      out.dropped.push_back("dropped item " + std::to_string(index) + ": no tweet");
      continue;
    }
    // These leave without a line in `dropped`, which is kept for records that could not be used.
    if (filterTweet(*t->tweet, filter) || t->promotedMetadata) continue;
    // A conversion that throws costs that tweet alone: the failed emplace_back adds no element,
    // and the loop goes on. The space reserved above covers every tweet, so records already
    // converted are not moved.
    try {
      auto& tweet = out.tweets.emplace_back(RecordOf{*t->tweet, users});
      tweet.threadId = std::move(thread);
    } catch (const std::exception& e) {
      out.dropped.push_back("dropped tweet " + t->tweet->restId + ": " + e.what());
    }
  }
  return out;
}

async::Task<std::vector<data::LegacyTweetData>> handleTweets(std::vector<tarvix::TweetApiUtils> tweets,
                                                             std::optional<TimelineFilter> filter,
                                                             std::vector<std::string> blockedUserIds,
                                                             std::vector<std::string> muteKeywords,
                                                             std::weak_ptr<void> owner) {
  // The job owns everything it reads, so it does not depend on this coroutine's parameters while
  // it runs.
  auto job = [tweets = std::move(tweets), filter = std::move(filter), blocked = std::move(blockedUserIds),
              mute = std::move(muteKeywords)] { return filterAndConvert(tweets, filter, blocked, mute); };
  HandledTweets handled = co_await async::WorkerPool::shared().run(std::move(owner), std::move(job));
  auto& logger = log::Logger::get("handleTweets");
  for (const auto& line : handled.prints) {
    log::debugPrint(line);
    logger.fine(line);
  }
  for (const auto& line : handled.dropped) logger.warning(line);
  // The move is explicit because a member of a local is not moved on return by itself; without it
  // the whole list would be copied.
  co_return std::move(handled.tweets);
}

}  // namespace murmel::timeline
