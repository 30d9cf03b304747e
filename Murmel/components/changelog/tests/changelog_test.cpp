// The update record's JSON form, the fetch that keeps it, and the rule that decides the update notice.

#include "murmel/changelog/changelog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <fstream>

#include "murmel/api/twitter_api_v3.h"
#include "murmel/changelog/changelog_dialog.h"
#include "murmel/db/local_database.h"
#include "murmel/http/client.h"
#include "murmel/log/logger.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/prefs/preference_store.h"
#include "murmel/secrets/secret_store.h"
#include "murmel/services/device_info.h"
#include "murmel/settings/general_preferences.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/timeline/local_database_provider.h"

namespace murmel::changelog {
namespace {

// The parser may end with this call because the record holds copies of its texts. The input must
// be valid JSON: a syntax error would surface as simdjson's own exception and not as
// ChangelogFormatError.
db::ChangelogData parse(const std::string& text) {
  simdjson::dom::parser parser;
  return changelogFromJson(parser.parse(simdjson::padded_string(text)));
}

// Every field present: texts carry their own key as value, flags alternate.
std::string everyField() {
  boost::json::object out;
  bool flag = false;
  for (const db::ChangelogField& field : db::changelogFields()) {
    // The variant's alternative tells the field's type, so a field added to the table gets a
    // fitting value here without a change to the test.
    if (std::holds_alternative<std::optional<bool> db::ChangelogData::*>(field.member)) {
      // The assignment flips the flag before it is stored, so the first flag field gets true, the
      // second false, and so on.
      out[field.name] = (flag = !flag);
    } else {
      out[field.name] = field.name;
    }
  }
  return boost::json::serialize(out);
}

// Since each text equals its own key, a field read from the wrong key shows at once: iosURL filled
// from "macURL" would hold "macURL".
TEST(ChangelogJson, EveryPlatformFieldReadsAndWritesUnderItsOwnKeyInOrder) {
  const db::ChangelogData record = parse(everyField());
  EXPECT_EQ(record.iosURL, "iosURL");
  EXPECT_EQ(record.macURL, "macURL");
  EXPECT_EQ(record.androidUrl, "androidUrl");
  EXPECT_EQ(record.androidApkMd5, "androidApkMd5");
  EXPECT_EQ(record.windowsFileMd5, "windowsFileMd5");
  EXPECT_EQ(record.linuxFileMd5, "linuxFileMd5");
  // Only presence is checked, because the value depends on where the field stands among the flags
  // of the table.
  EXPECT_EQ(record.linuxForceUpgrade.has_value(), true);
  EXPECT_EQ(record.version, "version");
  // Comparing the serialized texts also compares the order, as both sides insert the fields in
  // table order and Boost.JSON writes an object in insertion order.
  EXPECT_EQ(changelogToJson(record), everyField()) << "the writer keeps the field order";

  const boost::json::object written = boost::json::parse(changelogToJson(record)).as_object();
  ASSERT_EQ(written.size(), 45u);
  std::size_t k = 0;
  // The counter moves through the table along with the written object, so a misplaced key fails at
  // its own position.
  for (const auto& member : written) EXPECT_EQ(member.key(), db::changelogFields()[k++].name);
  EXPECT_EQ(written.begin()->key(), "iosVersion");
  EXPECT_EQ((written.end() - 1)->key(), "version");
}

TEST(ChangelogJson, AbsentAndNullFieldsAreEmptyAndWrittenAsNull) {
  // Three kinds of input that must leave no trace are mixed in: keys that are missing, a known key
  // with null, and an unknown key with a number.
  const db::ChangelogData record =
      parse(R"({"version": "1.2.4", "updateDesc": "Faster", "linuxVersion": "1.2.4", "macVersion": null, "extra": 3})");
  db::ChangelogData expected;
  expected.version = "1.2.4";
  expected.updateDesc = "Faster";
  expected.linuxVersion = "1.2.4";
  EXPECT_EQ(record, expected);
  const boost::json::object written = boost::json::parse(changelogToJson(record)).as_object();
  EXPECT_EQ(written.size(), 45u);
  // Of the 45 fields three carry a value, which leaves 42 nulls; the null macVersion counts among
  // them and "extra" is not written at all.
  EXPECT_EQ(std::count_if(written.begin(), written.end(), [](const auto& m) { return m.value().is_null(); }), 42);
  EXPECT_EQ(parse("{}"), db::ChangelogData{});
}

TEST(ChangelogJson, AValueOfAnotherTypeRejectsTheWholeRecord) {
  // The first case has a valid version beside the bad flag, so keeping the good part would be
  // noticed. The last two are valid JSON but no objects, which fails before a field is looked at.
  for (const char* text : {R"({"version": "2", "linuxForceUpgrade": "true"})", R"({"linuxVersion": 124})",
                           R"({"iosAd": 1})", R"({"updateDesc": ["a"]})", R"({"macURL": {}})", R"(["version"])",
                           R"("text")"}) {
    EXPECT_THROW((void)parse(text), ChangelogFormatError) << text;
  }
}

TEST(ChangelogReply, OnlyAStatus200WithADataObjectGivesARecord) {
  EXPECT_EQ(changelogFromReply(200, R"({"code": 0, "data": {"version": "3"}})").version, "3");
  struct Case {
    int status;
    const char* body;
    // A fragment to be found in the error's text, so that a case must fail for its own reason and
    // not just fail.
    const char* message;
  };
  // The 304 and 201 cases carry a body that would be accepted with 200, so only the status can
  // refuse them. In the last case the envelope is right and the fault lies in a field, whose name
  // the message must give.
  for (const Case& c : std::vector<Case>{{304, R"({"data": {"version": "3"}})", "Error 304"},
                                         {201, R"({"data": {"version": "3"}})", "Error 201"},
                                         {200, R"({"data": null})", "no \"data\""},
                                         {200, R"({"data": [1]})", "no \"data\""},
                                         {200, R"({"code": 0})", "no \"data\""},
                                         {200, R"([{"data": {}}])", "no \"data\""},
                                         {200, "<html>", "not JSON"},
                                         {200, R"({"data": {"linuxVersion": 3}})", "linuxVersion"}}) {
    try {
      (void)changelogFromReply(c.status, c.body);
      // Reached only when nothing was thrown; an exception of another type is not caught here and
      // fails the test as well.
      ADD_FAILURE() << c.body << " gave a record";
    } catch (const ChangelogFormatError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(UpdateServiceBase, OnlyHttpsOriginsAndThisMachineAreUsed) {
  EXPECT_EQ(updateServiceBase("https://updates.example.org/"), "https://updates.example.org");
  EXPECT_EQ(updateServiceBase("https://example.org/murmel"), "https://example.org/murmel");
  EXPECT_EQ(updateServiceBase("http://127.0.0.1:8080"), "http://127.0.0.1:8080");
  // The refused settings cover each condition: plain http to another machine, schemes other than
  // http and https, a text without a scheme and an address without a host.
  for (const char* refused : {"", "http://updates.example.org", "ftp://example.org", "file:///etc", "example.org",
                              "https://"}) {
    EXPECT_EQ(updateServiceBase(refused), std::nullopt) << refused;
  }
}

TEST(ChangelogNotice, ShowsForANewerLinuxReleaseOnlyAndForcesAsTheRecordSays) {
  struct Case {
    std::optional<std::string> app;  // none: no package information
    std::optional<std::string> release;
    std::optional<bool> forced;
    ChangelogDecision expected;
  };
  // The decision's two flags are independent: 1.10.0 against the forced release 1.9.9 gives
  // {false, true}, not shown although forced. The release of twenty nines is too large for a
  // 64-bit integer and must still count as newer.
  for (const Case& c : std::vector<Case>{
           {"1.2.3", "1.2.4", std::nullopt, {true, false}},   // newer
           {"1.2.4", "1.2.4", std::nullopt, {false, false}},  // same
           {"1.10.0", "1.9.9", true, {false, true}},          // older
           {"1.2.3", "1.2.4", true, {true, true}},            // forced
           {"1.2.3", std::nullopt, std::nullopt, {false, false}},
           {std::nullopt, "0.0.1", std::nullopt, {true, false}},
           {"1.2.3", "", std::nullopt, {false, false}},
           {"1.2.3", "99999999999999999999", std::nullopt, {true, false}},
       }) {
    DeviceInfo device;
    // Without package information the running version is compared as an empty text, which must
    // rank below even 0.0.1.
    if (c.app) device.packageInfo = PackageInfo{"Murmel", "murmel", *c.app, "7"};
    db::ChangelogData record;
    record.linuxVersion = c.release;
    record.linuxForceUpgrade = c.forced;
    EXPECT_EQ(ChangelogDialog::shouldShowChangelogDialog(device, record), c.expected)
        << c.app.value_or("-") << " vs " << c.release.value_or("-");
  }
}

// The notice's text stands between blank lines: a newline, the general description, a newline, the Linux
// one and a final newline; a description the record lacks is left out with its newline, an empty one keeps it.
TEST(ChangelogNotice, TheTextIsBothDescriptionsBetweenNewlines) {
  struct Case {
    std::optional<std::string> general, forLinux;
    std::string expected;
  };
  // In the fourth case the text starts as one newline, the empty general description adds only its
  // own, and the Linux text follows with a third: "\n\nFixes for Wayland\n".
  for (const Case& c :
       std::vector<Case>{{"Faster start", "Fixes for Wayland", "\nFaster start\nFixes for Wayland\n"},
                         {std::nullopt, "Fixes for Wayland", "\nFixes for Wayland\n"},
                         {"Faster start", "", "\nFaster start\n\n"},
                         {"", "Fixes for Wayland", "\n\nFixes for Wayland\n"},
                         {std::nullopt, std::nullopt, "\n"}}) {
    db::ChangelogData record;
    record.updateDesc = c.general;
    record.linuxUpdateDesc = c.forLinux;
    EXPECT_EQ(changelogText(record), c.expected)
        << c.general.value_or("-") << " / " << c.forLinux.value_or("-");
  }
}

// The notice and the newest stored record order versions alike: part by part, never as one number made of
// the digits (2.0.0 would then be 200, below 1.10.0's 1100).
TEST(ChangelogNotice, ComparesVersionsPartByPartAsTheNewestStoredRecordIsChosen) {
  struct Case {
    const char* app;
    const char* release;
    bool show;
  };
  // Each pair probes one rule: 1.9.9 is below 1.10.0 because 9 is less than 10, 1.2 is not below
  // 1.2.0, and 1.2.3-beta is below 1.2.3 but not the other way round.
  for (const Case& c : std::vector<Case>{
           {"2.0.0", "1.10.0", false},
           {"1.10.0", "2.0.0", true},
           {"1.9.9", "1.10.0", true},
           {"1.2", "1.2.0", false},
           {"1.2.0", "1.2.1", true},
           {"1.2.3-beta", "1.2.3", true},
           {"1.2.3", "1.2.3-beta", false},
           {"10.0.0", "9.99.99", false},
       }) {
    DeviceInfo device;
    device.packageInfo = PackageInfo{"Murmel", "murmel", c.app, "7"};
    db::ChangelogData record;
    record.linuxVersion = c.release;
    EXPECT_EQ(ChangelogDialog::shouldShowChangelogDialog(device, record).show, c.show) << c.app << " vs " << c.release;
    // Asking db::compareVersions() the same question ties the notice to the shared order, so a
    // separate rule in the dialog would fail here.
    EXPECT_EQ(db::compareVersions(c.app, c.release) < 0, c.show) << c.app << " vs " << c.release;
  }
}

class ChangelogFetchTest : public ::testing::Test {
 protected:
  // The directory, the service and the database are members with initializers or default
  // construction, so they are ready when this body runs.
  ChangelogFetchTest() {
    // The temporary stream closes at the end of the statement, so the file is completely written
    // before the store loads it.
    std::ofstream(dir / "preferences.json") << "{}";
    store = prefs::PreferenceStore::load(dir / "preferences.json");
    (void)store->setString(kUpdateServiceUrlKey, service.url());
    http::BaseOptions options;
    // With this range a 304 passes the client and reaches changelogFromReply(), while a 500 is
    // already refused by the client; the failure cases below depend on both paths.
    options.validateStatus = http::statusRange(200, 399);  // as the shared client
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        sharedPreferencesProvider.overrideWithValue(store),
        secretStoreProvider.overrideWithValue(std::make_shared<secrets::MemorySecretStore>()),
        timeline::localDatabaseProvider.overrideWithValue(database),
        api::sharedHttpClientProvider.overrideWithValue(http::HttpClient::create(options)),
        packageInfoReaderProvider.overrideWithValue([]() -> async::Task<PackageInfo> {
          // The running program in these tests is version 1.2.3, build 7.
          co_return PackageInfo{"Murmel", "murmel", "1.2.3", "7"};
        })});
  }

  // A run of the program: the provider's first read fetches once.
  void run() {
    // Dropping the provider makes the next read build a new notifier with an empty state, which
    // fetches again; one test can thus play several runs.
    container->invalidate(currentChangelogProvider);
    (void)container->read(currentChangelogProvider);
    // The request count rises before the reply has been handled, so the loop has to run on until
    // idle for the record to be stored. A failed assertion here leaves run() but not the calling
    // test.
    ASSERT_TRUE(testing::runUntil([&] { return service.requests().size() > requestsBefore; }));
    testing::runUntilIdle();
    // The new count is the baseline of the next run, which would otherwise be satisfied by
    // requests already made.
    requestsBefore = service.requests().size();
  }
  // Reading the notifier creates it when there is none, and the provider then starts a fetch too;
  // the answer itself comes from the database.
  std::optional<db::Changelog> newest() {
    return container->read(currentChangelogProvider.notifier()).getLastChangelogData();
  }

  // The directory stands before the database opened in it, and the container comes after the
  // service, store and database its overrides use, so it is destroyed before them.
  testing::TempDir dir;
  testing::FakeService service;
  std::shared_ptr<prefs::PreferenceStore> store;
  db::LocalDatabase database = db::openLocalDatabase(dir.path());
  std::unique_ptr<state::ProviderContainer> container;
  std::size_t requestsBefore = 0;
};

TEST_F(ChangelogFetchTest, ARecordWithAVersionIsKeptOncePerVersionAndTheNewestByNumberIsRead) {
  EXPECT_EQ(newest(), std::nullopt);
  service.on("GET", "/api/info", testing::Reply::json(R"({"data": {"version": "1.9.0", "linuxVersion": "1.9.0"}})"));
  run();
  EXPECT_EQ(service.requests().at(0).path, "/api/info");
  ASSERT_TRUE(container->read(currentChangelogProvider).has_value());
  EXPECT_EQ(newest()->version, "1.9.0");

  // As texts "1.10.0" sorts before "1.9.0", so this pair tells a comparison by number from one by
  // characters.
  service.on("GET", "/api/info",
             testing::Reply::json(R"({"data": {"version": "1.10.0", "linuxVersion": "1.10.0", "updateDesc": "a"}})"));
  run();
  service.on("GET", "/api/info",
             testing::Reply::json(R"({"data": {"version": "1.10.0", "linuxVersion": "1.10.0", "updateDesc": "b"}})"));
  run();
  // Three fetches brought 1.9.0 and twice 1.10.0, so the second 1.10.0 must have replaced the
  // first.
  EXPECT_EQ(database.changelogs().count(), 2u) << "one record per version";
  EXPECT_EQ(newest()->version, "1.10.0") << "1.10.0 is newer than 1.9.0";
  EXPECT_EQ(newest()->updateDesc, "b") << "the later fetch of a version replaces it";
}

TEST_F(ChangelogFetchTest, AFailedOrEmptyReplyChangesNothingStored) {
  service.on("GET", "/api/info", testing::Reply::json(R"({"data": {"version": "2.0.0"}})"));
  // Leaves 2.0.0 as the stored record that every case below has to leave alone.
  run();
  // A failure prints its text as one line on the console, whether or not a log is attached; a record
  // without a version is no failure and prints nothing.
  struct Case {
    testing::Reply reply;
    std::string console;  // what the line holds; empty: no line
  };
  // The last case carries version 3.0.0, which would become the newest record if it were stored;
  // the text in the flag linuxAd has to reject it whole. For the 500 only the number is expected,
  // as that error comes from the client and not from changelogFromReply().
  for (const Case& c : std::vector<Case>{{testing::Reply::json("not json"), "the reply is not JSON: "},
                                         {testing::Reply::code(304), "Error 304"},
                                         {testing::Reply::code(500), "500"},
                                         {testing::Reply::json(R"({"data": {"version": ""}})"), ""},
                                         {testing::Reply::json(R"({"data": {"linuxVersion": "9.9.9"}})"), ""},
                                         {testing::Reply::json(R"({"data": {"version": "3.0.0", "linuxAd": "yes"}})"),
                                          "linuxAd"}}) {
    const testing::Reply& reply = c.reply;
    service.on("GET", "/api/info", reply);
    ::testing::internal::CaptureStdout();
    // Only the run is captured, so output of the checks that follow cannot mix with the line being
    // counted.
    run();
    const std::string console = ::testing::internal::GetCapturedStdout();
    if (c.console.empty()) {
      EXPECT_EQ(console, "") << reply.body;
    } else {
      EXPECT_NE(console.find(c.console), std::string::npos) << reply.body << ": " << console;
      // One newline means one line: a failure printed twice, or spread over several lines, fails
      // here.
      EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << reply.body << ": " << console;
    }
    EXPECT_EQ(database.changelogs().count(), 1u) << reply.body;
    EXPECT_EQ(newest()->version, "2.0.0") << reply.body;
    // The run began with a new notifier, so the 2.0.0 of the first run is gone from the state, and
    // a refused record never reaches setState().
    EXPECT_FALSE(container->read(currentChangelogProvider).has_value()) << "the state stays empty: " << reply.body;
  }
}

// A store that cannot be read gives no newest record, and its error is a line on the console.
TEST_F(ChangelogFetchTest, AnUnreadableStoreGivesNoNewestRecordAndPrintsWhy) {
  testing::TempDir other;
  // Only the first schema is opened, so the database has no place for changelog records and
  // reading them throws; getLastChangelogData() must turn that into an empty result.
  const db::LocalDatabase withoutChangelogs(
      objectdb::Database::open(other.path(), {db::localDatabaseSchemas().front()}, {.name = "block users only"}));
  // The fixture's container is replaced, since its override still names the complete database.
  container = std::make_unique<state::ProviderContainer>(
      std::vector<state::Override>{timeline::localDatabaseProvider.overrideWithValue(withoutChangelogs)});
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(newest(), std::nullopt);
  const std::string console = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(console.empty());
  EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
}

// A reply is read up to 1 MB: a record padded past that fails the check, and the log says why; one just
// under it is kept.
TEST_F(ChangelogFetchTest, AReplyPastOneMegabyteFailsTheCheck) {
  // Builds a valid reply of exactly the given number of bytes by filling updateDesc with x. The
  // size must be at least that of head and tail together, as the unsigned subtraction would wrap
  // otherwise.
  const auto record = [](std::size_t size) {
    const std::string head = R"({"data": {"version": "3.0.0", "linuxVersion": "3.0.0", "updateDesc": ")";
    const std::string tail = R"("}})";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
  };
  // The capture has to exist before the run, or the fetch would log its failure unseen.
  log::Capture capture("CurrentChangelogNotifier");
  // This is 1048577 bytes, one past the limit, so an error of one in the comparison is noticed.
  service.on("GET", "/api/info", testing::Reply::json(record((1 << 20) + 1)));
  run();
  EXPECT_EQ(newest(), std::nullopt);
  EXPECT_FALSE(container->read(currentChangelogProvider).has_value());
  // Stops the test when the count is wrong, because the next check indexes the first record.
  ASSERT_EQ(capture.records().size(), 1U);
  EXPECT_NE(capture.records()[0].error.find("larger than 1048576 bytes"), std::string::npos)
      << capture.records()[0].message << ": " << capture.records()[0].error;

  // Exactly 1048576 bytes is still accepted: the limit itself belongs to the permitted range.
  service.on("GET", "/api/info", testing::Reply::json(record(1 << 20)));
  run();
  ASSERT_TRUE(newest());
  EXPECT_EQ(newest()->version, "3.0.0");
}

