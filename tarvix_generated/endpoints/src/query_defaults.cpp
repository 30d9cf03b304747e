/*
 * Supplies the JSON texts a GraphQL read sends when its caller leaves out the variables or the
 * features. A compact flag table is turned into one JSON object per feature set, and a map from
 * operation name to its pair of texts is filled from it on first use. The public lookups return
 * references into that map, which is neither changed nor freed afterwards, so they stay valid
 * until the program ends. Asking for an operation that was not added throws std::out_of_range. The
 * search field toggles stand apart as a single text tied to no operation name.
 */
#include "tarvix/generated/endpoints/query_defaults.h"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include <map>
#include <stdexcept>

namespace tarvix {

namespace {

// The ten feature sets, one column each, in this order.
constexpr std::string_view kSets = "TSBDCMLANR";

// One row per flag: its value in each set ('t' true, 'f' false, '-' not in the set).
struct FlagRow {
  const char* flag;
  // Holds one character for each letter of kSets, at the same position. A new set therefore needs
  // a new character in every row, because featureSet reads that position without a length check.
  const char* values;
};

// Row order is also key order in the JSON, since boost::json::object keeps the order of insertion.
// R takes just the first four flags; N takes the same four and
// blue_business_profile_image_shape_enabled.
constexpr FlagRow kFlags[] = {
    {"responsive_web_graphql_exclude_directive_enabled", "tttttttttt"},
    {"verified_phone_label_enabled", "ffffffffff"},
    {"responsive_web_graphql_timeline_navigation_enabled", "tttttttttt"},
    {"responsive_web_graphql_skip_user_profile_image_extensions_enabled", "ffffffffff"},
    {"tweetypie_unmention_optimization_enabled", "tttttttt--"},
    {"responsive_web_edit_tweet_api_enabled", "tttttttt--"},
    {"graphql_is_translatable_rweb_tweet_is_translatable_enabled", "tttttttt--"},
    {"view_counts_everywhere_api_enabled", "tttttttt--"},
    {"longform_notetweets_consumption_enabled", "tttttttt--"},
    {"tweet_awards_web_tipping_enabled", "ffffffff--"},
    {"freedom_of_speech_not_reach_fetch_enabled", "ftfftttt--"},
    {"standardized_nudges_misinfo", "tttttttt--"},
    {"tweet_with_visibility_results_prefer_gql_limited_actions_policy_enabled", "ftfftfft--"},
    {"longform_notetweets_rich_text_read_enabled", "tttttttt--"},
    {"responsive_web_enhance_cards_enabled", "ffffffff--"},
    {"creator_subscriptions_tweet_preview_api_enabled", "-t-ttttt--"},
    {"longform_notetweets_inline_media_enabled", "-t-ttftt--"},
    {"rweb_lists_timeline_redesign_enabled", "-t-tttt---"},
    {"blue_business_profile_image_shape_enabled", "t-tt----t-"},
    {"interactive_text_enabled", "t-tt-t----"},
    {"responsive_web_text_conversations_enabled", "f-ff-f----"},
    {"vibe_api_enabled", "t-tt------"},
    {"responsive_web_twitter_article_tweet_consumption_enabled", "-f-f---t--"},
    {"responsive_web_media_download_video_enabled", "-f-f------"},
    {"graphql_timeline_v2_bookmark_timeline", "--t-------"},
    {"spaces_2022_h2_spaces_communities", "-------t--"},
    {"spaces_2022_h2_clipping", "-------t--"},
    {"rweb_tipjar_consumption_enabled", "-------t--"},
    {"communities_web_enable_tweet_community_results_fetch", "-------t--"},
    {"c9s_tweet_anatomy_moderator_badge_enabled", "-------t--"},
    {"articles_preview_enabled", "-------t--"},
    {"creator_subscriptions_quote_tweet_preview_enabled", "-------f--"},
    {"rweb_video_timestamps_enabled", "-------t--"},
};

std::string featureSet(char set) {
  // The letter has to be one of kSets: for another one find gives npos, which is no index into a
  // row. 'A', for example, is column 7.
  const std::size_t column = kSets.find(set);
  boost::json::object flags;
  for (const auto& row : kFlags) {
    const char value = row.values[column];
    // A '-' leaves the key out, which is not the same as sending false: vibe_api_enabled is
    // "t-tt------", so the T text has it as true and the S text does not mention it.
    if (value != '-') flags[row.flag] = value == 't';
  }
  return boost::json::serialize(flags);
}

struct Defaults {
  std::string variables;
  std::string features;
};

// Example ids only: no caller of the program relies on them.
const std::map<std::string, Defaults, std::less<>>& table() {
  // The map is built once, on the first lookup, and the language makes that initialisation safe
  // across threads. It is allocated and never deleted, so references handed out still hold while
  // other static objects are being destroyed.
  static const auto* defaults = [] {
    auto* t = new std::map<std::string, Defaults, std::less<>>;
    // emplace keeps the first entry of a name, so adding an operation a second time has no effect.
    // The feature text is made anew on each call: operations with the same letter hold equal but
    // separate strings.
    auto add = [t](const char* operation, const char* variables, char set) {
      t->emplace(operation, Defaults{variables, featureSet(set)});
    };
    add("SearchTimeline", R"({"rawQuery":"murmel","count":20,"querySource":"typed_query","product":"Top"})", 'S');
    add("Bookmarks", R"({"count":20,"includePromotedContent":true})", 'B');
    // The compiler joins the adjacent raw strings into one JSON text, so the comma between two
    // members has to stay inside one of the pieces.
    add("UserTweets",
        R"({"userId":"1500000000000000001","count":40,"includePromotedContent":true,)"
        R"("withQuickPromoteEligibilityTweetFields":true,"withVoice":true,"withV2Timeline":true})",
        'T');
    add("Likes",
        R"({"userId":"1500000000000000001","count":20,"includePromotedContent":false,"withClientEventToken":false,)"
        R"("withBirdwatchNotes":false,"withVoice":true,"withV2Timeline":true})",
        'T');
    add("ListLatestTweetsTimeline", R"({"listId":"1600000000000000001","count":20})", 'T');
    add("UserMedia",
        R"({"userId":"1500000000000000001","count":40,"includePromotedContent":false,"withClientEventToken":false,)"
        R"("withBirdwatchNotes":false,"withVoice":true,"withV2Timeline":true})",
        'T');
    add("UserTweetsAndReplies",
        R"({"userId":"1500000000000000001","count":40,"includePromotedContent":true,"withCommunity":true,)"
        R"("withVoice":true,"withV2Timeline":true})",
        'T');
    add("TweetDetail",
        R"({"focalTweetId":"1700000000000000001","with_rux_injections":false,"includePromotedContent":true,)"
        R"("withCommunity":true,"withQuickPromoteEligibilityTweetFields":true,"withBirdwatchNotes":true,)"
        R"("withVoice":true,"withV2Timeline":true})",
        'D');
    add("CombinedLists", R"({"userId":"1500000000000000001","count":20})", 'C');
    add("ListsManagementPageTimeline", R"({"count":100})", 'M');
    add("UsersByRestIds", R"({"userIds":["1500000000000000001"]})", 'R');
    add("UserByScreenName", R"({"screen_name":"murmel","withSafetyModeUserFields":true})", 'N');
    add("Following", R"({"userId":"1500000000000000001","count":20,"includePromotedContent":false})", 'T');
    // Followers shares its set with SearchTimeline, while Following uses T. The two differ in more
    // than missing keys: freedom_of_speech_not_reach_fetch_enabled is false for Following and true
    // here.
    add("Followers", R"({"userId":"1500000000000000001","count":20,"includePromotedContent":false})", 'S');
    add("ListMembers", R"({"listId":"1600000000000000001","count":20,"withSafetyModeUserFields":true})", 'L');
    add("AudioSpaceById",
        R"({"id":"1MnGnkPQmkNxO","isMetatagsQuery":false,"withReplays":true,"withListeners":true})", 'A');
    return t;
  }();
  return *defaults;
}

const Defaults& defaultsOf(std::string_view operation) {
  // The map's std::less<> compares its keys with a string_view directly, so a lookup that succeeds
  // builds no temporary string. Names match exactly, case included.
  auto it = table().find(operation);
  if (it == table().end()) throw std::out_of_range("no GraphQL read named " + std::string(operation));
  return it->second;
}

}  // namespace

// Throws for an unknown operation, as defaultFeatures does, rather than returning an empty text.
// The reference may be kept.
const std::string& defaultVariables(std::string_view operation) { return defaultsOf(operation).variables; }

const std::string& defaultFeatures(std::string_view operation) { return defaultsOf(operation).features; }

const std::string& defaultSearchFieldToggles() {
  static const std::string toggles = R"({"withArticleRichContentState":false})";
  return toggles;
}

}  // namespace tarvix
