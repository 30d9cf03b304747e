/*
 * Locates the fixture folders under one source root, reads files whole as bytes, and flattens a
 * timeline's instructions into a single entry list.
 */
#include "model_test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tarvix::test {

namespace {
std::filesystem::path sourceDir() {
  // The environment variable wins over the path compiled in, so the built tests can run against a
  // tree elsewhere.
  const char* dir = std::getenv("MURMEL_SOURCE_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::path(MURMEL_TEST_SOURCE_DIR);
}
}  // namespace

std::filesystem::path fixtureDir() { return sourceDir() / "tarvix_generated" / "model" / "tests" / "fixtures"; }

std::filesystem::path realCapturesDir() { return sourceDir() / "testing" / "fixtures" / "real"; }

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}


std::vector<TimelineAddEntry> entriesOf(const Timeline& timeline) {
  std::vector<TimelineAddEntry> out;
  for (const auto& instruction : timeline.instructions) {
    if (const auto* add = instruction.as<TimelineAddEntries>()) out.insert(out.end(), add->entries.begin(), add->entries.end());
    // A replace instruction carries a single entry, which is dereferenced unchecked and must be
    // present.
    if (const auto* replace = instruction.as<TimelineReplaceEntry>()) out.push_back(*replace->entry);
  }
  return out;
}

}  // namespace tarvix::test
