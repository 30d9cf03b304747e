#pragma once
// The toolkit's basic controls: the button family in four looks, the six spacers, list rows with their
// card, radio and switch forms, the dialog frame with its action bar, the expansion card, the bottom
// sheet's handle and header, and the one-shot fade-in. Every size comes from the theme's spacing,
// shape and animation extensions; every colour from the theme's style sheet (classes named below).

#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/revealer.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/switch.h>
#include <gtkmm/window.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ulo/theme/theme_data.h"
#include "ulo/widgets/dialog_host.h"
#include "ulo/widgets/value_animation.h"

namespace ulo {

// Spacers: empty boxes of one length along one direction (new managed widgets).
[[nodiscard]] Gtk::Widget* horizontalSpacer(const ThemeData& theme);
[[nodiscard]] Gtk::Widget* verticalSpacer(const ThemeData& theme);
[[nodiscard]] Gtk::Widget* smallHorizontalSpacer(const ThemeData& theme);
[[nodiscard]] Gtk::Widget* smallVerticalSpacer(const ThemeData& theme);
[[nodiscard]] Gtk::Widget* largeHorizontalSpacer(const ThemeData& theme);
[[nodiscard]] Gtk::Widget* largeVerticalSpacer(const ThemeData& theme);

// A label in one of the text theme's styles ("title-small", "body-medium" ...).
[[nodiscard]] Gtk::Label* styledLabel(const std::string& text, const std::string& style, bool wrap = true);

// Fades `widget` in over the theme's short duration, ease-in-out (at once when animations are off).
void fadeIn(Gtk::Widget& widget, const ThemeData& theme);

// Buttons. Without `onTap` a button is disabled. Icon and label sit in a row with a small gap when both
// are given. Classes: plain (text), "elevated", "transparent", "card-button". A screen reader reads one as
// readAsControl() says (screen_reader_control.h) where it says more than a button (a chevron that expands).
class UloButton : public Glib::ExtraClassInit, public Gtk::Button {
 public:
  enum class Look { text, elevated, transparent, card };

  [[nodiscard]] static UloButton* text(const ThemeData& theme, Gtk::Widget* icon, const std::string& label,
                                       std::function<void()> onTap);
  [[nodiscard]] static UloButton* elevated(const ThemeData& theme, const std::string& label,
                                           std::function<void()> onTap);
  // `padding`: inner padding on all sides (default: `base`).
  [[nodiscard]] static UloButton* transparent(const ThemeData& theme, Gtk::Widget* icon, const std::string& label,
                                              std::function<void()> onTap, std::optional<double> padding = {});
  // With `horizontal` padding at the left and right and `vertical` at the top and bottom.
  [[nodiscard]] static UloButton* transparent(const ThemeData& theme, Gtk::Widget* icon, const std::string& label,
                                              std::function<void()> onTap, double horizontal, double vertical);
  [[nodiscard]] static UloButton* card(const ThemeData& theme, Gtk::Widget* icon, const std::string& label,
                                       std::function<void()> onTap, std::optional<double> padding = {});

  [[nodiscard]] Look look() const { return look_; }

 private:
  // `padding`: horizontal, vertical.
  UloButton(const ThemeData& theme, Look look, Gtk::Widget* icon, const std::string& label,
            std::function<void()> onTap, std::optional<std::pair<double, double>> padding);
  Look look_;
  std::function<void()> onTap_;
};

struct UloListTileOptions {
  UloListTileOptions() = default;
  Gtk::Widget* title = nullptr;  // a label gets the title style; other views stand as they are
  std::string titleText;         // shorthand for a title label
  std::string subtitleText;
  Gtk::Widget* leading = nullptr;
  Gtk::Widget* trailing = nullptr;
  bool rounded = false;  // ink with the shape theme's radius
  std::function<void()> onTap;
  bool enabled = true;
  std::optional<EdgeInsetsDirectional> contentPadding, leadingPadding, trailingPadding;
  Gtk::Align crossAxisAlignment = Gtk::ALIGN_CENTER;
  bool multilineTitle = false;
};

// A list row: leading, title and subtitle, trailing, one tappable area. A disabled row shows its title
// at 50 % and subtitle at 40 % and ignores taps. A row that answers taps takes the keyboard focus (Tab)
// and answers Enter and Space as a button does; a screen reader reads it as a button with its press
// action (a menu item in a menu), not as a panel.
class UloListTile : public Glib::ExtraClassInit, public Gtk::EventBox {
 public:
  UloListTile(const ThemeData& theme, UloListTileOptions options);
  [[nodiscard]] Gtk::Label* titleLabel() { return titleLabel_; }
  [[nodiscard]] Gtk::Label* subtitleLabel() { return subtitleLabel_; }
  void activate();  // a tap
  [[nodiscard]] bool answersTaps() const { return options_.enabled && static_cast<bool>(options_.onTap); }

