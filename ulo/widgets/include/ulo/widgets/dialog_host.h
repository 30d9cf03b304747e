#pragma once
// Where the toolkit's dialogs open: the layer of a window that stacks modal dialogs above its pages behind
// a dimming barrier (the application's overlay host is one). The toolkit's views open their dialogs there,
// never in windows of their own, so the program has one kind of dialog.
//
//   auto open = ulo::showUloDialog(row, *Gtk::manage(new ulo::UloDialog(theme, options)), [] { closed(); });
//   open->close();

#include <gtkmm/widget.h>

#include <functional>
#include <memory>

namespace ulo {

class UloDialog;

// A dialog on screen.
class UloOpenDialog {
 public:
  virtual ~UloOpenDialog() = default;
  // Closes it now; nothing when it is closed already.
  virtual void close() = 0;
  [[nodiscard]] virtual bool isOpen() const = 0;
};

class UloDialogHost {
 public:
  virtual ~UloDialogHost() = default;
  // Opens `dialog` (a managed widget the host owns from now on) with its own surface; Escape or a click
  // outside closes it. `onClosed` runs once when it closes, however that happens (the host going too).
  virtual std::shared_ptr<UloOpenDialog> openUloDialog(Gtk::Widget& dialog, std::function<void()> onClosed) = 0;

  // The host that holds `widget`, else the first one in its window; null when there is none.
  [[nodiscard]] static UloDialogHost* of(Gtk::Widget& widget);
};

// Opens `dialog` on the dialog host of `from`'s window. Null when there is none (the dialog is destroyed).
std::shared_ptr<UloOpenDialog> showUloDialog(Gtk::Widget& from, UloDialog& dialog,
                                             std::function<void()> onClosed = {});

}  // namespace ulo
