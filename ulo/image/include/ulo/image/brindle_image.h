#pragma once
// Every network picture of the program. Shows the picture scaled to cover its box (cut to the corner
// radius, or to a circle for avatars) once decoded; nothing for an empty address, while loading, or when
// it cannot be loaded (not retried in a loop: the loader remembers the failure). Tweet media also offer a context menu (copy,
// open in browser, download, share) and can be dragged out of the window as a PNG file.

#include <glibmm/extraclassinit.h>
#include <gtkmm/drawingarea.h>

#include <functional>
#include <memory>
#include <string>

#include "murmel/async/lifetime.h"
#include "ulo/image/image_loader.h"

namespace plugins {
class Clipboard;
class ContextMenu;
}  // namespace plugins

namespace ulo {

// The menu and drag offered for tweet media; texts come from the caller's catalogue.
struct MediaImageActions {
  plugins::ContextMenu* menu = nullptr;
  plugins::Clipboard* clipboard = nullptr;
  std::string copyImageText = "Copy image";
  std::string openBrowserText = "Open in browser";
  std::string downloadText = "Download";
  std::string shareText = "Share";
  std::function<void()> onOpenExternally;
  std::function<void()> onDownload;
  std::function<void()> onShare;
};

// Opens a tweet picture's native context menu at (`x`, `y`) in `anchor`: "Copy image" calls `copy`, the
// others their action; nothing is called once `alive` has expired.
void showMediaImageMenu(Gtk::Widget& anchor, int x, int y, const MediaImageActions& actions, std::weak_ptr<void> alive,
                        std::function<void()> copy);

struct BrindleImageOptions {
  BrindleImageOptions() = default;
  std::string imageUrl;
  std::string fullImageUrl;  // a larger version that replaces the small one when loaded
  int width = -1;            // -1: as the parent allocates
  int height = -1;
  double radius = 0;
  bool circle = false;
  std::optional<MediaImageActions> actions;  // tweet media only
};

// A picture that opens something is read as a control (ulo::readAsControl).
class BrindleImage : public Glib::ExtraClassInit, public Gtk::DrawingArea {
 public:
  enum class State { empty, loading, loaded, failed };

  BrindleImage(ImageLoader& loader, BrindleImageOptions options);
  ~BrindleImage() override;

  [[nodiscard]] State state() const { return state_; }
  [[nodiscard]] const Glib::RefPtr<Gdk::Pixbuf>& picture() const { return picture_; }
  // The name a copied or dragged picture gets: the last path segment of the address, "media" if none.
  [[nodiscard]] static std::string fileNameFor(const std::string& url);
  // The address whose bytes are copied or dragged: the full picture when there is a distinct one.
  [[nodiscard]] std::string sourceUrl() const;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_button_press_event(GdkEventButton* event) override;
  void on_drag_begin(const Glib::RefPtr<Gdk::DragContext>& context) override;
  void on_drag_data_get(const Glib::RefPtr<Gdk::DragContext>& context, Gtk::SelectionData& data, guint info,
                        guint time) override;

 private:
  void startLoad(int width, int height);
  void clipPath(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h) const;
  void copyImage();

  ImageLoader& loader_;
  BrindleImageOptions options_;
  State state_ = State::empty;
  Glib::RefPtr<Gdk::Pixbuf> picture_;
  Cairo::RefPtr<Cairo::Surface> scaled_;  // picture_ as drawn at scaledWidth_ × scaledHeight_
  int scaledWidth_ = 0;
  int scaledHeight_ = 0;
  bool showsFull_ = false;
  int loadedWidth_ = 0;
  int loadedHeight_ = 0;
  unsigned requests_ = 0;      // decodes asked for so far
  unsigned shownRequest_ = 0;  // the one whose picture shows
  std::string dragBytes_;  // the picture as PNG, filled when a drag starts
  std::string dragFile_;
  bool dragPending_ = false;  // the PNG and its file are being made
  murmel::async::Lifetime lifetime_;
};

// A round avatar of `radius`.
class BrindleCircleAvatar : public BrindleImage {
 public:
  BrindleCircleAvatar(ImageLoader& loader, std::string imageUrl, double radius);
};

// Adds a rectangle of w × h with corners of radius r (r > 0) to the path.
void roundedRectPath(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h, double r);

}  // namespace ulo
