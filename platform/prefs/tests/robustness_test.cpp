// Preference files the program did not write itself: values of the wrong type, deeply nested values,
// numbers beyond what an integer or a double holds, an unreadable file in a place where it cannot be
// moved aside, and names that are no file of ours.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "murmel/log/logger.h"
#include "murmel/prefs/atomic_file.h"
#include "murmel/prefs/preference_store.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/not_a_file.h"
#include "murmel/testing/temp_dir.h"

namespace murmel::prefs {
namespace {

class PreferenceFileTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::runUntilIdle(); }
  testing::TempDir dir;
  std::filesystem::path file = dir.path() / "preferences.json";
};

TEST_F(PreferenceFileTest, AValueOfTheWrongTypeReadsAsAbsentAndIsLoggedByKeyOnce) {
  writeFileAtomically(file, R"({"userId":5,"userName":"Ann","mediaTiled":"yes","list":["a",1],"n":"7"})");
  log::Capture capture("PreferenceStore");
  auto store = PreferenceStore::load(file);
  struct Case {
    const char* key;
    std::function<bool()> absent;
  };
  const std::vector<Case> cases = {
      {"userId", [&] { return !store->getString("userId"); }},
      {"mediaTiled", [&] { return !store->getBool("mediaTiled"); }},
      {"list", [&] { return !store->getStringList("list"); }},
      {"n", [&] { return !store->getInt("n"); }},
      {"userName", [&] { return !store->getInt("userName"); }},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(c.absent()) << c.key;
    EXPECT_TRUE(c.absent()) << c.key;  // a second read is not logged again
  }
  EXPECT_EQ(store->getString("userName"), "Ann");
  EXPECT_EQ(store->getInt("userId"), 5);
  ASSERT_EQ(capture.records().size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(capture.records()[i].level, log::Level::warning);
    EXPECT_NE(capture.records()[i].message.find(std::string("\"") + cases[i].key + "\""), std::string::npos);
    EXPECT_EQ(capture.records()[i].message.find("Ann"), std::string::npos) << "values stay out of the log";
  }
}

std::string nested(int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); }

// Whatever was read can be written: a deep value neither fails the write it is part of nor any later
// one, and it goes back to the file unchanged.
TEST_F(PreferenceFileTest, ReadAndWriteAcceptTheSameDepth) {
  for (int depth : {31, 33, 200, 1000}) {
    const std::string deep = nested(depth);
    writeFileAtomically(file, R"({"deep":)" + deep + R"(,"theme":"dark"})");
    auto store = PreferenceStore::load(file);
    ASSERT_TRUE(store->contains("deep")) << depth;
    store->setString("theme", "light");
    EXPECT_TRUE(store->flush()) << depth;
    store->setBool("mediaTiled", false);
    EXPECT_TRUE(store->flush()) << depth;
    EXPECT_EQ(readFileIfExists(file), R"({"deep":)" + deep + R"(,"mediaTiled":false,"theme":"light"})")
        << depth;
  }
}

// A hand edit may hold a number no 64-bit integer or double holds, at any depth: the member holding it
// reads as absent and goes back to the file as it stands; every other setting (the session among them)
// is read, and nothing is set aside. A file broken elsewhere still is.
TEST_F(PreferenceFileTest, ANumberBeyondRangeKeepsItsMemberAsItStandsAndTheRestOfTheFile) {
  struct Case {
    const char* value;   // as written by hand
    const char* stored;  // as written back
  };
  const std::vector<Case> beyond = {
      {"18446744073709551616", "18446744073709551616"},
      {"1e400", "1e400"},
      {"-1E+400", "-1E+400"},
      {"-123456789012345678901234567890", "-123456789012345678901234567890"},
      {"[ 1, 18446744073709551616 ]", "[1,18446744073709551616]"},
      {"{ \"a\": { \"b\": [ 1e400, \"x\" ] } }", R"({"a":{"b":[1e400,"x"]}})"},
      {"[ \"18446744073709551616\", 1e400 ]", R"(["18446744073709551616",1e400])"},
  };
  for (const auto& c : beyond) {
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    writeFileAtomically(file, std::string("{\n  \"session\": \"s1\",\n  \"big\": ") + c.value +
                                  ",\n  \"count\": 7,\n  \"theme\": \"dark\"\n}\n");
    auto store = PreferenceStore::load(file);
    EXPECT_EQ(store->getString("session"), "s1") << c.value;
    EXPECT_EQ(store->getInt("count"), 7) << c.value;
    EXPECT_TRUE(store->contains("big")) << c.value;
    EXPECT_FALSE(store->getInt("big")) << c.value;
    EXPECT_FALSE(store->getString("big")) << c.value;
    const auto files = std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator());
    EXPECT_EQ(files, 1) << c.value << ": set aside";
    store->setString("theme", "light");
    ASSERT_TRUE(store->flush()) << c.value;
    EXPECT_EQ(readFileIfExists(file), std::string(R"({"big":)") + c.stored +
                                          R"(,"count":7,"session":"s1","theme":"light"})")
        << c.value;
  }
  // Broken beside the number, or a number that is not one: the file is set aside as before.
  for (const char* broken : {R"({"big":1e400,})", R"({"big":1e400 "x":1})", R"({"big":1e})", R"({"big":-})",
                             R"({"big":01})", R"([1e400])", R"({"big":1e400)", R"({"big":"1e400})"}) {
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    writeFileAtomically(file, broken);
    auto store = PreferenceStore::load(file);
    EXPECT_TRUE(store->keys().empty()) << broken;
    EXPECT_FALSE(std::filesystem::exists(file)) << broken << " was not set aside";
  }
}

