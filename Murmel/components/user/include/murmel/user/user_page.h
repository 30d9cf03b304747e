#pragma once
// The profile screen of one account: the banner with the avatar hanging below it, names, handle, profile
// text, location, link, join date and counts, the relationship buttons with the more menu (mute, block,
// report), and the account's tweets, replies, media and likes in four tabs. The header scrolls away with
// the open tab's list until only its last 56 pixels show under the bar pinned at the top; a protected
// account the signed-in user does not follow shows a placeholder instead of the tabs. The route "user" and
// the branch "/my" open it.
//
//   auto* page = Gtk::make_managed<UserPage>(container, theme, "someone");

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/stack.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "murmel/state/container.h"
#include "murmel/user/user_page_notifier.h"
#include "murmel/user/user_page_rules.h"
#include "murmel/settings/theme_providers.h"
#include "ulo/sliver/lazy_sliver_view.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/tabs.h"

namespace murmel::user {

class UserPageHeader;
class UserPageContent;

// The header's relationship row, counts and profile text; updated in place when the page data changes.
class UserPageHeader : public Gtk::Box {
 public:
  UserPageHeader(state::ProviderContainer& container, const ulo::ThemeData& theme, const UserPageData& page,
                 bool ownPage);
  void update(const UserPageData& page, bool timelinesVisible);

  [[nodiscard]] Gtk::Button* relationshipButton() const { return relationship_; }
  [[nodiscard]] Gtk::Button* followedByButton() const { return followedBy_; }
  [[nodiscard]] Gtk::Button* mutedButton() const { return muted_; }
  [[nodiscard]] Gtk::Button& followingCount() const { return *followingCount_; }
  [[nodiscard]] Gtk::Button& followersCount() const { return *followersCount_; }
  [[nodiscard]] Gtk::Label& handle() const { return *handle_; }
  [[nodiscard]] Gtk::Widget* description() const { return description_; }
  [[nodiscard]] Gtk::Widget* avatar() const { return avatar_; }
  [[nodiscard]] Gtk::Widget* banner() const { return banner_; }
  [[nodiscard]] const std::vector<MetadataEntry>& metadata() const { return metadata_; }

  // What the relationship buttons do (the page's notifier, asked through the container).
  void tapRelationship();
  void askUnblock();
  void askUnmute();
  void copyHandle();

 private:
  void buildRelationshipRow(const UserPageData& page);
  void setCounts(const UserPageData& page, bool timelinesVisible);
  UserPageNotifier& notifier();

  state::ProviderContainer& container_;
  ThemeReader theme_;  // the theme of the moment
  std::string screenName_;
  bool own_;
  std::optional<UserPageData> shown_;
  Gtk::Box relationshipRow_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button* relationship_ = nullptr;
  Gtk::Button* followedBy_ = nullptr;
  Gtk::Button* muted_ = nullptr;
  Gtk::Button* followingCount_ = nullptr;
  Gtk::Button* followersCount_ = nullptr;
  Gtk::Label* handle_ = nullptr;
  Gtk::Widget* description_ = nullptr;
  Gtk::Widget* avatar_ = nullptr;
  Gtk::Widget* banner_ = nullptr;
  std::vector<MetadataEntry> metadata_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The loaded page: header and tabs (or the protected placeholder), the back and more buttons.
class UserPageContent : public Gtk::Overlay {
 public:
  static constexpr double kButtonsHideOffset = 235;
  // The bar pinned at the top, transparent over the header's last pixels once the rest has scrolled away.
  static constexpr int kPinnedBarHeight = 56;

  UserPageContent(state::ProviderContainer& container, const ulo::ThemeData& theme, const UserPageData& page,
                  bool ownPage);
  ~UserPageContent() override;
  void update(const UserPageData& page);

  [[nodiscard]] UserPageHeader& header() { return *header_; }
  [[nodiscard]] const UserPageData& page() const { return page_; }
  [[nodiscard]] bool timelinesShown() const { return timelinesVisible_; }
  [[nodiscard]] ulo::TabController& tabs() { return *controller_; }
  [[nodiscard]] ulo::BrindleTabBar& tabBar() { return *tabBar_; }
  // The content of tab `index` once built (a timeline, or the placeholder's list); null before.
  [[nodiscard]] Gtk::Widget* tabContent(std::size_t index) const;
  // The scroll view of the open tab.
  [[nodiscard]] ulo::LazySliverView* activeList() const;
  [[nodiscard]] Gtk::Button* moreButton() const { return more_; }
  [[nodiscard]] bool buttonsVisible() const { return buttonsVisible_; }
  // How far the header is scrolled away.
  [[nodiscard]] double collapse() const { return collapse_; }
  [[nodiscard]] int headerExtent() const { return extent_; }

  void openMoreMenu();
  void choose(MoreAction action);

 protected:
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  void buildBody();
  void ensureBuilt(std::size_t index);
  Gtk::Widget* buildTab(std::size_t index);
  void adopt(ulo::LazySliverView& list);
  void onScrolled();
  void setExtent(int extent);
  // Scrolls the open list up until the header shows `focus`, one of its controls.
  void revealInHeader(Gtk::Widget& focus);
  void setButtonsVisible(bool visible);
  bool forwardScroll(GdkEventScroll* event);

  class ShrinkingButton;

  state::ProviderContainer& container_;
  ThemeReader theme_;  // the theme of the moment
  UserPageData page_;
  bool own_;
  bool timelinesVisible_;
  UserPageHeader* header_ = nullptr;
  std::unique_ptr<ulo::SlidingSlot> slot_;
  Gtk::Box headerColumn_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box barHolder_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box bodyHolder_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box buttons_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button* back_ = nullptr;
  Gtk::Button* more_ = nullptr;
  std::vector<ShrinkingButton*> shrinking_;  // the back and more buttons as they fade and shrink
  bool buttonsVisible_ = true;
  std::unique_ptr<ulo::TabController> controller_;
  ulo::BrindleTabBar* tabBar_ = nullptr;
  std::vector<Gtk::Box*> holders_;
  std::vector<Gtk::Widget*> built_;
  std::vector<ulo::LazySliverView*> lists_;  // per tab, null until built
  std::vector<Gtk::Box*> rooms_;             // the header's room at the top of each list
  std::vector<sigc::connection> scrolled_;
  sigc::connection indexChanged_;
  sigc::connection extentIdle_;
  int extent_ = -1;
  double collapse_ = 0;
};

// The page of one screen name: loading, "Error loading" with a retry, or the content.
class UserPage : public Gtk::Box {
 public:
  UserPage(state::ProviderContainer& container, const ulo::ThemeData& theme, std::string screenName);
  ~UserPage() override;

  [[nodiscard]] UserPageContent* content() const { return content_; }
  [[nodiscard]] bool failed() const { return failed_; }
  [[nodiscard]] bool loading() const { return loading_; }
  void retry();

 private:
  void onState(const state::AsyncValue<UserPageData>& value);
  void showView(Gtk::Widget* view, const std::string& name);
  Gtk::Widget* frame(Gtk::Widget* body);

  state::ProviderContainer& container_;
  ThemeReader theme_;  // the theme of the moment
  std::string screenName_;
  Gtk::Stack stack_;
  UserPageContent* content_ = nullptr;
  bool failed_ = false;
  bool loading_ = false;
  bool drawn_ = false;
  bool pendingContent_ = false;  // the content waits for the page's first frame
  int serial_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  state::Subscription subscription_;
};

// Registers UserPage under the screen name the "user" route and the "/my" branch open.
void registerUserScreens();

}  // namespace murmel::user
