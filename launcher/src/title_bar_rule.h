#pragma once
// Which title bar the launcher's window gets. A plain title where the window manager draws decorations
// we trust (X11 other than GNOME Shell); a header bar everywhere else (GNOME Shell, Wayland).

namespace launcher {

enum class TitleBar { plainTitle, headerBar };

// `windowManagerName` may be null (unknown), which counts as a window manager other than GNOME Shell.
[[nodiscard]] TitleBar chooseTitleBar(bool hasScreen, bool isX11, const char* windowManagerName);

}  // namespace launcher
