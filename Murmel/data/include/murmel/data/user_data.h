#pragma once
// The application's user records: a user (UserData) with the addresses of the profile picture
// (UserProfileImage), the signed-in user's relationship with another user (RelationshipData) and one
// list of the service (TwitterListData). Immutable values; change them by copying.

#include <boost/json/object.hpp>

#include <array>
#include <chrono>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "murmel/data/entities_data.h"

namespace tarvix {
struct User;
struct UserLegacy;
struct TimelineTwitterListList;
}  // namespace tarvix

namespace murmel::data {

using Instant = std::chrono::sys_time<std::chrono::milliseconds>;

// The service names its profile pictures with the size marker "_normal"; the other sizes replace it.
// A picture from the service keeps its one address and makes the others when they are asked for: every
// author of every page has one, and a card shows one size. A stored set of sizes that is not made so
// from its normal address keeps the sizes it was given.
class UserProfileImage {
 public:
  UserProfileImage() = default;
  // A text that is no valid address gives none for that size.
  [[nodiscard]] static UserProfileImage fromUrl(const std::string& url);
  // The four sizes as they are given (a stored form).
  [[nodiscard]] static UserProfileImage of(std::optional<std::string> mini, std::optional<std::string> normal,
                                           std::optional<std::string> bigger, std::optional<std::string> original);

  [[nodiscard]] std::optional<std::string> mini() const;
  [[nodiscard]] const std::optional<std::string>& normal() const { return normal_; }
  [[nodiscard]] std::optional<std::string> bigger() const;
  [[nodiscard]] std::optional<std::string> original() const;  // the marker removed

  // Equal when the four sizes are.
  bool operator==(const UserProfileImage& other) const;

 private:
  using Given = std::array<std::optional<std::string>, 3>;  // mini, bigger, original
  [[nodiscard]] std::optional<std::string> sized(std::size_t given, std::string_view marker) const;

  std::optional<std::string> normal_;
  // Only when the other sizes are not made from normal_ (then normal_ is a valid address or none).
  std::shared_ptr<const Given> given_;
};

struct UserData {
  std::string id;  // numeric id as text
  std::string name;
  std::string screenName;
  std::optional<std::string> description;
  std::optional<EntitiesData> descriptionEntities;
  std::optional<UrlData> url;
  std::optional<UserProfileImage> profileImage;
  std::optional<std::string> location;
  bool isProtected = false;
  bool isVerified = false;
  std::int64_t followersCount = 0;
  std::int64_t followingCount = 0;
  std::int64_t tweetCount = 0;
  std::optional<Instant> createdAt;  // none when the service sent none it could be read from

  // Never throws: a creation date that cannot be read leaves createdAt empty.
  [[nodiscard]] static UserData fromV3(const tarvix::User& user);
  [[nodiscard]] static UserData fromV3ByUserLegacy(const std::string& id, const tarvix::UserLegacy& legacy);

  [[nodiscard]] boost::json::object toJson() const;
  // Throws for an object of another shape.
  [[nodiscard]] static UserData fromJson(const boost::json::object& json);

  bool operator==(const UserData&) const = default;
  [[nodiscard]] std::string toString() const;
};

struct RelationshipData {
  bool blockedBy = false;
  bool blocking = false;
  bool canDm = false;
  bool followedBy = false;
  bool following = false;
  bool followingReceived = false;  // always equal to followedBy
  bool followingRequested = false;
  bool markedSpam = false;
  bool muting = false;
  bool wantRetweets = false;

  [[nodiscard]] static RelationshipData fromV3(const tarvix::UserLegacy& legacy);
  bool operator==(const RelationshipData&) const = default;
};

struct TwitterListData {
  std::string name;
  std::optional<Instant> createdAt;
  std::optional<std::int64_t> subscriberCount;
  std::string id;
  std::optional<std::int64_t> memberCount;
  std::string iconUrl;  // "" when none
  bool pinned = false;
  std::string mode = "public";
  bool blackUserChecked = false;
  std::optional<std::string> icon;  // an icon name shown instead of the banner
  std::string description;
  std::optional<UserData> user;  // the owner
  bool following = false;

  [[nodiscard]] bool isPrivate() const;

  [[nodiscard]] static TwitterListData fromV3(const tarvix::TimelineTwitterListList& list);
  bool operator==(const TwitterListData&) const = default;
};

}  // namespace murmel::data
