#pragma once
// The local block lists: the account's own list of blocked users (shown for information) and the block
// list that comes with the program. Switching the built-in list on imports its members from the asset
// "assets/config/" + its id into the database and opens the list, so every timeline drops their tweets;
// switching it off closes the list (the members stay stored). The first visit after each new version of
// the program resets the stored lists, with the built-in one closed.
//
//   auto& lists = container.read(blacklistShowProvider(userId).notifier());
//   co_await lists.pinned(kBuiltInBlockListId);    // throws BlockListImportError; nothing changed then
//
// The members asset: one member a line, "user id##screen name##display name"; lines shorter than four
// characters are skipped.

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "murmel/async/task.h"
#include "murmel/data/user_data.h"
#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "ulo/misc/logger_mixin.h"

namespace murmel::filters {

// The service id of the built-in block list; its members asset is named after it.
inline constexpr const char* kBuiltInBlockListId = "1536104347460046848";

// The flag of the reset for one version of the program: "black_user_list_" + the version ("null"
// without one).
[[nodiscard]] std::string blockListResetKey(const std::optional<std::string>& version);

struct BlockListMember {
  std::string userId;
  std::string screenName;
  std::string name;
  bool operator==(const BlockListMember&) const = default;
};

// A members file that cannot be read, or a line of it that holds fewer than three fields.
struct BlockListImportError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The members of an asset's text, in order. A display name may hold "##" itself (everything after the
// second separator is the name). Throws BlockListImportError naming the first line that has fewer than
// three fields.
[[nodiscard]] std::vector<BlockListMember> parseBlockListMembers(std::string_view text);

// Reads the members asset of a list. The program's reads "assets/config/<id>" beside the program on a
// worker; tests put their own in place.
using BlockListMembersReader = std::function<async::Task<std::string>(std::string listId)>;
[[nodiscard]] async::Task<std::string> readBlockListMembersAsset(std::filesystem::path assets, std::string listId);
// "BlockListMembersReaderProvider"
extern const state::Provider<BlockListMembersReader> blockListMembersReaderProvider;

// The two list records the page shows.
[[nodiscard]] data::TwitterListData ownBlockListData();
[[nodiscard]] data::TwitterListData builtInBlockListData();

struct BlackListShowLoading {
  bool operator==(const BlackListShowLoading&) const = default;
};
struct BlackListShowData {
  std::vector<data::TwitterListData> ownerships;     // the own list
  std::vector<data::TwitterListData> subscriptions;  // the built-in list
  std::optional<std::string> subscriptionsCursor;    // always absent
  bool operator==(const BlackListShowData&) const = default;
};
struct BlackListShowNoData {
  bool operator==(const BlackListShowNoData&) const = default;
};

struct BlackListShowState {
  std::variant<BlackListShowLoading, BlackListShowData, BlackListShowNoData> value;

  [[nodiscard]] const BlackListShowData* data() const { return std::get_if<BlackListShowData>(&value); }
  [[nodiscard]] bool isLoading() const { return std::holds_alternative<BlackListShowLoading>(value); }
  [[nodiscard]] std::string toString() const;  // "BlackListShowState.loading()" ...
  bool operator==(const BlackListShowState&) const = default;
};

class BlackListShowNotifier : public state::StateNotifier<BlackListShowState>, public ulo::LoggerMixin {
 public:
  explicit BlackListShowNotifier(state::ProviderContainer& container);

  // Starts loadAndWait (the provider calls it when it creates the notifier).
  void load();
  async::Task<void> loadAndWait();
  [[nodiscard]] static std::vector<data::TwitterListData> initOwnerBlackUserListData();
  // The built-in list, switched on when its stored record is open.
  [[nodiscard]] std::vector<data::TwitterListData> initSubscriptBlackUserListData() const;
  // The reset, once per version of the program.
  async::Task<void> initSubscriptBlackUserListDataStore(std::vector<data::TwitterListData> subscriptions);
  // Imports the members and opens the list, then loads again. Throws BlockListImportError when the
  // members cannot be read; then nothing stored has changed.
  async::Task<void> pinned(std::string listId);
  // Closes the list (its members stay), then loads again.
  async::Task<void> unpinned(std::string listId);

 private:
  state::ProviderContainer& container_;
};

// "BlackListShowProvider": keyed by a user id it does not use; loads when created.
extern const state::Family<state::StateNotifierProvider<BlackListShowNotifier>, std::string> blacklistShowProvider;

}  // namespace murmel::filters
