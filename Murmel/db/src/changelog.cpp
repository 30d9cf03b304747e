/*
 * Stores update records through one table of fields and picks the record with the highest version.
 * The table drives the writer, the reader and the schema alike: a field's position decides its
 * property number, and the member type it holds decides whether it is handled as text or as a
 * flag. Version texts are compared part by part between dots, by number first and then by the text
 * left over. Keeping a fetched record replaces the one with the same version text, while the
 * search for the newest goes through all stored records.
 */
#include "murmel/db/changelog.h"

#include <charconv>

#include "murmel/db/text_form.h"

namespace murmel::db {

using objectdb::PropertyType;

// The order is part of the storage format: the first entry is property 2 and the last, "version",
// is property 46. Inserting or moving an entry shifts the numbers of those after it, so rows
// already stored would be read into the wrong fields.
const std::vector<ChangelogField>& changelogFields() {
  static const std::vector<ChangelogField> fields{
      {"iosVersion", &ChangelogData::iosVersion},
      {"iosMinimumVersion", &ChangelogData::iosMinimumVersion},
      {"iosCheckVersion", &ChangelogData::iosCheckVersion},
      {"iosId", &ChangelogData::iosId},
      {"iosURL", &ChangelogData::iosURL},
      {"iosAd", &ChangelogData::iosAd},
      {"iosForceUpgrade", &ChangelogData::iosForceUpgrade},
      {"iosUpdateDesc", &ChangelogData::iosUpdateDesc},
      {"macVersion", &ChangelogData::macVersion},
      {"macMinimumVersion", &ChangelogData::macMinimumVersion},
      {"macCheckVersion", &ChangelogData::macCheckVersion},
      {"macId", &ChangelogData::macId},
      {"macURL", &ChangelogData::macURL},
      {"macAd", &ChangelogData::macAd},
      {"macForceUpgrade", &ChangelogData::macForceUpgrade},
      {"macUpdateDesc", &ChangelogData::macUpdateDesc},
      {"androidVersion", &ChangelogData::androidVersion},
      {"androidMinimumVersion", &ChangelogData::androidMinimumVersion},
      {"androidCheckVersion", &ChangelogData::androidCheckVersion},
      {"androidId", &ChangelogData::androidId},
      {"androidUrl", &ChangelogData::androidUrl},
      {"androidAd", &ChangelogData::androidAd},
      {"androidForceUpgrade", &ChangelogData::androidForceUpgrade},
      {"androidUpdateDesc", &ChangelogData::androidUpdateDesc},
      {"androidApkMd5", &ChangelogData::androidApkMd5},
      {"windowsVersion", &ChangelogData::windowsVersion},
      {"windowsMinimumVersion", &ChangelogData::windowsMinimumVersion},
      {"windowsCheckVersion", &ChangelogData::windowsCheckVersion},
      {"windowsId", &ChangelogData::windowsId},
      {"windowsUrl", &ChangelogData::windowsUrl},
      {"windowsAd", &ChangelogData::windowsAd},
      {"windowsForceUpgrade", &ChangelogData::windowsForceUpgrade},
      {"windowsUpdateDesc", &ChangelogData::windowsUpdateDesc},
      {"windowsFileMd5", &ChangelogData::windowsFileMd5},
      {"linuxVersion", &ChangelogData::linuxVersion},
      {"linuxMinimumVersion", &ChangelogData::linuxMinimumVersion},
      {"linuxCheckVersion", &ChangelogData::linuxCheckVersion},
      {"linuxId", &ChangelogData::linuxId},
      {"linuxUrl", &ChangelogData::linuxUrl},
      {"linuxAd", &ChangelogData::linuxAd},
      {"linuxForceUpgrade", &ChangelogData::linuxForceUpgrade},
      {"linuxUpdateDesc", &ChangelogData::linuxUpdateDesc},
      {"linuxFileMd5", &ChangelogData::linuxFileMd5},
      {"updateDesc", &ChangelogData::updateDesc},
      {"version", &ChangelogData::version},
  };
  return fields;
}

namespace {

// The overloads of writeField and readField let the visitors below pick the text or the flag call
// from the member's type alone.
void writeField(objectdb::Writer& w, int number, const std::optional<std::string>& value) {
  w.writeString(number, value);
}
void writeField(objectdb::Writer& w, int number, const std::optional<bool>& value) {
  w.writeBool(number, value);
}

void readField(const objectdb::Reader& r, int number, std::optional<std::string>& out) {
  out = r.readStringOrNull(number);
}
void readField(const objectdb::Reader& r, int number, std::optional<bool>& out) {
  out = r.readBoolOrNull(number);
}

// Splits the leading digits of a version part from the rest.
std::pair<std::optional<std::uint64_t>, std::string_view> splitPart(std::string_view part) {
  // "0-beta" splits into 0 and "-beta", "12" into 12 and an empty rest; "beta" has no number and
  // stays whole.
  std::size_t digits = 0;
  while (digits < part.size() && part[digits] >= '0' && part[digits] <= '9') ++digits;
  if (digits == 0) return {std::nullopt, part};
  std::uint64_t number = 0;
  const auto result = std::from_chars(part.data(), part.data() + digits, number);
  // On overflow from_chars leaves the number at 0, which would sort the part lowest. Two such
  // parts count as equal in number, and only their remaining text can then separate them.
  if (result.ec != std::errc()) number = UINT64_MAX;  // absurdly long numbers still order above others
  return {number, part.substr(digits)};
}

int comparePart(std::string_view a, std::string_view b) {
  const auto [numberA, restA] = splitPart(a);
  const auto [numberB, restB] = splitPart(b);
  // A part without digits counts as 0, and so does the empty part of a version that has run out;
  // this makes "1.2" equal to "1.2.0".
  const std::uint64_t na = numberA.value_or(0);
  const std::uint64_t nb = numberB.value_or(0);
  if (na != nb) return na < nb ? -1 : 1;
  // "3-beta" is a pre-release of "3".
  if (restA.empty() != restB.empty()) return restA.empty() ? 1 : -1;
  // Both rests are empty or both hold text here. The comparison is by character, so "-beta10"
  // comes before "-beta9".
  const int text = restA.compare(restB);
  return text < 0 ? -1 : (text > 0 ? 1 : 0);
}

// Cuts the text before the first dot off `rest` and returns it. Without a dot the whole text is
// the part and `rest` becomes empty, which is what ends the loop in compareVersions(); an already
// empty `rest` gives an empty part.
std::string_view nextPart(std::string_view& rest) {
  const std::size_t dot = rest.find('.');
  std::string_view part = rest.substr(0, dot);
  rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
  return part;
}

}  // namespace

std::string Changelog::id() const {
  return textOrNull(version);
}

std::int64_t serializeChangelog(const Changelog& record, objectdb::Writer& writer) {
  const std::string id = record.id();
  writer.writeString(1, id);
  // Property 1 is the id, so the table's fields start at 2; deserializeChangelog() and the schema
  // count the same way.
  int number = 2;
  for (const ChangelogField& field : changelogFields()) {
    std::visit([&](auto member) { writeField(writer, number, record.*member); }, field.member);
    ++number;
  }
  return objectdb::recordKey(id);
}

// Property 1 is skipped, as id() derives it from `version`, which is read as the last field.
Changelog deserializeChangelog(const objectdb::Reader& reader) {
  Changelog record;
  int number = 2;
  for (const ChangelogField& field : changelogFields()) {
    std::visit([&](auto member) { readField(reader, number, record.*member); }, field.member);
    ++number;
  }
  return record;
}

objectdb::PropertyValue deserializeChangelogProp(const objectdb::Reader& reader, int property) {
  return objectdb::readProperty(changelogSchema().schema, reader, property);
}

const objectdb::CollectionSchema<Changelog>& changelogSchema() {
  static const objectdb::CollectionSchema<Changelog> schema = [] {
    // The id is placed first and the table's fields are appended in order, which gives each the
    // number that the writer and reader count up to.
    objectdb::Schema s{"Changelog", "id", {{"id", PropertyType::string}}, {}};
    for (const ChangelogField& field : changelogFields()) {
      const bool flag = std::holds_alternative<std::optional<bool> ChangelogData::*>(field.member);
      s.properties.push_back({field.name, flag ? PropertyType::bool_ : PropertyType::string});
    }
    return objectdb::CollectionSchema<Changelog>{
        std::move(s), {serializeChangelog, deserializeChangelog, deserializeChangelogProp}};
  }();
  return schema;
}

void keepChangelog(const ChangelogCollection& changelogs, const ChangelogData& fetched) {
  // Without this check a record lacking a version would be stored under the id "null".
  if (!fetched.version || fetched.version->empty()) return;
  ChangelogCollection collection = changelogs;
  objectdb::Database& db = collection.database();
  // The id of a record with a version is that text itself, so the version can serve directly for
  // the lookup and the deletion. When nothing is found, the deleting transaction is not opened at
  // all.
  if (collection.where().idEqualTo(*fetched.version).findFirst()) {
    db.write([&] { (void)collection.delete_(*fetched.version); });
  }
  db.write([&] { collection.put(Changelog(fetched)); });
}

int compareVersions(std::string_view a, std::string_view b) {
  // Runs until both texts are used up, so the longer one is compared against empty parts: "1.2.1"
  // against "1.2" is decided in the third round, 1 against 0.
  while (!a.empty() || !b.empty()) {
    const int order = comparePart(nextPart(a), nextPart(b));
    if (order != 0) return order;
  }
  return 0;
}

std::optional<Changelog> newestChangelog(const ChangelogCollection& changelogs) {
  // A failed query goes to the caller, which tells the console why there is no record.
  std::optional<Changelog> newest;
  for (Changelog& record : changelogs.where().sortByIdDesc().findAll()) {
    // The query sorts by text, so "1.9.0" arrives before "1.10.0" and is replaced when 10 beats 9
    // in the second part. Only a strictly higher version replaces the current one; of the equal
    // "1.2.0" and "1.2", the first to arrive, "1.2.0", stays.
    if (!newest || compareVersions(record.id(), newest->id()) > 0) newest = std::move(record);
  }
  return newest;
}

}  // namespace murmel::db
