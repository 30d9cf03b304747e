/*
 * Turns os-release text into a LinuxDeviceInfo. The first of two candidate files that opens is
 * read whole, then parsed line by line, each value being unquoted before it is stored under its
 * key.
 */
#include "murmel/startup/linux_device_info.h"

#include <fstream>
#include <sstream>
#include <string>

namespace murmel {
namespace {

// A value as os-release writes it: bare, or in double or single quotes with backslash escapes.
std::string unquote(std::string_view raw) {
  // The size check keeps a lone quote character from counting as both ends of a pair.
  if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front()) {
    raw = raw.substr(1, raw.size() - 2);
  }
  std::string value;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // The character after a backslash is taken literally, so `\$5` gives `$5`; a backslash at the
    // very end has nothing to escape and is kept.
    if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
    value += raw[i];
  }
  return value;
}

}  // namespace

LinuxDeviceInfo parseOsRelease(std::string_view text) {
  LinuxDeviceInfo info;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    // Only the first '=' splits the line, so `NAME="a=b"` gives the value `a=b`. When a key is
    // repeated, its last line wins.
    const auto eq = line.find('=');
    if (line.empty() || line.front() == '#' || eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    std::string value = unquote(std::string_view(line).substr(eq + 1));
    if (key == "NAME") info.name = std::move(value);
    else if (key == "VERSION") info.version = std::move(value);
    else if (key == "ID") info.id = std::move(value);
    else if (key == "VERSION_ID") info.versionId = std::move(value);
    else if (key == "PRETTY_NAME") info.prettyName = std::move(value);
  }
  return info;
}

LinuxDeviceInfo readLinuxDeviceInfo(const std::filesystem::path& etc, const std::filesystem::path& lib) {
  for (const auto& file : {etc, lib}) {
    std::ifstream in(file);
    if (!in) continue;
    std::stringstream text;
    text << in.rdbuf();
    return parseOsRelease(text.str());
  }
  // Reached only when neither file opens; one that opens but lacks some keys does not get these
  // values.
  return LinuxDeviceInfo{"Linux", "", "linux", "", "Linux"};
}

}  // namespace murmel
