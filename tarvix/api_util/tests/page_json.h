/*
 * Builds page text purely by string concatenation: nothing is parsed, checked or escaped, so ids,
 * names and values must contain no quotes or backslashes, and nested arguments must already be
 * complete JSON. Data flows from the inside out: a result object goes into item content, that into
 * an entry, entries into an instruction, and instructions into a timeline. The helpers share no
 * state, so one result can be reused in several places. The outermost text is a bare timeline
 * object without a response envelope around it.
 */
#pragma once
// Small timeline replies written by hand, as the service sends them: tweets with their authors, quoted
// and retweeted tweets, tombstones, conversation modules, list and user items and cursors. Each helper
// gives JSON text; they nest into whole pages.
//
//   std::string page = timeline({addEntries({tweetEntry("tweet-1", tweet("1", "10")),
//                                            cursorEntry("cursor-bottom-1", "Bottom", "B1")})});

#include <initializer_list>
#include <string>
#include <vector>

namespace tarvix::testjson {

// Parts are expected to be non-empty, because the comma depends on whether anything has been
// written yet, not on the index. {"a","b"} gives a,b and an empty list gives an empty text, which
// callers turn into a valid [].
inline std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += ",";
    out += part;
  }
  return out;
}

inline std::string quote(const std::string& text) { return "\"" + text + "\""; }

// The one id is written three times, as the suffix of "id", as "rest_id" and as "id_str", so they
// agree. Users made with the default screen name differ only by id.
inline std::string user(const std::string& id, const std::string& screenName = "someone") {
  return R"({"__typename":"User","id":"VXNlcjo)" + id + R"(","rest_id":")" + id +
         R"(","legacy":{"entities":{},"id_str":")" + id + R"(","screen_name":")" + screenName + R"(","name":"N )" +
         screenName + R"("}})";
}

// A tweet result object. `quotedResult` and `retweetedResult` are result objects of their own (a tweet,
// a visibility wrapper or a tombstone).
inline std::string tweet(const std::string& id, const std::string& authorId, const std::string& quotedResult = "",
                         const std::string& retweetedResult = "") {
  // The legacy object is left open here so that a retweet can still be added as its last member.
  // Each tweet names itself as its conversation, and is_quote_status follows from whether a quoted
  // result was given.
  std::string legacy = R"({"conversation_id_str":")" + id + R"(","created_at":"Wed Oct 10 20:19:24 +0000 2018",)" +
                       R"("display_text_range":[0,5],"entities":{"hashtags":[],"symbols":[],"urls":[],"user_mentions":[]},)" +
                       R"("favorite_count":1,"favorited":false,"full_text":"text )" + id + R"(","id_str":")" + id +
                       R"(","is_quote_status":)" + (quotedResult.empty() ? "false" : "true") +
                       R"(,"lang":"en","quote_count":0,"reply_count":0,"retweet_count":0,"retweeted":false,"user_id_str":")" +
                       authorId + "\"";
  // A retweet belongs inside legacy, so it has to be added before the brace that closes legacy.
  // The key is left out when there is none.
  if (!retweetedResult.empty()) legacy += R"(,"retweeted_status_result":{"result":)" + retweetedResult + "}";
  legacy += "}";
  std::string out = R"({"__typename":"Tweet","rest_id":")" + id + R"(","core":{"user_results":{"result":)" +
                    user(authorId) + R"(}},"edit_control":{},"views":{},"legacy":)" + legacy;
  // Unlike the retweet, the quoted result sits beside legacy, at the top level of the tweet
  // object.
  if (!quotedResult.empty()) out += R"(,"quoted_status_result":{"result":)" + quotedResult + "}";
  return out + "}";
}

// The wrapper has no rest_id of its own; a reader must step through "tweet" to reach the id and
// author.
inline std::string withVisibility(const std::string& tweetResult) {
  return R"({"__typename":"TweetWithVisibilityResults","tweet":)" + tweetResult + "}";
}

inline std::string tombstone() {
  return R"({"__typename":"TweetTombstone","tombstone":{"text":{"text":"This Post is unavailable."}}})";
}

