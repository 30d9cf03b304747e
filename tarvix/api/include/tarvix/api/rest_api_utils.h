#pragma once
// The smaller read groups of the wrapper: audio spaces (SpaceApiUtils), the live-video stream status
// (V11GetApiUtils), mentions and the trends guide (V20GetApiUtils) and the fleet line of live spaces
// (FleetsGetApiUtils).

#include <memory>

#include "murmel/async/task.h"
#include "tarvix/api/operation_table.h"
#include "tarvix/generated/endpoints/read_apis.h"
#include "tarvix/records/tweet.h"

namespace tarvix::api {

class SpaceApiUtils {
 public:
  SpaceApiUtils(SpaceApi api, std::shared_ptr<const OperationTable> table)
      : api_(std::move(api)), table_(std::move(table)) {}

  // The whole decoded body; fails without one.
  [[nodiscard]] murmel::async::Task<AudioSpaceResponse> getAudioSpaceById(std::string id) const;

 private:
  SpaceApi api_;
  std::shared_ptr<const OperationTable> table_;
};

class V11GetApiUtils {
 public:
  explicit V11GetApiUtils(V11GetApi api) : api_(std::move(api)) {}

  // The stream status of a live space by its media key. The service answers with the status object or
  // with a text holding it; no body gives a status with every member absent; a text that is not a JSON
  // object fails.
  [[nodiscard]] murmel::async::Task<GetLiveVideoStreamStatusResponse> getLiveVideoStreamStatus(
      std::string mediaKey) const;

 private:
  V11GetApi api_;
};

class V20GetApiUtils {
 public:
  explicit V20GetApiUtils(V20GetApi api) : api_(std::move(api)) {}

  // The first page of mentions: records with only `tweet` and `user`, no raw part, header or cursors.
  [[nodiscard]] murmel::async::Task<TweetListApiUtilsResponse> getNotificationsMentions() const;
  // The reply as it came.
  [[nodiscard]] ReplyTask<GuideResponse> getGuide() const;

 private:
  V20GetApi api_;
};

class FleetsGetApiUtils {
 public:
  explicit FleetsGetApiUtils(FleetsGetApi api) : api_(std::move(api)) {}

  // The reply as it came.
  [[nodiscard]] ReplyTask<FleetLineListResponse> getFleetLineList() const;

 private:
  FleetsGetApi api_;
};

}  // namespace tarvix::api
