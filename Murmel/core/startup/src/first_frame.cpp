#include "murmel/startup/first_frame.h"

#include <optional>

#include "murmel/async/promise.h"

namespace murmel {
namespace {

// Only the UI thread arms, opens and waits.
std::optional<async::Promise<void>>& gate() {
  static std::optional<async::Promise<void>> promise;
  return promise;
}

}  // namespace

void armFirstFrameGate() {
  if (!gate()) gate().emplace();
}

void openFirstFrameGate() {
  if (gate()) gate()->setValue();
}

async::Task<void> afterFirstFrame() {
  if (!gate()) co_return;
  auto drawn = gate()->future();
  co_await std::move(drawn);
}

}  // namespace murmel
