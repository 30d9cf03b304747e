/*
 * Measures and places a tree of rows and columns of widgets, with no container widget for the
 * nested boxes. Sizes are asked through measure, which handles margins and leaves the content to
 * measureContent; room is given out through allocate, which takes off margins, settles the
 * vertical alignment and passes the rest to allocateContent. Both routes split a length among the
 * children with share, so a height measured for a width rests on the same rules as the later
 * placing. Nested boxes repeat this recursively, each dealing with its own margins.
 */
#include "murmel/tweet/box_layout.h"

#include <algorithm>

namespace murmel::tweet {
namespace {

// A negative forSize means the other dimension is open, so the widget is asked for its plain size.
void measureWidget(const Gtk::Widget& w, Gtk::Orientation orientation, int forSize, int& minimum, int& natural) {
  if (orientation == Gtk::ORIENTATION_HORIZONTAL) {
    forSize < 0 ? w.get_preferred_width(minimum, natural) : w.get_preferred_width_for_height(forSize, minimum, natural);
  } else {
    forSize < 0 ? w.get_preferred_height(minimum, natural) : w.get_preferred_height_for_width(forSize, minimum, natural);
  }
}

}  // namespace

// Start and end become left and right here, once, by the default direction at the time of the
// call. The direction later given to allocate mirrors the children but not these margins.
BoxLayout& BoxLayout::margins(int start, int end, int top, int bottom) {
  const bool rtl = Gtk::Widget::get_default_direction() == Gtk::TEXT_DIR_RTL;
  left_ = rtl ? end : start;
  right_ = rtl ? start : end;
  top_ = top;
  bottom_ = bottom;
  return *this;
}

// Only the address is kept, so the widget must outlive its entry here or be taken out with forget
// first.
BoxLayout& BoxLayout::add(Gtk::Widget& widget, bool expand) {
  children_.push_back({&widget, nullptr, expand});
  return *this;
}

BoxLayout& BoxLayout::add(BoxLayout box, bool expand) {
  children_.push_back({nullptr, std::make_shared<BoxLayout>(std::move(box)), expand});
  return *this;
}

// Reaches hidden widgets too, unlike measuring and placing, which go through shown.
void BoxLayout::forEachWidget(const std::function<void(Gtk::Widget&)>& f) const {
  for (const Child& c : children_) {
    if (c.widget != nullptr) {
      f(*c.widget);
    } else {
      c.box->forEachWidget(f);
    }
  }
}

// Searches nested boxes depth first and removes the first match only. It returns straight after
// the erase, which has invalidated the iterator. A nested box left empty by this stays in the
// list.
bool BoxLayout::forget(Gtk::Widget& widget) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->widget != nullptr) {
      if (it->widget == &widget) {
        children_.erase(it);
        return true;
      }
    } else if (it->box->forget(widget)) {
      return true;
    }
  }
  return false;
}

// A nested box counts as shown even when all its widgets are hidden, so it still gets its spacing.
// The pointers lead into children_ and hold only until that list changes.
std::vector<const BoxLayout::Child*> BoxLayout::shown() const {
  std::vector<const Child*> out;
  for (const Child& c : children_) {
    if (c.widget == nullptr || c.widget->get_visible()) out.push_back(&c);
  }
  return out;
}

bool BoxLayout::expands(Gtk::Orientation orientation) const {
  return std::any_of(children_.begin(), children_.end(), [orientation](const Child& c) {
    // As a container's: its children's own expand flags count, not how they were packed.
    if (c.widget != nullptr) return c.widget->get_visible() && c.widget->compute_expand(orientation);
    return c.box->expands(orientation);
  });
}

