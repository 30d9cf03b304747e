#include <glib.h>
#include <pango/pangocairo.h>

#include "engine/app_library.h"
#include "engine/project.h"
#include "murmel/log/logger.h"
#include "my_application.h"

int main(int argc, char** argv) {
  // Before GLib picks a name from argv[0]: the window class and the application name are "murmel".
  g_set_prgname("murmel");
  murmel::log::attachConsoleSinkFromEnvironment();
  // Pango reads the font configuration on a thread of its own from the moment its font map exists, and
  // the first layout waits for it: made now, that reading overlaps the toolkit's start.
  (void)pango_cairo_font_map_get_default();
  engine::preloadAppLibrary(engine::Project::fromExecutable().appLibraryPath());
  MyApplication* app = my_application_new();
  const int status = g_application_run(G_APPLICATION(app), argc, argv);
  g_object_unref(app);
  return status;
}
