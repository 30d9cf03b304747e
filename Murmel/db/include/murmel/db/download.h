#pragma once
// The queue of long videos sent to the download center. The record's id is the file name taken from
// the video's address (a stored field, not derived).

#include <cstdint>
#include <optional>
#include <string>

#include "murmel/objectdb/collection.h"

namespace murmel::db {

enum class DownloadStatus : std::uint8_t { init = 0, downloading = 1, downloaded = 2, removed = 3 };

// "DownloadStatus.init" and so on.
[[nodiscard]] std::string toString(DownloadStatus status);

struct Download {
  std::string id;
  std::optional<std::string> url;
  std::int64_t size = 0;
  std::optional<std::string> title;
  std::optional<std::string> image;
  std::optional<std::int64_t> durationSecond;
  std::optional<objectdb::DateTime> createTime;
  DownloadStatus status = DownloadStatus::init;

  bool operator==(const Download&) const = default;
};

std::int64_t serializeDownload(const Download& record, objectdb::Writer& writer);
Download deserializeDownload(const objectdb::Reader& reader);
objectdb::PropertyValue deserializeDownloadProp(const objectdb::Reader& reader, int property);

[[nodiscard]] const objectdb::CollectionSchema<Download>& downloadSchema();

class DownloadQuery : public objectdb::BasicQuery<Download, DownloadQuery> {
 public:
  using BasicQuery::BasicQuery;
  DownloadQuery& idEqualTo(const std::string& id) { return equalTo(1, id); }
};

using DownloadCollection = objectdb::Collection<Download, DownloadQuery>;

}  // namespace murmel::db
