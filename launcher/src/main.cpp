#include <glib.h>

#include "murmel/log/logger.h"
#include "my_application.h"

int main(int argc, char** argv) {
  // Before GLib picks a name from argv[0]: the window class and the application name are "murmel".
  g_set_prgname("murmel");
  murmel::log::attachConsoleSinkFromEnvironment();
  MyApplication* app = my_application_new();
  const int status = g_application_run(G_APPLICATION(app), argc, argv);
  g_object_unref(app);
  return status;
}
