#pragma once
// Display-test helpers for windows of other processes under Xvfb. Waits are bounded by a timeout and
// end as soon as what they wait for happens.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace murmel::testing::xvfb {

struct WindowGeometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The visible windows whose title matches the regular expression `namePattern` (xdotool's rules).
[[nodiscard]] std::vector<std::string> findWindows(const std::string& namePattern);

// Waits until a visible window whose title matches `namePattern` exists; its id, or none on time-out.
[[nodiscard]] std::optional<std::string> waitForWindow(
    const std::string& namePattern, std::chrono::seconds timeout = std::chrono::seconds(30));

[[nodiscard]] std::optional<WindowGeometry> windowGeometry(const std::string& windowId);
[[nodiscard]] std::optional<std::string> windowTitle(const std::string& windowId);

// Saves the whole screen as <build>/test-artifacts/<name>.png and returns the path; none on failure.
[[nodiscard]] std::optional<std::filesystem::path> screenshot(const std::string& name);
// The same, returning the PNG this capture took (read before another process can replace the file).
[[nodiscard]] std::optional<std::string> screenshotPng(const std::string& name);

// Waits until `file` exists (it should be renamed into place whole); false on time-out.
[[nodiscard]] bool waitForFile(const std::filesystem::path& file,
                               std::chrono::seconds timeout = std::chrono::seconds(30));

}  // namespace murmel::testing::xvfb