void BoxLayout::measure(Gtk::Orientation orientation, int forSize, int& minimum, int& natural) const {
  // As GTK asks a widget: the size given is first cut by the margins across, and never below the least.
  const int acrossMargins = orientation == Gtk::ORIENTATION_HORIZONTAL ? top_ + bottom_ : left_ + right_;
  const int alongMargins = orientation == Gtk::ORIENTATION_HORIZONTAL ? left_ + right_ : top_ + bottom_;
  if (forSize >= 0) {
    const Gtk::Orientation across =
        orientation == Gtk::ORIENTATION_HORIZONTAL ? Gtk::ORIENTATION_VERTICAL : Gtk::ORIENTATION_HORIZONTAL;
    int acrossMin = 0, acrossNat = 0;
    measureContent(across, -1, acrossMin, acrossNat);
    // Asked for the height at width 100 with side margins of 20 in all, the content is measured at
    // 80, or at 90 if that is its least width.
    int given = forSize - acrossMargins;
    // A layout that does not fill its height is measured at no more than its natural height,
    // however much is offered.
    if (across == Gtk::ORIENTATION_VERTICAL && valign_ != Gtk::ALIGN_FILL) given = std::min(given, acrossNat);
    forSize = std::max(given, acrossMin);
  }
  measureContent(orientation, forSize, minimum, natural);
  natural = std::max(natural, minimum);
  minimum += alongMargins;
  natural += alongMargins;
}

void BoxLayout::measureContent(Gtk::Orientation orientation, int forSize, int& minimum, int& natural) const {
  minimum = natural = 0;
  const auto children = shown();
  if (children.empty()) return;
  const auto measureChild = [](const Child& c, Gtk::Orientation o, int size, int& min, int& nat) {
    if (c.widget != nullptr) {
      measureWidget(*c.widget, o, size, min, nat);
    } else {
      c.box->measure(o, size, min, nat);
    }
  };
  // Along the box the children add up, with spacing between them; in a homogeneous box each counts
  // as much as the largest.
  if (orientation == orientation_) {
    int largestMin = 0, largestNat = 0;
    for (const Child* c : children) {
      int min = 0, nat = 0;
      measureChild(*c, orientation, forSize, min, nat);
      minimum += min;
      natural += nat;
      largestMin = std::max(largestMin, min);
      largestNat = std::max(largestNat, nat);
    }
    if (homogeneous_) {
      minimum = largestMin * static_cast<int>(children.size());
      natural = largestNat * static_cast<int>(children.size());
    }
    const int gaps = static_cast<int>(children.size() - 1) * spacing_;
    minimum += gaps;
    natural += gaps;
    return;
  }
  // Across the box the largest child decides. Each child must be measured at the length it would
  // get along the box, so a given size is shared out first: a row's height for a width is that of
  // its tallest child at its own part of the width.
  const std::vector<int> sizes = forSize < 0 ? std::vector<int>(children.size(), -1) : share(forSize, -1, false);
  for (std::size_t i = 0; i < children.size(); ++i) {
    int min = 0, nat = 0;
    measureChild(*children[i], orientation, sizes[i], min, nat);
    minimum = std::max(minimum, min);
    natural = std::max(natural, nat);
  }
}

// A child gets spare room if it was packed to expand or if it, or something shown inside it, asks
// to.
bool BoxLayout::expandsAlong(const Child& c) const {
  return c.expand || (c.widget != nullptr ? c.widget->compute_expand(orientation_) : c.box->expands(orientation_));
}

