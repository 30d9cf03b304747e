#pragma once
// Opening the application library and calling its entry point in a guarded zone.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/entry_point.h"

namespace engine {

struct AppLibrary {
  MurmelAppEntry* entry = nullptr;  // null when loading failed
  std::string error;                // why loading failed; empty on success
};

// Opens the library and finds its entry point. The library stays loaded for the life of the process:
// widgets and signal handlers it creates may outlive any point where unloading would be safe.
[[nodiscard]] AppLibrary loadAppLibrary(const std::filesystem::path& path);

// Starts opening the library on a thread of its own, so that the loader's work (tens of thousands of
// relocations) runs while the toolkit starts. `loadAppLibrary` of the same path later finds it loaded,
// or waits for the loader to finish; a failure is reported there, as without the head start.
void preloadAppLibrary(const std::filesystem::path& path);

// The shared objects `path` needs, directly or through others, that the process has not loaded yet, each
// after the ones it needs itself (the order in which a loader finishes them): the paths where they were
// found in the folders the loader searches. One the search does not find is left out (the loader finds or
// reports it when `path` is opened).
[[nodiscard]] std::vector<std::filesystem::path> librariesToLoadFirst(const std::filesystem::path& path);

// Calls the entry point; an exception escaping it goes to the crash-report hook. Returns false then.
bool runEntryPoint(MurmelAppEntry* entry, Context& context) noexcept;

}  // namespace engine