TEST_F(PreferenceFileTest, AnUnreadableFileThatCannotBeMovedAsideStillGivesAStore) {
  // A name so long that the set-aside name no longer fits the file system's limit: the move fails as it
  // does in a folder that cannot be written (which root could write anyway).
  const auto stuck = dir.path() / (std::string(250, 'p') + ".json");
  std::ofstream(stuck) << "{broken";
  EXPECT_FALSE(setAside(stuck).has_value());
  log::Capture capture("PreferenceStore");
  std::shared_ptr<PreferenceStore> store;
  ASSERT_NO_THROW(store = PreferenceStore::load(stuck));
  EXPECT_TRUE(store->keys().empty());
  ASSERT_EQ(capture.records().size(), 1U);
  EXPECT_EQ(capture.records()[0].level, log::Level::severe);
  EXPECT_EQ(readFileIfExists(stuck), "{broken") << "the file stays as it was";
}

// A preferences.json that is no file the program wrote is unreadable like a broken one: refused at once
// (a named pipe used to hold the window at start, a link to /dev/zero to read until memory ran out), the
// store starts empty, the one severe record says so, and what had the name is kept aside. A link to a
// good file is not followed either, nor is a file longer than any the program writes read.
TEST_F(PreferenceFileTest, ANameThatIsNoFileOfOursIsUnreadableRefusedAtOnceAndKeptAside) {
  struct Planted {
    std::string what;
    std::function<void()> plant;
  };
  std::vector<Planted> cases;
  for (const testing::NotAFile kind : testing::kNotAFile) {
    cases.push_back({std::string(testing::nameOf(kind)),
                     [this, kind] { testing::plantNotAFile(kind, file, R"({"theme":"dark"})"); }});
  }
  cases.push_back({"a file longer than the bound", [this] {
                     std::ofstream(file) << R"({"theme":"dark"})" << std::string(kMaxStoreFileBytes, ' ');
                   }});
  for (const Planted& c : cases) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove_all(entry);
    c.plant();
    const auto kind = std::filesystem::symlink_status(file).type();
    log::Capture capture("PreferenceStore");
    auto store = std::make_shared<std::shared_ptr<PreferenceStore>>();
    const std::filesystem::path at = file;
    EXPECT_TRUE(testing::returnsWithoutWaiting([store, at] { *store = PreferenceStore::load(at); }, file))
        << c.what;
    ASSERT_TRUE(*store) << c.what;
    EXPECT_TRUE((*store)->keys().empty()) << c.what;
    ASSERT_EQ(capture.records().size(), 1U) << c.what;
    EXPECT_EQ(capture.records()[0].level, log::Level::severe) << c.what;
    EXPECT_TRUE(capture.records()[0].message.starts_with("the preference file cannot be read")) << c.what;
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path().filename().string().starts_with("preferences.json.corrupt-"))
        aside.push_back(entry.path());
    }
    ASSERT_EQ(aside.size(), 1U) << c.what << ": kept aside";
    EXPECT_EQ(std::filesystem::symlink_status(aside[0]).type(), kind) << c.what;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file))) << c.what;
  }
}

}  // namespace
}  // namespace murmel::prefs
