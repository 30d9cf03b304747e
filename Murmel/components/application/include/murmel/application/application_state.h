#pragma once
// Whether the application initialisation has run. Moves once, from uninitialized to initialized; the
// router keeps every navigation on the splash page until then.

#include <ostream>
#include <string>

#include "murmel/state/providers.h"

namespace murmel {

enum class ApplicationState { uninitialized, initialized };

// "ApplicationState.uninitialized", "ApplicationState.initialized"
[[nodiscard]] std::string toString(ApplicationState state);
std::ostream& operator<<(std::ostream& out, ApplicationState state);

// "ApplicationStateProvider": starts uninitialized; lives for the process.
extern const state::StateProvider<ApplicationState> applicationStateProvider;

}  // namespace murmel
