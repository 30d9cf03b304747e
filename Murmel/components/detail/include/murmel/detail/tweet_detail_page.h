#pragma once
// The tweet detail page: the tweet large with its action buttons, the tweet it replies to when that one
// is at hand (its own detail page is open below this one), and the direct replies page by page as the
// reader scrolls.
//
//   registerDetailScreen();   // the router's "detail" route builds TweetDetailPage

#include <gtkmm/box.h>
#include <gtkmm/revealer.h>
#include <gtkmm/stack.h>

#include <memory>
#include <optional>
#include <string>

#include "murmel/async/task.h"
#include "murmel/data/legacy_tweet_data.h"
#include "murmel/state/container.h"
#include "murmel/timeline/replies.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/tweet/tweet_list.h"
#include "murmel/settings/theme_providers.h"
#include "ulo/sliver/load_more.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/theme/theme_data.h"

namespace murmel::detail {

// The parent card and the "<name> replied" line; slides open when the parent comes to hand.
class TweetDetailHeader : public Gtk::Revealer {
 public:
  TweetDetailHeader(state::ProviderContainer& container, const ulo::ThemeData& theme, data::LegacyTweetData tweet);
  [[nodiscard]] bool showsParent() const { return parent_ != nullptr; }

 private:
  void setParent(const data::LegacyTweetData* parent);

  state::ProviderContainer& container_;
  ThemeReader theme_;  // the theme of the moment
  data::LegacyTweetData tweet_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Widget* parent_ = nullptr;
  state::Subscription watching_;
};

// The tweet itself: the stored action order with "reply" and without "showReplies", the details row,
// and no way to open itself again.
class TweetDetailCard : public Gtk::Box {
 public:
  TweetDetailCard(state::ProviderContainer& container, const ulo::ThemeData& theme, const data::LegacyTweetData& tweet);
  [[nodiscard]] tweet::TweetCard& card() { return *card_; }

 private:
  TweetCardConfig config_;
  tweet::TweetCard* card_ = nullptr;
};

// The header, the detail card and the replies of one tweet.
class TweetDetailContent : public Gtk::Box {
 public:
  TweetDetailContent(state::ProviderContainer& container, const ulo::ThemeData& theme, data::LegacyTweetData tweet);
  ~TweetDetailContent() override;

  [[nodiscard]] tweet::TweetList& list() { return *list_; }
  [[nodiscard]] ulo::ScrollToTop& scrollToTop() { return *scrollToTop_; }
  [[nodiscard]] TweetDetailHeader& header() { return *header_; }
  [[nodiscard]] TweetDetailCard& detailCard() { return *card_; }
  // What the end of the list shows now: "loading", "data", "loadingMore", "noData" or "error".
  [[nodiscard]] const std::string& endState() const { return endState_; }

 private:
  void showReplies(const timeline::RepliesState& replies);
  void setEnd(const std::string& state, Gtk::Widget* widget, bool fill);

  state::ProviderContainer& container_;
  ThemeReader theme_;  // the theme of the moment
  data::LegacyTweetData tweet_;
  tweet::TweetList* list_ = nullptr;
  TweetDetailHeader* header_ = nullptr;
  TweetDetailCard* card_ = nullptr;
  Gtk::Box end_{Gtk::ORIENTATION_VERTICAL};
  std::string endState_;
  std::unique_ptr<ulo::LoadMoreListener> loadMore_;
  std::unique_ptr<ulo::ScrollDirectionListener> direction_;
  std::unique_ptr<ulo::ScrollToTop> scrollToTop_;
  state::Subscription replies_;
  state::Subscription account_;
};

class TweetDetailPage : public Gtk::Box {
 public:
  TweetDetailPage(state::ProviderContainer& container, std::string id, std::optional<data::LegacyTweetData> tweet);
  ~TweetDetailPage() override;

  // The content once there is a tweet to show; null while loading or after a failure.
  [[nodiscard]] TweetDetailContent* content() const { return content_; }
  // "loading", "error" or "content".
  [[nodiscard]] std::string shown() const { return body_.get_visible_child_name(); }

 private:
  void show(const state::AsyncValue<data::LegacyTweetData>& value);
  void showContent(const data::LegacyTweetData& tweet);

  state::ProviderContainer& container_;
  std::string id_;
  std::optional<data::LegacyTweetData> tweet_;
  ulo::ThemeData theme_;
  Gtk::Stack body_;
  TweetDetailContent* content_ = nullptr;
  state::Subscription detail_;
  state::Subscription account_;
  sigc::connection firstFrame_;
  async::TaskScope tasks_;
};

// Makes TweetDetailPage the view of the router's "TweetDetailPage" screen.
void registerDetailScreen();

}  // namespace murmel::detail
