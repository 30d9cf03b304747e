// Users of 2025 and later replies keep their profile outside "legacy": names and creation date under
// "core", the avatar under "avatar", the counters under "relationship_counts" and "tweet_counts", the
// relations to the signed-in account under "relationship_perspectives", and so on; 2026 replies often
// have no "legacy" at all. Every reader of the application (authors, user lists, the user page, saved
// tweets) reads `User.legacy`, so the newer values are copied there while the user is decoded. Where a
// reply carries both, the newer place wins. A user encoded afterwards is written in the one legacy form
// stored users have always had; reading it back gives the same user.

#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvix/model/models.h"
#include "tarvix/runtime/decode.h"

namespace tarvix {

namespace {

using simdjson::dom::element;

// The objects holding newer values, and the two newer values kept at the user's top level; found in one
// pass over the user's members (the first member of a name counts, as a lookup by key would find it).
constexpr std::string_view kHolders[] = {"core",
                                         "avatar",
                                         "banner",
                                         "location",
                                         "privacy",
                                         "verification",
                                         "profile_bio",
                                         "website",
                                         "relationship_counts",
                                         "tweet_counts",
                                         "action_counts",
                                         "relationship_perspectives",
                                         "dm_permissions",
                                         "media_permissions",
                                         "notifications_settings",
                                         "pinned_items",
                                         "profile_metadata",
                                         "profile_translation",
                                         "follow_request_sent",
                                         "possibly_sensitive"};
constexpr std::size_t kHolderCount = std::size(kHolders);
constexpr std::size_t kTopLevel = kHolderCount;  // a holder index for values at the top level

constexpr std::size_t holderIndex(std::string_view name) {
  for (std::size_t i = 0; i < kHolderCount; ++i) {
    if (kHolders[i] == name) return i;
  }
  return kHolderCount;
}

// One newer value: its holder (kTopLevel for the user itself), its key, and where it goes.
struct Place {
  std::size_t holder;
  std::string_view key;
};

// Copies the newer values into a copy of the legacy part, made on the first value found.
class Fold {
 public:
  Fold(User& user, const element& json) : user_(user) {
    for (auto field : codec::asObject(json)) {
      const std::size_t i = holderIndex(field.key);
      if (i < kHolderCount && !found_[i]) {
        found_[i] = true;
        holders_[i] = field.value;
      }
    }
  }

  template <class T, class Member>
  void take(const Place& place, Member UserLegacy::*member) {
    if (auto value = newerValue(place)) edit().*member = codec::decodeAs<T>(*value);
  }

  void finish() {
    if (copy_) user_.legacy = Ref<UserLegacy>(std::move(*copy_));
  }

 private:
  // The value of `place`, nothing when a level is absent or the value is null. A holder that is not an
  // object fails like any mistyped member.
  std::optional<element> newerValue(const Place& place) const {
    if (place.holder == kTopLevel) {
      const std::size_t i = holderIndex(place.key);
      if (!found_[i] || holders_[i].is_null()) return std::nullopt;
      return holders_[i];
    }
    if (!found_[place.holder]) return std::nullopt;
    const element& level = holders_[place.holder];
    if (level.is_null()) return std::nullopt;
    if (!level.is_object()) throw codec::typeError("Map<String, dynamic>", codec::kindName(level));
    element value;
    if (codec::asObject(level).at_key(place.key).get(value) || value.is_null()) return std::nullopt;
    return value;
  }

  UserLegacy& edit() {
    if (!copy_) copy_ = *user_.legacy;
    return *copy_;
  }

  User& user_;
  bool found_[kHolderCount] = {};
  element holders_[kHolderCount];
  std::optional<UserLegacy> copy_;
};

}  // namespace

void foldNewerUserPlaces(User& value, const simdjson::dom::element& json) {
  if (!json.is_object() || !value.legacy) return;
  Fold fold(value, json);
  using S = std::string;
  using I = std::int64_t;
  constexpr auto at = [](std::string_view holder, std::string_view key) {
    return Place{holder.empty() ? kTopLevel : holderIndex(holder), key};
  };
  fold.take<S>(at("core", "name"), &UserLegacy::name);
  fold.take<S>(at("core", "screen_name"), &UserLegacy::screenName);
  fold.take<S>(at("core", "created_at"), &UserLegacy::createdAt);
  fold.take<S>(at("avatar", "image_url"), &UserLegacy::profileImageUrlHttps);
  fold.take<S>(at("banner", "image_url"), &UserLegacy::profileBannerUrl);
  fold.take<S>(at("location", "location"), &UserLegacy::location);
  fold.take<bool>(at("privacy", "protected"), &UserLegacy::protected_);
  fold.take<bool>(at("verification", "verified"), &UserLegacy::verified);
  fold.take<S>(at("profile_bio", "description"), &UserLegacy::description);
  fold.take<Ref<UserLegacyEntities>>(at("profile_bio", "entities"), &UserLegacy::entities);
  fold.take<S>(at("website", "url"), &UserLegacy::url);
  fold.take<I>(at("relationship_counts", "followers"), &UserLegacy::followersCount);
  fold.take<I>(at("relationship_counts", "following"), &UserLegacy::friendsCount);
  fold.take<I>(at("tweet_counts", "tweets"), &UserLegacy::statusesCount);
  fold.take<I>(at("tweet_counts", "media_tweets"), &UserLegacy::mediaCount);
  fold.take<I>(at("action_counts", "favorites_count"), &UserLegacy::favouritesCount);
  fold.take<bool>(at("relationship_perspectives", "following"), &UserLegacy::following);
  fold.take<bool>(at("relationship_perspectives", "followed_by"), &UserLegacy::followedBy);
  fold.take<bool>(at("relationship_perspectives", "blocking"), &UserLegacy::blocking);
  fold.take<bool>(at("relationship_perspectives", "blocked_by"), &UserLegacy::blockedBy);
  fold.take<bool>(at("relationship_perspectives", "muting"), &UserLegacy::muting);
  fold.take<bool>(at("dm_permissions", "can_dm"), &UserLegacy::canDm);
  fold.take<bool>(at("media_permissions", "can_media_tag"), &UserLegacy::canMediaTag);
  fold.take<bool>(at("notifications_settings", "notifications_enabled"), &UserLegacy::notifications);
  fold.take<std::vector<S>>(at("pinned_items", "tweet_ids_str"), &UserLegacy::pinnedTweetIdsStr);
  fold.take<S>(at("profile_metadata", "profile_interstitial_type"), &UserLegacy::profileInterstitialType);
  fold.take<S>(at("profile_translation", "translator_type"), &UserLegacy::translatorType);
  fold.take<bool>(at("", "follow_request_sent"), &UserLegacy::followRequestSent);
  fold.take<bool>(at("", "possibly_sensitive"), &UserLegacy::possiblySensitive);
  fold.finish();
}

}  // namespace tarvix
