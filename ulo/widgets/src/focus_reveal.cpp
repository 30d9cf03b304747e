#include "ulo/widgets/focus_reveal.h"

#include <gtkmm/adjustment.h>
#include <gtkmm/bin.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>

namespace ulo {
namespace {

struct Edges {
  int top = 0;
  int bottom = 0;
  // The foot of the floating headers at their full height: scrolling back brings them back.
  int headers = 0;
};

bool isAncestorOrSelf(const Gtk::Widget& ancestor, const Gtk::Widget& widget) {
  for (const Gtk::Widget* at = &widget; at != nullptr; at = at->get_parent()) {
    if (at == &ancestor) return true;
  }
  return false;
}

// What floats over `view` near its top and bottom edges, in pixels, where it stands over the columns of
// `x` … `x + width` (view coordinates): the overlays of every overlay around the view. A float that covers
// most of the view (a dialog's layer) is no bar.
Edges coveredEdges(Gtk::ScrolledWindow& view, int x, int width) {
  Edges edges;
  const int height = view.get_allocated_height();
  for (Gtk::Widget* at = view.get_parent(); at != nullptr; at = at->get_parent()) {
    auto* overlay = dynamic_cast<Gtk::Overlay*>(at);
    if (overlay == nullptr) continue;
    for (Gtk::Widget* child : overlay->get_children()) {
      if (child == overlay->get_child() || isAncestorOrSelf(*child, view)) continue;
      auto* header = dynamic_cast<Gtk::Bin*>(child);
      if (header != nullptr && header->get_child() != nullptr &&
          header->get_style_context()->has_class("floating-header")) {
        // It stands at the overlay's top, however much of it shows now (none when scrolled away).
        int ox = 0, oy = 0, minimum = 0, natural = 0;
        header->get_child()->get_preferred_height_for_width(overlay->get_allocated_width(), minimum, natural);
        if (overlay->translate_coordinates(view, 0, 0, ox, oy)) edges.headers = std::max(edges.headers, oy + natural);
      }
      if (!child->get_mapped() || !child->get_child_visible() || child->get_opacity() <= 0.01) continue;
      int cx = 0, cy = 0;
      if (!child->translate_coordinates(view, 0, 0, cx, cy)) continue;
      const int cw = child->get_allocated_width(), ch = child->get_allocated_height();
      if (ch <= 1 || ch > height / 2 || cx >= x + width || cx + cw <= x) continue;
      if (cy + ch <= 0 || cy >= height) continue;  // beside the view
      // A bar floats a little way in from its edge: what lies between it and the edge is hidden too.
      if (cy + ch / 2 < height / 2) {
        edges.top = std::max(edges.top, cy + ch);
      } else {
        edges.bottom = std::max(edges.bottom, height - cy);
      }
    }
  }
  return edges;
}

}  // namespace

void revealFocus(Gtk::Widget& focus) {
  if (focus.get_allocated_height() <= 1) return;  // not laid out yet
  for (Gtk::Widget* at = focus.get_parent(); at != nullptr; at = at->get_parent()) {
    auto* view = dynamic_cast<Gtk::ScrolledWindow*>(at);
    if (view == nullptr) continue;
    auto adjustment = view->get_vadjustment();
    const double most = adjustment->get_upper() - adjustment->get_page_size();
    if (most <= adjustment->get_lower()) continue;
    int x = 0, y = 0;
    if (!focus.translate_coordinates(*view, 0, 0, x, y)) continue;
    const Edges edges = coveredEdges(*view, x, focus.get_allocated_width());
    const int top = edges.top, bottom = view->get_allocated_height() - edges.bottom;
    const int height = focus.get_allocated_height();
    double by = 0;
    if (y + height > bottom) by = y + height - bottom;
    // One taller than the room shows its start.
    if (y - by < top) by = y - top;
    // Scrolling back brings floating headers back over the top: the control goes below all of them.
    if (by < 0 && y - by < edges.headers) by = y - edges.headers;
    if (by == 0) continue;
    adjustment->set_value(std::clamp(adjustment->get_value() + by, adjustment->get_lower(), most));
  }
}

}  // namespace ulo
