#pragma once
// A cache of measured tweet-frame heights. Nothing in this program writes it any more; it is emptied at
// every start and by the clear-cache page.

#include <optional>
#include <string>

#include "murmel/objectdb/collection.h"

namespace murmel::db {

struct FrameTemp {
  std::optional<std::string> tid;
  std::optional<double> h;

  [[nodiscard]] std::string id() const;  // the text form of `tid`
  bool operator==(const FrameTemp&) const = default;
};

std::int64_t serializeFrameTemp(const FrameTemp& record, objectdb::Writer& writer);
FrameTemp deserializeFrameTemp(const objectdb::Reader& reader);
objectdb::PropertyValue deserializeFrameTempProp(const objectdb::Reader& reader, int property);

[[nodiscard]] const objectdb::CollectionSchema<FrameTemp>& frameTempSchema();

using FrameTempCollection = objectdb::Collection<FrameTemp>;

}  // namespace murmel::db
