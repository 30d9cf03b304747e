/*
 * Holds number labels shortened by locale, a wrapper that lets its child be dragged off
 * vertically, a settings row that picks one value in a dialog, and a drag handle for list rows
 * with the arithmetic for the drop position. In the dismissible, gesture signals go through
 * pointerMoved and pointerUp to the drag methods, which change a signed extent and a 0 to 1 value;
 * allocation then turns these into the child's position. The dialog row and its open dialog refer
 * to each other, so closing order and the lifetime token matter. The handle just reports movement
 * through callbacks.
 */
#include "ulo/widgets/small_controls.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

#include "ulo/icons/icons.h"
#include "ulo/widgets/layout_rules.h"
#include "ulo/widgets/pointer_tap.h"
#include "support.h"

namespace ulo {
namespace {

using detail::spacingOf;

// ICU reports errors through status and does not throw, so it is checked after formatting and
// again after conversion to text. Either failure yields the plain digits, so a caller gets a
// number in any case.
std::string formatNumber(long long count, const std::string& locale, bool compact) {
  UErrorCode status = U_ZERO_ERROR;
  auto formatter = icu::number::NumberFormatter::withLocale(icu::Locale(locale.c_str()));
  const auto formatted = compact ? formatter.notation(icu::number::Notation::compactShort()).formatInt(count, status)
                                 : formatter.grouping(UNUM_GROUPING_AUTO).formatInt(count, status);
  if (U_FAILURE(status)) return std::to_string(count);
  const icu::UnicodeString text = formatted.toString(status);
  if (U_FAILURE(status)) return std::to_string(count);
  std::string out;
  text.toUTF8String(out);
  return out;
}

double sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

}  // namespace

std::string shortNumber(long long count, const std::string& locale) { return formatNumber(count, locale, true); }
std::string groupedNumber(long long count, const std::string& locale) { return formatNumber(count, locale, false); }

Gtk::Widget* connectionCount(long long count, const std::function<Gtk::Widget*(const std::string&)>& builder,
                             const std::string& locale) {
  const std::string text = shortNumber(count, locale);
  Gtk::Widget* view = builder(text);
  // The tooltip appears only when the label differs from the plain digits. In English, 999 stays
  // "999" and gets none, while 1200 becomes "1.2K" with "1,200" as its tooltip.
  if (text != std::to_string(count)) view->set_tooltip_text(groupedNumber(count, locale));
  return view;
}

// ---- BrindleDismissible

BrindleDismissible::BrindleDismissible(const ThemeData& theme, Gtk::Widget& child, std::function<void()> onDismissed)
    : BrindleDismissible(UloAnimationThemeExtension::animation(theme).long_, child, std::move(onDismissed)) {}

BrindleDismissible::BrindleDismissible(Gtk::Widget& child, std::function<void()> onDismissed)
    : BrindleDismissible(UloAnimationTheme{}.long_, child, std::move(onDismissed)) {}

// The other two constructors delegate here. The cast truncates, so 1500 microseconds become 1
// millisecond.
BrindleDismissible::BrindleDismissible(std::chrono::microseconds springBack, Gtk::Widget& child,
                                       std::function<void()> onDismissed)
    : duration_(std::chrono::duration_cast<std::chrono::milliseconds>(springBack)), onDismissed_(std::move(onDismissed)) {
  spring_.setWidget(this);
  drag_ = detail::dragSurface(*this, child, "dismissible");
  // Ahead of the child's own gestures (a swipe, a pan): a vertical drag taken here cancels theirs, and a
  // press whose click the child takes for itself still starts a drag.
  drag_->set_propagation_phase(Gtk::PHASE_CAPTURE);
  drag_->signal_drag_begin().connect([this](double, double) { decided_ = false; });
  drag_->signal_drag_update().connect([this](double dx, double dy) {
    if (pointerMoved(dx, dy)) {
      drag_->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
    } else if (decided_) {
      // Denied only after the direction is settled. While the pointer is still within the slop,
      // the sequence is neither claimed nor denied, so a later update can still claim it.
      drag_->set_state(Gtk::EVENT_SEQUENCE_DENIED);
    }
  });
  drag_->signal_drag_end().connect([this](double, double) { pointerUp(); });
}

// Returns true while this widget owns the drag. The direction is judged once per press, at the
// first update that reaches kPointerSlop on either axis; decided_ then blocks a second judgement
// until the next press.
bool BrindleDismissible::pointerMoved(double dx, double dy) {
  if (!decided_) {
    if (std::max(std::abs(dx), std::abs(dy)) < kPointerSlop) return false;
    decided_ = true;
    // An exact diagonal counts as horizontal and is refused. mayMove_, when set, gets the signed
    // dy and can veto one direction.
    if (std::abs(dy) <= std::abs(dx) || (mayMove_ && !mayMove_(dy))) return false;
    // The view follows the pointer from the press: the slop it crossed is part of the drag.
    dragBegin();
  }
  if (!dragging_) return false;
  dragUpdate(dy);
  return true;
}

void BrindleDismissible::pointerUp() {
  decided_ = false;
  dragEnd();
}

// value_ is the share of the height that was dragged and extent_ supplies the direction. With a
// height of 400 and an extent of -100, value_ is 0.25 and the offset is -100.
double BrindleDismissible::offset() const { return sign(extent_) * value_ * height(); }

void BrindleDismissible::setValue(double value) {
  value_ = std::clamp(value, 0.0, 1.0);
  // The child is moved in on_size_allocate, so a new value shows only after another allocation.
  queue_allocate();
}

void BrindleDismissible::dragBegin() {
  dragging_ = true;
  if (spring_.running()) {
    // Caught while springing back: carry on from where it is.
    extent_ = spring_.value() * height() * sign(extent_);
    spring_.stop();
  } else {
    extent_ = 0;
    setValue(0);
  }
  // dy counts from the press, not from the previous update, so dragUpdate adds it to this fixed
  // start instead of accumulating.
  startExtent_ = extent_;
}

void BrindleDismissible::dragUpdate(double dy) {
  if (!dragging_ || dy == 0) return;
  const double extent = startExtent_ + dy;
  if (extent != 0) extent_ = extent;
  setValue(std::abs(extent_) / height());
}

void BrindleDismissible::dragEnd() {
  if (!dragging_) return;
  dragging_ = false;
  if (value_ <= 0 || value_ >= 1) return;
  if (dismisses(value_)) {
    // The value is left where the pointer let go, with no spring back. No member is touched after
    // the callback returns.
    if (onDismissed_) onDismissed_();
    return;
  }
  // extent_ is left alone during the animation because offset() needs its sign to bring the child
  // back from the right side.
  spring_.run(value_, 0, duration_, [this](double v) { setValue(v); });
}

void BrindleDismissible::on_size_allocate(Gtk::Allocation& allocation) {
  // The base call comes first because it places the child at its normal position, which the
  // allocation below then overrides. The child keeps its full size and is only shifted.
  Gtk::EventBox::on_size_allocate(allocation);
  if (Gtk::Widget* child = get_child(); child && child->get_visible()) {
    // Children of a windowed box are placed in its own window.
    Gtk::Allocation moved(0, static_cast<int>(std::lround(offset())), allocation.get_width(), allocation.get_height());
    child->size_allocate(moved);
  }
}

// ---- BrindleRadioDialogTile

namespace {

UloListTileOptions radioDialogRow(const ThemeData& theme, const std::string& title, const std::string& subtitle,
                                  bool rounded) {
  UloListTileOptions options;
  options.titleText = title;
  options.subtitleText = subtitle;
  options.leading = makeIcon(UloIcon::bulletedList, px(theme.iconTheme.size));
  options.rounded = rounded;
  options.multilineTitle = true;
  return options;
}

}  // namespace

BrindleRadioDialogTileBase::BrindleRadioDialogTileBase(const ThemeData& theme, const std::string& title,
                                                       const std::string& dialogTitle, std::vector<std::string> labels,
                                                       int selected, std::function<void(int)> onChanged, bool rounded)
    : UloListTile(theme, [&] {
        // The base class is built before the members, so this reads the labels parameter before it
        // is moved into labels_. An index outside the list, such as -1, gives an empty subtitle.
        UloListTileOptions o = radioDialogRow(
            theme, title, selected >= 0 && selected < static_cast<int>(labels.size()) ? labels[static_cast<std::size_t>(selected)] : "",
            rounded);
        o.onTap = [this] { openDialog(); };
        return o;
      }()),
      theme_(theme),
      dialogTitle_(dialogTitle),
      labels_(std::move(labels)),
      selected_(selected),
      onChanged_(std::move(onChanged)) {
  get_style_context()->add_class("radio-dialog-tile");
}

BrindleRadioDialogTileBase::~BrindleRadioDialogTileBase() {
  // Ending the lifetime first makes the closing callback skip dialog_.reset(), so the handle is
  // not released while close() is being called through it.
  lifetime_.end();
  if (dialog_) dialog_->close();  // its rows call back into this row
}

std::shared_ptr<UloOpenDialog> BrindleRadioDialogTileBase::openDialog() {
  auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    const int index = static_cast<int>(i);
    column->pack_start(*Gtk::manage(new UloRadioTile(theme_, index == selected_, labels_[i], "",
                                                     [this, index] { choose(index); })),
                       Gtk::PACK_SHRINK);
  }
  column->show_all();
  UloDialogOptions options;
  options.title = dialogTitle_;
  options.content = column;
  EdgeInsetsDirectional padding;
  padding.top = spacingOf(theme_).base;
  options.contentPadding = padding;
  auto* dialog = Gtk::manage(new UloDialog(theme_, options));
  dialog_ = showUloDialog(*this, *dialog, [this, alive = lifetime_.weak()] {
    // The callback can outlive this row, so the token is tested before dialog_ is touched.
    if (!alive.expired()) dialog_.reset();
  });
  return dialog_;
}

