#pragma once
// Small views several screens share: a count in short form with the exact number as its tooltip, a
// view that is dragged up or down to close it, a settings row that opens a dialog of radio rows, and the
// handle that starts reordering a row at once.

#include <gtkmm/eventbox.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "murmel/async/lifetime.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/value_animation.h"

namespace ulo {

// A count in the short number form of `locale` ("1.2K"), and in its decimal pattern with grouping
// ("1,234").
[[nodiscard]] std::string shortNumber(long long count, const std::string& locale = "en");
[[nodiscard]] std::string groupedNumber(long long count, const std::string& locale = "en");

// `builder(short form)`, with the exact count as a tooltip when the short form is not just its digits.
[[nodiscard]] Gtk::Widget* connectionCount(long long count, const std::function<Gtk::Widget*(const std::string&)>& builder,
                                           const std::string& locale = "en");

// Lets the user drag `child` up or down; released after moving more than 5 % of its height it is
// dismissed (`onDismissed`), else it springs back over the theme's long duration. Grabbing it while it
// springs back continues from where it is. A pointer drag is its own only once it has gone further up or
// down than sideways, by more than a slop: a click and a sideways swipe are the child's.
class BrindleDismissible : public Gtk::EventBox {
 public:
  BrindleDismissible(const ThemeData& theme, Gtk::Widget& child, std::function<void()> onDismissed);
  // Springing back over the default animation theme's long duration.
  BrindleDismissible(Gtk::Widget& child, std::function<void()> onDismissed);

  // The child's vertical offset now, in pixels.
  [[nodiscard]] double offset() const;
  [[nodiscard]] bool springing() const { return spring_.running(); }
  // Asked once a pointer drag turns out vertical, with the way it goes (dy): false leaves the drag to the
  // child (a zoomed picture that can pan that way).
  void setMayMove(std::function<bool(double dy)> mayMove) { mayMove_ = std::move(mayMove); }

  // The drag once it is the view's (tests feed it directly): `dy` from where it began.
  void dragBegin();
  void dragUpdate(double dy);
  void dragEnd();
  // A pointer drag as the gesture reports it, (dx, dy) from the press point (tests feed it directly);
  // true once the drag moves the view. `pointerUp` ends it.
  bool pointerMoved(double dx, double dy);
  void pointerUp();

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  BrindleDismissible(std::chrono::microseconds springBack, Gtk::Widget& child, std::function<void()> onDismissed);
  [[nodiscard]] double height() const { return std::max(1, get_allocated_height()); }
  void setValue(double value);

  std::chrono::milliseconds duration_;
  std::function<void()> onDismissed_;
  double extent_ = 0;      // signed drag distance; its sign is the direction
  double startExtent_ = 0;
  double value_ = 0;       // share of the height moved, 0 … 1
  bool dragging_ = false;
  bool decided_ = false;   // the pointer drag went past the slop: up or down, or sideways
  std::function<bool(double)> mayMove_;
  ValueAnimation spring_;
  Glib::RefPtr<Gtk::GestureDrag> drag_;
};

// A settings row: `title`, the current choice's text below it; a tap opens a dialog of radio rows, one per
// choice. Choosing closes the dialog and reports the choice when it differs from the current one.
class BrindleRadioDialogTileBase : public UloListTile {
 public:
  BrindleRadioDialogTileBase(const ThemeData& theme, const std::string& title, const std::string& dialogTitle,
                             std::vector<std::string> labels, int selected, std::function<void(int)> onChanged,
                             bool rounded = true);
  ~BrindleRadioDialogTileBase() override;
  // Opens the dialog on the dialog host of the row's window; null when there is none.
  std::shared_ptr<UloOpenDialog> openDialog();
  // Chooses entry `index` in the open dialog.
  void choose(int index);

 private:
  const ThemeData theme_;  // a copy: the theme it was given may be replaced while it lives
  std::string dialogTitle_;
  std::vector<std::string> labels_;
  int selected_;
  std::function<void(int)> onChanged_;
  std::shared_ptr<UloOpenDialog> dialog_;
  murmel::async::Lifetime lifetime_;  // the dialog may close after the row is gone
};

template <typename T>
class BrindleRadioDialogTile : public BrindleRadioDialogTileBase {
 public:
  // `entries`: each choice with its text, in the order the dialog lists them.
  BrindleRadioDialogTile(const ThemeData& theme, const std::string& title, const std::string& dialogTitle,
                         const std::vector<std::pair<T, std::string>>& entries, const T& value,
                         std::function<void(const T&)> onChanged, bool rounded = true)
      : Glib::ObjectBase("UloListTile"),  // read as the list row it is, a button
        BrindleRadioDialogTileBase(theme, title, dialogTitle, labelsOf(entries), indexOf(entries, value),
                                   [entries, onChanged](int i) { onChanged(entries[static_cast<std::size_t>(i)].first); },
                                   rounded) {}

 private:
  static std::vector<std::string> labelsOf(const std::vector<std::pair<T, std::string>>& entries) {
    std::vector<std::string> labels;
    for (const auto& entry : entries) labels.push_back(entry.second);
    return labels;
  }
  static int indexOf(const std::vector<std::pair<T, std::string>>& entries, const T& value) {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].first == value) return static_cast<int>(i);
    return -1;
  }
};

// The drag handle of a reorderable row: a press starts moving row `index` at once (no long press), the
// pointer's vertical travel follows, and the release ends it.
class BrindleReorderableDragStartListener : public Gtk::EventBox {
 public:
  struct Callbacks {
    std::function<void(int index)> onStart;
    std::function<void(int index, double dy)> onMove;
    std::function<void(int index, double dy)> onEnd;
  };
  BrindleReorderableDragStartListener(const ThemeData& theme, int index, Callbacks callbacks, bool enabled = true);
  void setIndex(int index) { index_ = index; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

 private:
  int index_;
  bool enabled_;
  Callbacks callbacks_;
  Glib::RefPtr<Gtk::GestureDrag> drag_;
};

// Where a row dragged from `from` by `dy` pixels lands among rows of `heights`: it passes a neighbour
// once its middle crosses the neighbour's middle.
[[nodiscard]] int reorderTarget(int from, double dy, const std::vector<double>& heights);

}  // namespace ulo
