// An application library built the way lib/libapp_library.so is built (murmel_library SHARED: hidden
// symbols, application modules linked in statically), used to check that it shares the process-wide
// registries of libmurmel_runtime.so with the program that loads it. It logs to the "LayoutProbe" logger,
// hands an error to the crash hook, uses the URL launcher the host registered (and catches the
// plug-in's error type) and shows the address of the shared worker pool, one fact a line.

#include <gtkmm/label.h>

#include <sstream>
#include <stdexcept>

#include "engine/entry_point.h"
#include "engine/plugin_registry.h"
#include "engine/view.h"
#include "murmel/async/crash.h"
#include "murmel/async/worker_pool.h"
#include "murmel/log/logger.h"
#include "plugins/unavailable.h"
#include "plugins/url_launcher.h"

extern "C" void murmel_app_entry(engine::Context& context) {
  murmel::log::Logger::get("LayoutProbe").info("probe entry");
  murmel::async::reportUncaught(std::make_exception_ptr(std::runtime_error("probe report")));

  std::ostringstream text;
  text << "pool=" << static_cast<const void*>(&murmel::async::WorkerPool::shared()) << '\n';
  const auto launcher = context.registry.get<plugins::UrlLauncher>();
  if (!launcher) {
    text << "launcher=none";
  } else {
    try {
      const bool launched = launcher->launch("https://probe.test/").launched;
      text << "launcher=" << (launched ? "launched" : "refused");
    } catch (const plugins::UnavailableError& error) {
      text << "launcher=unavailable: " << error.what();
    } catch (const std::exception& error) {
      text << "launcher=other error: " << error.what();
    }
  }
  auto* label = Gtk::make_managed<Gtk::Label>(text.str());
  label->show();
  context.view.setRoot(*label);
}
