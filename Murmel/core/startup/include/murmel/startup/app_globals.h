#pragma once
// Values the start-up sets once and the rest of the program reads: the edition, the flags that shape
// the scaffold and the downloads destination, the package name, the open database, the preference store
// and the in-memory cache of measured tweet heights. Set on the UI thread before the UI starts, but for
// the database, which a worker opens meanwhile.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "murmel/db/local_database.h"
#include "murmel/prefs/preference_store.h"
#include "murmel/secrets/secret_store.h"
#include "plugins/player.h"

namespace murmel {

// Facts about the Linux system, from os-release.
struct LinuxDeviceInfo {
  std::string name;        // "Debian GNU/Linux"
  std::string version;     // "12 (bookworm)"
  std::string id;          // "debian"
  std::string versionId;   // "12"
  std::string prettyName;  // "Debian GNU/Linux 12 (bookworm)"
  bool operator==(const LinuxDeviceInfo&) const = default;
};

// The database as opened, with what the user is to be told of the opening.
struct OpenedDatabase {
  db::LocalDatabase database;
  std::vector<db::DatabaseNotice> notices;
};

struct AppGlobals {
  std::string appPackageName;
  bool isFullEdition = false;       // true for the full client, false for the Trove edition
  bool showScaffoldAppBar = false;  // the shared scaffold shows its app bar while true
  bool isCheckVersion = true;       // false after start-up: the downloads destination exists
  std::optional<db::LocalDatabase> database;  // open once the global set-up is done
  std::shared_ptr<prefs::PreferenceStore> sp;
  std::shared_ptr<secrets::SecretStore> secretStore;  // where the session cookies live
  std::shared_ptr<plugins::PlayerBackend> videoPlayerBackend;  // the implementation of the video-player interface
  std::shared_ptr<plugins::PlayerBackend> mediaEngine;         // libmpv: live audio and broadcasts
  std::optional<LinuxDeviceInfo> linuxDeviceInfo;
  std::map<std::string, double> frameWidgetHightMapCache;  // tweet id -> measured frame height
  std::vector<db::DatabaseNotice> startupNotices;  // told to the user once the window shows, then emptied

  // The database; empty when none was opened.
  std::optional<db::LocalDatabase>& localDatabase() { return database; }
};

// The values of this process.
[[nodiscard]] AppGlobals& appGlobals();

// isCheckVersion becomes false.
void initIsCheckVersion();

}  // namespace murmel
