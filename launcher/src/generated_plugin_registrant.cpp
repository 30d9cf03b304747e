/*
 * Connects the native plug-ins to one view: for each, the registry is asked for the registrar
 * under the plug-in's name constant, and that registrar goes straight to the plug-in's register
 * function. The application calls this during activation, once the view exists. The calls run one
 * after another, and no result is returned or checked here. A plug-in added to the list needs its
 * header above and a call with its own name constant, so that it does not register under another's
 * name.
 */
#include "generated_plugin_registrant.h"

#include "engine/plugin_registry.h"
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

void fl_register_plugins(engine::PluginRegistry& registry) {
  plugins::registerVlcPlayerPlugin(registry.registrarFor(plugins::kVlcPlayerPluginName));
  plugins::registerWebviewWindowPlugin(registry.registrarFor(plugins::kWebviewWindowPluginName));
  plugins::registerDynamicColorPlugin(registry.registrarFor(plugins::kDynamicColorPluginName));
  plugins::registerVideoPlayerPlugin(registry.registrarFor(plugins::kVideoPlayerPluginName));
  plugins::registerEngineContextPlugin(registry.registrarFor(plugins::kEngineContextPluginName));
  plugins::registerObjectDbCorePlugin(registry.registrarFor(plugins::kObjectDbCorePluginName));
  plugins::registerMediaEngineLibsPlugin(registry.registrarFor(plugins::kMediaEngineLibsPluginName));
  plugins::registerMediaEngineVideoPlugin(registry.registrarFor(plugins::kMediaEngineVideoPluginName));
  plugins::registerScreenRetrieverPlugin(registry.registrarFor(plugins::kScreenRetrieverPluginName));
  plugins::registerNativeShellPlugin(registry.registrarFor(plugins::kNativeShellPluginName));
  plugins::registerUrlLauncherPlugin(registry.registrarFor(plugins::kUrlLauncherPluginName));
  plugins::registerWindowManagerPlugin(registry.registrarFor(plugins::kWindowManagerPluginName));
}
