#pragma once
// The first page: the theme's background and, when the initialisation takes more than two seconds, a
// spinner fading in over the long animation duration. Creating it starts the application
// initialisation (not awaited), which navigates away when it is done.

#include <gtkmm/box.h>

#include <optional>
#include <string>

#include "murmel/async/clock.h"
#include "murmel/splash/progress_ring.h"
#include "murmel/state/container.h"
#include "ulo/routes/animated_opacity.h"

namespace murmel {

class SplashPage : public Gtk::Box {
 public:
  static constexpr std::chrono::seconds kSpinnerDelay{2};

  SplashPage(state::ProviderContainer& container, std::optional<std::string> redirect,
             async::Clock& clock = async::defaultClock());

  [[nodiscard]] bool spinnerShown() const noexcept { return spin_; }

 private:
  bool onDraw(const Cairo::RefPtr<Cairo::Context>& cairo);

  ProgressRing spinner_;
  ulo::AnimatedOpacity* fade_ = nullptr;
  bool spin_ = false;
  bool drawn_ = false;
  async::Timer timer_;  // goes with the page: a page that is gone never shows its spinner
};

// Makes SplashPage the view of the "SplashPage" screen.
void registerSplashScreen();

}  // namespace murmel
