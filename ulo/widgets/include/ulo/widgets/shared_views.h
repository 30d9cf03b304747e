#pragma once
// Shared views the screens are assembled from: the loading, error and information states, the load-more
// row, grey placeholders of tweets, users and trends, the home tab and the filter rows and chips. The
// toolkit popup menu (popup_menu.h) comes with it.

#include <gtkmm/box.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/entry.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ulo/theme/theme_data.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/outlined_field.h"
#include "ulo/widgets/popup_menu.h"
#include "ulo/widgets/tabs.h"
#include "ulo/widgets/wrappers.h"

namespace ulo {

// A centred circular progress indicator that fades in (full-height state and load-more row).
[[nodiscard]] Gtk::Widget* loadingIndicator(const ThemeData& theme);

// The message, then "retry" and "change filter" buttons when their actions are given; fades in.
class LoadingError : public Gtk::Box {
 public:
  LoadingError(const ThemeData& theme, const std::string& message, std::function<void()> onRetry = {},
               std::function<void()> onChangeFilter = {});
};

// A primary message (large title) and a secondary one (small title), centred; fades in.
class InfoMessage : public Gtk::Box {
 public:
  InfoMessage(const ThemeData& theme, const std::string& primary, const std::string& secondary = {});
};

// A grey block of the card colour: a rectangle with the theme's radius, or a circle.
[[nodiscard]] Gtk::Widget* placeholderBox(double width, double height, std::optional<double> widthFactor = {},
                                          bool circle = false);
enum class PlaceholderKind { tweet, user, trends, infoRow };
[[nodiscard]] Gtk::Widget* placeholder(const ThemeData& theme, PlaceholderKind kind, double fontSizeDelta = 0);
// `count` placeholders of a kind, padded as the loading lists lay them out, under the shimmer: a gradient of
// the card colour at 30 % whose secondary-colour highlight sweeps left to right every 1500 ms.
[[nodiscard]] Gtk::Widget* loadingShimmer(const ThemeData& theme, PlaceholderKind kind, int count);
// The lists that load for the first time: 15 tweets, 25 users, 25 trends.
inline constexpr int kTweetListPlaceholders = 15;
inline constexpr int kUserListPlaceholders = 25;
inline constexpr int kTrendsListPlaceholders = 25;
[[nodiscard]] Gtk::Widget* tweetListLoadingSliver(const ThemeData& theme);
// One info row (as above a tweet's replies) under the shimmer, the small spacing above and below.
[[nodiscard]] Gtk::Widget* tweetListInfoMessageLoadingShimmer(const ThemeData& theme);
[[nodiscard]] Gtk::Widget* userListLoadingSliver(const ThemeData& theme);
[[nodiscard]] Gtk::Widget* trendsListLoadingSliver(const ThemeData& theme);
// Where the sweep is at `time` (0 … 1, repeating every 1500 ms).
[[nodiscard]] double shimmerPhase(std::chrono::microseconds time);

// A home tab: icon and label on a card whose colours follow the selection value (0 selected, 1 not);
// the label folds away as the value grows. In a BrindleTabBar it follows the bar's controller.
// `palette` names the style sheet's colours the tab blends: @<palette>_selected_card to
// @<palette>_card at 80 % of its opacity, and @<palette>_selected_foreground to @<palette>_foreground.
class BrindleTab : public Gtk::Box, public BrindleTabScope {
 public:
  BrindleTab(const ThemeData& theme, Gtk::Widget* icon, const std::string& text, bool enabled = true,
             std::string palette = "brindle_tab");
  void setSelectionValue(double value) override;
  [[nodiscard]] double selectionValue() const { return value_; }
  // A tab's height: the tab padding (the base spacing) above and below an icon of the theme's size.
  [[nodiscard]] static double height(const ThemeData& theme);

