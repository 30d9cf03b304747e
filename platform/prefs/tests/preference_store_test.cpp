/*
 * Checks the store against real files in a temporary folder: what it reads, when it writes, and
 * what callbacks and listeners get to see. A typical test loads a store, changes it, and then runs
 * the main loop until idle or calls flush, so that the file is written. A second load or the text
 * of the file shows what was kept. Where a failure has to be logged, the records are captured and
 * counted.
 */
#include "murmel/prefs/preference_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "murmel/log/logger.h"
#include "murmel/prefs/atomic_file.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"

namespace murmel::prefs {
namespace {

class PreferenceStoreTest : public ::testing::Test {
 protected:
  // Runs idle jobs left by an earlier test, which would otherwise fall into this one.
  void SetUp() override { testing::runUntilIdle(); }
  std::shared_ptr<PreferenceStore> load() { return PreferenceStore::load(file); }

  // dir must stay declared before file, whose initializer calls dir.path().
  testing::TempDir dir;
  std::filesystem::path file = dir.path() / "preferences.json";
};

TEST_F(PreferenceStoreTest, AMissingFileGivesAnEmptyStore) {
  auto store = load();
  EXPECT_TRUE(store->keys().empty());
  EXPECT_EQ(store->getString("cookie"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PreferenceStoreTest, EveryKindSurvivesAReload) {
  auto store = load();
  store->setString("text", "héllo \"quoted\" \n 日本");
  // This is -(2^53 + 1), which a double cannot hold; a detour through one would come back as
  // -9007199254740992.
  store->setInt("int", -9007199254740993LL);
  store->setBool("flag", false);
  store->setStringList("list", {"a", "", "ü"});
  // An empty list has to come back as a list, not as an absent key.
  store->setStringList("empty", {});
  store->setString("1234.theme", "dark");
  testing::runUntilIdle();
  auto again = load();
  EXPECT_EQ(again->getString("text"), "héllo \"quoted\" \n 日本");
  EXPECT_EQ(again->getInt("int"), -9007199254740993LL);
  EXPECT_EQ(again->getBool("flag"), false);
  EXPECT_EQ(again->getStringList("list"), (StringList{"a", "", "ü"}));
  EXPECT_EQ(again->getStringList("empty"), StringList{});
  EXPECT_EQ(again->getString("1234.theme"), "dark");
}

TEST_F(PreferenceStoreTest, MemoryChangesAtOnceAndTheFileAtTheNextIdleMoment) {
  auto store = load();
  std::vector<bool> done;
  store->setBool("a", true, [&](bool ok) { done.push_back(ok); });
  store->setBool("b", true, [&](bool ok) { done.push_back(ok); });
  // Three changes before the loop runs share one write, and that write calls the three callbacks.
  store->remove("a", [&](bool ok) { done.push_back(ok); });
  EXPECT_EQ(store->getBool("b"), true);
  EXPECT_FALSE(store->contains("a"));
  EXPECT_TRUE(done.empty());
  EXPECT_FALSE(std::filesystem::exists(file));
  testing::runUntilIdle();
  EXPECT_EQ(done, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(readFileIfExists(file), R"({"b":true})");
}

TEST_F(PreferenceStoreTest, TheFileIsReadableOnlyByTheUser) {
  writeFileAtomically(file, R"({"x":1})", 0644);
  auto store = load();
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // load itself narrowed 0644 to 0600; no write by the store has happened yet.
  EXPECT_EQ(info.st_mode & 0777, 0600U);
  store->setInt("x", 2);
  // The write puts a new file in place, so its mode is checked again.
  ASSERT_TRUE(store->flush());
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600U);
}


TEST_F(PreferenceStoreTest, ValuesOfOtherKindsAreKeptAsTheyAre) {
  writeFileAtomically(file,
                      R"({"d":1.5,"o":{"k":[1,null]},"mixed":["a",2],"z":null,"big":18446744073709551615})");
  auto store = load();
  EXPECT_EQ(store->getInt("d"), std::nullopt);
  EXPECT_EQ(store->getStringList("mixed"), std::nullopt);
  // This change makes the store dirty, so that flush rewrites the file with the untouched members
  // in it.
  store->setString("s", "new");
  ASSERT_TRUE(store->flush());
  // Members come out sorted by key, not in the order of the file.
  EXPECT_EQ(
      readFileIfExists(file),
      R"({"big":18446744073709551615,"d":1.5,"mixed":["a",2],"o":{"k":[1,null]},"s":"new","z":null})");
}

TEST_F(PreferenceStoreTest, AnUnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
  const std::string broken = R"({"cookie": "abc", )";
  writeFileAtomically(file, broken);
  log::Capture capture("PreferenceStore");
  auto store = load();
  EXPECT_TRUE(store->keys().empty());
  ASSERT_EQ(capture.records().size(), 1U);
  EXPECT_EQ(capture.records()[0].level, log::Level::severe);
  std::vector<std::filesystem::path> aside;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) aside.push_back(e.path());
  ASSERT_EQ(aside.size(), 1U);
  EXPECT_EQ(readFileIfExists(aside[0]), broken);
  // A missing file, unlike a broken one, just gives an empty store.
  EXPECT_THROW(PreferenceStore::load(dir.path() / "nope.json")->getString("x").value(),
               std::bad_optional_access);
}

TEST_F(PreferenceStoreTest, AFailedWriteReportsFalseKeepsMemoryAndIsRetried) {
  const auto folder = dir.path() / "later";
  // The folder does not exist yet, so creating the temporary file fails.
  auto store = PreferenceStore::load(folder / "preferences.json");
  std::optional<bool> first;
  store->setString("kept", "yes", [&](bool ok) { first = ok; });
  log::Capture capture("PreferenceStore");
  testing::runUntilIdle();
  EXPECT_EQ(first, false);
  EXPECT_EQ(capture.records().size(), 1U);
  EXPECT_EQ(store->getString("kept"), "yes");

  std::filesystem::create_directory(folder);
  // The failed write was not scheduled again; this change schedules one, which also carries
  // "kept".
  store->setBool("more", true);
  testing::runUntilIdle();
  auto again = PreferenceStore::load(folder / "preferences.json");
  EXPECT_EQ(again->getString("kept"), "yes");
  EXPECT_EQ(again->getBool("more"), true);
}

TEST_F(PreferenceStoreTest, PendingChangesAreWrittenWhenTheStoreGoes) {
  {
    auto store = load();
    // The store goes before the loop runs, so the destructor has to write the value.
    store->setInt("late", 5);
  }
  EXPECT_EQ(load()->getInt("late"), 5);
  testing::runUntilIdle();  // the dropped idle job finds no store and does nothing
}

TEST_F(PreferenceStoreTest, ListenersHearEachChangedKeyUntilTheirHandleGoes) {
  auto store = load();
  std::vector<std::string> heard, other;
  auto handle = store->listen([&](std::string_view key) {
    heard.emplace_back(key);
    EXPECT_TRUE(key != "list_max_line" || store->getInt(key) == 3) << "memory holds the change already";
  });
  std::shared_ptr<void> second;
  // A listener that drops itself on its first call is not called again; the others go on.
  second = store->listen([&](std::string_view key) {
    other.emplace_back(key);
    second.reset();
  });
  store->setInt("list_max_line", 3);
  store->setBool("cropImage", true);
  store->setStringList("listBottomActionButton", {"share"});
  store->setString("theme", "dark");
  store->remove("theme");
  // Removing a key that is not there is reported too, which makes six calls in all.
  store->remove("never-there");
  EXPECT_EQ(heard, (std::vector<std::string>{"list_max_line", "cropImage", "listBottomActionButton", "theme", "theme",
                                             "never-there"}));
  EXPECT_EQ(other, std::vector<std::string>{"list_max_line"});
  handle.reset();
  store->setInt("list_max_line", 4);
  EXPECT_EQ(heard.size(), 6u);
  // A handle that outlives its store is harmless.
  auto late = store->listen([](std::string_view) {});
  // With the last owner gone the weak pointer inside late has expired, so its deleter finds no
  // store to erase from.
  store.reset();
  testing::runUntilIdle();
  late.reset();
}

}  // namespace
}  // namespace murmel::prefs
