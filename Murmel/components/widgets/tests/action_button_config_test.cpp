/*
 * Checks how a list of action keys becomes the actions of a tweet card, once for the timeline and
 * once for the detail view, and how a card layout is copied. A table of key lists runs through
 * both functions; the other tests compare elements, styles and copies by value.
 */
#include "murmel/widgets/action_button_config.h"

#include <gtest/gtest.h>

namespace murmel {
namespace {

using A = TweetCardActionElement;
using E = TweetCardElement;
using Keys = std::vector<std::string>;
using Actions = std::vector<A>;

TEST(ActionButtonConfig, TimelineAndDetailActionsFromKeys) {
  struct Case {
    const char* name;
    Keys keys;
    Actions timeline;
    Actions detail;
  };
  // The two views part over one action: the timeline leaves out reply and the detail view leaves
  // out showReplies, so a list with both keys gives each view its own. Keys match by exact case,
  // which makes "Retweet" an unknown one.
  const std::vector<Case> cases = {
      {"default order",
       defaultBottomActionButtons(),
       {A::showReplies, A::retweet, A::favorite, A::bookmark, A::share, A::translate},
       {A::reply, A::retweet, A::favorite, A::bookmark, A::share, A::translate}},
      {"empty list means no actions", {}, {}, {}},
      {"a repeated key keeps its first place",
       {"favorite", "share", "favorite"},
       {A::favorite, A::share},
       {A::favorite, A::share}},
      {"unknown keys are skipped", {"like", "translate", "", "Retweet"}, {A::translate}, {A::translate}},
      {"the user's order decides",
       {"translate", "reply", "showReplies", "retweet"},
       {A::translate, A::showReplies, A::retweet},
       {A::translate, A::reply, A::retweet}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(getBottomActionButtonConfigBykDefaultTweetCardConfig(c.keys).actions, c.timeline) << c.name;
    EXPECT_EQ(getDetailBottomActionButtonConfigBykDefaultTweetCardConfig(c.keys).actions, c.detail) << c.name;
  }
}

TEST(ActionButtonConfig, ElementsAreTheDefaultOnesAndDetailAddsDetails) {
  const std::vector<E> defaults = {E::retweeter,     E::avatar,      E::name,       E::handle,
                                   E::text,          E::translation, E::quote,      E::media,
                                   E::actionsButton, E::actionsRow,  E::linkPreview};
  // No keys means no actions, yet the elements stay complete.
  EXPECT_EQ(getBottomActionButtonConfigBykDefaultTweetCardConfig({}).elements, defaults);
  auto withDetails = defaults;
  withDetails.push_back(E::details);
  const TweetCardConfig detail = getDetailBottomActionButtonConfigBykDefaultTweetCardConfig({});
  EXPECT_EQ(detail.elements, withDetails);
  EXPECT_TRUE(detail.styles.empty());
}

TEST(TweetCardConfig, CopyWithKeepsStylesAndOptionallyActions) {
  TweetCardConfig quoted{{E::avatar, E::text}, {A::share}, {{E::text, {-2}}}};
  const TweetCardConfig same = quoted.copyWith({E::text});
  EXPECT_EQ(same.elements, std::vector<E>{E::text});
  EXPECT_EQ(same.actions, Actions{A::share});
  EXPECT_EQ(same.styles.at(E::text).sizeDelta, -2);
  // An empty list given as second argument clears the actions; leaving it out, as above, keeps
  // them.
  EXPECT_EQ(quoted.copyWith({E::text}, Actions{}).actions, Actions{});
}

}  // namespace
}  // namespace murmel