void BrindleRadioDialogTileBase::choose(int index) {
  // The local copy keeps the dialog handle alive through close(), since the closing callback
  // resets the member. Picking the current row again closes the dialog without reporting a change.
  if (const auto open = dialog_) open->close();  // closing lets go of dialog_
  // Haptic feedback is a phone's; nothing to do on the desktop.
  if (index != selected_ && onChanged_) onChanged_(index);
}

// ---- BrindleReorderableDragStartListener

BrindleReorderableDragStartListener::BrindleReorderableDragStartListener(const ThemeData& theme, int index,
                                                                         Callbacks callbacks, bool enabled)
    : index_(index), enabled_(enabled), callbacks_(std::move(callbacks)) {
  get_style_context()->add_class("reorder-handle");
  Gtk::Image* icon = makeIcon(UloIcon::dragHandle, px(theme.iconTheme.size));
  const int small = px(spacingOf(theme).small);
  icon->set_margin_start(small);
  icon->set_margin_end(small);
  add(*icon);
  icon->show();
  // No delay: the press itself starts the move (a list's own drag would wait for a long press).
  drag_ = Gtk::GestureDrag::create(*this);
  drag_->set_propagation_phase(Gtk::PHASE_CAPTURE);
  drag_->signal_drag_begin().connect([this](double, double) {
    // A disabled handle returns before claiming, which leaves the press to other gestures.
    if (!enabled_) return;
    drag_->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
    if (callbacks_.onStart) callbacks_.onStart(index_);
  });
  drag_->signal_drag_update().connect([this](double, double dy) {
    if (enabled_ && callbacks_.onMove) callbacks_.onMove(index_, dy);
  });
  drag_->signal_drag_end().connect([this](double, double dy) {
    if (enabled_ && callbacks_.onEnd) callbacks_.onEnd(index_, dy);
  });
}

