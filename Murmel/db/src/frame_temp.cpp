/*
 * Writes and reads one record type whose only key part is `tid`. Serializer, reader and schema
 * share one numbering, so `tid` is 1, `h` is 2 and `id` is 3 in each.
 */
#include "murmel/db/frame_temp.h"

#include "murmel/db/text_form.h"

namespace murmel::db {

using objectdb::PropertyType;

std::string FrameTemp::id() const {
  return textOrNull(tid);
}

std::int64_t serializeFrameTemp(const FrameTemp& record, objectdb::Writer& writer) {
  // Both property 3 and the returned key come from this one string, so records with equal `tid`
  // get the same key.
  const std::string id = record.id();
  writer.writeString(1, record.tid);
  writer.writeDouble(2, record.h);
  writer.writeString(3, id);
  return objectdb::recordKey(id);
}

// `id` is not read back, because `id()` derives it from `tid` again.
FrameTemp deserializeFrameTemp(const objectdb::Reader& reader) {
  FrameTemp record;
  record.tid = reader.readStringOrNull(1);
  record.h = reader.readDoubleOrNull(2);
  return record;
}

objectdb::PropertyValue deserializeFrameTempProp(const objectdb::Reader& reader, int property) {
  return objectdb::readProperty(frameTempSchema().schema, reader, property);
}

const objectdb::CollectionSchema<FrameTemp>& frameTempSchema() {
  static const objectdb::CollectionSchema<FrameTemp> schema{
      {"FrameTemp",
       "id",
       {{"tid", PropertyType::string}, {"h", PropertyType::double_}, {"id", PropertyType::string}},
       {"tid"}},
      {serializeFrameTemp, deserializeFrameTemp, deserializeFrameTempProp}};
  return schema;
}

}  // namespace murmel::db
