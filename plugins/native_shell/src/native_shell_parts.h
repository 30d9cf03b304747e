#pragma once
// The parts of the native shell plug-in, visible to its tests.

#include <gtkmm/menu.h>

#include <memory>

#include "plugins/native_shell.h"

namespace plugins::native_shell {

[[nodiscard]] std::shared_ptr<Clipboard> createClipboard();
[[nodiscard]] std::shared_ptr<DragAndDrop> createDragAndDrop();
[[nodiscard]] std::shared_ptr<ContextMenu> createContextMenu();

// Pops the menu up and returns it (null when it could not be shown); it deletes itself once closed.
Gtk::Menu* popUpContextMenu(Gtk::Widget& anchor, int x, int y, const std::vector<MenuItem>& items,
                            std::function<void(std::optional<std::string>)> onClosed);

// The file URIs among dropped URIs, in order.
[[nodiscard]] std::vector<std::string> fileUris(const std::vector<Glib::ustring>& uris);

}  // namespace plugins::native_shell
