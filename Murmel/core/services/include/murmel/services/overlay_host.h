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
// Timers (how long a bar or a toast stays) run on async::defaultClock(). Main thread only.

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <any>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "murmel/async/clock.h"
#include "murmel/async/promise.h"

namespace murmel {

class OverlayHost;

struct MessageBarAction {
  // Constructors keep GCC 12 from destroying one made inside a co_await statement twice.
  MessageBarAction() = default;
  MessageBarAction(std::string label, std::function<void()> onPressed)
      : label(std::move(label)), onPressed(std::move(onPressed)) {}

  std::string label;
  std::function<void()> onPressed;
};

// A prepared message bar.
struct MessageBar {
  static constexpr std::chrono::milliseconds kDefaultDuration{4000};

  MessageBar() = default;
  explicit MessageBar(std::string text, std::optional<MessageBarAction> action = std::nullopt,
                      std::chrono::milliseconds duration = kDefaultDuration)
      : text(std::move(text)), action(std::move(action)), duration(duration) {}

  std::string text;
  std::optional<MessageBarAction> action;
  std::chrono::milliseconds duration = kDefaultDuration;
};

enum class MessageBarClosedReason {
  timeout,  // its time was up
  action,   // its action was pressed
  hide,     // closed through its controller
  remove,   // closed through its controller while it still waited in the queue
  dismiss,  // the host went away
};

class MessageBarController {
 public:
  // Closes the bar now, or takes it out of the queue when it is not shown yet. Idempotent.
  void close();
  [[nodiscard]] bool isShowing() const { return showing_; }
  [[nodiscard]] bool isClosed() const { return closed_.has_value(); }
  [[nodiscard]] std::optional<MessageBarClosedReason> closedReason() const { return closed_; }
  // Completes when the bar is closed.
  [[nodiscard]] async::Future<MessageBarClosedReason> closed() const { return promise_.future(); }
  [[nodiscard]] const MessageBar& bar() const { return bar_; }

  // Internal: made by the host.
  MessageBarController(OverlayHost& host, std::weak_ptr<void> hostAlive, MessageBar bar);

 private:
  friend class OverlayHost;
  void finish(MessageBarClosedReason reason);

  OverlayHost* host_;
  std::weak_ptr<void> hostAlive_;
  MessageBar bar_;
  bool showing_ = false;
  std::optional<MessageBarClosedReason> closed_;
  async::Promise<MessageBarClosedReason> promise_;
  async::Timer timer_;
};

// The kinds of routes a video-pausing observer tells apart.
enum class DialogKind { dialog, heroDialog, modalSheet };

struct DialogOptions {
  DialogOptions() =
      default;  // a constructor keeps GCC 12 from destroying `= {}` arguments twice in coroutines
  DialogKind kind = DialogKind::dialog;
  bool barrierDismissible = true;  // a click outside the dialog (or Escape) closes it without a value
};

class DialogRoute : public std::enable_shared_from_this<DialogRoute> {
 public:
  // Closes the dialog with `result` (an empty value: without one). False when it was closed already.
  bool close(std::any result = {});
  [[nodiscard]] bool isOpen() const { return barrier_ != nullptr; }
  [[nodiscard]] DialogKind kind() const { return options_.kind; }
  // Completes with the value the dialog was closed with (empty when none).
  [[nodiscard]] async::Future<std::any> result() const { return promise_.future(); }
  // The open dialog that holds `widget`, or null.
  [[nodiscard]] static std::shared_ptr<DialogRoute> of(Gtk::Widget& widget);

  // Internal: made by the host.
  DialogRoute(OverlayHost& host, DialogOptions options);
  ~DialogRoute();
  DialogRoute(const DialogRoute&) = delete;
  DialogRoute& operator=(const DialogRoute&) = delete;

 private:
  friend class OverlayHost;
  OverlayHost* host_;
  DialogOptions options_;
  Gtk::Widget* barrier_ = nullptr;  // the barrier holding the dialog, while open
  void* previousFocus_ = nullptr;   // a weak pointer to the widget that had the focus before
  async::Promise<std::any> promise_;
};

class OverlayHost : public Gtk::Overlay {
 public:
  static constexpr std::chrono::milliseconds kToastDuration{2000};
  static constexpr const char* kDefaultLoadingText = "loading...";

  // The page goes in with add().
  OverlayHost();
  ~OverlayHost() override;

  // Message bars are shown one at a time, in the order they came.
  std::shared_ptr<MessageBarController> showMessageBar(MessageBar bar);
  // The bar on screen, if any, and how many wait behind it.
  [[nodiscard]] std::shared_ptr<MessageBarController> currentMessageBar() const { return currentBar_; }
  [[nodiscard]] std::size_t queuedMessageBars() const { return queue_.size(); }

  // Opens `content` (a managed widget, owned by the dialog from now on; it is shown, its children stay as
  // they are) above everything but toasts and the loading overlay; dialogs stack. The focus moves into the
  // dialog and goes back where it was when the dialog closes.
  std::shared_ptr<DialogRoute> pushDialog(Gtk::Widget& content, DialogOptions options = {});
  [[nodiscard]] std::size_t dialogCount() const { return dialogs_.size(); }
  [[nodiscard]] std::shared_ptr<DialogRoute> topDialog() const;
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

  // Expires when the host goes; for holders of a plain pointer to it.
  [[nodiscard]] std::weak_ptr<void> lifetime() const { return alive_; }

 private:
  friend class MessageBarController;
  friend class DialogRoute;

  void showNextBar();
  void closeBar(MessageBarController& controller, MessageBarClosedReason reason);
  void closeDialog(DialogRoute& route, std::any result);
  void restack();

  std::shared_ptr<void> alive_ = std::make_shared<char>(0);
  // Bottom to top above the page: the bar, the dialogs, the toast, the loading overlay.
  Gtk::Box barLayer_;
  Gtk::Widget* barWidget_ = nullptr;  // the bar on screen
  Gtk::Label toast_;
  Gtk::EventBox loadingLayer_;
  Gtk::Label loadingLabel_;
  std::deque<std::shared_ptr<MessageBarController>> queue_;
  std::shared_ptr<MessageBarController> currentBar_;
  std::vector<std::shared_ptr<DialogRoute>> dialogs_;
  std::vector<std::string> loadingTexts_;
  async::Timer toastTimer_;
  sigc::signal<void(DialogRoute&)> dialogPushed_;
};

}  // namespace murmel
