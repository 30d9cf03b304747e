// A stand-in application library. It shows its arguments (one a line) and how many plug-ins it found in
// the engine view, writes the arguments to the file named by MURMEL_TEST_ARGUMENTS_FILE when set, and
// throws when its first argument is "--throw".

#include <gtkmm/label.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/entry_point.h"
#include "engine/plugin_registry.h"
#include "engine/project.h"
#include "engine/view.h"

extern "C" void murmel_app_entry(engine::Context& context) {
  const auto& arguments = context.project.arguments();
  if (!arguments.empty() && arguments.front() == "--throw") throw std::runtime_error("entry point gave up");

  std::string text = "arguments:";
  for (const auto& argument : arguments) text += "\n" + argument;
  text += "\nplug-ins: " + std::to_string(context.registry.registrationOrder().size());
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->show();
  context.view.setRoot(*label);

  if (const char* file = std::getenv("MURMEL_TEST_ARGUMENTS_FILE"); file != nullptr) {
    std::ofstream out(std::string(file) + ".tmp", std::ios::binary);
    out << arguments.size() << '\n';
    for (const auto& argument : arguments) out << argument << '\0';
    out.close();
    // Renamed into place so a reader never sees half a file.
    std::rename((std::string(file) + ".tmp").c_str(), file);
  }
}
