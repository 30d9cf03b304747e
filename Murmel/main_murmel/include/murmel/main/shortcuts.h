#pragma once
// The keyboard shortcuts of the application: every entry also fires on key repeat, and Num Lock is
// ignored. Activation (Enter, keypad Enter, Space) and Tab / Shift+Tab focus moves are what GTK's
// widgets do themselves; the root view acts on the rest (dismissing, moving the focus with the arrows
// outside text fields, and scrolling by a line or a page). Game-pad buttons do not reach a desktop
// window, so the game-pad's activate entry has no key here.

#include <gdk/gdk.h>

#include <optional>
#include <vector>

namespace murmel {

enum class Intent {
  activate,
  dismiss,
  nextFocus,
  previousFocus,
  focusLeft,
  focusRight,
  focusDown,
  focusUp,
  scrollUpLine,
  scrollDownLine,
  scrollLeftLine,
  scrollRightLine,
  scrollUpPage,
  scrollDownPage,
};

struct Shortcut {
  guint keyval;
  bool control = false;
  bool shift = false;
  Intent intent;
};

[[nodiscard]] const std::vector<Shortcut>& defaultShortcuts();

// The intent of a key press, or none. Only Control and Shift count among the modifiers.
[[nodiscard]] std::optional<Intent> intentFor(guint keyval, guint modifiers);

}  // namespace murmel
