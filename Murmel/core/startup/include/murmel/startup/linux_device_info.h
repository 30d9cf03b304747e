#pragma once
// Reading the Linux system's facts from os-release (/etc/os-release, else /usr/lib/os-release).

#include <filesystem>
#include <string_view>

#include "murmel/startup/app_globals.h"

namespace murmel {

// The fields of an os-release text; quotes and escapes are undone, unknown keys ignored.
[[nodiscard]] LinuxDeviceInfo parseOsRelease(std::string_view text);
// The system's os-release; "Linux" as the name and pretty name when none can be read.
[[nodiscard]] LinuxDeviceInfo readLinuxDeviceInfo(const std::filesystem::path& etc = "/etc/os-release",
                                                  const std::filesystem::path& lib = "/usr/lib/os-release");

}  // namespace murmel
