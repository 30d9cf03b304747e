// The block lists: reading the members file, the switch of the built-in list importing and opening it
// (or leaving everything as it was when the file is bad), the reset once per version, and the timelines
// dropping the members' tweets while the list is open.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "filters_fixture.h"
#include "murmel/filters/black_lists.h"
#include "murmel/prefs/atomic_file.h"
#include "murmel/services/device_info.h"

namespace murmel::filters {
namespace {

std::filesystem::path fixtures() {
  const char* source = std::getenv("MURMEL_SOURCE_DIR");
  return std::filesystem::path(source != nullptr ? source : ".") / "Murmel/components/filters/tests/fixtures";
}

TEST(BlockListMembersTest, ImportTable) {
  using Members = std::vector<BlockListMember>;
  struct Case {
    const char* name;
    std::string text;
    Members members;
    bool fails = false;
  };
  const std::vector<Case> cases{
      {"good lines", "1##ada##Ada L\n22##bob##Bob\n", {{"1", "ada", "Ada L"}, {"22", "bob", "Bob"}}},
      {"missing final line break", "1##ada##Ada L\n22##bob##Bob", {{"1", "ada", "Ada L"}, {"22", "bob", "Bob"}}},
      {"short and empty lines skipped", "\n\nabc\n1##ada##Ada\n##\n", {{"1", "ada", "Ada"}}},
      {"a name ends at the next separator", "7##x##a ## b##c", {{"7", "x", "a "}}},
      {"lines end at the line feed alone", "1##ada##Ada\r\n2##bo##Bo\r\n", {{"1", "ada", "Ada\r"}, {"2", "bo", "Bo\r"}}},
      {"empty file", "", {}},
      {"two fields", "1##ada##Ada\n22##bob\n", {}, true},
      {"one field", "12345678\n", {}, true},
  };
  for (const auto& c : cases) {
    if (c.fails) {
      EXPECT_THROW((void)parseBlockListMembers(c.text), BlockListImportError) << c.name;
    } else {
      EXPECT_EQ(parseBlockListMembers(c.text), c.members) << c.name;
    }
  }
  EXPECT_EQ(blockListResetKey("1.4.0"), "black_user_list_1.4.0");
  EXPECT_EQ(blockListResetKey(std::nullopt), "black_user_list_null");
}

class BlockListTest : public HomeOverCapture {
 protected:
  BlockListTest() {
    restartWith(fixtures() / "config" / "block_list_members", "2.0.0");
  }
  // New providers whose members file is `members` and whose program version is `version`.
  void restartWith(std::filesystem::path members, std::optional<std::string> version) {
    lists.reset();
    std::vector<state::Override> overrides;
    // The file `members` in place of the asset: it lies in a "config" folder, as assets do.
    overrides.push_back(blockListMembersReaderProvider.overrideWithValue([members](std::string) {
      return readBlockListMembersAsset(members.parent_path().parent_path(), members.filename().string());
    }));
    overrides.push_back(packageInfoReaderProvider.overrideWithValue([version]() -> async::Task<PackageInfo> {
      if (!version) throw std::runtime_error("no package information");
      co_return PackageInfo{"Murmel", "murmel", *version, "1"};
    }));
    startWith(std::move(overrides));
    container->read(deviceInfoProvider.notifier()).tasks().fireAndForget(
        container->read(deviceInfoProvider.notifier()).initialize());
    testing::runUntilIdle();
    lists = std::make_unique<state::Subscription>(container->listen(blacklistShowProvider(""), [](const auto&) {}));
    testing::runUntilIdle();
  }
  BlackListShowNotifier& notifier() { return container->read(blacklistShowProvider("").notifier()); }
  bool builtInSwitch() {
    const auto* data = container->read(blacklistShowProvider("")).data();
    return data != nullptr && data->subscriptions.at(0).blackUserChecked;
  }
  void run(async::Task<void> task) {
    bool done = false;
    std::exception_ptr error;
    async::start(std::move(task), [&](async::Outcome<void> o) {
      if (!o.ok()) error = o.error();
      done = true;
    });
    ASSERT_TRUE(testing::runUntil([&] { return done; }));
    if (error) std::rethrow_exception(error);
  }
  std::vector<db::BlackUser> stored() { return database.blackUsers().where().findAll(); }

  std::unique_ptr<state::Subscription> lists;
};

TEST_F(BlockListTest, SwitchingTheBuiltInListOnDropsItsMembersTweetsUntilItIsOff) {
  const std::string byMember = "2085472697924890822";  // by 1495480590572961792
  const std::string byOther = "2085471763383853110";
  const auto before = reload();
  ASSERT_TRUE(holds(before, byMember) && holds(before, byOther));

  // The first visit of this version stored the built-in list, closed; the own list shows beside it.
  const auto* data = container->read(blacklistShowProvider("")).data();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->ownerships.at(0).name, "My blocked users");
  EXPECT_EQ(data->subscriptions.at(0).id, kBuiltInBlockListId);
  EXPECT_FALSE(builtInSwitch());
  EXPECT_EQ(store->getBool("black_user_list_2.0.0"), true);

