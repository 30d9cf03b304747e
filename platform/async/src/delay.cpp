#include "murmel/async/delay.h"

namespace murmel::async {
namespace {

class DelayAwaiter {
 public:
  DelayAwaiter(Duration d, Clock& c) : duration(d), clock(&c) {}  // not an aggregate: see task.h

  Duration duration;
  Clock* clock;
  Timer timer;  // destroyed with the waiting frame: a cancelled wait never resumes it

  bool await_ready() const noexcept { return false; }
  template <typename P>
  void await_suspend(std::coroutine_handle<P> handle) {
    timer = clock->schedule(duration, [handle, root = detail::rootOf(handle)] { detail::resume(handle, root); });
  }
  void await_resume() const noexcept {}
};

}  // namespace

Task<void> delay(Duration duration, Clock& clock) { co_await DelayAwaiter(duration, clock); }

}  // namespace murmel::async
