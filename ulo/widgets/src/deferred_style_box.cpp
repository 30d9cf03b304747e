#include "ulo/widgets/deferred_style_box.h"

#include "ulo/theme/theme_css.h"

#include <gtkmm/adjustment.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

namespace ulo {
namespace {

sigc::signal<void()>& sheetChanges() {
  static sigc::signal<void()> signal;
  return signal;
}

}  // namespace

DeferredStyleBox::DeferredStyleBox() {
  setSheetChangingHook(&DeferredStyleBox::sheetChanging);
  // Connected through the box, so the slot goes with it.
  sheetChanges().connect(sigc::mem_fun(*this, &DeferredStyleBox::deferIfOutOfView));
}

DeferredStyleBox::~DeferredStyleBox() {
  for (auto& watch : watches_) watch.disconnect();
}

void DeferredStyleBox::sheetChanging() { sheetChanges().emit(); }

void DeferredStyleBox::deferIfOutOfView() {
  Gtk::Widget* content = get_child();
  if (held_ || content == nullptr || !content->get_visible() || !get_mapped()) return;
  auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(get_ancestor(GTK_TYPE_SCROLLED_WINDOW));
  if (scroller == nullptr || withinView(*scroller)) return;
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) {
    const Gtk::Widget* focus = window->get_focus();
    if (focus != nullptr && (focus == this || focus->is_ancestor(*this))) return;
  }
  // The sizes as the list has them now (from the toolkit's cache, in the sheet still in place), less the
  // margins that the toolkit adds again to what the size functions return.
  Held held{};
  held.mode = get_request_mode();
  held.width = get_allocated_width();
  const int marginsX = get_margin_start() + get_margin_end(), marginsY = get_margin_top() + get_margin_bottom();
  get_preferred_width(held.minWidth, held.naturalWidth);
  if (held.mode == Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH) {
    get_preferred_height_for_width(held.width + marginsX, held.minHeight, held.naturalHeight);
  } else {
    get_preferred_height(held.minHeight, held.naturalHeight);
  }
  held.minWidth -= marginsX;
  held.naturalWidth -= marginsX;
  held.minHeight -= marginsY;
  held.naturalHeight -= marginsY;
  held_ = held;
  content->hide();
  for (const auto& adjustment : {scroller->get_vadjustment(), scroller->get_hadjustment()}) {
    if (!adjustment) continue;
    watches_.push_back(adjustment->signal_value_changed().connect(sigc::mem_fun(*this, &DeferredStyleBox::checkView)));
    watches_.push_back(adjustment->signal_changed().connect(sigc::mem_fun(*this, &DeferredStyleBox::checkView)));
  }
}

bool DeferredStyleBox::withinView(Gtk::ScrolledWindow& scroller) {
  int x = 0, y = 0;
  // Not placed yet: taken as in view.
  if (!translate_coordinates(scroller, 0, 0, x, y)) return true;
  const int viewWidth = scroller.get_allocated_width(), viewHeight = scroller.get_allocated_height();
  // No margin around the view: a box is restyled in the frame that first draws it, at the cost it has
  // at a margin's edge, and a switch of theme restyles only what the reader sees.
  return x + get_allocated_width() > 0 && x < viewWidth && y + get_allocated_height() > 0 && y < viewHeight;
}

void DeferredStyleBox::checkView() {
  if (!held_) return;
  auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(get_ancestor(GTK_TYPE_SCROLLED_WINDOW));
  if (scroller == nullptr || withinView(*scroller)) showContent();
}

void DeferredStyleBox::showContent() {
  if (!held_) return;
  forget();
  if (Gtk::Widget* content = get_child()) content->show();
  // The held size leaves the toolkit's cache even where the content was shown by other means.
  queue_resize();
}

void DeferredStyleBox::forget() {
  held_.reset();
  for (auto& watch : watches_) watch.disconnect();
  watches_.clear();
}

Gtk::SizeRequestMode DeferredStyleBox::get_request_mode_vfunc() const {
  return held_ ? held_->mode : Gtk::EventBox::get_request_mode_vfunc();
}

void DeferredStyleBox::get_preferred_width_vfunc(int& minimum, int& natural) const {
  if (!held_) return Gtk::EventBox::get_preferred_width_vfunc(minimum, natural);
  minimum = held_->minWidth;
  natural = held_->naturalWidth;
}

void DeferredStyleBox::get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const {
  if (!held_) return Gtk::EventBox::get_preferred_width_for_height_vfunc(height, minimum, natural);
  minimum = held_->minWidth;
  natural = held_->naturalWidth;
}

void DeferredStyleBox::get_preferred_height_vfunc(int& minimum, int& natural) const {
  if (!held_) return Gtk::EventBox::get_preferred_height_vfunc(minimum, natural);
  minimum = held_->minHeight;
  natural = held_->naturalHeight;
}

void DeferredStyleBox::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  if (!held_) return Gtk::EventBox::get_preferred_height_for_width_vfunc(width, minimum, natural);
  minimum = held_->minHeight;
  natural = held_->naturalHeight;
}

void DeferredStyleBox::on_size_allocate(Gtk::Allocation& allocation) {
  const bool resized = held_ && allocation.get_width() != held_->width;
  Gtk::EventBox::on_size_allocate(allocation);
  // The heights held are for the old width only.
  if (resized) {
    showContent();
  } else {
    checkView();
  }
}

bool DeferredStyleBox::on_focus(Gtk::DirectionType direction) {
  showContent();
  return Gtk::EventBox::on_focus(direction);
}

void DeferredStyleBox::on_remove(Gtk::Widget* widget) {
  const bool held = held_ && widget == get_child();
  Gtk::EventBox::on_remove(widget);
  if (!held) return;
  // The content leaves as it came, shown; whatever comes next is measured anew.
  forget();
  widget->show();
}

}  // namespace ulo
