// A library built like lib/libapp_library.so shares the registries of libmurmel_runtime.so with the
// program that loads it: one logger tree, one crash hook, one worker pool, one plug-in registry whose
// interfaces (and the plug-ins' error types) it finds by type across the library boundary.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <cstdlib>
#include <sstream>

#include "engine/plugin_registry.h"
#include "engine/project.h"
#include "engine/view.h"
#include "murmel/async/crash.h"
#include "murmel/async/worker_pool.h"
#include "murmel/log/logger.h"
#include "murmel/testing/main_loop.h"
#include "plugins/unavailable.h"
#include "plugins/url_launcher.h"

namespace engine {
namespace {

class UnavailableUrlLauncher final : public plugins::UrlLauncher {
 public:
  plugins::LaunchResult launch(const std::string& url) override {
    throw plugins::UnavailableError("no desktop for " + url);
  }
};

TEST(LibraryLayout, AnApplicationLibrarySharesTheRuntimeRegistriesOfItsHost) {
  gtk_init(nullptr, nullptr);
  initToolkit();
  std::vector<std::string> crashes;
  const auto previousHook = murmel::async::setCrashReportHook(
      [&](std::exception_ptr error, const std::string&) { crashes.push_back(murmel::async::describe(error)); });
  murmel::log::Capture capture("LayoutProbe");

  const char* probe = std::getenv("MURMEL_LAYOUT_PROBE");
  ASSERT_NE(probe, nullptr);
  Gtk::Window window;
  window.show();
  View* view = View::create(Project(probe, "assets"));
  view->registry().registrarFor(plugins::kUrlLauncherPluginName).provide<plugins::UrlLauncher>(
      std::make_shared<UnavailableUrlLauncher>());
  view->show();
  window.add(*view);
  murmel::testing::runUntilIdle();
  murmel::async::setCrashReportHook(previousHook);

  ASSERT_TRUE(view->started());
  auto* label = dynamic_cast<Gtk::Label*>(view->root());
  ASSERT_NE(label, nullptr) << "the probe library did not start";
  std::ostringstream pool;
  pool << static_cast<const void*>(&murmel::async::WorkerPool::shared());
  EXPECT_EQ(std::string(label->get_text()),
            "pool=" + pool.str() + "\nlauncher=unavailable: no desktop for https://probe.test/");
  EXPECT_EQ(capture.messages(), std::vector<std::string>{"probe entry"});
  EXPECT_EQ(crashes, std::vector<std::string>{"probe report"});
}

}  // namespace
}  // namespace engine
