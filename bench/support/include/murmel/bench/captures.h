#pragma once
// Real captured service replies for the benchmarks, read once per process and kept padded for simdjson.
// The captures sit in testing/fixtures/real/ of the source tree; a missing file gives null so a
// benchmark can skip itself.

#include <simdjson.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace murmel::bench {

inline std::filesystem::path capturesDir() {
  const char* dir = std::getenv("MURMEL_SOURCE_DIR");
  const std::filesystem::path source = dir ? dir : MURMEL_BENCH_SOURCE_DIR;
  return source / "testing" / "fixtures" / "real" / "twscrape";
}

inline const simdjson::padded_string* loadCapture(const std::string& name) {
  static std::map<std::string, simdjson::padded_string> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    std::ifstream in(capturesDir() / name, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream text;
    text << in.rdbuf();
    it = cache.emplace(name, simdjson::padded_string(text.str())).first;
  }
  return &it->second;
}

}  // namespace murmel::bench
