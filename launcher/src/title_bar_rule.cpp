/*
 * Settles screen and backend first, so the name counts only on X11; it must match exactly, case
 * included.
 */
#include "title_bar_rule.h"

#include <string_view>

namespace launcher {

TitleBar chooseTitleBar(bool hasScreen, bool isX11, const char* windowManagerName) {
  if (!hasScreen || !isX11) return TitleBar::headerBar;
  if (windowManagerName != nullptr && std::string_view(windowManagerName) == "GNOME Shell") {
    return TitleBar::headerBar;
  }
  return TitleBar::plainTitle;
}

}  // namespace launcher
