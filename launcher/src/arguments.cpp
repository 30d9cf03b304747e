/*
 * Duplicates the strings after argv[0]; without any, g_new0 supplies the lone terminating null.
 */
#include "arguments.h"

namespace launcher {

gchar** copyArgumentsWithoutProgramName(gchar** argv) {
  if (argv == nullptr || argv[0] == nullptr) return g_new0(gchar*, 1);
  return g_strdupv(argv + 1);
}

}  // namespace launcher
