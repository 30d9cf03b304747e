/*
 * Keeps the process-wide start-up state in one object built on first use, and takes the
 * version-check notifier's first value from it.
 */
#include "murmel/startup/app_globals.h"

#include "murmel/startup/check_version.h"

namespace murmel {

AppGlobals& appGlobals() {
  static AppGlobals globals;
  return globals;
}

void initIsCheckVersion() { appGlobals().isCheckVersion = false; }

// Reads the flag once, at construction; a later change to `isCheckVersion` does not reach an
// existing notifier.
MacCheckVersionNotifier::MacCheckVersionNotifier() : StateNotifier(!appGlobals().isCheckVersion) {}

const state::StateNotifierProvider<MacCheckVersionNotifier> macCheckVersionNotifierProvider(
    [](state::Ref&) { return std::make_unique<MacCheckVersionNotifier>(); },
    {.name = "MacCheckVersionNotifierProvider"});

}  // namespace murmel
