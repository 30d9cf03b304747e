#pragma once
// The one C symbol the application library exports. The engine calls it once, on the UI thread, after
// the view is realised and the plug-ins are registered. Declared here so a library whose definition
// does not match fails to compile instead of misbehaving at run time.

#include "engine/context.h"

namespace engine {
inline constexpr const char* kEntryPointSymbol = "murmel_app_entry";
}

extern "C" {
using MurmelAppEntry = void(engine::Context& context);
__attribute__((visibility("default"))) void murmel_app_entry(engine::Context& context);
}