TEST_F(ChangelogFetchTest, NoCheckRunsWhileTheServiceIsUnsetOrNotHttps) {
  for (const char* setting : {"", "http://updates.example.org"}) {
    (void)store->setString(kUpdateServiceUrlKey, setting);
    container->invalidate(currentChangelogProvider);
    (void)container->read(currentChangelogProvider);
    // run() cannot serve here, as it waits for a request and none may come; letting the loop go
    // idle gives a wrong request the time to arrive.
    testing::runUntilIdle();
  }
  // Checked once after both settings, as neither may have caused a request.
  EXPECT_TRUE(service.requests().empty());
  EXPECT_EQ(newest(), std::nullopt);
}

TEST_F(ChangelogFetchTest, TheNoticeCheckRecordsTheBuildAfterwardsAndIgnoresWhatWasShownBefore) {
  // Fills the device information from the overridden reader, which gives the notice its running
  // version and the build to record.
  testing::runSync(container->read(deviceInfoProvider.notifier()).initialize());
  // No stored record: nothing, not even the build.
  testing::runSync(ChangelogDialog::maybeShow(*container));
  // Gives a wrongly scheduled idle callback the chance to run, so that the missing key means none
  // was scheduled.
  testing::runUntilIdle();
  EXPECT_FALSE(store->contains("lastShownVersion"));

  service.on("GET", "/api/info", testing::Reply::json(R"({"data": {"version": "1.2.4", "linuxVersion": "1.2.4"}})"));
  run();
  (void)store->setInt("lastShownVersion", 5);
  // A newer release: the notice is due whatever build it last ran for (there is no window here, so it
  // is only logged), and the running build is recorded after it.
  ASSERT_TRUE(newest().has_value());
  // The running 1.2.3 is below the stored 1.2.4, and the earlier value 5 plays no part in the
  // decision.
  EXPECT_TRUE(ChangelogDialog::shouldShowChangelogDialog(container->read(deviceInfoProvider), *newest()).show);
  testing::runSync(ChangelogDialog::maybeShow(*container));
  EXPECT_EQ(store->getInt("lastShownVersion"), 5) << "recorded on a later turn, not at once";
  // maybeShow() leaves the recording to an idle callback of the main loop, which runs only now.
  testing::runUntilIdle();
  // The 7 is the build from the overridden package information; it has to replace the 5 in the
  // store and, checked next, appear in the preferences' state too.
  EXPECT_EQ(store->getInt("lastShownVersion"), 7);
  EXPECT_EQ(container->read(generalPreferencesProvider).lastShownVersion, 7);
}

}  // namespace
}  // namespace murmel::changelog
