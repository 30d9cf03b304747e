/*
 * Turns decoded timeline replies into the wrapper's records. A page starts in instructionToEntry,
 * whose flat entry list feeds three readers: tweetEntriesConverter for records,
 * userEntriesConverter for users and entriesCursor for paging. Tweets, alone or in a conversation,
 * end in buildTweetApiUtils, which calls itself for replies, quoted and retweeted tweets.
 * tweetPage and userPage run these steps and move the reply and the entries into the raw part
 * last, since the earlier steps still read them. mentionsToTweets stands apart: it joins tweets
 * and users from two tables and builds the models itself.
 */
#include "tarvix/api_util/api_util.h"

#include <algorithm>
#include <string_view>

#include "murmel/ascii/ascii.h"
#include "murmel/log/debug_print.h"
#include "murmel/log/logger.h"

namespace tarvix {

namespace {

// Gives the stored Ref itself, where as<V>() gives the model behind it, so a caller can copy the
// Ref and share the model. Null when the union holds another kind.
template <class V, class Union>
const Ref<V>* held(const Union& u) {
  return std::get_if<Ref<V>>(&u.oneOf);
}

// Lowers only `text`, so `lower` must already be in lower case. "Top" matches "top"; texts of
// different length never match.
bool equalsLower(std::string_view text, std::string_view lower) {
  return std::ranges::equal(text, lower, [](char a, char b) { return murmel::ascii::toLower(a) == b; });
}

// The record of a module, or none (see tweetEntriesConverter).
std::optional<TweetApiUtils> moduleRecord(const TimelineAddEntry& entry, const TimelineTimelineModule& module) {
  // Matches the word anywhere in the id, with its exact letter case: "home-listToFollowModule-7"
  // is dropped, "ListToFollowModule-7" is not.
  if (entry.entryId.find("listToFollowModule") != std::string::npos) return std::nullopt;
  // Must come before items.front() below, which is undefined on an empty vector.
  if (!module.items || module.items->empty()) return std::nullopt;
  const auto& items = *module.items;
  auto contentOf = [](const ModuleItem& item) -> const ItemContentUnion* {
    return item.item ? &item.item->itemContent : nullptr;
  };
  // The kind of the first item decides what the whole module becomes; items of another kind
  // further on are skipped, such as a "ShowMore" cursor between two tweets.
  const ItemContentUnion* first = contentOf(items.front());
  if (first && first->is<TimelineTwitterList>()) {
    std::vector<TimelineTwitterList> lists;
    for (const auto& item : items) {
      if (const auto* content = contentOf(item); content && content->is<TimelineTwitterList>()) {
        lists.push_back(*content->as<TimelineTwitterList>());
      }
    }
    return buildTweetApiUtils2(std::move(lists));
  }
  if (first && first->is<TimelineTweet>()) {
    std::vector<Ref<TimelineTweet>> tweets;
    for (const auto& item : items) {
      if (const auto* content = contentOf(item)) {
        if (const auto* tweet = held<TimelineTweet>(*content)) tweets.push_back(*tweet);
      }
    }
    // The first item is a tweet, so the loop has stored at least one. This copies the Ref before
    // the erase, because afterwards the front of the vector is the first reply.
    const Ref<TimelineTweet> main = tweets.front();
    tweets.erase(tweets.begin());
    // When the main tweet is a tombstone this gives no record, and the replies are dropped with
    // it, even those that hold a tweet.
    return buildTweetApiUtils(main->tweetResults, main->promotedMetadata, &tweets);
  }
  // Reached when the first item is neither a list nor a tweet, for example in a module of users,
  // or has no content. The module leaves one line in the log and on the console and gives no
  // record.
  const std::string line = "TimelineTimelineModule: " + (first ? first->toString() : std::string("null"));
  murmel::log::Logger::get("api_util").info(line);
  murmel::log::debugPrint(line);
  return std::nullopt;
}

// Picks the builder by the kind of the entry and then of its content. A kind without a branch,
// such as a cursor or a prompt, gives none, which tweetEntriesConverter leaves out.
std::optional<TweetApiUtils> entryRecord(const TimelineAddEntry& entry) {
  if (const auto* item = entry.content.as<TimelineTimelineItem>()) {
    const auto& content = item->itemContent;
    if (const auto* tweet = content.as<TimelineTweet>()) {
      return buildTweetApiUtils(tweet->tweetResults, tweet->promotedMetadata);
    }
    // A single list is wrapped in a vector of one, so readers find the same carrier as for a
    // module of lists.
    if (const auto* list = content.as<TimelineTwitterList>()) return buildTweetApiUtils2({*list});
    if (const auto* user = content.as<TimelineUser>()) return buildTweetApiUtils3({*user});
    return std::nullopt;
  }
  if (const auto* module = entry.content.as<TimelineTimelineModule>()) return moduleRecord(entry, *module);
  return std::nullopt;
}

}  // namespace

std::vector<TimelineAddEntry> instructionToEntry(const std::vector<InstructionUnion>& instructions) {
  std::vector<TimelineAddEntry> entries;
  for (const auto& instruction : instructions) {
    if (const auto* add = instruction.as<TimelineAddEntries>()) {
      entries.insert(entries.end(), add->entries.begin(), add->entries.end());
    } else if (const auto* replace = instruction.as<TimelineReplaceEntry>()) {
      // The entry takes the position of its instruction; the entry it replaces stays in the list.
      // With a bottom cursor B1 added first and B2 replacing it, both are present and buildCursor
      // picks B1.
      entries.push_back(*replace->entry);
    }
  }
  return entries;
}

std::vector<TweetApiUtils> tweetEntriesConverter(const std::vector<TimelineAddEntry>& entries) {
  std::vector<TweetApiUtils> records;
  // An entry gives at most one record, so this capacity is never exceeded.
  records.reserve(entries.size());
  for (const auto& entry : entries) {
    if (auto record = entryRecord(entry)) records.push_back(std::move(*record));
  }
  return records;
}

Ref<Tweet> tweetResultsConverter(const ItemResult& result) {
  if (!result.result) return nullptr;
  // Hands out the stored Ref, so the record and the raw result point at the same tweet.
  if (const auto* tweet = held<Tweet>(*result.result)) return *tweet;
  if (const auto* wrapped = result.result->as<TweetWithVisibilityResults>()) return wrapped->tweet;
  return nullptr;
}

std::optional<TweetApiUtils> buildTweetApiUtils(const Ref<ItemResult>& result, std::optional<RawJson> promotedMetadata,
                                                const std::vector<Ref<TimelineTweet>>* reply) {
  if (!result) return std::nullopt;
  Ref<Tweet> tweet = tweetResultsConverter(*result);
  if (!tweet) return std::nullopt;

  TweetApiUtilsBuilder builder;
  // Keeps the result as it came, including a visibility wrapper, while `tweet` below is already
  // unwrapped.
  builder.raw = result;
  builder.promotedMetadata = std::move(promotedMetadata);
  builder.tweet = tweet;
  // The author is shared with the tweet's own core; without core or userResults the record's user
  // is not set here.
  if (tweet->core && tweet->core->userResults) builder.user = tweet->core->userResults->result;

  // Made even when there are no replies, so `reply` points at an empty vector and is not null.
  auto replies = std::make_shared<std::vector<TweetApiUtils>>();
  if (reply) {
    for (const auto& r : *reply) {
      // Passes no reply list on, which keeps replies one level deep. A tombstone among them is
      // left out: tweet 2, a tombstone and tweet 3 become two replies.
      if (auto record = buildTweetApiUtils(r->tweetResults, r->promotedMetadata)) replies->push_back(std::move(*record));
    }
  }
  builder.reply = std::move(replies);

  if (tweet->quotedStatusResult) {
    // The defaults give nested records neither promoted metadata nor replies, but the nesting goes
    // on: a retweet of tweet 2, which quotes tweet 3, gives a record whose `retweeted` has its own
    // `quoted`. A quoted tombstone leaves `quoted` unset.
    if (auto quoted = buildTweetApiUtils(tweet->quotedStatusResult)) {
      builder.quoted = std::make_shared<const TweetApiUtils>(std::move(*quoted));
    }
  }
  // The retweeted result hangs on the legacy part, unlike the quoted one, so that part has to be
  // checked first.
  if (tweet->legacy && tweet->legacy->retweetedStatusResult) {
    if (auto retweeted = buildTweetApiUtils(tweet->legacy->retweetedStatusResult)) {
      builder.retweeted = std::make_shared<const TweetApiUtils>(std::move(*retweeted));
    }
  }
  return std::move(builder).build();
}

TweetApiUtils buildTweetApiUtils2(std::vector<TimelineTwitterList> lists) {
  TweetApiUtilsBuilder builder;
  builder.twitterList = std::make_shared<const std::vector<TimelineTwitterList>>(std::move(lists));
  return builder.build();
}

TweetApiUtils buildTweetApiUtils3(std::vector<TimelineUser> users) {
  TweetApiUtilsBuilder builder;
  builder.userList = std::make_shared<const std::vector<TimelineUser>>(std::move(users));
  return builder.build();
}

// Brings three forms of cursor into one type, in entry order, and lets buildCursor choose. Modules
// are not searched, so a cursor inside a conversation is not taken for a page cursor.
CursorApiUtilsResponse entriesCursor(const std::vector<TimelineAddEntry>& entries) {
  std::vector<TimelineTimelineCursor> cursors;
  for (const auto& entry : entries) {
    if (const auto* plain = entry.content.as<TimelineTimelineCursor>()) {
      cursors.push_back(*plain);
    } else if (const auto* item = entry.content.as<TimelineTimelineItem>()) {
      if (const auto* inner = item->itemContent.as<TimelineTimelineCursor>()) cursors.push_back(*inner);
    } else if (const auto* mentions = entry.content.as<MentionsTimelineTimelineCursor>()) {
      if (mentions->operation && mentions->operation->cursor) {
        const auto& inner = *mentions->operation->cursor;
        TimelineTimelineCursor cursor;
        cursor.typename_ = TypeName::timelineTimelineCursor;
        // A missing type becomes an empty string, which matches neither "top" nor "bottom", so
        // buildCursor passes over it.
        cursor.cursorType = inner.cursorType.value_or("");
        cursor.value = inner.value.value_or("");
        cursors.push_back(std::move(cursor));
      }
    }
  }
  return buildCursor(cursors);
}

CursorApiUtilsResponse buildCursor(const std::vector<TimelineTimelineCursor>& cursors) {
  CursorApiUtilsResponse pair;
  for (const auto& cursor : cursors) {
    // The check for an already set cursor makes the first one win: Top T1, Bottom B1, Bottom B2
    // give T1 and B1.
    if (!pair.top && equalsLower(cursor.cursorType, "top")) pair.top = cursor;
    if (!pair.bottom && equalsLower(cursor.cursorType, "bottom")) pair.bottom = cursor;
  }
  return pair;
}

std::vector<Ref<TimelineUser>> userEntriesConverter(const std::vector<TimelineAddEntry>& entries) {
  std::vector<Ref<TimelineUser>> users;
  for (const auto& entry : entries) {
    if (const auto* item = entry.content.as<TimelineTimelineItem>()) {
      if (const auto* user = held<TimelineUser>(item->itemContent)) users.push_back(*user);
    }
  }
  return users;
}

UserApiUtils buildUserResponse(const Ref<TimelineUser>& user) {
  UserApiUtilsBuilder builder;
  builder.raw = user;
  // With no item or no userResults the user stays unset, and build() then throws the error the
  // header names.
  if (user && user->userResults) builder.user = user->userResults->result;
  return builder.build();
}

TweetListApiUtilsResponse tweetPage(std::shared_ptr<const murmel::http::Response> reply, const Timeline& timeline) {
  TweetListApiUtilsResponseBuilder page;
  auto entries = instructionToEntry(timeline.instructions);
  page.data = std::make_shared<const std::vector<TweetApiUtils>>(tweetEntriesConverter(entries));
  // The notice is looked for only when there are no records, so a prompt beside tweets does not
  // fail the page. The check stands before buildHeader, whose own exception would otherwise hide
  // the rate limit.
  if (page.data->empty()) {
    if (auto notice = rateLimitNotice(entries)) throw RateLimitedError(std::move(reply), std::move(*notice));
  }
  page.cursor = entriesCursor(entries);
  page.header = buildHeader(reply->headers);
  // Moves `reply` and `entries` away, so it must stay after the lines that read the headers and
  // the cursors.
  page.raw = ApiUtilsRawBuilder{std::move(reply), timeline.instructions, std::move(entries)}.build();
  return page.build();
}

UserListApiUtilsResponse userPage(std::shared_ptr<const murmel::http::Response> reply, const Timeline& timeline) {
  UserListApiUtilsResponseBuilder page;
  auto entries = instructionToEntry(timeline.instructions);
  auto users = std::make_shared<std::vector<UserApiUtils>>();
  // buildUserResponse throws for an item without a user, so one such item fails the whole page.
  for (const auto& user : userEntriesConverter(entries)) users->push_back(buildUserResponse(user));
  page.data = std::move(users);
  page.cursor = entriesCursor(entries);
  page.header = buildHeader(reply->headers).toBuilder();
  page.raw = ApiUtilsRawBuilder{std::move(reply), timeline.instructions, std::move(entries)};
  return page.build();
}

std::vector<TweetApiUtils> mentionsToTweets(const GetMentionsResponse& reply) {
  std::vector<TweetApiUtils> records;
  if (!reply.globalObjects || !reply.globalObjects->tweets) return records;
  const auto& users = reply.globalObjects->users;
  for (const auto& [id, legacy] : *reply.globalObjects->tweets) {
    const UserLegacy* author = nullptr;
    if (users) {
      for (const auto& [userId, candidate] : *users) {
        // Compares the id inside the user, not the key of the table; a user without that id cannot
        // match.
        if (candidate.idStr && *candidate.idStr == legacy.userIdStr) {
          author = &candidate;
          break;
        }
      }
    }
    UserBuilder user;
    user.typename_ = TypeName::user;
    // An unknown author gets the default profile, and the ids below are then empty strings, so the
    // tweet still gives a record.
    user.legacy = author ? UserLegacyBuilder(*author) : UserLegacyBuilder();
    const std::string userId = author && author->idStr ? *author->idStr : std::string();
    user.id = userId;
    user.restId = userId;
    // Built through the builders, so that the members a decoded tweet always has exist here too.
    TweetBuilder tweet;
    tweet.legacy = TweetLegacyBuilder(legacy);
    tweet.restId = legacy.idStr;
    // The user is put into the tweet before it is built, so that the record below can take its
    // user from the finished tweet.
    tweet.core->userResults->result = std::move(user);
    Ref<Tweet> built(tweet.build());

    TweetApiUtilsBuilder record;
    // Has to read `built` before the next line moves it away.
    record.user = built->core->userResults->result;
    record.tweet = std::move(built);
    records.push_back(record.build());
  }
  return records;
}

}  // namespace tarvix
