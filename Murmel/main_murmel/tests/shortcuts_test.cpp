/*
 * Checks a table of key presses against the intents intentFor returns, then pins the number of
 * default shortcuts.
 */
#include "murmel/main/shortcuts.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

namespace murmel {
namespace {

TEST(Shortcuts, KeysMapToTheirIntentsWhateverNumLockSays) {
  struct Case {
    guint keyval;
    guint modifiers;
    std::optional<Intent> intent;
  };
  // GDK_MOD2_MASK, usually Num Lock, must not change a result, but Control and Shift must: Up
  // moves the focus, Control+Up scrolls a line, Shift+Up gives nothing. GDK usually reports
  // Shift+Tab as ISO_Left_Tab, hence that keyval.
  const std::vector<Case> cases{
      {GDK_KEY_Return, 0, Intent::activate},
      {GDK_KEY_KP_Enter, GDK_MOD2_MASK, Intent::activate},
      {GDK_KEY_space, 0, Intent::activate},
      {GDK_KEY_Escape, 0, Intent::dismiss},
      {GDK_KEY_Tab, 0, Intent::nextFocus},
      {GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK, Intent::previousFocus},
      {GDK_KEY_Left, 0, Intent::focusLeft},
      {GDK_KEY_Right, GDK_MOD2_MASK, Intent::focusRight},
      {GDK_KEY_Down, 0, Intent::focusDown},
      {GDK_KEY_Up, 0, Intent::focusUp},
      {GDK_KEY_Up, GDK_CONTROL_MASK, Intent::scrollUpLine},
      {GDK_KEY_Down, GDK_CONTROL_MASK | GDK_MOD2_MASK, Intent::scrollDownLine},
      {GDK_KEY_Left, GDK_CONTROL_MASK, Intent::scrollLeftLine},
      {GDK_KEY_Right, GDK_CONTROL_MASK, Intent::scrollRightLine},
      {GDK_KEY_Page_Up, 0, Intent::scrollUpPage},
      {GDK_KEY_Page_Down, 0, Intent::scrollDownPage},
      {GDK_KEY_Up, GDK_SHIFT_MASK, std::nullopt},
      {GDK_KEY_Escape, GDK_CONTROL_MASK, std::nullopt},
      {GDK_KEY_a, 0, std::nullopt},
  };
  // Printing the keyval and modifiers tells which row failed, as all rows share this line.
  for (const auto& c : cases) EXPECT_EQ(intentFor(c.keyval, c.modifiers), c.intent) << c.keyval << " " << c.modifiers;
  // Equals the 16 rows above that expect an intent; an added shortcut changes this count.
  EXPECT_EQ(defaultShortcuts().size(), 16u);
}

}  // namespace
}  // namespace murmel
