#pragma once
// A private temporary folder for one test, removed with everything in it when the object goes.
//
//   testing::TempDir dir;
//   auto file = dir.path() / "prefs.json";

#include <filesystem>
#include <string_view>

namespace murmel::testing {

class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "murmel-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }
  [[nodiscard]] std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

 private:
  std::filesystem::path path_;
};

}  // namespace murmel::testing
