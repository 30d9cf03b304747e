#pragma once
// Children side by side, each at its natural width, `spacing` apart; a child that does not fit on the
// run begins the next run, `runSpacing` below. A run is as high as its highest child, and children stand
// at its top. Runs fill from the right edge when the box runs right to left.

#include <gtkmm/container.h>

#include <vector>

namespace murmel::filters {

class WrapBox : public Gtk::Container {
 public:
  WrapBox(int spacing, int runSpacing);
  ~WrapBox() override;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;

 private:
  // Each shown child's box at `width`, from the top left; the height all runs take.
  int layOut(int width, std::vector<Gtk::Allocation>* boxes) const;

  int spacing_;
  int runSpacing_;
  std::vector<Gtk::Widget*> children_;
};

}  // namespace murmel::filters
