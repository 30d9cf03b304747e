/*
 * Turns drops of files on a GTK widget into a callback with their URIs. acceptFileDrops() makes
 * the widget a drop target and stores the signal connection on the widget itself under a quark;
 * forgetDrop() takes it off again, both for stopping and before a new callback replaces the old
 * one. fileUris() filters what arrives.
 */
#include <gtkmm/widget.h>

#include <string_view>

#include "native_shell_parts.h"

namespace plugins::native_shell {
namespace {

// The widget keeps its own drop connection, so nothing here refers to a widget that is gone.
const Glib::Quark& dropQuark() {
  static const Glib::Quark quark("murmel-file-drop");
  return quark;
}

void forgetDrop(Gtk::Widget& target) {
  // steal_data() removes the entry without running its destroy function, so the connection is
  // deleted here and not twice. A widget without an entry yields null and is left alone.
  if (auto* connection = static_cast<sigc::connection*>(target.steal_data(dropQuark()))) {
    connection->disconnect();
    delete connection;
  }
}

class GtkDragAndDrop final : public DragAndDrop {
 public:
  void acceptFileDrops(Gtk::Widget& target, std::function<void(std::vector<std::string>)> onDrop) override {
    forgetDrop(target);
    target.drag_dest_set({Gtk::TargetEntry("text/uri-list")}, Gtk::DEST_DEFAULT_ALL, Gdk::ACTION_COPY);
    auto* connection = new sigc::connection(target.signal_drag_data_received().connect(
        [onDrop = std::move(onDrop)](const Glib::RefPtr<Gdk::DragContext>&, int, int,
                                     const Gtk::SelectionData& data, guint, guint) {
          std::vector<std::string> files = fileUris(data.get_uris());
          // A drop of web links alone leaves the list empty and is not reported.
          if (!files.empty() && onDrop) onDrop(std::move(files));
        }));
    // Deletes the connection object when the widget is finalized while still accepting drops.
    target.set_data(dropQuark(), connection, [](void* data) { delete static_cast<sigc::connection*>(data); });
  }

  void stopAcceptingDrops(Gtk::Widget& target) override {
    forgetDrop(target);
    target.drag_dest_unset();
  }
};

}  // namespace

std::vector<std::string> fileUris(const std::vector<Glib::ustring>& uris) {
  std::vector<std::string> files;
  for (const auto& uri : uris) {
    const char* scheme = g_uri_peek_scheme(uri.c_str());  // lower-cased, so "FILE:" counts too
    if (scheme != nullptr && std::string_view(scheme) == "file") files.emplace_back(uri);
  }
  return files;
}

std::shared_ptr<DragAndDrop> createDragAndDrop() {
  return std::make_shared<GtkDragAndDrop>();
}

}  // namespace plugins::native_shell
