#pragma once
// DialogService: modal dialogs above all pages, opened from notifiers and views alike.
//
//   auto* content = Gtk::manage(new ConfirmDialog());   // closes with DialogRoute::of(*button)->close(true)
//   std::optional<bool> ok = co_await container.read(dialogServiceProvider)->show<bool>(*content);
//
// The dialog opens at the call (not when the task is awaited). A click outside it, or Escape, closes it
// without a value (none). Opening a dialog before the root view is up is a programming error: the call
// throws std::logic_error (and the content is destroyed).

#include <any>
#include <memory>
#include <optional>

#include "murmel/async/promise.h"
#include "murmel/async/task.h"
#include "murmel/services/overlay_host.h"
#include "murmel/services/root_view_handle.h"
#include "murmel/state/providers.h"

namespace murmel {

class DialogService {
 public:
  explicit DialogService(RootViewHandle& root = rootViewHandle()) : root_(root) {}

  // What the dialog closes with: a T, or none when it closed without a value. A value of another type
  // fails the task (std::bad_any_cast).
  template <typename T>
  [[nodiscard]] async::Task<std::optional<T>> show(Gtk::Widget& child, DialogOptions options = {}) {
    return answer<T>(open(child, options)->result());
  }

  // Opens the dialog and hands back its route (to close it from outside).
  std::shared_ptr<DialogRoute> open(Gtk::Widget& child, DialogOptions options = {});

 private:
  template <typename T>
  static async::Task<std::optional<T>> answer(async::Future<std::any> result) {
    std::any value = co_await result;
    if (!value.has_value()) co_return std::nullopt;
    co_return std::any_cast<T>(std::move(value));
  }

  RootViewHandle& root_;
};

// "DialogServiceProvider": lives for the process.
extern const state::Provider<std::shared_ptr<DialogService>> dialogServiceProvider;

}  // namespace murmel
