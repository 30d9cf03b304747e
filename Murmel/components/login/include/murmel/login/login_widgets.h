#pragma once
// The pieces the sign-in pages are made of: our own pictures (SVG, drawn at the size shown), the one-shot
// scale-in of the sign-in buttons, the slide that moves a page's content away once the sign-in starts,
// and the "Log in with Twitter" button.
//
// Animations follow the desktop's setting: with animations off they show their end state at once.

#include <gio/gio.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>

#include <chrono>
#include <functional>
#include <string>

#include "murmel/async/clock.h"

namespace murmel {

// A picture of the application's resources ("logo/logo.svg", "img/cookie.svg" ...), drawn to fit its
// allocation (aspect kept, centred).
class SvgPicture : public Gtk::DrawingArea {
 public:
  SvgPicture(const std::string& resource, int width, int height);
  // The picture at `path` of another module's bundle.
  SvgPicture(GResource* bundle, const std::string& path, int width, int height);
  ~SvgPicture() override;
  // The picture was found and read (else the place stays empty).
  [[nodiscard]] bool loaded() const { return handle_ != nullptr; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void* handle_ = nullptr;  // RsvgHandle
};

// Draws its child scaled about its centre and shifted up; input follows the layout, not the drawing.
class TransformBin : public Gtk::EventBox {
 public:
  TransformBin();
  [[nodiscard]] double scale() const { return scale_; }
  [[nodiscard]] double shift() const { return shift_; }

 protected:
  void setScale(double scale);
  void setShift(double fractionOfHeight);  // 0 in place, 1 moved up by its own height
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  // Runs `step` (with the eased progress) every frame for `duration`; false when animations are off.
  void animate(std::chrono::milliseconds duration, std::function<void(double)> step);

 private:
  double scale_ = 1;
  double shift_ = 0;
  guint tick_ = 0;
};

// Scales its child (added with add()) from 0 to 1 along an elastic-out curve, once, after a delay.
class ScaleIn : public TransformBin {
 public:
  ScaleIn(std::chrono::milliseconds delay, std::chrono::milliseconds duration,
          async::Clock& clock = async::defaultClock());

 private:
  async::Timer timer_;
};

// Slides its child up by its own height (ease-in-cubic) while `away`, back down otherwise.
class SlideAway : public TransformBin {
 public:
  SlideAway(Gtk::Widget& child, std::chrono::milliseconds duration);
  void setAway(bool away);
  [[nodiscard]] bool away() const { return away_; }

 private:
  std::chrono::milliseconds duration_;
  bool away_ = false;
};

// An elevated button, the label "Log in with Twitter", appearing with a scale-in of 1200 ms after 2200 ms.
class LoginButton : public ScaleIn {
 public:
  static constexpr std::chrono::milliseconds kDelay{2200};
  static constexpr std::chrono::milliseconds kDuration{1200};

  explicit LoginButton(std::function<void()> onPressed);
  [[nodiscard]] Gtk::Button& button() { return button_; }

 private:
  Gtk::Button button_;
};

// An elevated button with the scale-in of the cookie sign-in entry (1 s after 1 s).
[[nodiscard]] Gtk::Widget* makeCookieLoginButton(std::function<void()> onPressed);

// The sign-in pages' own sizes (colours come from the theme, or from the text colour): once per screen.
void installLoginStyle();

// Elastic-out easing: overshoots and settles at 1.
[[nodiscard]] double elasticOut(double t);
// Ease-in-cubic.
[[nodiscard]] double easeInCubic(double t);

}  // namespace murmel