 private:
  Gtk::Label* label_ = nullptr;
  Gtk::Widget* fold_ = nullptr;  // holds the label, cut to the unselected share
  Gtk::Widget* icon_;
  std::string palette_;
  Glib::RefPtr<Gtk::CssProvider> colors_;
  double value_ = -1;
};

// A labelled switch row of a filter; disabled rows show the label in the disabled colour.
class FilterSwitchTile : public UloSwitchTile {
 public:
  FilterSwitchTile(const ThemeData& theme, const std::string& text, bool value, std::function<void(bool)> onChanged,
                   bool enabled);
};

// A text field that adds entries (enter or the plus button) above the current entries as removable chips.
// The field's label floats onto its outline once the field is focused or holds text. Given a theme rather
// than a way to read the theme of the moment, the outline keeps that theme's colours.
class FilterListEntry : public Gtk::Box {
 public:
  FilterListEntry(std::function<const ThemeData&()> theme, const std::string& labelText,
                  std::vector<std::string> activeFilters, std::function<void(const std::string&)> onSubmitted,
                  std::function<void(std::size_t)> onDeleted);
  FilterListEntry(const ThemeData& theme, const std::string& labelText, std::vector<std::string> activeFilters,
                  std::function<void(const std::string&)> onSubmitted, std::function<void(std::size_t)> onDeleted);
  [[nodiscard]] OutlinedField& field() { return *field_; }
  [[nodiscard]] Gtk::Entry& entry() { return entry_; }
  [[nodiscard]] bool showsAddButton() const { return suffix_->child() != nullptr; }

 private:
  void submit();
  Gtk::Entry entry_;
  OutlinedField* field_ = nullptr;
  Gtk::Widget* add_ = nullptr;
  UloAnimatedSwitcher* suffix_ = nullptr;
  std::function<void(const std::string&)> onSubmitted_;
};

// A one-line field with a clear button (enabled only while there is text). setText from outside leaves
// the field alone when it already holds that text, so the cursor stays where the user put it. `clearName`
// names the clear button, in the interface language of the caller.
class ClearableTextField : public Gtk::Box {
 public:
  ClearableTextField(const ThemeData& theme, const std::string& text, const std::string& hint, const std::string& clearName,
                     std::function<void(const std::string&)> onChanged, std::function<void(const std::string&)> onSubmitted,
                     std::function<void()> onClear);
  void setText(const std::string& text);
  [[nodiscard]] Gtk::Entry& entry() { return entry_; }
  [[nodiscard]] Gtk::Button& clearButton() { return *clear_; }
  void clear();

 private:
  Gtk::Entry entry_;
  Gtk::Button* clear_ = nullptr;
  std::string lastText_;
  std::function<void()> onClear_;
};

// A number whose changed digits roll: the unchanged prefix stands still, the rest slides in from below
// when the number grows and from above when it shrinks, in tabular figures. A change that comes while a
// roll runs only changes the text rolling in: the roll goes on, and what it rolls out stays the text it
// started from.
class NumberRoll;
class AnimatedNumber : public Gtk::Box {
 public:
  using Format = std::function<std::string(long long)>;
  AnimatedNumber(const ThemeData& theme, long long number, Format format);
  void setNumber(long long number);
  [[nodiscard]] std::string text() const { return newText_; }
  [[nodiscard]] const std::string& prefix() const { return prefixText_; }
  // The remainders past the prefix: the one rolling in and the one rolling out (the old text).
  [[nodiscard]] std::string incoming() const;
  [[nodiscard]] std::string outgoing() const;
  [[nodiscard]] bool rolling() const;
  // How far the running roll is (0 … 1, linear in time); 1 when none runs.
  [[nodiscard]] double rollProgress() const;

 private:
  void rebuild();
  void finishRoll();

  Format format_;
  long long number_;
  long long oldNumber_;
  std::string oldText_;
  std::string newText_;
  std::string prefixText_;
  Gtk::Label prefix_;
  NumberRoll* roll_ = nullptr;
};

}  // namespace ulo
