/*
 * Builds the path of `.murmel` under HOME, or USERPROFILE when HOME is unset; an empty value
 * yields an empty path.
 */
#include "murmel/services/data_folder_path.h"

#include <cstdlib>

namespace murmel {

std::filesystem::path dataFolderPath() {
  const char* home = std::getenv("HOME");
  if (home == nullptr) home = std::getenv("USERPROFILE");
  if (home == nullptr || *home == '\0') return {};
  return std::filesystem::path(home) / ".murmel";
}

}  // namespace murmel
