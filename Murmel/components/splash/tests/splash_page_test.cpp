// The splash page starts the initialisation and shows its spinner only when that takes over 2 s.

#include "murmel/splash/splash_page.h"

#include <gtest/gtest.h>
#include <gtkmm.h>

#include "murmel/application/application_state.h"
#include "murmel/async/promise.h"
#include "murmel/authentication/authentication.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/services/connectivity.h"
#include "murmel/services/device_info.h"
#include "murmel/startup/app_globals.h"
#include "murmel/test_support/fake_platform.h"
#include "murmel/testing/fake_clock.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"

namespace murmel {
namespace {

// Gives each test a signed-in session whose initialisation stays suspended until the test fulfils
// the user promise. That lets a test hold the splash page in its waiting state for as long as it
// needs, with the spinner delay driven by a fake clock.
class SplashPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Gtk::Main::init_gtkmm_internals();
    // gtk_init_check reports a missing display by returning false, where gtk_init would end the
    // process, so the suite can fail with a message.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: run under xvfb-run";
    appGlobals().isFullEdition = true;
  }
  void SetUp() override {
    // A stored session whose user arrives only when the test says so.
    testing::runSync(secrets->store(kCookieKey, "auth_token=a; ct0=b"));
    prefs->setString(kUserIdKey, "42");
    // Built here rather than in its member initialiser because the overrides need the stores
    // already filled. The user loader awaits the promise through the fixture, so the
    // initialisation cannot get past loading the user before setValue.
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        sharedPreferencesProvider.overrideWithValue(prefs), secretStoreProvider.overrideWithValue(secrets),
        connectivitySourceProvider.overrideWithValue(std::make_shared<test::FixedConnectivity>()),
        packageInfoReaderProvider.overrideWithValue(
            []() -> async::Task<PackageInfo> { co_return PackageInfo{"Murmel", "murmel", "1", "1"}; }),
        userLoaderProvider.overrideWithValue(
            [this]() -> async::Task<std::optional<UserData>> { co_return co_await user.future(); })});
  }

  // Members are destroyed in reverse order: the container goes first, while the promise, the
  // stores and the clock that its work may refer to still exist.
  testing::InstalledFakeClock clock;
  testing::TempDir dir;
  std::shared_ptr<prefs::PreferenceStore> prefs = prefs::PreferenceStore::load(dir / "preferences.json");
  std::shared_ptr<secrets::MemorySecretStore> secrets = std::make_shared<secrets::MemorySecretStore>();
  async::Promise<std::optional<UserData>> user;
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(SplashPageTest, TheSpinnerFadesInOnlyAfterTwoSeconds) {
  Gtk::Window window;
  auto* splash = Gtk::make_managed<SplashPage>(*container, "null", clock);
  window.add(*splash);
  window.show_all();
  testing::runUntilIdle();
  EXPECT_EQ(container->read(applicationStateProvider), ApplicationState::uninitialized) << "still restoring";
  // Checks both sides of the limit: at 1999 ms the timer has not fired, and one more millisecond
  // makes exactly 2000.
  clock.advance(std::chrono::milliseconds(1999));
  EXPECT_FALSE(splash->spinnerShown());
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(splash->spinnerShown());
  // Releases the suspended loader and waits for the initialisation to finish, so that it does not
  // outlive the fixture it reads from. Having no user still ends in the initialized state.
  user.setValue(std::nullopt);
  ASSERT_TRUE(testing::runUntil([&] { return container->read(applicationStateProvider) == ApplicationState::initialized; }));
}

// The indicator is a ring drawn 4 px wide, whatever the icon theme's spinner looks like: measured across
// its stroke, outward from the centre, on each of the four axes.
TEST_F(SplashPageTest, TheSpinnerIsARingFourPixelsWide) {
  Gtk::Window window;
  auto* splash = Gtk::make_managed<SplashPage>(*container, "null", clock);
  window.add(*splash);
  window.show_all();
  clock.advance(SplashPage::kSpinnerDelay);
  testing::runUntilIdle();
  auto* fade = testing::gtk::find<ulo::AnimatedOpacity>(*splash, [](ulo::AnimatedOpacity&) { return true; });
  ASSERT_NE(fade, nullptr);
  ASSERT_EQ(fade->get_children().size(), 1u);
  Gtk::Widget& indicator = *fade->get_children().front();
  // A widget has a 1 × 1 allocation until its first layout, which would leave nothing to measure.
  ASSERT_TRUE(testing::runUntil([&] { return indicator.get_allocated_width() > 1; }));
  const int w = indicator.get_allocated_width();
  const int h = indicator.get_allocated_height();
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, w, h);
  {
    // The inner scope ends the context before the surface is flushed and its pixels are read.
    auto cr = Cairo::Context::create(surface);
    gtk_widget_draw(indicator.gobj(), cr->cobj());
  }
  surface->flush();
  // ARGB32 keeps alpha in the top byte of each 32-bit pixel, which is byte 3 in little-endian
  // memory. Rows are stepped by the stride because they may be padded.
  const auto alpha = [&](int x, int y) { return surface->get_data()[y * surface->get_stride() + x * 4 + 3]; };
  // Along each axis from the centre outward: the longest run of pixels at least half covered.
  int widest = 0;
  const int cx = w / 2, cy = h / 2;
  // The arc leaves a quarter of the circle open, so one axis may cross the gap and find nothing;
  // taking the widest run over four axes makes the result independent of the turn. In a 36 px box
  // the walk to the right starts at x = 18 and counts pixels 32 to 35, a run of 4.
  for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
    int run = 0;
    for (int x = cx, y = cy; x >= 0 && y >= 0 && x < w && y < h; x += dx, y += dy) {
      run = alpha(x, y) >= 128 ? run + 1 : 0;
      widest = std::max(widest, run);
    }
  }
  EXPECT_EQ(widest, 4);
  user.setValue(std::nullopt);
  ASSERT_TRUE(testing::runUntil([&] { return container->read(applicationStateProvider) == ApplicationState::initialized; }));
}

// The page's timer is cancelled with the page, but the initialisation it spawned is not tied to it
// and still completes once the user arrives.
TEST_F(SplashPageTest, APageThatIsGoneShowsNoSpinnerAndTheInitialisationGoesOn) {
  {
    SplashPage splash(*container, std::nullopt, clock);
    EXPECT_EQ(clock.pendingTimers(), 1u);
  }
  EXPECT_EQ(clock.pendingTimers(), 0u);
  user.setValue(std::nullopt);
  ASSERT_TRUE(testing::runUntil([&] { return container->read(applicationStateProvider) == ApplicationState::initialized; }));
}

}  // namespace
}  // namespace murmel
