/*
 * Writes download records as eight numbered properties, reads them back and describes them in a
 * schema. The numbers used by the writer and the reader are the positions in the schema's property
 * list, counting from 1, so the three must change together. The id is an ordinary stored field
 * here: it is property 1 and also the source of the returned record key.
 */
#include "murmel/db/download.h"

#include <array>

namespace murmel::db {

using objectdb::PropertyType;

std::string toString(DownloadStatus status) {
  static const std::array<const char*, 4> names{"init", "downloading", "downloaded", "removed"};
  // The enum value is the index into the names, so their order must follow the enum; a value above
  // 3 makes at() throw std::out_of_range.
  return std::string("DownloadStatus.") + names.at(static_cast<std::size_t>(status));
}

std::int64_t serializeDownload(const Download& record, objectdb::Writer& writer) {
  writer.writeString(1, record.id);
  writer.writeString(2, record.url);
  writer.writeLong(3, record.size);
  writer.writeString(4, record.title);
  writer.writeString(5, record.image);
  writer.writeLong(6, record.durationSecond);
  writer.writeDateTime(7, record.createTime);
  writer.writeByte(8, static_cast<std::uint8_t>(record.status));
  return objectdb::recordKey(record.id);
}

Download deserializeDownload(const objectdb::Reader& reader) {
  Download record;
  record.id = reader.readString(1);
  record.url = reader.readStringOrNull(2);
  record.size = reader.readLong(3);
  record.title = reader.readStringOrNull(4);
  record.image = reader.readStringOrNull(5);
  record.durationSecond = reader.readLongOrNull(6);
  record.createTime = reader.readDateTimeOrNull(7);
  record.status = static_cast<DownloadStatus>(objectdb::readEnumOrFirst(reader, downloadSchema().schema, 8));
  return record;
}

objectdb::PropertyValue deserializeDownloadProp(const objectdb::Reader& reader, int property) {
  return objectdb::readProperty(downloadSchema().schema, reader, property);
}

const objectdb::CollectionSchema<Download>& downloadSchema() {
  // The names and numbers listed for "status" repeat DownloadStatus, whose value is what the
  // writer stores as a byte, so a new status has to be added here, in the enum and in toString().
  static const objectdb::CollectionSchema<Download> schema{
      {"Download",
       "id",
       {{"id", PropertyType::string},
        {"url", PropertyType::string},
        {"size", PropertyType::long_, {}, false},
        {"title", PropertyType::string},
        {"image", PropertyType::string},
        {"durationSecond", PropertyType::long_},
        {"createTime", PropertyType::dateTime},
        {"status", PropertyType::byte, {{"init", 0}, {"downloading", 1}, {"downloaded", 2}, {"removed", 3}}}},
       {}},
      {serializeDownload, deserializeDownload, deserializeDownloadProp}};
  return schema;
}

}  // namespace murmel::db
