/*
 * Exports the C-linkage entry point, which marks a milestone before starting Murmel.
 */
#include "engine/entry_point.h"
#include "murmel/main/murmel_app.h"
#include "murmel/startup/startup_trace.h"

extern "C" void murmel_app_entry(engine::Context& context) {
  murmel::markStartupMilestone("entry point");
  murmel::startMurmel(context);
}