  run(notifier().pinned(kBuiltInBlockListId));
  EXPECT_TRUE(builtInSwitch());
  ASSERT_EQ(stored().size(), 3U);
  const auto list = database.blackUserLists().where().listIdEqualTo(std::string(kBuiltInBlockListId)).findFirst();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->status, db::BlackUserListStatueEnum::open);
  EXPECT_EQ(list->count, 3);
  const auto blocked = reload();
  EXPECT_FALSE(holds(blocked, byMember));
  EXPECT_TRUE(holds(blocked, byOther));

  // On twice: the second import replaces the first. Its counts are on the console, whether or not a log
  // is attached: those stored before, inside the write, then those stored and those imported.
  ::testing::internal::CaptureStdout();
  run(notifier().pinned(kBuiltInBlockListId));
  const std::string id(kBuiltInBlockListId);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            id + " holds 3 blocked users before the import\n3 blocked users stored\n" + id + " imported 3 users\n");
  EXPECT_EQ(stored().size(), 3U);

  // Off: the members stay stored, the timelines show their tweets again.
  run(notifier().unpinned(kBuiltInBlockListId));
  EXPECT_FALSE(builtInSwitch());
  EXPECT_EQ(stored().size(), 3U);
  EXPECT_EQ(reload(), before);
}

TEST_F(BlockListTest, ABadOrMissingMembersFileChangesNothing) {
  run(notifier().pinned(kBuiltInBlockListId));
  const auto members = stored();
  const auto list = database.blackUserLists().where().findAll();
  ASSERT_TRUE(builtInSwitch());

  const std::filesystem::path bad = dir / "config" / "bad";
  std::filesystem::create_directories(bad.parent_path());
  std::ofstream(bad) << "1##ada##Ada\n2##bob\n";
  // A folder read as an empty list and cleared the members; a named pipe held the reading worker for good.
  const std::filesystem::path folder = dir / "config" / "folder";
  std::filesystem::create_directories(folder);
  const std::filesystem::path pipe = dir / "config" / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // A link was followed wherever it pointed, a sound list elsewhere as much as /dev/zero.
  const std::filesystem::path link = dir / "config" / "link";
  std::filesystem::create_symlink(fixtures() / "config" / "block_list_members", link);
  for (const auto& file : {bad, dir / "config" / "missing", folder, pipe, link}) {
    restartWith(file, "2.0.0");
    EXPECT_THROW(run(notifier().pinned(kBuiltInBlockListId)), BlockListImportError) << file;
    EXPECT_EQ(stored(), members) << file;
    EXPECT_EQ(database.blackUserLists().where().findAll(), list) << file;
    EXPECT_TRUE(builtInSwitch()) << file;
  }
}

async::Task<void> readInto(std::filesystem::path assets, std::string listId, std::optional<std::string>& out) {
  out = co_await readBlockListMembersAsset(std::move(assets), std::move(listId));
}

TEST_F(BlockListTest, AMembersFileLongerThanTheBoundIsNotRead) {
  const std::filesystem::path big = dir / "config" / "big";
  std::filesystem::create_directories(big.parent_path());
  std::ofstream(big) << "1##ada##Ada\n";
  std::filesystem::resize_file(big, prefs::kMaxStoreFileBytes + 1);  // sparse: nothing written
  std::optional<std::string> read;
  EXPECT_THROW(run(readInto(dir.path(), "big", read)), BlockListImportError);
  EXPECT_FALSE(read.has_value());
}

TEST_F(BlockListTest, ANewVersionResetsTheListsOnceAfterShowingWhatWasStored) {
  run(notifier().pinned(kBuiltInBlockListId));
  ASSERT_TRUE(builtInSwitch());

  restartWith(fixtures() / "config" / "block_list_members", "2.1.0");
  EXPECT_TRUE(builtInSwitch());  // read before the reset
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(database.blackUserLists().where().findFirst()->status, db::BlackUserListStatueEnum::close);
  run(notifier().loadAndWait());
  EXPECT_FALSE(builtInSwitch());

  // Once only: switched on again, a later visit of the same version keeps it.
  run(notifier().pinned(kBuiltInBlockListId));
  restartWith(fixtures() / "config" / "block_list_members", "2.1.0");
  EXPECT_TRUE(builtInSwitch());
  EXPECT_EQ(stored().size(), 3U);

  // Without a version the flag is "black_user_list_null".
  restartWith(fixtures() / "config" / "block_list_members", std::nullopt);
  EXPECT_EQ(store->getBool("black_user_list_null"), true);
}

}  // namespace
}  // namespace murmel::filters
