#pragma once

#include <glib.h>

namespace launcher {

// A newly allocated, null-terminated copy of `argv` without the program name (free with g_strfreev).
// An empty vector when there are no arguments, or no vector at all.
[[nodiscard]] gchar** copyArgumentsWithoutProgramName(gchar** argv);

}  // namespace launcher
