// The preference file, as found in the data folder at start: any content loads, every value reads with
// every getter (a wrong type reads as absent and never throws), and after a change the file is written
// and loads again with every key it had. Only a file that is not a JSON object is set aside: one that a
// second parser (Boost.JSON, which holds any number) takes for an object loads with all its keys.

#include <glib.h>

#include <boost/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "murmel/prefs/preference_store.h"
#include "murmel/testing/temp_dir.h"

namespace {

namespace prefs = murmel::prefs;

template <class Get>
void readAs(Get&& get) {
  (void)get();
}

void readEvery(const prefs::PreferenceStore& store) {
  for (const auto& key : store.keys()) {
    if (!store.contains(key)) std::abort();
    readAs([&] { return store.getString(key); });
    readAs([&] { return store.getInt(key); });
    readAs([&] { return store.getBool(key); });
    readAs([&] { return store.getStringList(key); });
  }
}

// Whether Boost.JSON takes `text` for an object, and its keys then.
std::optional<std::vector<std::string>> objectKeys(std::string_view text) {
  boost::json::parse_options options;
  options.max_depth = 1000;  // below the store's own parser's limit
  boost::json::error_code error;
  const boost::json::value value = boost::json::parse(text, error, {}, options);
  if (error || !value.is_object()) return std::nullopt;
  std::vector<std::string> keys;
  for (const auto& member : value.get_object()) keys.emplace_back(member.key());
  return keys;
}

bool setAside(const std::filesystem::path& file) {
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    if (entry.path().filename().string().starts_with(file.filename().string() + ".corrupt-")) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const murmel::testing::TempDir dir("murmel-fuzz-prefs");
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(entry);
  const auto file = dir / "preferences.json";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::vector<std::string> keys;
  {
    auto store = prefs::PreferenceStore::load(file);
    readEvery(*store);
    keys = store->keys();
    const auto object = objectKeys(std::string_view(reinterpret_cast<const char*>(data), size));
    if (object) {
      if (setAside(file)) std::abort();  // an object taken for a broken file: every setting lost
      for (const auto& key : *object) {
        if (!store->contains(key)) std::abort();
      }
    }
    store->setString("fuzz.marker", "written");
    store->flush();
  }
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  auto again = prefs::PreferenceStore::load(file);
  readEvery(*again);
  if (again->getString("fuzz.marker") != "written") std::abort();
  for (const auto& key : keys) {
    if (!again->contains(key)) std::abort();
  }
  return 0;
}
