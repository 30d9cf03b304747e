/*
 * Checks three separable pieces of the launcher inside the test process: the choice of title bar,
 * the copy of the argument list and the registration of the plug-ins. The first two are plain
 * functions run over tables of inputs and expected results. Each registration test fills a fresh
 * registry through fl_register_plugins, then asks it for facilities by C++ type, either for the
 * name of the plug-in behind one or for the object itself.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "arguments.h"
#include "engine/plugin_registry.h"
#include "generated_plugin_registrant.h"
#include "murmel/testing/main_loop.h"
#include "plugins/dynamic_color.h"
#include "plugins/engine_context.h"
#include "plugins/media_engine.h"
#include "plugins/media_video_output.h"
#include "plugins/native_shell.h"
#include "plugins/objectdb_core.h"
#include "plugins/screen_retriever.h"
#include "plugins/url_launcher.h"
#include "plugins/video_player.h"
#include "plugins/vlc_player.h"
#include "plugins/webview_window.h"
#include "plugins/window_manager.h"
#include "title_bar_rule.h"

namespace launcher {
namespace {

TEST(TitleBarRule, PlainTitleOnlyOnX11UnderAWindowManagerOtherThanGnomeShell) {
  struct Case {
    const char* what;
    bool hasScreen;
    bool isX11;
    const char* wmName;
    TitleBar expected;
  };
  // Any X11 window manager name other than exactly "GNOME Shell" gives the plain title, a null
  // name included; "GNOME Shell 43" shows that a prefix match would be wrong. Off X11, or without
  // a screen, the header bar is expected and the name has no say.
  const Case cases[] = {
      {"X11, other window manager", true, true, "Xfwm4", TitleBar::plainTitle},
      {"X11, GDK's unknown", true, true, "unknown", TitleBar::plainTitle},
      {"X11, null name", true, true, nullptr, TitleBar::plainTitle},
      {"X11, GNOME Shell", true, true, "GNOME Shell", TitleBar::headerBar},
      {"X11, name only close to GNOME Shell", true, true, "GNOME Shell 43", TitleBar::plainTitle},
      {"non-X11 (Wayland)", true, false, nullptr, TitleBar::headerBar},
      {"non-X11 even with a name", true, false, "Mutter", TitleBar::headerBar},
      {"no screen", false, false, nullptr, TitleBar::headerBar},
  };
  for (const auto& c : cases) {
    // `what` is streamed so that a failure names its row, as the loop puts all rows on one source
    // line.
    EXPECT_EQ(chooseTitleBar(c.hasScreen, c.isX11, c.wmName), c.expected) << c.what;
  }
}

// Stops at the null terminator and leaves ownership with the caller. A null array also comes out
// empty, so callers that must tell the two apart check the pointer first.
std::vector<std::string> toVector(gchar** strv) {
  std::vector<std::string> result;
  for (gchar** s = strv; s != nullptr && *s != nullptr; ++s) result.emplace_back(*s);
  return result;
}

TEST(ArgumentCopy, DropsOnlyTheProgramNameAndKeepsTheRestInOrder) {
  struct Case {
    std::vector<const char*> argv;  // without the terminating null
    std::vector<std::string> expected;
  };
  // The empty string in the third row must survive: only a null pointer ends the list. The last
  // row has not even a program name, so its argv is just the terminator and skipping one entry
  // unchecked would step past the end.
  const std::vector<Case> cases = {
      {{"launcher"}, {}},
      {{"launcher", "a"}, {"a"}},
      {{"launcher", "a", "b", "", "--x=ü y", "a"}, {"a", "b", "", "--x=ü y", "a"}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    std::vector<gchar*> argv;
    // Heap copies, so that the test can free the input before it looks at the result.
    for (const char* arg : c.argv) argv.push_back(g_strdup(arg));
    argv.push_back(nullptr);
    gchar** copy = copyArgumentsWithoutProgramName(argv.data());
    // Has to come before toVector, which would turn a null result into the same empty vector as a
    // valid empty list.
    ASSERT_NE(copy, nullptr) << "an empty list, not a missing one";
    // A real copy: the original may go away.
    for (gchar* arg : argv) g_free(arg);
    EXPECT_EQ(toVector(copy), c.expected);
    // g_strfreev frees every string and the array itself, so the function must allocate both with
    // GLib and hand them over to its caller.
    g_strfreev(copy);
  }
  gchar** fromNull = copyArgumentsWithoutProgramName(nullptr);
  ASSERT_NE(fromNull, nullptr);
  EXPECT_EQ(fromNull[0], nullptr);
  g_strfreev(fromNull);
}

TEST(PluginRegistration, TheTwelvePluginsInTheirFixedOrder) {
  engine::PluginRegistry registry;
  fl_register_plugins(registry);
  // Comparing whole vectors makes a missing, additional or reordered plug-in fail alike.
  EXPECT_EQ(
      registry.registrationOrder(),
      (std::vector<std::string>{"VlcPlayerPlugin", "WebviewWindowPlugin", "DynamicColorPlugin",
                                "VideoPlayerPlugin", "EngineContextPlugin", "ObjectDbCorePlugin",
                                "MediaEngineLibsPlugin", "MediaEngineVideoPlugin", "ScreenRetrieverPlugin",
                                "NativeShellPlugin", "UrlLauncherPlugin", "WindowManagerPlugin"}));

  // Fourteen facilities come from twelve plug-ins, because NativeShellPlugin provides the
  // clipboard, drag and drop and the context menu.
  const std::vector<std::pair<std::string, std::string>> providers = {
      {registry.providerOf<plugins::VlcPlayer>(), "VlcPlayerPlugin"},
      {registry.providerOf<plugins::WebviewWindow>(), "WebviewWindowPlugin"},
      {registry.providerOf<plugins::DynamicColor>(), "DynamicColorPlugin"},
      {registry.providerOf<plugins::VideoPlayer>(), "VideoPlayerPlugin"},
      {registry.providerOf<plugins::EngineContext>(), "EngineContextPlugin"},
      {registry.providerOf<plugins::ObjectDbCore>(), "ObjectDbCorePlugin"},
      {registry.providerOf<plugins::MediaEngine>(), "MediaEngineLibsPlugin"},
      {registry.providerOf<plugins::MediaVideoOutput>(), "MediaEngineVideoPlugin"},
      {registry.providerOf<plugins::ScreenRetriever>(), "ScreenRetrieverPlugin"},
      {registry.providerOf<plugins::Clipboard>(), "NativeShellPlugin"},
      {registry.providerOf<plugins::DragAndDrop>(), "NativeShellPlugin"},
      {registry.providerOf<plugins::ContextMenu>(), "NativeShellPlugin"},
      {registry.providerOf<plugins::UrlLauncher>(), "UrlLauncherPlugin"},
      {registry.providerOf<plugins::WindowManager>(), "WindowManagerPlugin"},
  };
  for (const auto& [got, expected] : providers) EXPECT_EQ(got, expected);
}

TEST(PluginRegistration, FacilitiesNotBuiltYetSayUnavailableAndNeverPretend) {
  engine::PluginRegistry registry;
  fl_register_plugins(registry);

  // The players' libraries are installed with the build's packages, so they start here; a player the
  // video output cannot draw is refused rather than shown blank.
  EXPECT_TRUE(registry.get<plugins::VlcPlayer>()->available());
  EXPECT_NE(registry.get<plugins::VlcPlayer>()->createPlayer(), nullptr);
  EXPECT_TRUE(registry.get<plugins::VideoPlayer>()->available());
  EXPECT_TRUE(registry.get<plugins::MediaEngine>()->available());
  EXPECT_NE(registry.get<plugins::MediaEngine>()->createAudioPlayer(), nullptr);
  EXPECT_THROW((void)registry.get<plugins::MediaVideoOutput>()->createVideoView(
                   registry.get<plugins::MediaEngine>()->createAudioPlayer()),
               plugins::UnavailableError);

  // Without a display there is no window to open a web view in.
  auto webview = registry.get<plugins::WebviewWindow>();
  EXPECT_FALSE(webview->available());
  // Asking for the facility still yields an object; it is the call on it that throws, in line with
  // what available() reported.
  EXPECT_THROW((void)webview->create({}), plugins::UnavailableError);
  std::exception_ptr cleared;
  // The next check rethrows `cleared` without turning the main loop, so the error has to be
  // delivered before clearAll returns.
  webview->clearAll([&](std::exception_ptr error) { cleared = error; });
  EXPECT_THROW(std::rethrow_exception(cleared), plugins::UnavailableError)
      << "clearing must not report success";

  // The tests' environment names a session bus that is not there (never the desktop's own portal): no
  // accent colour, and no dynamic theme.
  bool answered = false;
  // Starts out holding a colour, so that finding nullopt later proves the callback wrote it.
  std::optional<plugins::AccentColor> accent{plugins::AccentColor{}};
  registry.get<plugins::DynamicColor>()->requestAccentColor([&](std::optional<plugins::AccentColor> colour) {
    accent = colour;
    answered = true;
  });
  // A separate flag is needed because "no colour" is itself a valid answer; the loop is turned
  // until the callback has set it.
  ASSERT_TRUE(murmel::testing::runUntil([&] { return answered; }));
  EXPECT_EQ(accent, std::nullopt);

  // Without a view there is no window to manage, and the context says so.
  EXPECT_THROW((void)registry.get<plugins::WindowManager>()->getSize(), std::runtime_error);
  EXPECT_EQ(registry.get<plugins::EngineContext>()->view(), nullptr);
  // Compares addresses: the context must refer to the very registry it was registered in.
  EXPECT_EQ(&registry.get<plugins::EngineContext>()->registry(), &registry);
}

}  // namespace
}  // namespace launcher
