/*
 * Covers storing release notes by version and picking the newest one. Records go in through
 * `keepChangelog`, which replaces an entry of the same version and ignores one without a version.
 * The newest is then found by comparing versions as numbers, and the last table pins that
 * comparison by itself.
 */
#include "db_fixture.h"

namespace murmel::db {
namespace {

using test::DbTest;

ChangelogData fetched(const char* version, const char* desc) {
  ChangelogData d;
  d.version = version;
  d.updateDesc = desc;
  d.linuxVersion = version;
  // Set to false rather than left absent, so that the round trip test can tell the two apart.
  d.linuxForceUpgrade = false;
  return d;
}

TEST_F(DbTest, StoringTheSameVersionTwiceKeepsTheSecondFetch) {
  const auto changelogs = db->changelogs();
  keepChangelog(changelogs, fetched("1.2.0", "first"));
  keepChangelog(changelogs, fetched("1.3.0", "other"));
  keepChangelog(changelogs, fetched("1.2.0", "second"));
  // Three calls but two versions: the second "1.2.0" took the place of the first.
  EXPECT_EQ(changelogs.count(), 2U);
  EXPECT_EQ(changelogs.where().idEqualTo("1.2.0").findFirst()->updateDesc, "second");
}

TEST_F(DbTest, AnEmptyOrMissingVersionIsNotStored) {
  const auto changelogs = db->changelogs();
  keepChangelog(changelogs, fetched("", "x"));
  keepChangelog(changelogs, ChangelogData{});
  EXPECT_EQ(changelogs.count(), 0U);
}

// Goes through the field table, so a field added there is covered without touching this test.
TEST_F(DbTest, EveryFieldRoundTripsAndAbsentFlagsStayAbsent) {
  ChangelogData all;
  int n = 0;
  for (const auto& field : changelogFields()) {
    std::visit(
        [&](auto member) {
          using Value = typename std::remove_reference_t<decltype(all.*member)>::value_type;
          if constexpr (std::is_same_v<Value, bool>) {
            // Flags alternate by position and texts carry their field's name, so that most mix-ups
            // between columns would show.
            all.*member = (n % 2 == 0);
          } else {
            all.*member = std::string(field.name) + "-value";
          }
        },
        field.member);
    ++n;
  }
  // Replaces any value the loop gave, because the record is fetched by this version below.
  all.version = "2.0.0";
  keepChangelog(db->changelogs(), all);
  keepChangelog(db->changelogs(), fetched("1.0.0", "d"));
  // The cast compares just the `ChangelogData` part of the stored record.
  EXPECT_EQ(static_cast<const ChangelogData&>(*db->changelogs().get("2.0.0")), all);
  const auto sparse = db->changelogs().get("1.0.0");
  EXPECT_EQ(sparse->iosAd, std::nullopt);
  EXPECT_EQ(sparse->linuxForceUpgrade, false);
  EXPECT_EQ(sparse->windowsUrl, std::nullopt);
}

// As text "1.9.0" sorts above "1.10.0", because '9' is greater than '1'. As numbers 10 beats 9, so
// the two lookups must differ.
TEST_F(DbTest, TextOrderSaysOneNineButTheNewestIsOneTen) {
  const auto changelogs = db->changelogs();
  for (const char* v : {"1.9.0", "1.10.0", "1.2.3"}) keepChangelog(changelogs, fetched(v, "d"));
  EXPECT_EQ(changelogs.where().sortByIdDesc().findFirst()->version, "1.9.0");
  EXPECT_EQ(newestChangelog(changelogs)->version, "1.10.0");
}

TEST_F(DbTest, NoStoredRecordGivesNoNewest) {
  EXPECT_EQ(newestChangelog(db->changelogs()), std::nullopt);
}

TEST_F(DbTest, AnUnreadableRecordIsPassedOverWhenLookingForTheNewest) {
  const auto changelogs = db->changelogs();
  for (const char* v : {"1.9.0", "1.10.0"}) keepChangelog(changelogs, fetched(v, "d"));
  // Puts text into a flag column behind the converters' back. 1.10.0 would win otherwise, so
  // getting 1.9.0 proves that the bad record was skipped.
  rawExec("UPDATE Changelog SET linuxForceUpgrade = 'yes' WHERE version = '1.10.0'");
  EXPECT_EQ(newestChangelog(changelogs)->version, "1.9.0");
}

// Unlike a single bad record, a query that fails as a whole must throw and not look like an empty
// collection.
TEST_F(DbTest, AFailedQueryForTheNewestIsTheCallersToReport) {
  const auto changelogs = db->changelogs();
  keepChangelog(changelogs, fetched("1.9.0", "d"));
  rawExec("DROP TABLE Changelog");
  EXPECT_ANY_THROW((void)newestChangelog(changelogs));
}

TEST(CompareVersions, ComparesNumberByNumber) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // Missing parts count as zero, leading zeros do not matter, and a suffixed version comes before
  // the plain one. The long run of nines does not fit in 64 bits, so it catches a comparison that
  // overflows.
  const Case cases[] = {
      {"1.10.0", "1.9.0", 1},
      {"1.9.0", "1.10.0", -1},
      {"1.2", "1.2.0", 0},
      {"2", "10", -1},
      {"1.0.0", "1.0.0", 0},
      {"1.0.0-beta", "1.0.0", -1},
      {"1.0.0-rc", "1.0.0-beta", 1},
      {"", "0.0.1", -1},
      {"v1", "1", -1},
      {"1.0.01", "1.0.1", 0},
      {"99999999999999999999999", "1", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
    // Swapping the sides must flip the sign, and equal versions must stay at 0.
    EXPECT_EQ(compareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
  }
}

}  // namespace
}  // namespace murmel::db
