#include "ulo/widgets/quarter_turn.h"

#include <algorithm>
#include <cmath>

namespace ulo {
namespace {

// The offscreen window's place in the box's window and back (GDK asks for both to route pointer input).
void offscreenToBox(GdkWindow*, double x, double y, double* boxX, double* boxY, gpointer self) {
  static_cast<QuarterTurn*>(self)->toBox(x, y, *boxX, *boxY);
}
void boxToOffscreen(GdkWindow*, double x, double y, double* childX, double* childY, gpointer self) {
  static_cast<QuarterTurn*>(self)->toChild(x, y, *childX, *childY);
}

}  // namespace

QuarterTurn::QuarterTurn(std::function<bool(int, int)> turnFor) : turnFor_(std::move(turnFor)) {
  set_has_window(true);
  // What the child draws off screen shows once the box paints it again.
  signal_damage_event().connect([this](GdkEventExpose*) {
    if (GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(gobj()))) gdk_window_invalidate_rect(window, nullptr, FALSE);
    return true;
  });
}

QuarterTurn::~QuarterTurn() = default;

// Turned clockwise: the child's top left corner stands at the box's top right.
void QuarterTurn::toChild(double x, double y, double& childX, double& childY) const {
  if (!turned_) {
    childX = x;
    childY = y;
    return;
  }
  childX = y;
  childY = get_allocated_width() - x;
}

void QuarterTurn::toBox(double childX, double childY, double& x, double& y) const {
  if (!turned_) {
    x = childX;
    y = childY;
    return;
  }
  x = get_allocated_width() - childY;
  y = childX;
}

void QuarterTurn::on_realize() {
  GtkWidget* widget = GTK_WIDGET(gobj());
  gtk_widget_set_realized(widget, TRUE);
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  GdkWindowAttr attributes{};
  attributes.x = allocation.x;
  attributes.y = allocation.y;
  attributes.width = allocation.width;
  attributes.height = allocation.height;
  attributes.window_type = GDK_WINDOW_CHILD;
  attributes.event_mask = gtk_widget_get_events(widget) | GDK_EXPOSURE_MASK | GDK_POINTER_MOTION_MASK |
                          GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_SCROLL_MASK |
                          GDK_SMOOTH_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK;
  attributes.visual = gtk_widget_get_visual(widget);
  attributes.wclass = GDK_INPUT_OUTPUT;
  const gint mask = GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL;
  GdkWindow* window = gdk_window_new(gtk_widget_get_parent_window(widget), &attributes, mask);
  gtk_widget_set_window(widget, window);
  gtk_widget_register_window(widget, window);
  // A pointer over the box goes to the child when it falls on the child turned.
  g_signal_connect(window, "pick-embedded-child", G_CALLBACK(&QuarterTurn::pickChild), this);

  attributes.window_type = GDK_WINDOW_OFFSCREEN;
  attributes.x = attributes.y = 0;
  if (const Gtk::Widget* child = get_child(); child != nullptr && child->get_visible()) {
    attributes.width = std::max(1, child->get_allocated_width());
    attributes.height = std::max(1, child->get_allocated_height());
  }
  offscreen_ = gdk_window_new(gdk_screen_get_root_window(gtk_widget_get_screen(widget)), &attributes, mask);
  gtk_widget_register_window(widget, offscreen_);
  if (Gtk::Widget* child = get_child()) gtk_widget_set_parent_window(GTK_WIDGET(child->gobj()), offscreen_);
  gdk_offscreen_window_set_embedder(offscreen_, window);
  g_signal_connect(offscreen_, "to-embedder", G_CALLBACK(offscreenToBox), this);
  g_signal_connect(offscreen_, "from-embedder", G_CALLBACK(boxToOffscreen), this);
  gdk_window_show(offscreen_);
}

// A pointer over the box goes to the child when it falls on the child turned.
GdkWindow* QuarterTurn::pickChild(GdkWindow*, double x, double y, gpointer self) {
  auto* turn = static_cast<QuarterTurn*>(self);
  const Gtk::Widget* child = turn->get_child();
  if (child == nullptr || !child->get_visible()) return nullptr;
  double cx = 0, cy = 0;
  turn->toChild(x, y, cx, cy);
  const bool inside = cx >= 0 && cy >= 0 && cx < child->get_allocated_width() && cy < child->get_allocated_height();
  return inside ? turn->offscreen_ : nullptr;
}

void QuarterTurn::on_unrealize() {
  if (offscreen_ != nullptr) {
    gtk_widget_unregister_window(GTK_WIDGET(gobj()), offscreen_);
    gdk_window_destroy(offscreen_);
    offscreen_ = nullptr;
  }
  Gtk::Bin::on_unrealize();
}

void QuarterTurn::on_add(Gtk::Widget* child) {
  if (offscreen_ != nullptr) gtk_widget_set_parent_window(GTK_WIDGET(child->gobj()), offscreen_);
  Gtk::Bin::on_add(child);
}

// The room either way round: the child may be turned in whatever room it gets.
void QuarterTurn::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  const Gtk::Widget* child = get_child();
  if (child == nullptr || !child->get_visible()) return;
  int minW = 0, natW = 0, minH = 0, natH = 0;
  child->get_preferred_width(minW, natW);
  child->get_preferred_height(minH, natH);
  minimum = std::max(minW, minH);
  natural = std::max(natW, natH);
}

void QuarterTurn::get_preferred_height_vfunc(int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void QuarterTurn::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  turned_ = turnFor_ && turnFor_(allocation.get_width(), allocation.get_height());
  if (GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(gobj())); window != nullptr && get_realized()) {
    gdk_window_move_resize(window, allocation.get_x(), allocation.get_y(), allocation.get_width(),
                           allocation.get_height());
  }
  Gtk::Widget* child = get_child();
  if (child == nullptr || !child->get_visible()) return;
  const int width = turned_ ? allocation.get_height() : allocation.get_width();
  const int height = turned_ ? allocation.get_width() : allocation.get_height();
  if (offscreen_ != nullptr) gdk_window_move_resize(offscreen_, 0, 0, width, height);
  Gtk::Allocation inside(0, 0, width, height);
  child->size_allocate(inside);
  queue_draw();
}

bool QuarterTurn::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  GtkWidget* widget = GTK_WIDGET(gobj());
  Gtk::Widget* child = get_child();
  if (gtk_cairo_should_draw_window(cr->cobj(), gtk_widget_get_window(widget)) && offscreen_ != nullptr &&
      child != nullptr && child->get_visible()) {
    cairo_surface_t* surface = gdk_offscreen_window_get_surface(offscreen_);
    cr->save();
    if (turned_) {
      cr->translate(get_allocated_width(), 0);
      cr->rotate(M_PI / 2);
    }
    cairo_set_source_surface(cr->cobj(), surface, 0, 0);
    cr->rectangle(0, 0, child->get_allocated_width(), child->get_allocated_height());
    cr->fill();
    cr->restore();
  }
  // The child draws only into its own window. A drawing of the whole window (not a paint of the screen,
  // for which both windows answer yes) takes the child as last painted, turned, from above.
  if (offscreen_ != nullptr && child != nullptr && gtk_cairo_should_draw_window(cr->cobj(), offscreen_) &&
      !gtk_cairo_should_draw_window(cr->cobj(), gtk_widget_get_window(widget))) {
    propagate_draw(*child, cr);
  }
  return false;
}

}  // namespace ulo
