#pragma once
// A change of theme, animated: the window's last picture, taken just before the new theme applies, is
// painted over the new one and fades out over 200 ms along a linear curve. The switch itself costs one
// extra paint of the window (the picture), so the first frame in the new theme is not held back.
//
//   fade_.capture(*this);          // before the new sheet applies
//   css_.apply(theme);
//   ...
//   bool on_draw(cr) { Box::on_draw(cr); fade_.paintOver(cr); }

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gtkmm/widget.h>

#include <chrono>
#include <cstdint>

namespace murmel {

class ThemeFade {
 public:
  static constexpr std::chrono::milliseconds kDuration{200};

  ThemeFade() = default;
  ThemeFade(const ThemeFade&) = delete;
  ThemeFade& operator=(const ThemeFade&) = delete;
  ~ThemeFade();

  // The opacity of the old picture `elapsed` after the first frame of the new theme: 1 then, 0 from
  // kDuration on, linear between.
  [[nodiscard]] static double opacityAt(std::chrono::microseconds elapsed);

  // Takes the picture of `widget` as it is drawn now (a fade still running included) and starts the fade
  // with its next frame. Nothing happens while `widget` is not drawn.
  void capture(Gtk::Widget& widget);
  // Paints the picture over what the widget has drawn, at the opacity of the frame being drawn.
  void paintOver(const Cairo::RefPtr<Cairo::Context>& cr) const;
  [[nodiscard]] bool running() const { return static_cast<bool>(picture_); }
  [[nodiscard]] double opacity() const { return opacity_; }
  // Ends the fade at once.
  void stop();

 private:
  static gboolean onTick(GtkWidget* widget, GdkFrameClock* clock, gpointer self);

  Gtk::Widget* widget_ = nullptr;
  Cairo::RefPtr<Cairo::Surface> picture_;
  guint tick_ = 0;
  std::int64_t start_ = -1;  // frame time of the fade's first frame, in microseconds
  double opacity_ = 0;
  bool capturing_ = false;
};

}  // namespace murmel
