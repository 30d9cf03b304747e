#pragma once

namespace engine {
class PluginRegistry;
}

// Registers the native plug-ins with the view's registry, in their fixed order.
void fl_register_plugins(engine::PluginRegistry& registry);