// The item content of a tweet; `promoted` is the raw promotedMetadata object ("" for none).
inline std::string tweetItem(const std::string& result, const std::string& promoted = "") {
  std::string out = R"({"itemType":"TimelineTweet","__typename":"TimelineTweet","tweetDisplayType":"Tweet",)"
                    R"("tweet_results":{"result":)" + result + "}";
  // Pasted in unquoted, so it must be a whole JSON object; an empty text omits the key instead of
  // writing null.
  if (!promoted.empty()) out += R"(,"promotedMetadata":)" + promoted;
  return out + "}";
}

// Takes a finished user object such as user("10"), not an id.
inline std::string userItem(const std::string& userJson) {
  return R"({"itemType":"TimelineUser","__typename":"TimelineUser","userDisplayType":"User","user_results":{"result":)" +
         userJson + "}}";
}

inline std::string listItem(const std::string& id, const std::string& name) {
  return R"({"itemType":"TimelineTwitterList","__typename":"TimelineTwitterList","displayType":"List",)"
         R"("list":{"id_str":")" + id + R"(","name":")" + name + R"(","member_count":3,"mode":"Public"}})";
}

// This is item content, to be placed in an item entry or a module; cursorEntry makes a cursor that
// is an entry itself.
inline std::string cursorItem(const std::string& type, const std::string& value) {
  return R"({"itemType":"TimelineTimelineCursor","__typename":"TimelineTimelineCursor","cursorType":")" + type +
         R"(","value":")" + value + R"("})";
}

// Every entry gets the same sortIndex, so only the position in the array sets entries apart in
// order.
inline std::string entry(const std::string& entryId, const std::string& content) {
  return R"({"entryId":")" + entryId + R"(","sortIndex":"1","content":)" + content + "}";
}

inline std::string itemEntry(const std::string& entryId, const std::string& itemContent) {
  return entry(entryId, R"({"entryType":"TimelineTimelineItem","__typename":"TimelineTimelineItem","itemContent":)" +
                            itemContent + "}");
}

inline std::string tweetEntry(const std::string& entryId, const std::string& result, const std::string& promoted = "") {
  return itemEntry(entryId, tweetItem(result, promoted));
}

inline std::string moduleEntry(const std::string& entryId, const std::vector<std::string>& itemContents) {
  std::vector<std::string> items;
  for (std::size_t i = 0; i < itemContents.size(); ++i) {
    // Item ids are the module's id plus a zero-based index: the second item of
    // "conversationthread-4" is "conversationthread-4-1".
    items.push_back(R"({"entryId":")" + entryId + "-" + std::to_string(i) + R"(","item":{"itemContent":)" +
                    itemContents[i] + "}}");
  }
  return entry(entryId, R"({"entryType":"TimelineTimelineModule","__typename":"TimelineTimelineModule",)"
                        R"("displayType":"VerticalConversation","clientEventInfo":{},"items":[)" +
                            join(items) + "]}");
}

// The cursor fields lie directly in the entry's content, with no itemContent level between.
inline std::string cursorEntry(const std::string& entryId, const std::string& type, const std::string& value) {
  return entry(entryId, R"({"entryType":"TimelineTimelineCursor","__typename":"TimelineTimelineCursor","cursorType":")" +
                            type + R"(","value":")" + value + R"("})");
}

inline std::string addEntries(const std::vector<std::string>& entries) {
  return R"({"type":"TimelineAddEntries","entries":[)" + join(entries) + "]}";
}

// The first argument is only the id of the entry to replace; the second is a whole entry carrying
// its own id.
inline std::string replaceEntry(const std::string& replaced, const std::string& newEntry) {
  return R"({"type":"TimelineReplaceEntry","entry_id_to_replace":")" + replaced + R"(","entry":)" + newEntry + "}";
}

inline std::string pinEntry(const std::string& pinned) {
  return R"({"type":"TimelinePinEntry","entry":)" + pinned + "}";
}

inline std::string timeline(const std::vector<std::string>& instructions) {
  return R"({"instructions":[)" + join(instructions) + "]}";
}

}  // namespace tarvix::testjson
