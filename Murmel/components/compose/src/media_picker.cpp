// The desktop's file chooser for attachments. GtkFileChooserNative goes through the file chooser portal
// where one runs (sandboxes, GNOME) and shows GTK's own dialog elsewhere. Its title and buttons are the
// toolkit's own, in the interface language (the toolkit follows it); the filter is set without being
// offered, so no list of filters with a name of ours shows.

#include <gtkmm/dialog.h>
#include <gtkmm/filechoosernative.h>
#include <gtkmm/window.h>

#include <stdexcept>

#include "murmel/async/promise.h"
#include "murmel/compose/compose_state.h"
#include "murmel/l10n/s.h"

namespace murmel::compose {
namespace {

Gtk::Window* activeWindow() {
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (window->is_active()) return window;
  }
  return nullptr;
}

std::string mediaWord() {
  try {
    return S::current().media();
  } catch (const std::logic_error&) {
    return "Media";  // no catalogue loaded
  }
}

class NativeMediaPicker final : public MediaPicker {
 public:
  async::Task<std::optional<std::vector<PickedFile>>> pick() override {
    Gtk::Window* parent = activeWindow();
    Glib::RefPtr<Gtk::FileChooserNative> chooser = Glib::wrap(gtk_file_chooser_native_new(
        nullptr, parent != nullptr ? parent->gobj() : nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr));
    chooser->set_modal(true);
    chooser->set_select_multiple(true);
    auto media = Gtk::FileFilter::create();
    // A portal is handed the filter with its name.
    media->set_name(mediaWord());
    media->add_mime_type("image/*");
    media->add_mime_type("video/*");
    chooser->set_filter(media);
    async::Promise<std::optional<std::vector<PickedFile>>> chosen;
    // The chooser lives in this frame until it answers; the handler only borrows it.
    Gtk::FileChooserNative* raw = chooser.get();
    chooser->signal_response().connect([raw, chosen](int response) mutable {
      if (response != Gtk::RESPONSE_ACCEPT) {
        chosen.setValue(std::nullopt);
        return;
      }
      std::vector<PickedFile> files;
      for (const std::string& path : raw->get_filenames()) files.push_back(PickedFile::of(path));
      chosen.setValue(std::move(files));
    });
    chooser->show();
    co_return co_await chosen.future();
  }
};

}  // namespace

const state::Provider<std::shared_ptr<MediaPicker>> mediaPickerProvider(
    [](state::Ref&) -> std::shared_ptr<MediaPicker> { return std::make_shared<NativeMediaPicker>(); },
    {.name = "MediaPickerProvider"});

}  // namespace murmel::compose
