#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <vector>

namespace murmel::tweet {

// Rows and columns placed as Gtk::Box places them (sizes, spacing, margins, alignment, right-to-left), but
// with no widget of their own: every widget shown is restyled on a change of theme, and a box that only
// places its children costs that as much as a label does. The widget holding the layout parents its widgets.
class BoxLayout {
 public:
  BoxLayout(Gtk::Orientation orientation, int spacing) : orientation_(orientation), spacing_(spacing) {}

  // Start and end as Gtk::Widget::set_margin_start reads them for a widget made now: they stay on that side.
  BoxLayout& margins(int start, int end, int top, int bottom);
  [[nodiscard]] int marginBottom() const { return bottom_; }
  BoxLayout& marginBottom(int bottom) {
    bottom_ = bottom;
    return *this;
  }
  // Every child as wide (or high) as the largest, as Gtk::Box::set_homogeneous makes them.
  BoxLayout& homogeneous(bool on) {
    homogeneous_ = on;
    return *this;
  }
  BoxLayout& valign(Gtk::Align align) {
    valign_ = align;
    return *this;
  }
  // Packed as Gtk::Box::pack_start packs: `expand` takes a share of the room left.
  BoxLayout& add(Gtk::Widget& widget, bool expand = false);
  BoxLayout& add(BoxLayout box, bool expand = false);

  void forEachWidget(const std::function<void(Gtk::Widget&)>& f) const;
  // Drops `widget` from the layout; true when it was in it.
  bool forget(Gtk::Widget& widget);

  // With this layout's own margins, as gtk_widget_get_preferred_* gives a widget's; `forSize` < 0 for none.
  void measure(Gtk::Orientation orientation, int forSize, int& minimum, int& natural) const;
  // `area`: the room given to the layout, its margins within it.
  void allocate(const Gtk::Allocation& area, Gtk::TextDirection direction) const;
  [[nodiscard]] bool expands(Gtk::Orientation orientation) const;

 private:
  struct Child {
    Gtk::Widget* widget = nullptr;  // or else
    std::shared_ptr<BoxLayout> box;
    bool expand = false;
  };
  void measureContent(Gtk::Orientation orientation, int forSize, int& minimum, int& natural) const;
  void allocateContent(const Gtk::Allocation& area, Gtk::TextDirection direction) const;
  // The room along the layout each shown child takes out of `size`, as Gtk::Box hands it out.
  [[nodiscard]] std::vector<int> share(int size, int crossSize, bool forAllocation) const;
  [[nodiscard]] std::vector<const Child*> shown() const;
  [[nodiscard]] bool expandsAlong(const Child& c) const;

  Gtk::Orientation orientation_;
  int spacing_;
  int left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
  Gtk::Align valign_ = Gtk::ALIGN_FILL;
  bool homogeneous_ = false;
  std::vector<Child> children_;
};

// A widget whose children are placed by one BoxLayout: `Base` is Gtk::EventBox (a row that takes clicks,
// without a window to draw on) or Gtk::Container.
template <class Base>
class LaidOut : public Base {
 public:
  LaidOut() {
    if constexpr (std::is_same_v<Base, Gtk::EventBox>) {
      this->set_visible_window(false);
    } else {
      this->set_has_window(false);
    }
  }
  ~LaidOut() override {
    layout_.forEachWidget([](Gtk::Widget& w) { w.unparent(); });
  }
  // Parents the layout's widgets (after any set before): pack every widget into `layout` first.
  void setLayout(BoxLayout layout) {
    layout_.forEachWidget([](Gtk::Widget& w) { w.unparent(); });
    layout_ = std::move(layout);
    layout_.forEachWidget([this](Gtk::Widget& w) { w.set_parent(*this); });
  }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    layout_.measure(Gtk::ORIENTATION_HORIZONTAL, -1, minimum, natural);
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    layout_.measure(Gtk::ORIENTATION_VERTICAL, -1, minimum, natural);
  }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    layout_.measure(Gtk::ORIENTATION_VERTICAL, width, minimum, natural);
  }
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override {
    layout_.measure(Gtk::ORIENTATION_HORIZONTAL, height, minimum, natural);
  }
  void on_size_allocate(Gtk::Allocation& allocation) override {
    if constexpr (std::is_same_v<Base, Gtk::EventBox>) {
      Gtk::EventBox::on_size_allocate(allocation);  // moves the window the clicks come to
    } else {
      this->set_allocation(allocation);
    }
    layout_.allocate(allocation, this->get_direction());
  }
  void forall_vfunc(gboolean, GtkCallback callback, gpointer data) override {
    std::vector<Gtk::Widget*> widgets;
    layout_.forEachWidget([&widgets](Gtk::Widget& w) { widgets.push_back(&w); });
    for (Gtk::Widget* w : widgets) callback(w->gobj(), data);
  }
  void on_add(Gtk::Widget*) override {}
  void on_remove(Gtk::Widget* widget) override {
    // Destroying a child removes it: it leaves for good.
    if (layout_.forget(*widget)) {
      widget->unparent();
      this->queue_resize();
    }
  }

 private:
  BoxLayout layout_{Gtk::ORIENTATION_HORIZONTAL, 0};
};

}  // namespace murmel::tweet
