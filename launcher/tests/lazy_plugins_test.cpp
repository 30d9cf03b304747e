// The plug-ins that need a heavy library (libVLC, libmpv, WebKitGTK) load it when a caller first needs
// it, not when they are registered: the start of the program never pays for them. Its own program, so
// that no other test has loaded them before.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/plugin_registry.h"
#include "generated_plugin_registrant.h"
#include "plugins/backend_library.h"
#include "plugins/media_engine.h"
#include "plugins/vlc_player.h"
#include "plugins/webview_window.h"

namespace launcher {
namespace {

// Whether a shared object whose file name starts with `prefix` is mapped into this process.
bool loaded(const std::string& prefix) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    const auto slash = line.rfind('/');
    if (slash != std::string::npos && line.compare(slash + 1, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

TEST(LazyPlugins, EachHeavyLibraryLoadsOnItsFirstUseAndNotBefore) {
  const std::vector<std::string> vlc = {"libmurmel_vlc.so", "libvlc.so"};
  const std::vector<std::string> mpv = {"libmurmel_mpv.so", "libmpv.so"};
  const std::vector<std::string> web = {"libmurmel_webkit.so", "libwebkit2gtk-4.1.so"};
  auto expectLoaded = [](const std::vector<std::string>& libraries, bool expected, const char* when) {
    for (const auto& library : libraries) EXPECT_EQ(loaded(library), expected) << library << " " << when;
  };

  engine::PluginRegistry registry;
  fl_register_plugins(registry);
  ASSERT_TRUE(loaded("libmurmel_runtime.so"));
  for (const auto* libraries : {&vlc, &mpv, &web}) expectLoaded(*libraries, false, "after registration");

  EXPECT_TRUE(registry.get<plugins::VlcPlayer>()->available());
  expectLoaded(vlc, true, "after the first use of the VLC player");
  expectLoaded(mpv, false, "after the first use of the VLC player");

  EXPECT_NE(registry.get<plugins::MediaEngine>()->createAudioPlayer(), nullptr);
  expectLoaded(mpv, true, "after the first audio player");
  expectLoaded(web, false, "after the first audio player");

  (void)registry.get<plugins::WebviewWindow>()->available();
  expectLoaded(web, true, "after the web view was first asked for");
}

TEST(LazyPlugins, ABackendLibraryThatCannotBeLoadedMakesItsPluginUnavailableWithTheReason) {
  plugins::LazyBackend<plugins::VlcPlayer> missing("libmurmel_no_such_backend.so", "murmel_vlc_backend");
  EXPECT_EQ(missing.get(std::vector<std::string>{}), nullptr);
  EXPECT_TRUE(missing.tried());
  EXPECT_NE(missing.reason().find("cannot load libmurmel_no_such_backend.so"), std::string::npos) << missing.reason();

  plugins::LazyBackend<plugins::VlcPlayer> wrongName("libmurmel_vlc.so", "murmel_no_such_factory");
  EXPECT_EQ(wrongName.get(std::vector<std::string>{}), nullptr);
  EXPECT_EQ(wrongName.reason(), "libmurmel_vlc.so has no murmel_no_such_factory");
}

}  // namespace
}  // namespace launcher
