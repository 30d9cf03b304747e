#include "murmel/testing/pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace murmel::testing::xvfb {
namespace {

// A connection of its own: what it sends reaches the server at once, whoever else talks to it.
Display* connection() {
  static Display* display = XOpenDisplay(nullptr);
  return display;
}

}  // namespace

bool movePointer(int x, int y) {
  Display* display = connection();
  if (display == nullptr) return false;
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XSync(display, False);
  return true;
}

bool pointerButton(unsigned button, bool press) {
  Display* display = connection();
  if (display == nullptr) return false;
  XTestFakeButtonEvent(display, button, press ? True : False, CurrentTime);
  XSync(display, False);
  return true;
}

}  // namespace murmel::testing::xvfb
