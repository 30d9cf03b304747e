#pragma once
// The window's first frame, for start-up work that can wait until it is drawn (leaving the splash page
// for the next page, whose layout would double the first frame's cost). The start-up arms the gate before
// it builds the UI and opens it on the first draw, or after `kFirstFrameWait` at the latest (a window that
// is not drawn at all). Where nobody armed it (tests, tools), waiting ends at once.

#include <chrono>

#include "murmel/async/task.h"

namespace murmel {

inline constexpr std::chrono::milliseconds kFirstFrameWait{500};

void armFirstFrameGate();
void openFirstFrameGate();

// Completes once the gate is open, or at once when it was never armed.
async::Task<void> afterFirstFrame();

}  // namespace murmel
