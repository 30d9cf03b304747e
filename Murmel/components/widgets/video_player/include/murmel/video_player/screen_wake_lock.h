#pragma once
// Keeps the screen on while a video plays, through the desktop portal's Inhibit call (idle inhibition).
// Asynchronous; without a portal (or a session bus) it does nothing.

#include <memory>

namespace murmel {

class ScreenWakeLock {
 public:
  virtual ~ScreenWakeLock() = default;
  virtual void enable() = 0;
  virtual void disable() = 0;
  [[nodiscard]] virtual bool enabled() const = 0;
};

[[nodiscard]] std::shared_ptr<ScreenWakeLock> createPortalWakeLock();

}  // namespace murmel
