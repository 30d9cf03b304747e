#pragma once
// The scroll view every long list uses. It builds only the items in the visible range plus the cache
// extent (SliverLayout::kCacheExtent above and below), frees the others, reserves each item's last
// measured height, keeps the reader's place when items are added above or change height, and hosts
// slivers (app bar, headers, state rows, padding) before and after the items.
//
//   auto* list = Gtk::manage(new ulo::LazySliverView([&](std::size_t i) { return makeRow(tweets[i]); }));
//   // makeRow returns std::unique_ptr<Gtk::Widget>; what it puts inside the row may be Gtk::manage'd.
//   list->addLeadingSliver(*appBar);
//   list->addTrailingSliver(*loadingRow);
//   list->setCount(tweets.size());
//   list->insertItems(0, newer.size());   // the rows on screen stay where they are
//
// The keyboard moves through the rows in their order (the rows built are the ones near the view, and a
// row given the focus is scrolled into view, which builds the next ones); a screen reader finds a list
// of list items. When the row with the focus leaves the built range, the focus goes to the first row
// in view.

#include <gtkmm/box.h>
#include <gtkmm/layout.h>
#include <gtkmm/scrolledwindow.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ulo/sliver/scroll_state.h"
#include "ulo/sliver/sliver_layout.h"

namespace ulo {

// One scroll event of a LazySliverView, in the terms the scroll helpers use.
struct ScrollMetrics {
  double pixels = 0;           // scroll offset
  double maxScrollExtent = 0;  // largest scroll offset
  double viewport = 0;         // visible height
  double extentAfter = 0;      // content below the visible end
};

// A vertical box that always lays out height-for-width, as a list row does. GTK keeps a container's
// request mode until its next resize, so a row that was empty when first asked (a card built on a later
// turn) stays "constant size" after its content arrives, is then measured without a width, and lays
// every wrapped text out at its narrowest and widest only to throw both away. A row put away for reuse
// (unmapped, but realized) is passed over by the keyboard's focus.
class RowBox : public Gtk::Box {
 public:
  RowBox() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {}

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  bool on_focus(Gtk::DirectionType direction) override {
    return get_child_visible() && Gtk::Box::on_focus(direction);
  }
};

class LazySliverView : public Gtk::ScrolledWindow {
 public:
  // Builds the widget of an item; the view owns it and destroys it when it leaves the built range.
  using Builder = std::function<std::unique_ptr<Gtk::Widget>(std::size_t index)>;
  // The visibility key of an item (for autoplay and "seen" tracking); empty: not tracked.
  using KeyOf = std::function<std::string(std::size_t index)>;

  // Rows of one kind can be reused instead of freed: `create` makes an empty row, `bind` fills it with an
  // item (called for every item the row shows, so it must set everything that differs between items).
  struct Recycler {
    std::function<std::unique_ptr<Gtk::Widget>()> create;
    std::function<void(Gtk::Widget& row, std::size_t index)> bind;
  };

  explicit LazySliverView(Builder builder, double estimatedHeight = 80);
  explicit LazySliverView(Recycler recycler, double estimatedHeight = 80);
  ~LazySliverView() override;

  // Items added or removed at the end; the items already there keep their widgets.
  void setCount(std::size_t count);
  // `n` items inserted before `at`: what is on screen stays on screen.
  void insertItems(std::size_t at, std::size_t n);
  void removeItems(std::size_t at, std::size_t n);
  // Every item changed: widgets are rebuilt, measured heights forgotten, the view goes to the top.
  void reset(std::size_t count);
  // The item's data changed: its widget is rebuilt (if built) and re-measured.
  void rebuildItem(std::size_t index);

  // Slivers stay built; they are stacked in the order added. A trailing sliver with `fillRemaining`
  // grows to fill the viewport below the items (loading, error and empty states).
  void addLeadingSliver(Gtk::Widget& sliver);
  // Before the leading slivers added so far (the room under a floating app bar).
  void prependLeadingSliver(Gtk::Widget& sliver);
  void addTrailingSliver(Gtk::Widget& sliver, bool fillRemaining = false);
  void setTrailingFill(Gtk::Widget& sliver, bool fillRemaining);

