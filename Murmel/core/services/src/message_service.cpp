#include "murmel/services/message_service.h"

namespace murmel {

std::shared_ptr<MessageBarController> MessageService::showSnackbar(MessageBar bar) {
  OverlayHost* host = root_.overlay();
  if (host == nullptr) return nullptr;  // no window yet: nothing to show in, and nothing to report
  return host->showMessageBar(std::move(bar));
}

std::shared_ptr<MessageBarController> MessageService::showText(std::string text) {
  return showSnackbar(MessageBar(std::move(text)));
}

const state::Provider<std::shared_ptr<MessageService>> messageServiceProvider(
    [](state::Ref&) { return std::make_shared<MessageService>(); }, {.name = "MessageServiceProvider"});

}  // namespace murmel
