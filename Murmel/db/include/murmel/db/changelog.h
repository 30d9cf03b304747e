#pragma once
// The update information of the maker's update service, one record per announced version. `Changelog`
// is `ChangelogData` made storable: the same fields plus the derived id (the text form of `version`).

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "murmel/objectdb/collection.h"

namespace murmel::db {

// All fields optional. Fields ending in Ad and ForceUpgrade are flags, the rest texts.
struct ChangelogData {
  std::optional<std::string> iosVersion;
  std::optional<std::string> iosMinimumVersion;
  std::optional<std::string> iosCheckVersion;
  std::optional<std::string> iosId;
  std::optional<std::string> iosURL;
  std::optional<bool> iosAd;
  std::optional<bool> iosForceUpgrade;
  std::optional<std::string> iosUpdateDesc;
  std::optional<std::string> macVersion;
  std::optional<std::string> macMinimumVersion;
  std::optional<std::string> macCheckVersion;
  std::optional<std::string> macId;
  std::optional<std::string> macURL;
  std::optional<bool> macAd;
  std::optional<bool> macForceUpgrade;
  std::optional<std::string> macUpdateDesc;
  std::optional<std::string> androidVersion;
  std::optional<std::string> androidMinimumVersion;
  std::optional<std::string> androidCheckVersion;
  std::optional<std::string> androidId;
  std::optional<std::string> androidUrl;
  std::optional<bool> androidAd;
  std::optional<bool> androidForceUpgrade;
  std::optional<std::string> androidUpdateDesc;
  std::optional<std::string> androidApkMd5;
  std::optional<std::string> windowsVersion;
  std::optional<std::string> windowsMinimumVersion;
  std::optional<std::string> windowsCheckVersion;
  std::optional<std::string> windowsId;
  std::optional<std::string> windowsUrl;
  std::optional<bool> windowsAd;
  std::optional<bool> windowsForceUpgrade;
  std::optional<std::string> windowsUpdateDesc;
  std::optional<std::string> windowsFileMd5;
  std::optional<std::string> linuxVersion;
  std::optional<std::string> linuxMinimumVersion;
  std::optional<std::string> linuxCheckVersion;
  std::optional<std::string> linuxId;
  std::optional<std::string> linuxUrl;
  std::optional<bool> linuxAd;
  std::optional<bool> linuxForceUpgrade;
  std::optional<std::string> linuxUpdateDesc;
  std::optional<std::string> linuxFileMd5;
  std::optional<std::string> updateDesc;
  std::optional<std::string> version;

  bool operator==(const ChangelogData&) const = default;
};

// One field of ChangelogData, in order: its stored name and where it lives.
struct ChangelogField {
  const char* name;
  std::variant<std::optional<std::string> ChangelogData::*, std::optional<bool> ChangelogData::*> member;
};
[[nodiscard]] const std::vector<ChangelogField>& changelogFields();  // the 45 fields, property 2 onwards

struct Changelog : ChangelogData {
  Changelog() = default;
  explicit Changelog(ChangelogData data) : ChangelogData(std::move(data)) {}

  [[nodiscard]] std::string id() const;  // the text form of `version`
};

std::int64_t serializeChangelog(const Changelog& record, objectdb::Writer& writer);
Changelog deserializeChangelog(const objectdb::Reader& reader);
objectdb::PropertyValue deserializeChangelogProp(const objectdb::Reader& reader, int property);

[[nodiscard]] const objectdb::CollectionSchema<Changelog>& changelogSchema();

class ChangelogQuery : public objectdb::BasicQuery<Changelog, ChangelogQuery> {
 public:
  using BasicQuery::BasicQuery;
  ChangelogQuery& idEqualTo(const std::string& version) { return equalTo(1, version); }
  // By id as text, descending: 1.9.0 comes before 1.10.0. For "the newest" use newestChangelog().
  ChangelogQuery& sortByIdDesc() { return sortBy(1, objectdb::Sort::desc); }
};

using ChangelogCollection = objectdb::Collection<Changelog, ChangelogQuery>;

// Keeps a fetched record: nothing when its version is empty; otherwise the record of that version, if
// any, is deleted in one write transaction and the new one put in a second. Other versions stay.
void keepChangelog(const ChangelogCollection& changelogs, const ChangelogData& fetched);

// Orders version texts number by number ("1.10.0" > "1.9.0", "1.2" == "1.2.0"). A part's leading
// digits compare as a number; a part with text after its number ("0-beta") comes before the same number
// alone; what remains compares as text. Negative, zero or positive like strcmp.
[[nodiscard]] int compareVersions(std::string_view a, std::string_view b);

// The stored record of the highest version by compareVersions(); none when there is none. Throws when
// the collection cannot be read.
[[nodiscard]] std::optional<Changelog> newestChangelog(const ChangelogCollection& changelogs);

}  // namespace murmel::db
