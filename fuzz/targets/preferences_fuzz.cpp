// The preference file, as found in the data folder at start: any content loads (a file that is not a
// JSON object is set aside), every value reads with every getter (a wrong type reads as absent and
// never throws), and after a change the file is written and loads again with every key it had.

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
