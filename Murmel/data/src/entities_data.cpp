/*
 * Turns the service's entity models into the application's records, and moves those records to and
 * from their stored JSON. Both conversions of a whole entity set run through common(), which fills
 * hashtags, links and mentions; only EntitiesData::fromV3 adds media afterwards. toJson and
 * fromJson must keep the same keys, because reading requires each list to be present, even an
 * empty one.
 */
#include "murmel/data/entities_data.h"

#include <fmt/format.h>

#include "json_support.h"
#include "tarvix/model/models.h"
#include "text_form.h"

namespace murmel::data {

TagData TagData::fromV3(const tarvix::Hashtag& hashtag) { return TagData{hashtag.text.value_or("")}; }

UrlData UrlData::fromV3(const tarvix::Url& url) {
  // The three texts are set by position, so their order must match the fields of UrlData; a swap
  // would still compile. An absent address becomes "", which the tweet conversion passes over when
  // it replaces links and picks preview links.
  return UrlData{url.displayUrl.value_or(""), url.expandedUrl.value_or(""), url.url.value_or("")};
}

UserMentionData UserMentionData::fromV3(const tarvix::UserMention& mention) {
  return UserMentionData{mention.screenName.value_or("")};
}

// Height and width are looked up separately, first in the large size, then in the medium one, and
// stay 0 when neither has them. With a large size holding only w = 1200 and a medium one of w 600
// and h 450, the result is largeW 1200 and largeH 450.
EntitiesMediaData EntitiesMediaData::fromV3(const tarvix::Media& media) {
  EntitiesMediaData out{media.url, media.displayUrl, 0, 0};
  const auto* sizes = media.sizes.get();
  // Both the set of sizes and each size in it may be absent; a null pointer here leads to the next
  // choice below.
  const tarvix::MediaSize* large = sizes ? sizes->large.get() : nullptr;
  const tarvix::MediaSize* medium = sizes ? sizes->medium.get() : nullptr;
  if (large && large->h) {
    out.largeH = *large->h;
  } else if (medium && medium->h) {
    out.largeH = *medium->h;
  }
  if (large && large->w) {
    out.largeW = *large->w;
  } else if (medium && medium->w) {
    out.largeW = *medium->w;
  }
  return out;
}

namespace {

EntitiesData common(const tarvix::Entities& entities) {
  EntitiesData out;
  out.hashtags.reserve(entities.hashtags.size());
  for (const auto& h : entities.hashtags) out.hashtags.push_back(TagData::fromV3(h));
  // The service's symbols (cashtags) are not kept: they stay plain text.
  out.urls.reserve(entities.urls.size());
  for (const auto& u : entities.urls) out.urls.push_back(UrlData::fromV3(u));
  out.userMentions.reserve(entities.userMentions.size());
  for (const auto& m : entities.userMentions) out.userMentions.push_back(UserMentionData::fromV3(m));
  return out;
}

boost::json::array tags(const std::vector<TagData>& list) {
  return json::list(list, [](const TagData& t) { return boost::json::value(t.text); });
}

std::vector<TagData> readTags(const boost::json::object& o, std::string_view key) {
  std::vector<TagData> out;
  // The list returned by strings() is a temporary that lives until the loop ends, so its texts can
  // be moved out instead of copied.
  for (auto& s : json::strings(o, key)) out.push_back(TagData{std::move(s)});
  return out;
}

}  // namespace

EntitiesData EntitiesData::fromV3(const tarvix::Entities& entities) {
  EntitiesData out = common(entities);
  // No media list and an empty one give the same record: an empty vector.
  if (entities.media) {
    out.media.reserve(entities.media->size());
    for (const auto& m : *entities.media) out.media.push_back(EntitiesMediaData::fromV3(m));
  }
  return out;
}

// Media are dropped here even if the service delivers some with the description.
EntitiesData EntitiesData::fromV3UserDescriptionEntity(const tarvix::Entities& entities) { return common(entities); }

boost::json::object EntitiesData::toJson() const {
  boost::json::object o;
  o["hashtags"] = tags(hashtags);
  // Empty for records made by fromV3, but still written, since fromJson throws without the key.
  o["cashtags"] = tags(cashtags);
  o["media"] = json::list(media, [](const EntitiesMediaData& m) {
    return boost::json::object{{"url", m.url}, {"displayUrl", m.displayUrl}, {"largeH", m.largeH}, {"largeW", m.largeW}};
  });
  o["urls"] = json::list(urls, [](const UrlData& u) {
    return boost::json::object{{"displayUrl", u.displayUrl}, {"expandedUrl", u.expandedUrl}, {"url", u.url}};
  });
  o["userMentions"] =
      json::list(userMentions, [](const UserMentionData& m) { return boost::json::object{{"handle", m.handle}}; });
  return o;
}

// One missing key or wrongly typed element fails the whole record; no partial result is returned.
EntitiesData EntitiesData::fromJson(const boost::json::object& o) {
  EntitiesData out;
  out.hashtags = readTags(o, "hashtags");
  out.cashtags = readTags(o, "cashtags");
  for (const auto& v : json::arr(o, "media")) {
    const auto& m = json::asObject(v);
    out.media.push_back({json::str(m, "url"), json::str(m, "displayUrl"), json::integer(m, "largeH"),
                         json::integer(m, "largeW")});
  }
  for (const auto& v : json::arr(o, "urls")) {
    const auto& u = json::asObject(v);
    out.urls.push_back({json::str(u, "displayUrl"), json::str(u, "expandedUrl"), json::str(u, "url")});
  }
  for (const auto& v : json::arr(o, "userMentions")) out.userMentions.push_back({json::str(json::asObject(v), "handle")});
  return out;
}

// Gives only the length of each list, so records with different contents can print alike.
std::string EntitiesData::toString() const {
  TextForm f("EntitiesData");
  f.field("hashtags", hashtags.size()).field("cashtags", cashtags.size()).field("media", media.size());
  f.field("urls", urls.size()).field("userMentions", userMentions.size());
  return f.str();
}

}  // namespace murmel::data
