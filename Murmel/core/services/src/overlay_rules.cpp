/*
 * Decides which message bar shows and which dialogs are open, leaving the drawing to callbacks and
 * to the caller. A bar goes from add() into the queue, becomes current_ in showNext() and ends
 * through close(), which reports the reason and brings up the next one. hold() and release() pause
 * that flow. Dialogs lie in a stack where remove() may take one from the middle, so the memory of
 * who had the focus is passed along.
 */
#include "murmel/services/overlay_rules.h"

#include <algorithm>
#include <utility>

namespace murmel {

// --- MessageBarController -------------------------------------------------------------------------------

MessageBarController::MessageBarController(MessageBarQueue& queue, std::weak_ptr<void> queueAlive, MessageBar bar)
    : queue_(&queue), queueAlive_(std::move(queueAlive)), bar_(std::move(bar)) {}

void MessageBarController::close() {
  if (closed_ || queueAlive_.expired()) return;
  queue_->close(*this, showing_ ? MessageBarClosedReason::hide : MessageBarClosedReason::remove);
}

// The first reason wins: closed_ is set before the promise is fulfilled, so whoever waits on the
// promise already finds the bar closed.
void MessageBarController::finish(MessageBarClosedReason reason) {
  if (closed_) return;
  showing_ = false;
  closed_ = reason;
  timer_.cancel();
  promise_.setValue(reason);
}

// --- MessageBarQueue ------------------------------------------------------------------------------------

MessageBarQueue::MessageBarQueue(View view) : view_(std::move(view)) {}

MessageBarQueue::~MessageBarQueue() {
  // Goes first, so that a controller still held elsewhere, or used by code reacting to finish(),
  // no longer calls into the queue.
  alive_.reset();
  if (current_) current_->finish(MessageBarClosedReason::dismiss);
  for (auto& queued : queue_) queued->finish(MessageBarClosedReason::dismiss);
}

std::shared_ptr<MessageBarController> MessageBarQueue::add(MessageBar bar) {
  auto controller = std::make_shared<MessageBarController>(*this, alive_, std::move(bar));
  queue_.push_back(controller);
  if (!current_) showNext();
  return controller;
}

void MessageBarQueue::showNext() {
  if (held_) return;
  if (queue_.empty()) {
    if (view_.empty) view_.empty();
    return;
  }
  current_ = queue_.front();
  queue_.pop_front();
  MessageBarController& controller = *current_;
  controller.showing_ = true;
  if (view_.show) view_.show(controller);
  std::weak_ptr<MessageBarController> weak = current_;
  controller.timer_ = async::defaultClock().schedule(controller.bar().duration, [this, weak] {
    if (auto shown = weak.lock(); shown && !shown->isClosed()) close(*shown, MessageBarClosedReason::timeout);
  });
}

void MessageBarQueue::hold() {
  if (held_) return;
  held_ = true;
  if (!current_) return;
  auto waiting = std::move(current_);
  waiting->timer_.cancel();
  waiting->showing_ = false;
  if (view_.hide) view_.hide(*waiting);
  // Back at the front, so it is the first to show after release(). showNext() then starts a new
  // timer with the full duration: a 4-second bar held after 3 seconds gets 4 more.
  queue_.push_front(std::move(waiting));
}

void MessageBarQueue::release() {
  if (!held_) return;
  held_ = false;
  if (!current_) showNext();
}

std::vector<std::shared_ptr<MessageBarController>> MessageBarQueue::all() const {
  std::vector<std::shared_ptr<MessageBarController>> out;
  if (current_) out.push_back(current_);
  out.insert(out.end(), queue_.begin(), queue_.end());
  return out;
}

void MessageBarQueue::pressAction(MessageBarController& controller) {
  if (controller.isClosed() || current_.get() != &controller) return;
  // Keeps the controller alive through the action, which may close this bar and so drop the
  // queue's reference.
  auto keep = current_;
  // The action runs first (it may open a dialog), then the bar goes.
  if (controller.bar().action && controller.bar().action->onPressed) controller.bar().action->onPressed();
  // If the action led to hold(), the bar is back in queue_ and close() takes it from there without
  // a second hide.
  if (!controller.isClosed()) close(controller, MessageBarClosedReason::action);
}

void MessageBarQueue::close(MessageBarController& controller, MessageBarClosedReason reason) {
  if (current_.get() == &controller) {
    // Moved out before the callbacks run, so current_ is already empty while finish() still has a
    // live controller.
    auto closing = std::move(current_);
    if (view_.hide) view_.hide(*closing);
    closing->finish(reason);
    showNext();
    return;
  }
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->get() == &controller) {
      auto closing = *it;
      queue_.erase(it);
      closing->finish(reason);
      return;
    }
  }
}

// --- DialogRoute ----------------------------------------------------------------------------------------

DialogRoute::DialogRoute(Closer closer, DialogOptions options) : closer_(std::move(closer)), options_(options) {}

bool DialogRoute::close(std::any result) {
  if (!isOpen()) return false;
  if (closer_) closer_(*this, std::move(result));
  return true;
}

// --- DialogStack ----------------------------------------------------------------------------------------

DialogStack::~DialogStack() {
  for (auto& route : routes_) {
    route->open_ = false;
    if (auto closed = std::exchange(route->whenClosed, nullptr)) closed();
    route->promise_.setValue(std::any());
  }
}

void DialogStack::push(const std::shared_ptr<DialogRoute>& route, DialogRoute::FocusMemory previousFocus) {
  route->open_ = true;
  route->previousFocus_ = std::move(previousFocus);
  routes_.push_back(route);
}

std::shared_ptr<DialogRoute> DialogStack::remove(DialogRoute& route, std::any result) {
  auto it = std::find_if(routes_.begin(), routes_.end(), [&](const auto& r) { return r.get() == &route; });
  if (it == routes_.end()) return nullptr;
  auto closing = *it;
  const bool wasTop = std::next(it) == routes_.end();
  DialogRoute* above = wasTop ? nullptr : std::next(it)->get();
  routes_.erase(it);
  closing->open_ = false;
  DialogRoute::FocusMemory focus = std::move(closing->previousFocus_);
  closing->previousFocus_ = nullptr;
  // With A, B and C stacked, closing B hands B's memory to C, so closing C later puts the focus
  // where it was before B opened.
  if (focus) {
    if (wasTop) {
      focus();
    } else {
      // The dialog above had taken the focus from this one; it gives it back where this one took it.
      above->previousFocus_ = std::move(focus);
    }
  }
  // By now the route is off the stack and the focus is settled, so the callback and whoever waits
  // on the promise see the finished state.
  if (auto closed = std::exchange(closing->whenClosed, nullptr)) closed();
  closing->promise_.setValue(std::move(result));
  return closing;
}

}  // namespace murmel
