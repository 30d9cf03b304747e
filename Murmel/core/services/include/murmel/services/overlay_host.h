#pragma once
// OverlayHost: the layer around the router's view where everything that floats above the pages lives —
// the queue of message bars at the bottom, modal dialogs behind a dimming barrier, a toast, and the
// loading overlay on top of all. The root view wraps the router's view in one and attaches it to
// rootViewHandle(); the message, dialog and toast services find it there.
//
//   auto controller = host.showMessageBar(MessageBar("saved"));
//   auto dialog = host.pushDialog(*Gtk::manage(new MyDialog()));   // dialog->result() completes on close
//   DialogRoute::of(someWidgetInTheDialog)->close(std::any(true));
//
// One notice at a time: a toast takes the place of the bar on screen, which shows again after it. A
// notice never covers the page: while one shows, the page ends above it. A change of page takes away
// the notices of the page left (pageChanged()). The queue and stack rules live in overlay_rules.h; this
// draws them. Timers (how long a bar or a toast stays) run on async::defaultClock(). Main thread only.

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <any>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "murmel/async/clock.h"
#include "murmel/services/overlay_rules.h"
#include "ulo/widgets/dialog_host.h"
#include "ulo/widgets/value_animation.h"

namespace murmel {

// It is also the toolkit's dialog host: the toolkit's views open their dialogs on its dialog stack.
class OverlayHost : public Gtk::Overlay, public ulo::UloDialogHost {
 public:
  static constexpr std::chrono::milliseconds kToastDuration{2000};
  static constexpr const char* kDefaultLoadingText = "loading...";

  // The page goes in with add().
  OverlayHost();
  ~OverlayHost() override;

  // Message bars are shown one at a time, in the order they came.
  std::shared_ptr<MessageBarController> showMessageBar(MessageBar bar);
  // The bar on screen, if any, and how many wait behind it.
  [[nodiscard]] std::shared_ptr<MessageBarController> currentMessageBar() const { return bars_.current(); }
  [[nodiscard]] std::size_t queuedMessageBars() const { return bars_.queued(); }

  // Opens `content` (a managed widget, owned by the dialog from now on; it is shown, its children stay as
  // they are) above everything but toasts and the loading overlay; dialogs stack. The focus moves into the
  // dialog, stays within the top dialog while it is open (Tab goes round its controls) and goes back where
  // it was when the dialog closes.
  std::shared_ptr<DialogRoute> pushDialog(Gtk::Widget& content, DialogOptions options = {});
  [[nodiscard]] std::size_t dialogCount() const { return dialogs_.size(); }
  [[nodiscard]] std::shared_ptr<DialogRoute> topDialog() const { return dialogs_.top(); }
  // A toolkit dialog: pushed unframed (it draws its own surface).
  std::shared_ptr<ulo::UloOpenDialog> openUloDialog(Gtk::Widget& dialog, std::function<void()> onClosed) override;
  // Called for every dialog pushed, after it is on screen.
  sigc::signal<void(DialogRoute&)>& signalDialogPushed() { return dialogPushed_; }

  // One toast at a time: a new one replaces the one shown.
  void showToast(const std::string& text, std::chrono::milliseconds duration = kToastDuration);
  [[nodiscard]] std::optional<std::string> toastText() const;

  // The loading overlay blocks the window until closed; an empty text shows "loading...". Loading
  // overlays stack: closeLoading() closes the latest. False when none was shown.
  void showLoading(const std::string& text);
  bool closeLoading();
  [[nodiscard]] std::optional<std::string> loadingText() const;

  // The page shown changed: the bars and the toast of the page left go. A notice raised in the same turn
  // of the main loop as the change (a confirmation shown as its page closes) is the new page's.
  void pageChanged();
  // The height kept free below the page for the notice on screen (0 without one).
  [[nodiscard]] int noticeRoom() const { return noticeRoom_; }

  // Expires when the host goes; for holders of a plain pointer to it.
  [[nodiscard]] std::weak_ptr<void> lifetime() const { return alive_; }

 protected:
  bool on_focus(Gtk::DirectionType direction) override;

 private:
  void showBar(MessageBarController& controller);
  void hideToast();
  // Keeps the page clear of the notice on screen.
  void updateNoticeRoom();
  void markFresh();
  void closeDialog(DialogRoute& route, std::any result);
  void restack();
  // Fades `layer` from its opacity now to `to`; `done` runs once it stands there.
  void fadeLayer(Gtk::Widget& layer, double to, std::chrono::milliseconds duration, std::function<void()> done = {});

  std::shared_ptr<void> alive_ = std::make_shared<char>(0);
  // Bottom to top above the page: the bar, the dialogs, the toast, the loading overlay.
  Gtk::Box barLayer_;
  Gtk::Widget* barWidget_ = nullptr;  // the bar on screen
  Gtk::Label toast_;
  Gtk::EventBox loadingLayer_;
  Gtk::Label loadingLabel_;
  std::vector<std::string> loadingTexts_;
  async::Timer toastTimer_;
  int noticeRoom_ = 0;
  int roomWidth_ = 0;
  // The notices raised in this turn of the main loop.
  std::vector<std::weak_ptr<MessageBarController>> freshBars_;
  bool toastFresh_ = false;
  sigc::connection freshIdle_;
  sigc::signal<void(DialogRoute&)> dialogPushed_;
  // The fades of dialog layers that are running, by layer.
  std::map<Gtk::Widget*, std::unique_ptr<ulo::ValueAnimation>> fades_;
  // Declared last: they close what is left (and its widgets' handlers may still look at the host) first.
  DialogStack dialogs_;
  MessageBarQueue bars_;
};

}  // namespace murmel
