/*
 * Locates the application library and assets relative to the executable, not the working
 * directory, and copies the arguments for the entry point.
 */
#include "engine/project.h"

#include <cstdlib>
#include <system_error>

namespace engine {

Project::Project(std::filesystem::path appLibrary, std::filesystem::path assets)
    : appLibrary_(std::move(appLibrary)), assets_(std::move(assets)) {}

Project Project::fromExecutable() {
  const std::filesystem::path dir = executableDirectory();
  std::filesystem::path library = dir / "lib" / "libapp_library.so";
  // An empty variable counts as unset. Only the library moves; the assets stay beside the
  // executable.
  if (const char* override = std::getenv(kAppLibraryVariable); override != nullptr && *override != '\0') {
    library = override;
  }
  return Project(std::move(library), dir / "assets");
}

void Project::setArguments(const char* const* nullTerminated) {
  arguments_.clear();
  // A null vector leaves the list empty; {"a", "b", null} yields two arguments.
  for (const char* const* arg = nullTerminated; arg != nullptr && *arg != nullptr; ++arg) {
    arguments_.emplace_back(*arg);
  }
}

std::filesystem::path executableDirectory() {
  std::error_code error;
  // The error_code overload reports failure without throwing, which allows the fallback.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || exe.empty()) return std::filesystem::current_path();
  return exe.parent_path();
}

}  // namespace engine
