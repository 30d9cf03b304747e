/*
 * Turns the current GLib main context by hand: one helper drains ready work without blocking, the
 * other sleeps between checks of a predicate. Both cap their iterations, so work that keeps
 * reposting itself cannot spin forever.
 */
#include "murmel/testing/main_loop.h"

#include <glib.h>

#include "murmel/async/main_context.h"

namespace murmel::testing {

int runUntilIdle(int maxIterations) {
  auto context = async::ContextRef::current();
  int turns = 0;
  while (turns < maxIterations && g_main_context_iteration(context.get(), FALSE)) ++turns;
  return turns;
}

bool runUntil(const std::function<bool()>& done, int maxIterations) {
  auto context = async::ContextRef::current();
  bool timedOut = false;
  // Safety net only: wakes a blocked iteration so a broken test fails instead of hanging.
  GSource* guard = g_timeout_source_new_seconds(static_cast<guint>(kWallLimit.count()));
  g_source_set_callback(
      guard,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &timedOut, nullptr);
  g_source_attach(guard, context.get());
  int turns = 0;
  // Checked before the first turn, so a condition that already holds returns true without
  // dispatching anything.
  bool result = done();
  while (!result && !timedOut && turns < maxIterations) {
    g_main_context_iteration(context.get(), TRUE);
    ++turns;
    result = done();
  }
  // Our own reference keeps this pointer valid even if the guard has fired and removed itself.
  g_source_destroy(guard);
  g_source_unref(guard);
  return result;
}

}  // namespace murmel::testing
