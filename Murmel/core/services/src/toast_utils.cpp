/*
 * Forwards toasts and the loading notice to the current overlay host; without one the calls do
 * nothing.
 */
#include "murmel/services/toast_utils.h"

#include "murmel/services/overlay_host.h"
#include "murmel/services/root_view_handle.h"

namespace murmel {

void ToastUtils::showInfoToast(const std::string& text) {
  if (OverlayHost* host = rootViewHandle().overlay()) host->showToast(text);
}

void ToastUtils::showLoading(const std::string& text) {
  if (OverlayHost* host = rootViewHandle().overlay()) host->showLoading(text);
}

async::Task<void> ToastUtils::closeShowLoading() {
  if (OverlayHost* host = rootViewHandle().overlay()) host->closeLoading();
  // The closing call has been made by now, so the task has nothing left to do.
  return async::ready();
}

}  // namespace murmel
