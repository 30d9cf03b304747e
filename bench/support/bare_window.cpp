// The bare toolkit start the program's start is measured against: a gtkmm + libhandy window showing one
// label. It appends "bare first frame <ms>" to $MURMEL_STARTUP_TRACE once its first frame is drawn (the
// time counted from $MURMEL_STARTUP_T0_NS, as the program does), then quits.

#include <gtkmm.h>
#include <handy.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>

namespace {

double millisecondsSinceStart() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const double nowNs = static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
  const char* t0 = std::getenv("MURMEL_STARTUP_T0_NS");
  return t0 != nullptr ? (nowNs - std::atof(t0)) / 1e6 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  auto app = Gtk::Application::create(argc, argv, "org.murmel.BareWindow", Gio::APPLICATION_NON_UNIQUE);
  app->signal_startup().connect([] { hdy_init(); });
  Gtk::Window window;
  window.set_default_size(800, 980);
  Gtk::Label label("Murmel");
  window.add(label);
  bool marked = false;
  window.signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) {
        if (marked) return false;
        marked = true;
        if (const char* trace = std::getenv("MURMEL_STARTUP_TRACE")) {
          std::ofstream(trace, std::ios::app) << "bare first frame " << millisecondsSinceStart() << "\n";
        }
        Glib::signal_idle().connect_once([&] { app->quit(); });
        return false;
      },
      true);
  window.show_all();
  return app->run(window);
}
