#pragma once
// A circular progress indicator: an arc of the text colour, 4 px wide, turning while it is shown, in a
// 36 × 36 box. Drawn by hand because the toolkit's spinner is the icon theme's picture, whose stroke
// follows the icon and not the page.

#include <gtkmm/drawingarea.h>

namespace murmel {

class ProgressRing : public Gtk::DrawingArea {
 public:
  static constexpr double kStrokeWidth = 4;
  static constexpr int kSize = 36;

  ProgressRing();

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_map() override;
  void on_unmap() override;

 private:
  guint tick_ = 0;
  gint64 start_ = -1;
  double turn_ = 0;  // 0 .. 1, how far the arc has turned
};

}  // namespace murmel
