#pragma once
// The entities of a tweet text or a profile text as the application keeps them: hashtags, cashtags,
// attached media, links and mentions. Built from the web-API entities by the fromV3 conversions; every
// text the service leaves out becomes "".

#include <boost/json/object.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace tarvix {
struct Entities;
struct Hashtag;
struct Url;
struct UserMention;
struct Media;
}  // namespace tarvix

namespace murmel::data {

// A hashtag (or cashtag) without its sign.
struct TagData {
  std::string text;

  [[nodiscard]] static TagData fromV3(const tarvix::Hashtag& hashtag);
  bool operator==(const TagData&) const = default;
};

// A link: the form shown to the reader, the full target and the short link that stands in the raw text.
struct UrlData {
  std::string displayUrl;
  std::string expandedUrl;
  std::string url;

  [[nodiscard]] static UrlData fromV3(const tarvix::Url& url);
  bool operator==(const UrlData&) const = default;
};

struct UserMentionData {
  std::string handle;  // the mentioned user's screen name

  [[nodiscard]] static UserMentionData fromV3(const tarvix::UserMention& mention);
  bool operator==(const UserMentionData&) const = default;
};

// An attached medium as an entity of the text: its short link, its shown form and its large size.
struct EntitiesMediaData {
  std::string url;
  std::string displayUrl;
  std::int64_t largeH = 0;
  std::int64_t largeW = 0;

  [[nodiscard]] static EntitiesMediaData fromV3(const tarvix::Media& media);
  bool operator==(const EntitiesMediaData&) const = default;
};

struct EntitiesData {
  std::vector<TagData> hashtags;
  std::vector<TagData> cashtags;
  std::vector<EntitiesMediaData> media;
  std::vector<UrlData> urls;
  std::vector<UserMentionData> userMentions;

  // Of a tweet: hashtags, cashtags, media, links and mentions.
  [[nodiscard]] static EntitiesData fromV3(const tarvix::Entities& entities);
  // Of a profile text: no media.
  [[nodiscard]] static EntitiesData fromV3UserDescriptionEntity(const tarvix::Entities& entities);

  [[nodiscard]] boost::json::object toJson() const;
  // Throws std::invalid_argument (or a Boost.JSON error) for an object of another shape.
  [[nodiscard]] static EntitiesData fromJson(const boost::json::object& json);

  bool operator==(const EntitiesData&) const = default;
  [[nodiscard]] std::string toString() const;
};

}  // namespace murmel::data
