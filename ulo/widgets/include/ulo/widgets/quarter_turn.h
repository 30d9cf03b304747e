#pragma once
// A box that shows its one child turned clockwise by a quarter turn when `turnFor(width, height)` says so
// for the room it is given, and upright otherwise. Turned, the child is laid out in the room with its width
// and height swapped, drawn turned, and pointer input reaches it turned the same way (a click lands on
// the control drawn under it). The child draws into a window of its own off screen, which the box paints.
//
//   auto* turn = Gtk::manage(new ulo::QuarterTurn([](int w, int h) { return w > h; }));
//   turn->add(video);

#include <gtkmm/bin.h>

#include <functional>

namespace ulo {

class QuarterTurn : public Gtk::Bin {
 public:
  explicit QuarterTurn(std::function<bool(int width, int height)> turnFor);
  ~QuarterTurn() override;

  // Whether the child is turned in the room the box has now.
  [[nodiscard]] bool turned() const noexcept { return turned_; }
  // A point of the box in the child's own coordinates, and back.
  void toChild(double x, double y, double& childX, double& childY) const;
  void toBox(double childX, double childY, double& x, double& y) const;

 protected:
  void on_realize() override;
  void on_unrealize() override;
  void on_add(Gtk::Widget* child) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  static GdkWindow* pickChild(GdkWindow* window, double x, double y, gpointer self);

  std::function<bool(int, int)> turnFor_;
  GdkWindow* offscreen_ = nullptr;
  bool turned_ = false;
};

}  // namespace ulo
