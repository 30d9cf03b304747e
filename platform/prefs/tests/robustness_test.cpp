// Preference files the program did not write itself: values of the wrong type, deeply nested values,
// and an unreadable file in a place where it cannot be moved aside.

#include <gtest/gtest.h>

#include <fstream>

#include "murmel/log/logger.h"
#include "murmel/prefs/atomic_file.h"
#include "murmel/prefs/preference_store.h"
#include "murmel/testing/main_loop.h"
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

}  // namespace
}  // namespace murmel::prefs
