/*
 * Reads and writes text and images on the desktop clipboard through GTK. Writes take effect
 * directly; reads are asynchronous, with the caller's callback moved to the heap and passed
 * through GTK as user data.
 */
#include <gtk/gtk.h>

#include "native_shell_parts.h"

namespace plugins::native_shell {
namespace {

class GtkClipboardAccess final : public Clipboard {
 public:
  void setText(const std::string& text) override {
    gtk_clipboard_set_text(clipboard(), text.data(), static_cast<gint>(text.size()));
  }

  void requestText(std::function<void(std::optional<std::string>)> done) override {
    using Done = std::function<void(std::optional<std::string>)>;
    gtk_clipboard_request_text(
        clipboard(),
        [](GtkClipboard*, const gchar* text, gpointer data) {
          // Takes ownership back, so the callback is freed after its one call, even if it is
          // empty. Null text becomes nullopt, while an empty string stays a value.
          std::unique_ptr<Done> callback(static_cast<Done*>(data));
          if (*callback) (*callback)(text != nullptr ? std::optional<std::string>(text) : std::nullopt);
        },
        new Done(std::move(done)));
  }

  void setImage(const Glib::RefPtr<Gdk::Pixbuf>& image) override {
    // A null image leaves the clipboard as it was.
    if (image) gtk_clipboard_set_image(clipboard(), image->gobj());
  }

  void requestImage(std::function<void(Glib::RefPtr<Gdk::Pixbuf>)> done) override {
    using Done = std::function<void(Glib::RefPtr<Gdk::Pixbuf>)>;
    gtk_clipboard_request_image(
        clipboard(),
        [](GtkClipboard*, GdkPixbuf* image, gpointer data) {
          std::unique_ptr<Done> callback(static_cast<Done*>(data));
          // The pixbuf belongs to the clipboard: take a reference of our own.
          if (*callback)
            (*callback)(image != nullptr ? Glib::wrap(image, true) : Glib::RefPtr<Gdk::Pixbuf>());
        },
        new Done(std::move(done)));
  }

 private:
  // The copy-and-paste clipboard, not the primary selection that follows marked text.
  static GtkClipboard* clipboard() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }
};

}  // namespace

std::shared_ptr<Clipboard> createClipboard() {
  return std::make_shared<GtkClipboardAccess>();
}

}  // namespace plugins::native_shell
