#pragma once
// The keys that press what has the keyboard focus, as they press a button: Enter (also the keypad's and
// the ISO one) and Space. For rows and other views that answer a tap and take the focus.

#include <gdk/gdkkeysyms.h>
#include <glib.h>

namespace ulo {

[[nodiscard]] inline bool isActivationKey(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      return true;
    default:
      return false;
  }
}

}  // namespace ulo
