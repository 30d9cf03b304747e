/*
 * Turns stored action keys into card configurations. Both public builders start from the default
 * card and replace its actions with those actionsFor() finds in their own key map. The maps differ
 * in one key: timeline cards know "showReplies", detail cards "reply".
 */
#include "murmel/widgets/action_button_config.h"

#include <algorithm>
#include <map>

namespace murmel {
namespace {

using A = TweetCardActionElement;
using ActionMap = std::map<std::string, A, std::less<>>;

const ActionMap& actionMap() {
  static const ActionMap map{
      {"showReplies", A::showReplies}, {"retweet", A::retweet}, {"favorite", A::favorite},
      {"bookmark", A::bookmark},       {"share", A::share},     {"translate", A::translate}};
  return map;
}

const ActionMap& detailActionMap() {
  static const ActionMap map{{"reply", A::reply},       {"retweet", A::retweet}, {"favorite", A::favorite},
                             {"bookmark", A::bookmark}, {"share", A::share},     {"translate", A::translate}};
  return map;
}

// Keeps the order of the keys, not of the map: "share", "x", "retweet", "share" gives share,
// retweet. The linear search for duplicates is enough for at most six actions.
std::vector<A> actionsFor(const std::vector<std::string>& keys, const ActionMap& map) {
  std::vector<A> actions;
  for (const std::string& key : keys) {
    const auto found = map.find(key);
    if (found == map.end()) continue;
    if (std::find(actions.begin(), actions.end(), found->second) == actions.end())
      actions.push_back(found->second);
  }
  return actions;
}

}  // namespace

const std::vector<std::string>& defaultBottomActionButtons() {
  // Holds both "reply" and "showReplies"; each builder skips the one its map lacks, leaving six
  // actions.
  static const std::vector<std::string> keys{"reply",    "showReplies", "retweet",  "favorite",
                                             "bookmark", "share",       "translate"};
  return keys;
}

TweetCardConfig getBottomActionButtonConfigBykDefaultTweetCardConfig(const std::vector<std::string>& keys) {
  const TweetCardConfig& base = kDefaultTweetCardConfig();
  // Empty keys pass an empty list, not a missing one, so the default actions are not kept.
  return base.copyWith(base.elements, actionsFor(keys, actionMap()));
}

TweetCardConfig getDetailBottomActionButtonConfigBykDefaultTweetCardConfig(
    const std::vector<std::string>& keys) {
  const TweetCardConfig& base = kDefaultTweetCardConfig();
  // Copied because the default configuration is shared and constant; details goes last.
  std::vector<TweetCardElement> elements = base.elements;
  elements.push_back(TweetCardElement::details);
  return base.copyWith(std::move(elements), actionsFor(keys, detailActionMap()));
}

}  // namespace murmel
