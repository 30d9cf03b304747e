#pragma once
// What the display tests of the user, list and live pages share: the fake service with the providers of
// the program over it, a router of the full client (so that taps land where the program sends them), a
// window whose overlay host shows the page's messages and dialogs, and pictures of the window in the
// light and the dark theme.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <any>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "murmel/app_router/routes.h"
#include "murmel/app_router/screens.h"
#include "murmel/application/application_state.h"
#include "murmel/services/overlay_host.h"
#include "murmel/services/root_view_handle.h"
#include "murmel/startup/theme_providers.h"
#include "murmel/theme/brindle_theme_css.h"
#include "murmel/timeline_view_test/service_screens.h"
#include "ulo/image/brindle_image.h"

namespace murmel::users_test {

namespace gtk = testing::gtk;
using testing::FakeService;
using testing::Reply;

class UsersScreens : public ::testing::Test, protected timeline_view_test::ServiceScreens {
 protected:
  UsersScreens() {
    service.on("GET", "/", Reply::html(FakeService::fixture("web_root.html")));
    window.set_default_size(600, 900);
    window.add(host);
    rootViewHandle().attachOverlay(host);
  }
  ~UsersScreens() override {
    rootViewHandle().detachOverlay(host);
    host.remove();
    page.reset();
    scope.reset();
    router.reset();
    container.reset();
    testing::runUntilIdle();
  }

  // New providers and a router, as a fresh start of the program with `user` signed in.
  void restart(const std::string& operations, const UserData& user, std::vector<state::Override> more = {}) {
    host.remove();
    page.reset();
    scope.reset();
    router.reset();
    container.reset();
    auto overrides = timeline_view_test::serviceScreenOverrides(service.url(), operations, store, secrets, database,
                                                               dir / "images");
    for (auto& o : more) overrides.push_back(std::move(o));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    timeline_view_test::signIn(*container, user);
    container->read(applicationStateProvider.notifier()).set(ApplicationState::initialized);
    router = std::make_shared<router::Router>(murmelRouterConfig(*container, murmelRoutes(*container, true), true));
    router->start();
    scope = std::make_unique<state::ProviderContainer>(*container, std::vector<state::Override>{
                                                                       routerProvider().overrideWithValue(router)});
  }

  void useTheme(bool dark) {
    const BrindleTheme& theme = dark ? testing::builtInDarkTheme() : testing::builtInLightTheme();
    container->read(lightThemeProvider.notifier()).set(theme);
    container->read(darkThemeProvider.notifier()).set(theme);
    ASSERT_TRUE(css.apply(theme));
  }
  const ulo::ThemeData& theme() { return container->read(brindleThemeProvider).themeData(); }

  Gtk::Widget* build(const std::string& screen, std::any arguments) {
    router::BuildContext context;
    return buildScreen(ScreenRequest{screen, std::move(arguments), scope.get()}, context);
  }
  // Shows `widget` (owned by the test from now on) alone in the window.
  template <class W>
  W& show(W* widget) {
    EXPECT_NE(widget, nullptr);
    host.remove();
    page.reset(widget);
    host.add(*widget);
    window.show_all();
    testing::runUntilIdle();
    return *widget;
  }
  // Turns the loop until no picture on screen is still loading.
  [[nodiscard]] bool waitForPictures() {
    testing::runUntilIdle();
    return testing::runUntil([&] {
      bool loading = false;
      gtk::find<ulo::BrindleImage>(window, [&](ulo::BrindleImage& image) {
        loading = loading || (image.get_mapped() && image.state() == ulo::BrindleImage::State::loading);
        return false;
      });
      return !loading;
    });
  }
  // Waits for the pictures on screen and saves the window as test-artifacts/<name>.
  void shoot(const std::string& name) {
    EXPECT_TRUE(waitForPictures()) << name << ": pictures still loading";
    window.unset_focus();
    gtk::waitForPaint(window);
    gtk::drawToPng(window, name);
  }
  static std::string suffix(bool dark) { return dark ? "-dark.png" : "-light.png"; }

  // The screen the router shows now, and its arguments.
  [[nodiscard]] std::string screen() const { return router->currentPage()->screen; }
  template <class A>
  [[nodiscard]] const A& arguments() const {
    return std::any_cast<const A&>(router->currentPage()->arguments);
  }

  Gtk::Window window;
  OverlayHost host;
  std::unique_ptr<Gtk::Widget> page;
  BrindleThemeCssProvider css;
  std::shared_ptr<router::Router> router;
  std::unique_ptr<state::ProviderContainer> scope;
};

// Whether `label`, as drawn in `picture` of `window`, shows letters in the top half of its last ellipsis'
// width (a text fading out there), where an ellipsis' dots leave it blank.
inline bool lettersAtTheEnd(Gtk::Label& label, Gtk::Window& window, const Cairo::RefPtr<Cairo::ImageSurface>& picture) {
  const auto pixel = [&](int x, int y) {
    const unsigned char* p = picture->get_data() + y * picture->get_stride() + 4 * x;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  int left = 0, top = 0;
  if (!label.translate_coordinates(window, 0, 0, left, top)) return false;
  int dots = 0, ignored = 0;
  label.create_pango_layout("\u2026")->get_pixel_size(dots, ignored);
  const int end = left + label.get_allocated_width();
  const auto paper = pixel(end - 1, top);
  int ink = 0;
  for (int x = end - dots; x < end - dots / 2; ++x) {
    for (int y = top; y < top + label.get_allocated_height() / 2; ++y) {
      const auto here = pixel(x, y);
      for (int c = 0; c < 3; ++c) ink = std::max(ink, std::abs(here[c] - paper[c]));
    }
  }
  return ink > 30;
}

// The CSS opacity `widget` is drawn with (a dimmed label's is below 1).
inline double cssOpacity(Gtk::Widget& widget) {
  double opacity = 0;
  auto style = widget.get_style_context();
  gtk_style_context_get(style->gobj(), static_cast<GtkStateFlags>(style->get_state()), "opacity", &opacity, nullptr);
  return opacity;
}

}  // namespace murmel::users_test
