#pragma once
// The rules of what floats above the pages, apart from any widget (OverlayHost draws them):
//  - MessageBarQueue: message bars show one at a time in the order they came; the shown one closes when
//    its time is up, its action is pressed or its controller closes it, and the next one follows; a bar
//    still waiting closes without ever showing. Each bar closes once, for one reason. While the queue is
//    held (another notice has the place) the shown bar waits again at the front, and nothing shows.
//  - DialogStack: dialogs stack; each remembers where the focus was before it opened. Closing the top one
//    gives the focus back there; closing one below hands its memory to the dialog above it (whose memory
//    pointed into the closing one), so the focus comes back right when that one closes too.
// Timers run on async::defaultClock(). Main thread only.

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

namespace Gtk {
class Widget;
}

namespace murmel {

class MessageBarQueue;
class DialogStack;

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
  // A bar tells of what happened on the page it was shown on, and goes when the user leaves that page;
  // a notice about the whole program (the keyring did not answer) stays.
  bool belongsToPage = true;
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

  // Internal: made by the queue.
  MessageBarController(MessageBarQueue& queue, std::weak_ptr<void> queueAlive, MessageBar bar);

 private:
  friend class MessageBarQueue;
  void finish(MessageBarClosedReason reason);

  MessageBarQueue* queue_;
  std::weak_ptr<void> queueAlive_;
  MessageBar bar_;
  bool showing_ = false;
  std::optional<MessageBarClosedReason> closed_;
  async::Promise<MessageBarClosedReason> promise_;
  async::Timer timer_;
};

class MessageBarQueue {
 public:
  // `show` puts the bar on screen; `hide` takes the shown one off (called before the next is shown), and
  // `empty` is called when no bar is left to show.
  struct View {
    std::function<void(MessageBarController&)> show;
    std::function<void(MessageBarController&)> hide;
    std::function<void()> empty;
  };
  explicit MessageBarQueue(View view);
  // Every bar left closes with `dismiss`.
  ~MessageBarQueue();
  MessageBarQueue(const MessageBarQueue&) = delete;
  MessageBarQueue& operator=(const MessageBarQueue&) = delete;

  std::shared_ptr<MessageBarController> add(MessageBar bar);
  // Runs the shown bar's action, then closes it (unless the action closed it already).
  void pressAction(MessageBarController& controller);
  void close(MessageBarController& controller, MessageBarClosedReason reason);
  // Holds the queue: the shown bar goes back to the front (it shows again, for its whole time, when the
  // queue is released). Release shows the next bar.
  void hold();
  void release();
  [[nodiscard]] bool held() const { return held_; }

  [[nodiscard]] std::shared_ptr<MessageBarController> current() const { return current_; }
  // The shown bar first, then the waiting ones.
  [[nodiscard]] std::vector<std::shared_ptr<MessageBarController>> all() const;
  [[nodiscard]] std::size_t queued() const { return queue_.size(); }

 private:
  void showNext();

  View view_;
  std::shared_ptr<void> alive_ = std::make_shared<char>(0);
  std::deque<std::shared_ptr<MessageBarController>> queue_;
  std::shared_ptr<MessageBarController> current_;
  bool held_ = false;
};

// The kinds of routes a video-pausing observer tells apart.
enum class DialogKind { dialog, heroDialog, modalSheet };

struct DialogOptions {
  DialogOptions() =
      default;  // a constructor keeps GCC 12 from destroying `= {}` arguments twice in coroutines
  DialogKind kind = DialogKind::dialog;
  bool barrierDismissible = true;  // a click outside the dialog (or Escape) closes it without a value
  bool framed = true;              // false: the content draws its own surface (the toolkit's dialogs)
  // The layer fades in when pushed and out when closed over this long, along an ease-in-out curve (the
  // hero dialog's transition); zero: it comes and goes at once. While it fades out it takes no input.
  std::chrono::milliseconds fade{0};
  bool fadeIn = true;  // false: the caller brings the layer in itself (a picture flying into it)
};

class DialogRoute : public std::enable_shared_from_this<DialogRoute> {
 public:
  // Gives the focus back where it was before the dialog opened (if that place still exists).
  using FocusMemory = std::function<void()>;
  // What closes the dialog on screen; `result` is handed on to result().
  using Closer = std::function<void(DialogRoute&, std::any result)>;

  // Closes the dialog with `result` (an empty value: without one). False when it was closed already.
  bool close(std::any result = {});
  [[nodiscard]] bool isOpen() const { return open_; }
  [[nodiscard]] DialogKind kind() const { return options_.kind; }
  [[nodiscard]] const DialogOptions& options() const { return options_; }
  // Completes with the value the dialog was closed with (empty when none).
  [[nodiscard]] async::Future<std::any> result() const { return promise_.future(); }
  // The open dialog of an OverlayHost that holds `widget`, or null (defined with the host).
  [[nodiscard]] static std::shared_ptr<DialogRoute> of(Gtk::Widget& widget);

  // Internal: made by the host.
  DialogRoute(Closer closer, DialogOptions options);
  DialogRoute(const DialogRoute&) = delete;
  DialogRoute& operator=(const DialogRoute&) = delete;

  // The host's own data for the dialog on screen.
  void* hostData = nullptr;
  // Runs once, at once, when the dialog closes (before result() completes for its waiters).
  std::function<void()> whenClosed;

 private:
  friend class DialogStack;
  Closer closer_;
  DialogOptions options_;
  bool open_ = false;
  FocusMemory previousFocus_;
  async::Promise<std::any> promise_;
};

class DialogStack {
 public:
  DialogStack() = default;
  // Every dialog left completes without a value.
  ~DialogStack();
  DialogStack(const DialogStack&) = delete;
  DialogStack& operator=(const DialogStack&) = delete;

  // Opens `route` on top; `previousFocus` gives the focus back where it was (may be empty).
  void push(const std::shared_ptr<DialogRoute>& route, DialogRoute::FocusMemory previousFocus);
  // Takes `route` out of the stack and completes its result with `result`, giving the focus back (top)
  // or handing its memory to the dialog above. Null when it was not open.
  std::shared_ptr<DialogRoute> remove(DialogRoute& route, std::any result);

  [[nodiscard]] std::size_t size() const { return routes_.size(); }
  [[nodiscard]] std::shared_ptr<DialogRoute> top() const { return routes_.empty() ? nullptr : routes_.back(); }
  // Bottom to top.
  [[nodiscard]] const std::vector<std::shared_ptr<DialogRoute>>& routes() const { return routes_; }

 private:
  std::vector<std::shared_ptr<DialogRoute>> routes_;
};

}  // namespace murmel
