#pragma once
// What the engine starts: the application library, its assets and the arguments handed to its entry point.

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

class Project {
 public:
  // Overrides the application library's location (tests load a stand-in library this way).
  static constexpr const char* kAppLibraryVariable = "MURMEL_APP_LIBRARY";

  // The default layout beside the running executable: lib/libapp_library.so and assets/.
  [[nodiscard]] static Project fromExecutable();

  Project(std::filesystem::path appLibrary, std::filesystem::path assets);

  [[nodiscard]] const std::filesystem::path& appLibraryPath() const { return appLibrary_; }
  [[nodiscard]] const std::filesystem::path& assetsPath() const { return assets_; }

  void setArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
  // From a null-terminated vector as GLib hands it over; null means no arguments.
  void setArguments(const char* const* nullTerminated);
  [[nodiscard]] const std::vector<std::string>& arguments() const { return arguments_; }

 private:
  std::filesystem::path appLibrary_;
  std::filesystem::path assets_;
  std::vector<std::string> arguments_;
};

// The folder of the running executable (from /proc/self/exe); the current folder when that cannot be read.
[[nodiscard]] std::filesystem::path executableDirectory();

}  // namespace engine
