/*
 * Checks when a watched query hands lists to its listener. Starting a watch or committing a change
 * delivers nothing at once: the lists arrive when the main loop runs, so the tests make their
 * changes, call runUntilIdle() and then look at what was collected. A new watch first delivers the
 * current list, and tests that count later deliveries must let it arrive and clear it beforehand.
 */
#include <gtest/gtest.h>

#include "murmel/async/crash.h"
#include "murmel/objectdb/collection.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "note_record.h"

namespace murmel::objectdb {
namespace {

class WatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs off events still waiting in the main loop, so that they cannot fire in the middle of
    // this test.
    testing::runUntilIdle();
    db = Database::open(dir.path(), {noteSchema().schema});
    notes.emplace(*db, noteSchema());
  }
  Watch watchAll() {
    return notes->where().sortByTitle().watch(
        [this](std::vector<Note> list) { lists.push_back(std::move(list)); });
  }

  testing::TempDir dir;
  std::shared_ptr<Database> db;
  std::optional<Notes> notes;
  // One entry for each delivery: the outer size counts how often the listener ran, the inner size
  // how many records it got.
  std::vector<std::vector<Note>> lists;
};

TEST_F(WatchTest, DeliversTheCurrentListAsALoopEventNotAtOnce) {
  db->write([&] { notes->put(note("a")); });
  Watch watch = watchAll();
  EXPECT_TRUE(lists.empty());
  testing::runUntilIdle();
  ASSERT_EQ(lists.size(), 1U);
  EXPECT_EQ(lists[0].size(), 1U);
}

TEST_F(WatchTest, FiresAfterCommitOnlyAndNeverForARolledBackWrite) {
  Watch watch = watchAll();
  testing::runUntilIdle();
  lists.clear();

  db->write([&] {
    notes->put(note("a"));
    testing::runUntilIdle();  // even a loop turn inside the transaction must not show uncommitted data
    EXPECT_TRUE(lists.empty());
  });
  testing::runUntilIdle();
  ASSERT_EQ(lists.size(), 1U);
  // The list shows the committed note, though the loop also ran before the commit.
  EXPECT_EQ(lists[0].size(), 1U);

  lists.clear();
  EXPECT_THROW(db->write([&] {
    notes->put(note("b"));
    throw std::runtime_error("no");
  }),
               std::runtime_error);
  testing::runUntilIdle();
  EXPECT_TRUE(lists.empty());

  // A write that changes nothing in the collection stays silent too.
  db->write([&] { (void)notes->delete_("missing"); });
  testing::runUntilIdle();
  EXPECT_TRUE(lists.empty());
}

TEST_F(WatchTest, CommitsInOneLoopTurnArriveAsOneList) {
  Watch watch = watchAll();
  testing::runUntilIdle();
  lists.clear();
  db->write([&] { notes->put(note("a")); });
  db->write([&] { notes->put(note("b")); });
  testing::runUntilIdle();
  // Neither commit has been delivered when the loop runs, so a single list holding both notes
  // covers them.
  ASSERT_EQ(lists.size(), 1U);
  EXPECT_EQ(lists[0].size(), 2U);
}

TEST_F(WatchTest, DeliversOnlyWhatTheQuerySelects) {
  Watch watch =
      notes->where().titleEqualTo("a").watch([this](std::vector<Note> l) { lists.push_back(std::move(l)); });
  db->write([&] { notes->putAll({note("a"), note("b")}); });
  testing::runUntilIdle();
  // The first list was not drained before the write, so it may come separately or together with
  // the change; only the last one is checked.
  ASSERT_FALSE(lists.empty());
  EXPECT_EQ(lists.back().size(), 1U);
}

TEST_F(WatchTest, StopsWhenCancelledOrWhenTheDatabaseIsGone) {
  Watch watch = watchAll();
  // Cancelled before the loop has run, so even the first list must not arrive.
  watch.cancel();
  db->write([&] { notes->put(note("a")); });
  testing::runUntilIdle();
  EXPECT_TRUE(lists.empty());

  Watch second = watchAll();
  db->write([&] { notes->put(note("b")); });
  // Dropped before db, on which it was built. The second watch is still held with a delivery due,
  // and that must come to nothing.
  notes.reset();
  db.reset();
  testing::runUntilIdle();
  EXPECT_TRUE(lists.empty());
}

TEST_F(WatchTest, AListenerThatThrowsReachesTheCrashHook) {
  std::string reported;
  // The hook refers to the local `reported`, so the previous one has to be put back before the
  // test ends.
  auto previous = async::setCrashReportHook(
      [&](std::exception_ptr error, const std::string&) { reported = async::describe(error); });
  // The store is empty, but the first delivery still calls the listener, with an empty list, and
  // that is enough to make it throw.
  Watch watch = notes->where().watch([](std::vector<Note>) { throw std::runtime_error("listener broke"); });
  testing::runUntilIdle();
  async::setCrashReportHook(previous);
  EXPECT_EQ(reported, "listener broke");
}

}  // namespace
}  // namespace murmel::objectdb
