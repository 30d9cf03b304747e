// Users of 2025 and later replies keep their profile outside "legacy": names and creation date under
// "core", the avatar under "avatar", the counters under "relationship_counts" and "tweet_counts", the
// relations to the signed-in account under "relationship_perspectives", and so on; 2026 replies often
// have no "legacy" at all. Every reader of the application (authors, user lists, the user page, saved
// tweets) reads `User.legacy`, so the newer values are copied there while the user is decoded. Where a
// reply carries both, the newer place wins. A user encoded afterwards is written in the one legacy form
// stored users have always had; reading it back gives the same user.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvix/model/models.h"
#include "tarvix/runtime/decode.h"

namespace tarvix {

namespace {

using simdjson::dom::element;

// The value at `json[holder][key]` (or `json[key]` when `holder` is empty); nothing when a level is
// absent or the value is null. A holder that is not an object fails like any mistyped member.
std::optional<element> newerValue(const element& json, std::string_view holder, std::string_view key) {
  element level = json;
  if (!holder.empty()) {
    if (json.get_object().at_key(holder).get(level) || level.is_null()) return std::nullopt;
    if (!level.is_object()) throw codec::typeError("Map<String, dynamic>", codec::kindName(level));
  }
  element value;
  if (level.get_object().at_key(key).get(value) || value.is_null()) return std::nullopt;
  return value;
}

// Copies the newer values into a copy of the legacy part, made on the first value found.
class Fold {
 public:
  Fold(const element& json, const UserLegacy& legacy) : json_(json), legacy_(legacy) {}

  template <class T, class Member>
  void take(std::string_view holder, std::string_view key, Member UserLegacy::*member) {
    if (auto value = newerValue(json_, holder, key)) edit().*member = codec::decodeAs<T>(*value);
  }

  [[nodiscard]] std::optional<UserLegacy> result() && { return std::move(folded_); }

 private:
  UserLegacy& edit() {
    if (!folded_) folded_ = legacy_;
    return *folded_;
  }

  const element& json_;
  const UserLegacy& legacy_;
  std::optional<UserLegacy> folded_;
};

}  // namespace

void foldNewerUserPlaces(User& value, const simdjson::dom::element& json) {
  if (!json.is_object() || !value.legacy) return;
  Fold fold(json, *value.legacy);
  using S = std::string;
  using I = std::int64_t;
  fold.take<S>("core", "name", &UserLegacy::name);
  fold.take<S>("core", "screen_name", &UserLegacy::screenName);
  fold.take<S>("core", "created_at", &UserLegacy::createdAt);
  fold.take<S>("avatar", "image_url", &UserLegacy::profileImageUrlHttps);
  fold.take<S>("banner", "image_url", &UserLegacy::profileBannerUrl);
  fold.take<S>("location", "location", &UserLegacy::location);
  fold.take<bool>("privacy", "protected", &UserLegacy::protected_);
  fold.take<bool>("verification", "verified", &UserLegacy::verified);
  fold.take<S>("profile_bio", "description", &UserLegacy::description);
  fold.take<Ref<UserLegacyEntities>>("profile_bio", "entities", &UserLegacy::entities);
  fold.take<S>("website", "url", &UserLegacy::url);
  fold.take<I>("relationship_counts", "followers", &UserLegacy::followersCount);
  fold.take<I>("relationship_counts", "following", &UserLegacy::friendsCount);
  fold.take<I>("tweet_counts", "tweets", &UserLegacy::statusesCount);
  fold.take<I>("tweet_counts", "media_tweets", &UserLegacy::mediaCount);
  fold.take<I>("action_counts", "favorites_count", &UserLegacy::favouritesCount);
  fold.take<bool>("relationship_perspectives", "following", &UserLegacy::following);
  fold.take<bool>("relationship_perspectives", "followed_by", &UserLegacy::followedBy);
  fold.take<bool>("relationship_perspectives", "blocking", &UserLegacy::blocking);
  fold.take<bool>("relationship_perspectives", "blocked_by", &UserLegacy::blockedBy);
  fold.take<bool>("relationship_perspectives", "muting", &UserLegacy::muting);
  fold.take<bool>("dm_permissions", "can_dm", &UserLegacy::canDm);
  fold.take<bool>("media_permissions", "can_media_tag", &UserLegacy::canMediaTag);
  fold.take<bool>("notifications_settings", "notifications_enabled", &UserLegacy::notifications);
  fold.take<std::vector<S>>("pinned_items", "tweet_ids_str", &UserLegacy::pinnedTweetIdsStr);
  fold.take<S>("profile_metadata", "profile_interstitial_type", &UserLegacy::profileInterstitialType);
  fold.take<S>("profile_translation", "translator_type", &UserLegacy::translatorType);
  fold.take<bool>("", "follow_request_sent", &UserLegacy::followRequestSent);
  fold.take<bool>("", "possibly_sensitive", &UserLegacy::possiblySensitive);
  if (auto folded = std::move(fold).result()) value.legacy = Ref<UserLegacy>(std::move(*folded));
}

}  // namespace tarvix
