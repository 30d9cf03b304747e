/*
 * Runs Preferences against a store loaded from a temporary directory. Values written through a
 * view are read back through the same view, another view, the store itself or a second store
 * loaded from the same file. Most write futures are dropped, since the next read sees the new
 * value without waiting for the disk.
 */
#include "ulo/misc/preferences.h"

#include <gtest/gtest.h>

#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"

namespace ulo {
namespace {

using murmel::prefs::PreferenceStore;
using murmel::prefs::StringList;

class PreferencesTest : public ::testing::Test {
 protected:
  murmel::testing::TempDir dir;
  // Must stay below dir, whose path the initialiser uses: members are initialised in the order
  // they are declared.
  std::shared_ptr<PreferenceStore> store = PreferenceStore::load(dir / "preferences.json");
};

TEST_F(PreferencesTest, KeysAreStoredUnderThePrefixWhenThereIsOne) {
  struct Case {
    std::optional<std::string> prefix;
    std::string key;
    std::string stored;
  };
  const Case cases[] = {
      {std::nullopt, "theme", "theme"},
      {"", "theme", "theme"},
      {"42", "theme", "42.theme"},
      {"12345", "lastViewedMention", "12345.lastViewedMention"},
      {"42", "a.b", "42.a.b"},  // dots inside the key stay
      {std::nullopt, "mediaTiled", "mediaTiled"},
  };
  for (const auto& c : cases) {
    Preferences view(store, c.prefix);
    EXPECT_EQ(view.buildKey(c.key), c.stored);
    (void)view.setString(c.key, "v");
    // Reads past the view, so the literal stored name is checked and not buildKey against itself.
    EXPECT_EQ(store->getString(c.stored), "v") << c.stored;
  }
}

TEST_F(PreferencesTest, GettersGiveTheDefaultUntilSetAndAgainAfterRemove) {
  Preferences view(store, "7");
  EXPECT_EQ(view.getInt("count", 0), 0);
  (void)view.setInt("count", 7);
  EXPECT_EQ(view.getInt("count", 0), 7);
  (void)view.remove("count");
  // The default is now 3, so neither a leftover 7 nor the earlier default of 0 would pass.
  EXPECT_EQ(view.getInt("count", 3), 3);

  EXPECT_EQ(view.getString("s", "d"), "d");
  EXPECT_EQ(view.getBool("b", true), true);
  EXPECT_EQ(view.getStringList("l", {"x"}), StringList{"x"});
  (void)view.setBool("b", false);
  (void)view.setStringList("l", {"a", "b"});
  EXPECT_EQ(view.getBool("b", true), false);
  EXPECT_EQ(view.getStringList("l", {}), (StringList{"a", "b"}));
}

TEST_F(PreferencesTest, ViewsWithDifferentPrefixesNeverSeeEachOther) {
  Preferences plain(store), one(store, "1"), two(store, "2");
  (void)one.setString("theme", "dark");
  EXPECT_EQ(two.getString("theme", "none"), "none");
  EXPECT_EQ(plain.getString("theme", "none"), "none");
  // The prefix is just part of the key, so the plain view reaches the entry by spelling it out.
  EXPECT_EQ(plain.getString("1.theme", "none"), "dark");
}

TEST_F(PreferencesTest, AStoredValueOfAnotherTypeReadsAsTheDefault) {
  Preferences view(store);
  (void)view.setInt("n", 1);
  EXPECT_EQ(view.getString("n", "none"), "none");
  // The mismatched read has left the stored 1 as it was.
  EXPECT_EQ(view.getInt("n", 0), 1);
}

TEST_F(PreferencesTest, TheWriteFutureTellsWhetherTheFileTookTheChange) {
  Preferences view(store);
  // The view is a parameter and not a capture: a coroutine copies its parameters into its own
  // frame, while captures stay behind in the closure object.
  EXPECT_TRUE(murmel::testing::runSync([](Preferences v) -> murmel::async::Task<bool> {
    co_return co_await v.setBool("mediaTiled", false);
  }(view)));
  // A fresh load sees only what reached the file. It gives an optional, so a missing key would not
  // equal false and the check would fail.
  EXPECT_EQ(PreferenceStore::load(dir / "preferences.json")->getBool("mediaTiled"), false);

  // The directory "missing" does not exist. Loading still gives a usable store, but the write
  // cannot reach the disk and its future yields false.
  Preferences nowhere(PreferenceStore::load(dir / "missing" / "preferences.json"));
  EXPECT_FALSE(murmel::testing::runSync([](Preferences v) -> murmel::async::Task<bool> {
    co_return co_await v.setBool("mediaTiled", false);
  }(nowhere)));
  EXPECT_EQ(nowhere.getBool("mediaTiled", true), false);  // memory keeps it all the same
}

}  // namespace
}  // namespace ulo