 protected:
  // For a row of its own type, with its own accessible (set up by `classInit`).
  UloListTile(const ThemeData& theme, UloListTileOptions options, GClassInitFunc classInit);
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_enter_notify_event(GdkEventCrossing* event) override;
  bool on_leave_notify_event(GdkEventCrossing* event) override;

 private:
  UloListTileOptions options_;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label* titleLabel_ = nullptr;
  Gtk::Label* subtitleLabel_ = nullptr;
};

// A tile on a card of the theme's card colour and radius.
class UloListCard : public Gtk::Box {
 public:
  UloListCard(const ThemeData& theme, UloListTileOptions options);
  [[nodiscard]] UloListTile& tile() { return tile_; }

 private:
  UloListTile tile_;
};

// A radio row; tapping the row or the radio reports its value. A screen reader reads a radio button.
class UloRadioTile : public UloListTile {
 public:
  UloRadioTile(const ThemeData& theme, bool selected, std::string title, std::string subtitle,
               std::function<void()> onChanged);
  [[nodiscard]] bool selected() const { return selected_; }

 private:
  bool selected_;
};

// A switch row; a tap on the row or the switch reports the negation of `value` once (the caller decides).
// `leading` (an icon) lies inside the row, so that the row's highlight covers it too. A screen reader reads the
// row, the control the keyboard reaches, as a toggle with its title and state; a row whose switch is
// disabled, or kept on (`keepOn`), as one that cannot be changed. `contentPadding` pads the title and
// subtitle (default `base` on all sides).
class UloSwitchTile : public UloListTile {
 public:
  UloSwitchTile(const ThemeData& theme, bool value, std::string title, std::string subtitle,
                std::function<void(bool)> onChanged, bool rounded = false, Gtk::Widget* leading = nullptr,
                std::optional<EdgeInsetsDirectional> contentPadding = std::nullopt);
  [[nodiscard]] Gtk::Switch& toggle() { return switch_; }
  void setValue(bool value);
  // A row that only informs: its switch stays on, drawn as any switch that is on, and nothing changes it.
  void keepOn();
  [[nodiscard]] static bool alwaysOn(Gtk::Switch& toggle);

