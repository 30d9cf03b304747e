#pragma once
// The pointer as a person's mouse moves and presses it: input made by the X server itself (XTest), which
// sends it to whatever window lies under the pointer, grabs and all. For display tests under Xvfb;
// gtk_test.h clicks widgets with it.

namespace murmel::testing::xvfb {

// Moves the pointer to (x, y) of the screen; false without a display.
bool movePointer(int x, int y);
// Presses or releases pointer button `button` (1 the left) where the pointer is; false without a display.
bool pointerButton(unsigned button, bool press);

}  // namespace murmel::testing::xvfb
