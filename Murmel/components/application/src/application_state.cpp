/*
 * Defines the start-up flag, which begins uninitialized, and its text form, which the stream
 * operator reuses.
 */
#include "murmel/application/application_state.h"

namespace murmel {

std::string toString(ApplicationState state) {
  // Two states only; a third would print as uninitialized here.
  return state == ApplicationState::initialized ? "ApplicationState.initialized" : "ApplicationState.uninitialized";
}

std::ostream& operator<<(std::ostream& out, ApplicationState state) { return out << toString(state); }

const state::StateProvider<ApplicationState> applicationStateProvider(
    [](state::Ref&) { return ApplicationState::uninitialized; }, {.name = "ApplicationStateProvider"});

}  // namespace murmel
