/*
 * Builds a page that launches the application initialisation from its constructor and reveals a
 * spinner if the page still exists when the delay ends. The spinner is in the layout from the
 * start at opacity 0, so the timer only has to raise the opacity. The first draw records a startup
 * milestone once.
 */
#include "murmel/splash/splash_page.h"

#include "murmel/app_router/screens.h"
#include "murmel/application/application.h"
#include "murmel/startup/startup_trace.h"
#include "ulo/theme/animation_theme.h"

namespace murmel {

SplashPage::SplashPage(state::ProviderContainer& container, std::optional<std::string> redirect, async::Clock& clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  get_style_context()->add_class("brindle-scaffold");
  set_hexpand(true);
  set_vexpand(true);
  const auto longDuration = std::chrono::duration_cast<std::chrono::milliseconds>(ulo::UloAnimationTheme{}.long_);
  fade_ = Gtk::make_managed<ulo::AnimatedOpacity>(spinner_, 0.0, longDuration, ulo::Curve::easeInOut);
  fade_->set_halign(Gtk::ALIGN_CENTER);
  fade_->set_valign(Gtk::ALIGN_CENTER);
  pack_start(*fade_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  // Runs before the default draw handler; onDraw returns false so that the normal drawing still
  // follows.
  signal_draw().connect(sigc::mem_fun(*this, &SplashPage::onDraw), false);

  async::spawn(container.read(applicationProvider)->initialize(std::move(redirect)));
  timer_ = clock.schedule(kSpinnerDelay, [this] {
    spin_ = true;
    fade_->setOpacity(1.0);
  });
}

bool SplashPage::onDraw(const Cairo::RefPtr<Cairo::Context>&) {
  if (!drawn_) {
    drawn_ = true;
    markStartupMilestone("splash first frame");
  }
  return false;
}

void registerSplashScreen() {
  registerScreen("SplashPage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    // The pointer form of any_cast gives null rather than throwing when the arguments hold another
    // type; the page then gets no redirect.
    const auto* arguments = std::any_cast<SplashPageArgs>(&request.arguments);
    return Gtk::make_managed<SplashPage>(*request.container, arguments ? arguments->redirect : std::nullopt);
  });
}

}  // namespace murmel