// Returns the index the row dragged by dy would take. With heights 40, 60, 40 and from 0, row 1 is
// passed at 20 + 30 = 50 and row 2 at 20 + 60 + 20 = 100, so a dy of 60 gives 1. Reaching a
// threshold exactly counts as passing.
int reorderTarget(int from, double dy, const std::vector<double>& heights) {
  const int count = static_cast<int>(heights.size());
  // An empty list or an index outside it hands from back unchanged, before heights is indexed.
  if (from < 0 || from >= count) return from;
  const double half = heights[static_cast<std::size_t>(from)] / 2;
  int target = from;
  double travelled = 0;
  if (dy > 0) {
    for (int i = from + 1; i < count; ++i) {
      // The dragged row's middle passes the neighbour's middle.
      if (dy < half + travelled + heights[static_cast<std::size_t>(i)] / 2) break;
      travelled += heights[static_cast<std::size_t>(i)];
      target = i;
    }
  } else {
    for (int i = from - 1; i >= 0; --i) {
      // Moving up mirrors the loop above with dy negated; travelled sums the full heights of the
      // rows already passed.
      if (-dy < half + travelled + heights[static_cast<std::size_t>(i)] / 2) break;
      travelled += heights[static_cast<std::size_t>(i)];
      target = i;
    }
  }
  return target;
}

}  // namespace ulo
