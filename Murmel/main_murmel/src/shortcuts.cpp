/*
 * Turns a key press into an Intent. A fixed table pairs each key value with the Control and Shift
 * state it needs, and the lookup walks it from the top, returning the first match or nothing.
 */
#include "murmel/main/shortcuts.h"

#include <gdk/gdkkeysyms.h>

namespace murmel {

const std::vector<Shortcut>& defaultShortcuts() {
  static const std::vector<Shortcut> shortcuts{
      {GDK_KEY_Return, false, false, Intent::activate},
      {GDK_KEY_KP_Enter, false, false, Intent::activate},
      {GDK_KEY_space, false, false, Intent::activate},
      {GDK_KEY_Escape, false, false, Intent::dismiss},
      {GDK_KEY_Tab, false, false, Intent::nextFocus},
      {GDK_KEY_Tab, false, true, Intent::previousFocus},
      {GDK_KEY_Left, false, false, Intent::focusLeft},
      {GDK_KEY_Right, false, false, Intent::focusRight},
      {GDK_KEY_Down, false, false, Intent::focusDown},
      {GDK_KEY_Up, false, false, Intent::focusUp},
      {GDK_KEY_Up, true, false, Intent::scrollUpLine},
      {GDK_KEY_Down, true, false, Intent::scrollDownLine},
      {GDK_KEY_Left, true, false, Intent::scrollLeftLine},
      {GDK_KEY_Right, true, false, Intent::scrollRightLine},
      {GDK_KEY_Page_Up, false, false, Intent::scrollUpPage},
      {GDK_KEY_Page_Down, false, false, Intent::scrollDownPage},
  };
  return shortcuts;
}

std::optional<Intent> intentFor(guint keyval, guint modifiers) {
  // Shift+Tab arrives as ISO_Left_Tab.
  if (keyval == GDK_KEY_ISO_Left_Tab) keyval = GDK_KEY_Tab;
  // The other modifier bits, Alt or Caps Lock for instance, are dropped here, so Alt+Left still
  // matches the plain Left row.
  const bool control = (modifiers & GDK_CONTROL_MASK) != 0;
  const bool shift = (modifiers & GDK_SHIFT_MASK) != 0;
  for (const Shortcut& shortcut : defaultShortcuts()) {
    // Both flags must be equal, not merely present: Control+Shift+Up fits neither row for Up and
    // gives no intent.
    if (shortcut.keyval == keyval && shortcut.control == control && shortcut.shift == shift) return shortcut.intent;
  }
  return std::nullopt;
}

}  // namespace murmel
