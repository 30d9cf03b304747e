/*
 * Registers the clipboard, drag-and-drop and context menu implementations, one shared instance
 * each, with the registrar it is given.
 */
#include "engine/plugin_registry.h"
#include "native_shell_parts.h"

namespace plugins {

void registerNativeShellPlugin(engine::Registrar& registrar) {
  registrar.provide<Clipboard>(native_shell::createClipboard());
  registrar.provide<DragAndDrop>(native_shell::createDragAndDrop());
  registrar.provide<ContextMenu>(native_shell::createContextMenu());
}

}  // namespace plugins
