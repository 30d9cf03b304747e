#pragma once
// The application initialisation the splash page starts: device information, connectivity and the
// restore of a stored session run together (and, with a stored session, the session's web-API client is
// prepared beside them, so the first timeline need not wait for it); then the application counts as
// initialised and goes home (signed in) or to the desktop sign-in page, with a fade.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "murmel/async/task.h"
#include "murmel/state/providers.h"
#include "ulo/misc/logger_mixin.h"

namespace murmel {

// How often views that react to becoming visible (video autoplay) check their visibility.
[[nodiscard]] std::chrono::milliseconds visibilityUpdateInterval();
void setVisibilityUpdateInterval(std::chrono::milliseconds interval);

class Application : public ulo::LoggerMixin {
 public:
  explicit Application(state::Ref& ref) : ref_(ref) {}

  // Completes once the first navigation is issued. `redirect` is the splash route's query parameter:
  // a location other than the text "null" sends a signed-in start to "/a" (sliding) instead of home.
  async::Task<void> initialize(std::optional<std::string> redirect);

 private:
  state::Ref& ref_;
};

// "ApplicationProvider": the one Application of the process.
extern const state::Provider<std::shared_ptr<Application>> applicationProvider;

}  // namespace murmel
