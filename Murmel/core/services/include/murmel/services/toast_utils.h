#pragma once
// Toasts and the loading overlay of the window (see OverlayHost), for code that has no provider at hand.
// Without a window they do nothing.
//
//   ToastUtils::showLoading("");            // "loading..."
//   ... work ...
//   co_await ToastUtils::closeShowLoading();

#include <string>

#include "murmel/async/task.h"

namespace murmel {

class ToastUtils {
 public:
  ToastUtils() = delete;

  // A short toast with the text, for the default 2 s.
  static void showInfoToast(const std::string& text);
  // The loading overlay, with "loading..." for an empty text.
  static void showLoading(const std::string& text);
  // Closes the latest loading overlay now; the task is already complete.
  static async::Task<void> closeShowLoading();
};

}  // namespace murmel
