// The launcher opens the application library on a thread of its own while the toolkit starts on the
// main thread (engine::preloadAppLibrary). Whatever runs while the library loads (its constants) therefore
// runs off the main thread, with the display perhaps open and the toolkit's C++ layer not yet set up: it
// must touch no toolkit object. Here the display is open and the C++ layer is not, as in the launcher
// when the load is late, and every warning logged while the library opens is counted.

#include <gio/gio.h>
#include <gmodule.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> logged;

void keep(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  if ((level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_ERROR)) != 0)
    logged.push_back(std::string(domain != nullptr ? domain : "") + ": " + message);
}

TEST(ApplicationLibraryLoad, OpenedOnALoadingThreadWithTheDisplayOpenItLogsNoWarning) {
  const char* path = std::getenv("MURMEL_APP_LIBRARY_FILE");
  ASSERT_NE(path, nullptr);
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
  g_log_set_default_handler(keep, nullptr);

  GModule* library = nullptr;
  GThread* loader = g_thread_new(
      "loader",
      [](gpointer file) -> gpointer {
        return g_module_open(static_cast<const char*>(file),
                             static_cast<GModuleFlags>(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL));
      },
      const_cast<char*>(path));
  library = static_cast<GModule*>(g_thread_join(loader));
  ASSERT_NE(library, nullptr) << g_module_error();

  std::string all;
  for (const auto& line : logged) all += line + "\n";
  EXPECT_TRUE(logged.empty()) << all;
}

}  // namespace
