#include "engine/app_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace engine {
namespace {

std::filesystem::path envPath(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Paths compared as files: the loader's folders and the build's may name one file two ways.
std::vector<std::filesystem::path> canonical(const std::vector<std::filesystem::path>& paths) {
  std::vector<std::filesystem::path> result;
  for (const auto& path : paths) result.push_back(std::filesystem::canonical(path));
  return result;
}

TEST(LibrariesToLoadFirst, EachComesAfterWhatItNeedsAndWhatIsLoadedIsLeftOut) {
  const auto top = envPath("MURMEL_CHAIN_TOP");
  const auto middle = std::filesystem::canonical(envPath("MURMEL_CHAIN_MIDDLE"));
  const auto leaf = std::filesystem::canonical(envPath("MURMEL_CHAIN_LEAF"));
  ASSERT_FALSE(top.empty());

  // The C and C++ libraries the chain needs are the test's own: only the chain's two are left.
  EXPECT_EQ(canonical(librariesToLoadFirst(top)), (std::vector{leaf, middle}));

  void* handle = dlopen(leaf.c_str(), RTLD_LAZY | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  EXPECT_EQ(canonical(librariesToLoadFirst(top)), (std::vector{middle}));
  dlclose(handle);
}

TEST(LibrariesToLoadFirst, NothingForAFileThatIsNotASharedObject) {
  const auto folder = std::filesystem::temp_directory_path() / "murmel-app-library-test";
  std::filesystem::create_directories(folder);
  const auto text = folder / "libnot_elf.so";
  std::ofstream(text) << "not a shared object, but long enough to hold an ELF header's worth of bytes\n";
  const auto truncated = folder / "libtruncated.so";
  {
    std::ifstream in(envPath("MURMEL_CHAIN_TOP"), std::ios::binary);
    std::vector<char> head(100);  // the ELF header, the program headers cut off
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(truncated, std::ios::binary).write(head.data(), static_cast<std::streamsize>(head.size()));
  }
  for (const auto& path : {text, truncated, folder / "missing.so"}) {
    EXPECT_TRUE(librariesToLoadFirst(path).empty()) << path;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace engine
