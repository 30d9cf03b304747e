#pragma once
// A window manager (openbox) for the tests that need one beside the program: started once for a suite,
// asked about through the root window's properties, ended with the suite.

#include <gdk/gdk.h>
#include <glib.h>

#include <csignal>
#include <string>

#include <sys/wait.h>

namespace murmel::testing::xvfb {

// Whether the root window carries `property` (e.g. "_NET_SUPPORTING_WM_CHECK" once a manager runs).
inline bool rootHas(const char* property) {
  GdkAtom type = nullptr;
  gint format = 0, length = 0;
  guchar* data = nullptr;
  const bool found = gdk_property_get(gdk_get_default_root_window(), gdk_atom_intern(property, FALSE), GDK_NONE, 0, 1,
                                      FALSE, &type, &format, &length, &data) &&
                     length > 0;
  g_free(data);
  return found;
}

// Starts openbox into `pid`; the empty text, or why it could not start. The caller waits until
// rootHas("_NET_SUPPORTING_WM_CHECK") in its own way (with or without a main loop).
inline std::string startOpenbox(GPid& pid) {
  GError* error = nullptr;
  gchar* argv[] = {const_cast<gchar*>("openbox"), const_cast<gchar*>("--sm-disable"), nullptr};
  if (g_spawn_async(nullptr, argv, nullptr, static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                    nullptr, nullptr, &pid, &error)) {
    return "";
  }
  std::string why = std::string("openbox is not installed (scripts/install-deps installs it): ") + error->message;
  g_error_free(error);
  return why;
}

inline void stopOpenbox(GPid& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  g_spawn_close_pid(pid);
  pid = 0;
}

}  // namespace murmel::testing::xvfb
