/*
 * Wraps a container's visible children into runs, with one private pass, layOut, doing the
 * arithmetic for both measuring and placing. The height requests run it without a box list and
 * keep only the total; on_size_allocate runs it again at the granted width and hands each box to
 * its child. Both therefore break runs at the same places for the same width. Children are laid
 * out in the order they were added.
 */
#include "wrap_box.h"

#include <algorithm>

namespace murmel::filters {

// Without a window of its own the box shares its parent's, so children's allocations must include
// the box's own origin.
WrapBox::WrapBox(int spacing, int runSpacing) : spacing_(spacing), runSpacing_(runSpacing) { set_has_window(false); }

WrapBox::~WrapBox() {
  // Children still held are let go with the box.
  for (Gtk::Widget* child : std::vector<Gtk::Widget*>(children_)) child->unparent();
}

int WrapBox::layOut(int width, std::vector<Gtk::Allocation>* boxes) const {
  int x = 0, y = 0, runHeight = 0;
  bool runStarted = false;
  for (Gtk::Widget* child : children_) {
    if (!child->get_visible()) continue;
    int minimumWidth = 0, naturalWidth = 0;
    child->get_preferred_width(minimumWidth, naturalWidth);
    // A child wider than the box is squeezed to the box's width, but not below its minimum: at
    // width 100, natural 150 gives 100 with minimum 40, and 120 with minimum 120.
    const int childWidth = std::min(naturalWidth, std::max(width, minimumWidth));
    // A run's first child is exempt, so an overwide child cannot leave an empty run before it.
    if (runStarted && x + spacing_ + childWidth > width) {
      y += runHeight + runSpacing_;
      x = 0;
      runHeight = 0;
      runStarted = false;
    }
    if (runStarted) x += spacing_;
    int minimumHeight = 0, naturalHeight = 0;
    child->get_preferred_height_for_width(childWidth, minimumHeight, naturalHeight);
    if (boxes != nullptr) boxes->emplace_back(x, y, childWidth, naturalHeight);
    x += childWidth;
    runHeight = std::max(runHeight, naturalHeight);
    runStarted = true;
  }
  return runStarted ? y + runHeight : 0;
}

void WrapBox::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = 0;
  natural = 0;
  bool first = true;
  for (Gtk::Widget* child : children_) {
    if (!child->get_visible()) continue;
    int childMinimum = 0, childNatural = 0;
    child->get_preferred_width(childMinimum, childNatural);
    minimum = std::max(minimum, childMinimum);
    natural += childNatural + (first ? 0 : spacing_);
    first = false;
  }
}

void WrapBox::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int minimumWidth = 0, naturalWidth = 0;
  get_preferred_width_vfunc(minimumWidth, naturalWidth);
  // Measured at the narrowest width the box asks for.
  minimum = natural = layOut(minimumWidth, nullptr);
}

void WrapBox::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = layOut(width, nullptr);
}

void WrapBox::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void WrapBox::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  std::vector<Gtk::Allocation> boxes;
  layOut(allocation.get_width(), &boxes);
  const bool rightToLeft = get_direction() == Gtk::TEXT_DIR_RTL;
  std::size_t i = 0;
  for (Gtk::Widget* child : children_) {
    if (!child->get_visible()) continue;
    // Hidden children have no box, so this loop must skip the same children as layOut to keep the
    // index in step.
    Gtk::Allocation box = boxes.at(i++);
    // Mirrors within the box: at width 100, a child 30 wide at x 0 moves to 70.
    if (rightToLeft) box.set_x(allocation.get_width() - box.get_x() - box.get_width());
    box.set_x(box.get_x() + allocation.get_x());
    box.set_y(box.get_y() + allocation.get_y());
    child->size_allocate(box);
  }
}

void WrapBox::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  // A callback may remove the child it is given.
  for (Gtk::Widget* child : std::vector<Gtk::Widget*>(children_)) callback(GTK_WIDGET(child->gobj()), data);
}

void WrapBox::on_add(Gtk::Widget* child) {
  children_.push_back(child);
  child->set_parent(*this);
}

void WrapBox::on_remove(Gtk::Widget* child) {
  const auto at = std::ranges::find(children_, child);
  if (at == children_.end()) return;
  children_.erase(at);
  // Read before unparent, which may release the last reference to the child.
  const bool visible = child->get_visible();
  child->unparent();
  if (visible) queue_resize();
}

}  // namespace murmel::filters
