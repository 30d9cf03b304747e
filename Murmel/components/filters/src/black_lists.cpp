/*
 * Imports block lists from the app's assets into the local database and keeps the state behind the
 * block list page. A load builds the entries to show and, once per app version, resets the stored
 * rows. Switching a list on reads and parses its file on a worker, replaces the stored users and
 * marks the row open; switching it off only marks the row closed. Both end in a new load, which
 * brings the page the result. Switching updates a row but never creates one, so a load has to have
 * run before.
 */
#include "murmel/filters/black_lists.h"

#include <optional>
#include <system_error>

#include "murmel/api/twitter_api_v3.h"
#include "murmel/async/worker_pool.h"
#include "murmel/l10n/s.h"
#include "murmel/log/debug_print.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/prefs/atomic_file.h"
#include "murmel/services/device_info.h"
#include "murmel/services/toast_utils.h"
#include "murmel/timeline/local_database_provider.h"

namespace murmel::filters {

namespace {

objectdb::DateTime now() {
  return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

// Every field between "##" separators; a name is the third field, up to the next separator.
std::vector<std::string_view> splitFields(std::string_view line) {
  // Two separators in a row give an empty field: "a####c" is "a", "" and "c". The fields are views
  // into the caller's text and must not outlive it.
  std::vector<std::string_view> fields;
  for (std::size_t at = line.find("##"); at != std::string_view::npos; at = line.find("##")) {
    fields.push_back(line.substr(0, at));
    line.remove_prefix(at + 2);
  }
  // The rest after the last separator is a field too, so a line without a separator gives one
  // field.
  fields.push_back(line);
  return fields;
}

}  // namespace

// The version is part of the key, so each version resets the lists once: "1.2.0" gives
// "black_user_list_1.2.0". An unknown version uses the key ending in "null".
std::string blockListResetKey(const std::optional<std::string>& version) {
  return "black_user_list_" + version.value_or("null");
}

// Turns lines such as "Ann##12##ann" into members, in file order. One line with too few fields
// throws and discards everything parsed before it; fields past the third are ignored.
std::vector<BlockListMember> parseBlockListMembers(std::string_view text) {
  std::vector<BlockListMember> members;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // A line of up to three bytes is passed over, while "a##b", four bytes with two fields, is an
    // error. Passed lines still count in lineNumber, so an error names the line's place in the
    // file.
    if (line.size() < 4) continue;
    const auto fields = splitFields(line);
    if (fields.size() < 3) {
      throw BlockListImportError("line " + std::to_string(lineNumber) + " of the block list has " +
                                 std::to_string(fields.size()) + " fields instead of three");
    }
    members.push_back({std::string(fields[0]), std::string(fields[1]), std::string(fields[2])});
  }
  return members;
}

// Both arguments are taken by value, since the task may go on after the caller's own strings are
// gone.
async::Task<std::string> readBlockListMembersAsset(std::filesystem::path assets, std::string listId) {
  const std::filesystem::path path = assets / "config" / listId;
  // A large list is read off the UI thread.
  auto job = [path] {
    // Read only when it is a regular file of at most the store files' bound, opened without waiting and
    // without following a link: a named pipe would hold this worker (one of two that decode every picture)
    // for good, a folder would read as an empty list, and a link to /dev/zero would read until memory ran out.
    std::optional<std::string> text;
    try {
      text = prefs::readFileIfExists(path);
    } catch (const std::system_error& error) {
      throw BlockListImportError("the block list " + path.string() + " cannot be read: " + error.what());
    }
    // An optional without a value is refused, but an empty text is not: it imports as a list
    // without members.
    if (!text) throw BlockListImportError("the block list " + path.string() + " cannot be read");
    return std::move(*text);
  };
  async::Task<std::string> reading = async::WorkerPool::shared().run(std::move(job));
  co_return co_await std::move(reading);
}

const state::Provider<BlockListMembersReader> blockListMembersReaderProvider(
    [](state::Ref&) -> BlockListMembersReader {
      return [](std::string listId) { return readBlockListMembersAsset(api::assetsFolder(), std::move(listId)); };
    },
    {.name = "BlockListMembersReaderProvider"});

data::TwitterListData ownBlockListData() {
  data::TwitterListData own;
  own.name = S::current().MyBlockedUsers();
  own.description = S::current().MyBlockedDescription();
  own.icon = "action-unavailable-symbolic";
  return own;
}

data::TwitterListData builtInBlockListData() {
  data::TwitterListData list;
  list.id = kBuiltInBlockListId;
  list.name = "Murmel block list";
  list.description =
      "A block list that comes with Murmel.\nSwitch it on to hide the tweets of its members in every timeline.";
  list.icon = "view-list-bullet-symbolic";
  return list;
}

std::string BlackListShowState::toString() const {
  if (isLoading()) return "BlackListShowState.loading()";
  if (const auto* d = data()) {
    return "BlackListShowState.data(ownerships: " + std::to_string(d->ownerships.size()) +
           " lists, subscriptions: " + std::to_string(d->subscriptions.size()) + " lists)";
  }
  return "BlackListShowState.noData()";
}

BlackListShowNotifier::BlackListShowNotifier(state::ProviderContainer& container)
    : StateNotifier(BlackListShowState{}), container_(container) {}

std::vector<data::TwitterListData> BlackListShowNotifier::initOwnerBlackUserListData() { return {ownBlockListData()}; }

// Takes only the switch position from the database. Stored rows with another id have no effect on
// the result.
std::vector<data::TwitterListData> BlackListShowNotifier::initSubscriptBlackUserListData() const {
  const db::LocalDatabase& database = container_.read(timeline::localDatabaseProvider);
  data::TwitterListData builtIn = builtInBlockListData();
  for (const auto& stored : database.blackUserLists().where().findAll()) {
    if (stored.listId == builtIn.id) builtIn.blackUserChecked = stored.status == db::BlackUserListStatueEnum::open;
  }
  return {builtIn};
}

// Empties both tables and writes one closed row for each given list, unless this version's key is
// set. An import made before the reset is gone with it and has to be switched on again.
async::Task<void> BlackListShowNotifier::initSubscriptBlackUserListDataStore(
    std::vector<data::TwitterListData> subscriptions) {
  const auto store = container_.read(sharedPreferencesProvider);
  const DeviceInfo& device = container_.read(deviceInfoProvider);
  const std::string key =
      blockListResetKey(device.packageInfo ? std::optional<std::string>(device.packageInfo->version) : std::nullopt);
  if (store->getBool(key).value_or(false)) co_return;
  const db::LocalDatabase database = container_.read(timeline::localDatabaseProvider);
  database.write([&] {
    database.blackUserLists().clear();
    database.blackUsers().clear();
  });
  for (const auto& list : subscriptions) {
    database.write([&] {
      db::BlackUserList record;
      record.name = list.name;
      if (list.user) {
        record.userId = list.user->id;
        record.screenName = list.user->screenName;
      }
      record.listId = list.id;
      record.status = db::BlackUserListStatueEnum::close;
      record.count = 0;
      record.listUpdateTime = now();
      database.blackUserLists().put(record);
    });
  }
  // Set last: if a write above throws, the key stays unset and the next load does the reset again.
  store->setBool(key, true);
}

void BlackListShowNotifier::load() { tasks().fireAndForget(loadAndWait()); }

async::Task<void> BlackListShowNotifier::loadAndWait() {
  log().fine("loading lists");
  setState({BlackListShowLoading{}});
  auto ownerships = initOwnerBlackUserListData();
  auto subscriptions = initSubscriptBlackUserListData();
  // The switch shows what was stored before a reset; the next load shows the reset.
  co_await initSubscriptBlackUserListDataStore(subscriptions);
  log().fine(std::to_string(subscriptions.size()) + " subscriptions");
  if (subscriptions.empty()) {
    setState({BlackListShowNoData{}});
  } else {
    setState({BlackListShowData{std::move(ownerships), std::move(subscriptions), std::nullopt}});
  }
}

// Reads, parses, replaces the users, opens the row and loads again, in that order. An error in
// reading or parsing is thrown before the database is touched, so the row keeps its status and the
// page can report the failure.
async::Task<void> BlackListShowNotifier::pinned(std::string listId) {
  const BlockListMembersReader read = container_.read(blockListMembersReaderProvider);
  std::string text;
  try {
    text = co_await read(listId);
  } catch (const BlockListImportError&) {
    // Passed on as it is: its message already names the cause.
    throw;
  } catch (const std::exception& e) {
    throw BlockListImportError(std::string("the block list cannot be read: ") + e.what());
  }
  // Parsed whole before anything is written: a bad line leaves the stored lists as they were.
  auto parse = [text = std::move(text)] { return parseBlockListMembers(text); };
  async::Task<std::vector<BlockListMember>> parsing = async::WorkerPool::shared().run(std::move(parse));
  std::vector<BlockListMember> members = co_await std::move(parsing);
  ToastUtils::showLoading("sync count: " + std::to_string(members.size()));

  // The import's counts go to the console for the developer, and to the log.
  const auto print = [this](const std::string& line) {
    log::debugPrint(line);
    log().fine(line);
  };
  const db::LocalDatabase database = container_.read(timeline::localDatabaseProvider);
  database.write([&] {
    auto users = database.blackUsers();
    print(listId + " holds " + std::to_string(users.count()) + " blocked users before the import");
    // Empties the whole table, not just this list's users, so importing twice leaves no repeats
    // and the table holds the members of the last import.
    users.clear();
    for (const auto& m : members) {
      db::BlackUser user;
      user.name = m.name;
      user.userId = m.userId;
      user.screenName = m.screenName;
      user.listId = listId;
      users.put(user);
    }
  });
  print(std::to_string(database.blackUsers().count()) + " blocked users stored");
  print(listId + " imported " + std::to_string(members.size()) + " users");
  // Done after the users are in, so the row turns open only when its members are stored.
  if (auto list = database.blackUserLists().where().listIdEqualTo(listId).findFirst()) {
    database.write([&] {
      list->status = db::BlackUserListStatueEnum::open;
      list->count = static_cast<std::int64_t>(members.size());
      list->listUpdateTime = now();
      database.blackUserLists().put(*list);
    });
  }
  // The count's overlay is this import's own; the one the switch showed is the switch's to close.
  co_await ToastUtils::closeShowLoading();
  co_await loadAndWait();
}

// Only the row changes: the imported users and the count stay in the database. Switching on again
// still reads the file anew and replaces them.
async::Task<void> BlackListShowNotifier::unpinned(std::string listId) {
  const db::LocalDatabase database = container_.read(timeline::localDatabaseProvider);
  if (auto list = database.blackUserLists().where().listIdEqualTo(listId).findFirst()) {
    database.write([&] {
      list->status = db::BlackUserListStatueEnum::close;
      list->listUpdateTime = now();
      database.blackUserLists().put(*list);
    });
  }
  co_await loadAndWait();
}

// The user id only picks the notifier and is not handed to it: the lists are built the same way
// for each id.
const state::Family<state::StateNotifierProvider<BlackListShowNotifier>, std::string> blacklistShowProvider(
    [](state::Ref& ref, const std::string&) {
      return std::make_unique<BlackListShowNotifier>(ref.container());
    },
    {.name = "BlackListShowProvider", .autoDispose = true});

}  // namespace murmel::filters