std::vector<int> BoxLayout::share(int size, int crossSize, bool forAllocation) const {
  const auto children = shown();
  if (children.empty()) return {};
  int room = size - static_cast<int>(children.size() - 1) * spacing_;
  if (homogeneous_) {
    const int count = static_cast<int>(children.size());
    std::vector<int> out(children.size(), room / count);
    // The pixels left by the division go one each to the first children: size 100 with three
    // children and spacing 4 leaves 92, shared as 31, 31 and 30.
    for (int i = 0; i < room % count; ++i) ++out[static_cast<std::size_t>(i)];
    return out;
  }
  std::vector<GtkRequestedSize> sizes(children.size());
  int expanding = 0;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const Child& c = *children[i];
    // Gtk::Box asks for the size across only when it places its children.
    if (c.widget != nullptr) {
      measureWidget(*c.widget, orientation_, forAllocation ? crossSize : -1, sizes[i].minimum_size, sizes[i].natural_size);
    } else {
      c.box->measure(orientation_, forAllocation ? crossSize : -1, sizes[i].minimum_size, sizes[i].natural_size);
    }
    if (expandsAlong(c)) ++expanding;
    sizes[i].data = nullptr;
    room -= sizes[i].minimum_size;
  }
  // GTK raises the minimum_size entries in place towards the natural sizes and returns what is
  // left over. Room is held at zero because the call does not accept a negative amount; in too
  // small a space the children keep their least sizes and run past the end.
  room = gtk_distribute_natural_allocation(std::max(0, room), static_cast<guint>(sizes.size()), sizes.data());
  // Only expanding children share the leftover: 11 pixels among three give 4, 4 and 3. With none
  // expanding it stays empty after the last child.
  const int extra = expanding > 0 ? room / expanding : 0;
  int oneMore = expanding > 0 ? room % expanding : 0;
  std::vector<int> out(children.size());
  for (std::size_t i = 0; i < children.size(); ++i) {
    const Child& c = *children[i];
    out[i] = sizes[i].minimum_size;
    if (expandsAlong(c)) {
      out[i] += extra;
      if (oneMore > 0) ++out[i], --oneMore;
    }
  }
  return out;
}

void BoxLayout::allocate(const Gtk::Allocation& area, Gtk::TextDirection direction) const {
  // As gtk_widget_size_allocate places a widget in its room: margins off, then the vertical alignment.
  Gtk::Allocation inner = area;
  inner.set_x(area.get_x() + left_);
  inner.set_width(std::max(0, area.get_width() - left_ - right_));
  inner.set_y(area.get_y() + top_);
  int height = std::max(0, area.get_height() - top_ - bottom_);
  // A layout that fills its room (most do) needs no measuring of its own here: its rows are measured
  // when their room is shared out.
  if (valign_ != Gtk::ALIGN_FILL) {
    int minimum = 0, naturalHeight = 0;
    measure(Gtk::ORIENTATION_VERTICAL, area.get_width(), minimum, naturalHeight);
    // measure takes the full width and cuts the side margins itself, but its result includes the
    // top and bottom ones, which height no longer has.
    naturalHeight -= top_ + bottom_;
    if (valign_ == Gtk::ALIGN_CENTER && height > naturalHeight) {
      // With 50 pixels of height and a natural height of 20, the content moves down by 15 and gets
      // 20.
      inner.set_y(inner.get_y() + (height - naturalHeight) / 2);
      height = naturalHeight;
    } else if (valign_ == Gtk::ALIGN_START) {
      height = std::min(height, naturalHeight);
    }
  }
  inner.set_height(height);
  allocateContent(inner, direction);
}

void BoxLayout::allocateContent(const Gtk::Allocation& area, Gtk::TextDirection direction) const {
  const auto children = shown();
  if (children.empty()) return;
  const bool horizontal = orientation_ == Gtk::ORIENTATION_HORIZONTAL;
  const std::vector<int> sizes = horizontal ? share(area.get_width(), area.get_height(), true)
                                            : share(area.get_height(), area.get_width(), true);
  int along = horizontal ? area.get_x() : area.get_y();
  for (std::size_t i = 0; i < children.size(); ++i) {
    Gtk::Allocation a;
    if (horizontal) {
      a = Gtk::Allocation(along, area.get_y(), std::max(1, sizes[i]), std::max(1, area.get_height()));
      // Positions are counted from the left and then mirrored: in an area at x 10 and 100 wide, a
      // first child 30 wide goes from x 10 to x 80.
      if (direction == Gtk::TEXT_DIR_RTL) a.set_x(area.get_x() + area.get_width() - (a.get_x() - area.get_x()) - a.get_width());
    } else {
      a = Gtk::Allocation(area.get_x(), along, std::max(1, area.get_width()), std::max(1, sizes[i]));
    }
    // Advances by the shared size, not by the allocation's, which is raised to at least one pixel.
    along += sizes[i] + spacing_;
    if (children[i]->widget != nullptr) {
      children[i]->widget->size_allocate(a);
    } else {
      children[i]->box->allocate(a, direction);
    }
  }
}

}  // namespace murmel::tweet
