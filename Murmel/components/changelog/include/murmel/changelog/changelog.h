#pragma once
// The update information of the program's update service: the record's JSON form, the one fetch per run
// (GET <base>/api/info, status 200, {"data": {...}}) that keeps a record with a version in the database,
// and the newest stored record. The service's base address is the setting "update_service_url" (plain
// key, an https origin); while it is unset no check runs. Nothing here talks to the user: a failure is
// logged and changes nothing stored.
//
//   auto& changelog = container.read(currentChangelogProvider.notifier());   // the first read fetches
//   std::optional<db::Changelog> newest = changelog.getLastChangelogData();

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <simdjson.h>

#include "murmel/async/task.h"
#include "murmel/db/changelog.h"
#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"

namespace murmel::changelog {

inline constexpr const char* kUpdateServiceUrlKey = "update_service_url";
// The largest reply of the update service that is read: a record is a few kilobytes, and a reply past
// this fails the check instead of being held in memory.
inline constexpr std::int64_t kMaxUpdateReplyBytes = 1 << 20;

class ChangelogFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The record of a JSON object: every known key, a missing key or null an empty field. A value of
// another type (a number for a text, a text for a flag) rejects the whole object.
[[nodiscard]] db::ChangelogData changelogFromJson(simdjson::dom::element json);
// Every one of the 45 fields under its key, in field order, empty fields as null.
[[nodiscard]] std::string changelogToJson(const db::ChangelogData& record);
// The record of a reply: status exactly 200, a JSON object whose "data" member is an object. Throws
// ChangelogFormatError ("Error <status>" for another status).
[[nodiscard]] db::ChangelogData changelogFromReply(int status, std::string_view body);

// The base address as it may be used: an https origin (an http one only for this machine, where tests
// serve it), without a trailing slash; none when unset or unsafe.
[[nodiscard]] std::optional<std::string> updateServiceBase(std::string_view setting);

class CurrentChangelogNotifier : public state::StateNotifier<std::optional<db::ChangelogData>> {
 public:
  CurrentChangelogNotifier(state::ProviderContainer& container);

  // Starts the fetch (the provider does, once, when it makes the notifier); a record with a version
  // becomes the state and the stored record of its version.
  void load();
  // The fetch alone: the record, or none (logged) when it failed or no service is set.
  async::Task<std::optional<db::ChangelogData>> getAppVersion();
  // The newest stored record by version number; none when there is none or the database fails (logged).
  [[nodiscard]] std::optional<db::Changelog> getLastChangelogData() const;

 private:
  async::Task<void> fetchAndKeep();

  state::ProviderContainer& container_;
};

// "CurrentChangelogProvider": made on its first read, which starts the one load of the run.
extern const state::StateNotifierProvider<CurrentChangelogNotifier> currentChangelogProvider;

}  // namespace murmel::changelog