 private:
  static constexpr const char* kAlwaysOnClass = "always-on";
  UloSwitchTile(const ThemeData& theme, bool value, std::string title, std::string subtitle,
                std::function<void(bool)> onChanged, bool rounded, Gtk::Widget* leading,
                std::optional<EdgeInsetsDirectional> contentPadding, Gtk::Switch* toggle);
  void restore();
  Gtk::Switch& switch_;
  bool value_;
  bool settingValue_ = false;
};

// The dialog frame: a centred title, an optional fixed part, the scrolled content and the actions,
// at most 600 × 800, on the dialog surface ("dialog-surface").
struct UloDialogOptions {
  UloDialogOptions() = default;
  std::string title;
  Gtk::Widget* fixedContent = nullptr;
  Gtk::Widget* content = nullptr;
  std::vector<Gtk::Widget*> actions;
  std::optional<EdgeInsetsDirectional> contentPadding;
};

// A child whose changes of size glide over the theme's `short` duration (ease-in-out): during the glide the
// child stands at its new size at the top centre, cut to the size shown. The first size is taken as it comes.
class UloAnimatedSize : public Gtk::EventBox {
 public:
  UloAnimatedSize(const ThemeData& theme, Gtk::Widget& child);
  [[nodiscard]] bool animating() const { return animation_.running(); }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  struct Axis {
    bool known = false;
    double from = 0, to = 0, shown = 0;
  };
  // The size shown on this side for the child's `natural` one, a glide begun where it changed.
  void follow(Axis& axis, int& minimum, int& natural) const;
  void retarget(Axis& axis, int target) const;
  std::chrono::milliseconds duration_;
  mutable Axis width_, height_;
  mutable ValueAnimation animation_;
  int allocatedWidth_ = -1;
};

class UloDialog : public Gtk::Box {
 public:
  static constexpr int kMaxWidth = 600;
  static constexpr int kMaxHeight = 800;
  UloDialog(const ThemeData& theme, UloDialogOptions options);
  [[nodiscard]] Gtk::ScrolledWindow& contentArea() { return scroller_; }
  // The frame whose size changes glide.
  [[nodiscard]] UloAnimatedSize& animatedSize() { return *size_; }

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;

 private:
  Gtk::ScrolledWindow scroller_;
  UloAnimatedSize* size_ = nullptr;
};

// The actions in one row spread evenly with `base` between them; stacked and centred with `small`
// between them when the row does not fit.
class UloDialogActionBar : public Gtk::Box {
 public:
  UloDialogActionBar(const ThemeData& theme, std::vector<Gtk::Widget*> actions);

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  int rowWidth() const;
  double base_, small_;
  std::vector<Gtk::Widget*> actions_;
  bool stacked_ = false;
};

// A card whose title row opens and closes its children: they fade in growing from 95 % to full scale as the
// body opens (and out, shrinking, as it closes) while the chevron turns from pointing up to pointing down,
// all over the theme's `short` duration.
class ExpansionCard : public Gtk::Box {
 public:
  ExpansionCard(const ThemeData& theme, const std::string& title, std::vector<Gtk::Widget*> children,
                bool initiallyCollapsed);
  void toggle();
  [[nodiscard]] bool collapsed() const { return collapsed_; }
  // The button that opens and closes it, named after the title (a card without one names it itself).
  [[nodiscard]] Gtk::Button& toggleButton() { return *toggleButton_; }
  // The body below the header (no height while collapsed) and the chevron as drawn (its turn).
  [[nodiscard]] Gtk::Widget& body() { return *body_; }
  [[nodiscard]] Gtk::Widget& chevron() { return *turn_; }
  // 0 closed … 1 open, as the body shows it now.
  [[nodiscard]] double openness() const { return openness_; }
  // The chevron's turn now: half a turn closed … none open.
  [[nodiscard]] double chevronTurns() const { return turns_; }

 private:
  void showOpenness(double openness);
  bool collapsed_;
  double openness_;
  // The chevron's turn, and the toggle it follows: from where it turned, and the body's openness then.
  double turns_;
  double turnsFrom_;
  double opennessFrom_;
  std::chrono::milliseconds duration_;
  Gtk::Widget* body_ = nullptr;
  Gtk::Widget* turn_ = nullptr;
  Gtk::Widget* chevron_ = nullptr;
  Gtk::Button* toggleButton_ = nullptr;
  ValueAnimation animation_;
};

// The bar at the top of a bottom sheet, and a sheet's centred header in the primary colour.
[[nodiscard]] Gtk::Widget* bottomSheetHandle(const ThemeData& theme);
[[nodiscard]] Gtk::Widget* bottomSheetHeader(const ThemeData& theme, const std::string& text);
// A bottom sheet: handle, then the children, scrolling when they do not fit ("bottom-sheet"). A screen
// reader reads it as a dialog named by its header (a first child that is a label); a sheet without one is
// named by whoever opens it (readAsDialog).
[[nodiscard]] Gtk::Widget* bottomSheet(const ThemeData& theme, const std::vector<Gtk::Widget*>& children);

}  // namespace ulo
