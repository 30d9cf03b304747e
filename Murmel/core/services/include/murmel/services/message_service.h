#pragma once
// MessageService: one-line messages at the bottom of the window, from notifiers and views alike.
//
//   container.read(messageServiceProvider)->showText("Copied");
//
// Before the root view is up there is no window to show in: the message is dropped and nothing fails.

#include <memory>
#include <string>

#include "murmel/services/overlay_host.h"
#include "murmel/services/root_view_handle.h"
#include "murmel/state/providers.h"

namespace murmel {

class MessageService {
 public:
  explicit MessageService(RootViewHandle& root = rootViewHandle()) : root_(root) {}

  // Shows `bar` through the window's host; its controller, or null when there is no window yet.
  std::shared_ptr<MessageBarController> showSnackbar(MessageBar bar);
  // A bar with only the text, shown for the default 4 s.
  std::shared_ptr<MessageBarController> showText(std::string text);

 private:
  RootViewHandle& root_;
};

// "MessageServiceProvider": lives for the process.
extern const state::Provider<std::shared_ptr<MessageService>> messageServiceProvider;

}  // namespace murmel