  void setKeyOf(KeyOf keyOf) { keyOf_ = std::move(keyOf); }
  [[nodiscard]] VisibilityTracker& visibility() { return visibility_; }

  [[nodiscard]] std::size_t count() const { return layout_.count(); }
  [[nodiscard]] const SliverLayout& geometry() const { return layout_; }
  // The built (laid-out) items; none when nothing is built.
  [[nodiscard]] std::optional<std::size_t> firstLaidOutIndex() const;
  [[nodiscard]] std::optional<std::size_t> lastLaidOutIndex() const;
  [[nodiscard]] IndexRange visibleRange() const;
  [[nodiscard]] std::size_t builtCount() const { return built_.size(); }
  [[nodiscard]] Gtk::Widget* itemWidget(std::size_t index) const;

  // Brings item `index` to the top of the viewport (alignment 0) or to its bottom (1).
  void scrollToIndex(std::size_t index, double alignment = 0);
  void jumpTo(double offset);
  [[nodiscard]] double offset() const;
  [[nodiscard]] ScrollMetrics metrics() const;

  // Emitted after every layout that followed a scroll or a change of the content.
  sigc::signal<void(const ScrollMetrics&)>& signalScrolled() { return scrolled_; }

  // Lays out now (tests and the benchmark; the view does it by itself on every change).
  void layoutNow();
  // True while the view lays out: a scroll offset set now keeps the reader's place, it is not a scroll.
  [[nodiscard]] bool layingOut() const { return inLayout_; }

 private:
  struct Built {
    // The frame gives the item the list's width without touching the item's own size request.
    std::unique_ptr<Gtk::Box> frame;
    std::unique_ptr<Gtk::Widget> widget;
    double y = -1;  // where it was put
    std::string key;
  };
  struct Sliver {
    Gtk::Box* wrapper;
    Gtk::Widget* widget;
    bool fill;
  };

  void scheduleLayout();
  void relayout();
  // Within the frame being drawn, before its paint: a row that changed height while GTK laid the frame
  // out moves what follows it in the same frame, so no frame shows rows over each other.
  void watchFrameClock();
  void unwatchFrameClock();
  void relayoutBeforePaint();
  // The row that had the keyboard focus was freed: the first row in view takes it.
  void refocusSoon();
  void freeItem(std::map<std::size_t, Built>::iterator it, bool recycle = true);
  Built buildItem(std::size_t index, int width);
  void shiftBuilt(std::size_t at, std::ptrdiff_t by);
  [[nodiscard]] double viewportHeight() const;
  [[nodiscard]] int contentWidth() const;
  double measure(Gtk::Widget& widget, int width) const;

  // A row whose builder or binder throws stays empty (and is logged) instead of breaking the layout.
  void bindItem(Gtk::Widget& row, std::size_t index);
  static void logBuildFailure(std::size_t index, std::exception_ptr error);

  Builder builder_;
  Recycler recycler_;
  std::vector<Built> pool_;  // recycled rows, out of view
  KeyOf keyOf_;
  SliverLayout layout_;
  Gtk::Layout canvas_;
  Gtk::Box leading_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box trailing_{Gtk::ORIENTATION_VERTICAL};
  std::vector<Sliver> trailingSlivers_;
  std::map<std::size_t, Built> built_;
  VisibilityTracker visibility_;
  sigc::signal<void(const ScrollMetrics&)> scrolled_;
  sigc::connection idle_;
  sigc::connection refocus_;
  GdkFrameClock* clock_ = nullptr;
  gulong clockLayout_ = 0;
  bool inLayout_ = false;
  int lastWidth_ = -1;
  int canvasHeight_ = -1;
  double trailingY_ = -1;
  // Overrides the anchor taken from the scroll offset at the next layout (insertions, scroll to index).
  std::optional<ScrollAnchor> pendingAnchor_;
  std::optional<std::pair<std::size_t, double>> pendingIndex_;  // scroll to index: index, alignment
};

}  // namespace ulo
