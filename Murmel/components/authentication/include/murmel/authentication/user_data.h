#pragma once
// The signed-in user as the application core needs it: id, name, screen name and profile picture.
// A stand-in for the application's full user record, which the tweet-data layer brings; it keeps these
// field names so that code reading them does not change when the full record takes its place.

#include <optional>
#include <string>

namespace murmel {

struct UserProfileImage {
  std::string mini;
  std::string normal;
  std::string bigger;
  std::string original;
  bool operator==(const UserProfileImage&) const = default;
};

struct UserData {
  std::string id;
  std::string name;
  std::string screenName;
  std::optional<UserProfileImage> profileImage;

  bool operator==(const UserData&) const = default;
  // "UserData(id: 42, name: Ann, screenName: ann)"
  [[nodiscard]] std::string toString() const;
};

}  // namespace murmel
