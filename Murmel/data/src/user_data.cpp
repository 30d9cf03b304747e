#include "murmel/data/user_data.h"

#include <glib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>

#include "json_support.h"
#include "murmel/log/logger.h"
#include "service_time.h"
#include "tarvix/model/models.h"
#include "tarvix/runtime/values.h"
#include "text_form.h"

namespace murmel::data {

namespace {

// Where the run of a path's plain characters (letters, digits, "-._~/") from `at` on stops, or a place
// before it: sixteen bytes a step where the processor has them, the rest for the caller. The last step
// reads the last sixteen bytes, those before `at` again: a failing step only leaves more to the caller.
std::size_t plainPathEnd(std::string_view text, std::size_t at) {
#if defined(__SSE2__)
  const auto plain = [](const char* from) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const auto between = [](__m128i b, char low, char high) {
      return _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(static_cast<char>(low - 1))),
                           _mm_cmplt_epi8(b, _mm_set1_epi8(static_cast<char>(high + 1))));
    };
    // "-./" and the digits are one range; setting bit 5 lowers the capitals and makes no other byte a
    // lower-case letter (bytes above 0x7F stay negative and fall outside every range).
    const __m128i ok = _mm_or_si128(
        _mm_or_si128(between(bytes, '-', '9'), between(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 'a', 'z')),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('~'))));
    return _mm_movemask_epi8(ok) == 0xFFFF;
  };
  for (; at + 16 <= text.size(); at += 16) {
    if (!plain(text.data() + at)) return at;
  }
  if (at < text.size() && text.size() >= 16 && plain(text.data() + text.size() - 16)) return text.size();
#endif
  return at;
}

// An address GLib's relaxed parser accepts. Every author of every page passes here, and their picture
// addresses are plain ("https://pbs.twimg.com/profile_images/1/a_normal.jpg"): a scheme, a host of name
// characters and a path of unreserved characters is accepted without parsing; anything else asks GLib.
bool lenientUri(const std::string& text) {
  std::string_view rest = text;
  if (rest.starts_with("https://")) {
    rest.remove_prefix(8);
  } else if (rest.starts_with("http://")) {
    rest.remove_prefix(7);
  } else {
    rest = {};
  }
  // One look-up a character, in one pass: the address is read whole for every author.
  static constexpr auto kPlain = [] {
    std::array<std::uint8_t, 256> table{};
    constexpr std::uint8_t kPath = 1;
    constexpr std::uint8_t kHost = 2;
    for (int c = 0; c < 256; ++c) {
      const bool name = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
      if (name || c == '_' || c == '~' || c == '/') table[c] |= kPath;
      if (name) table[c] |= kHost;
    }
    return table;
  }();
  std::size_t at = 0;
  while (at < rest.size() && rest[at] != '/' && (kPlain[static_cast<unsigned char>(rest[at])] & 2) != 0) ++at;
  if (at > 0 && (at == rest.size() || rest[at] == '/')) {
    at = plainPathEnd(rest, at);
    while (at < rest.size() && (kPlain[static_cast<unsigned char>(rest[at])] & 1) != 0) ++at;
    if (at == rest.size()) return true;
  }
  return g_uri_is_valid(text.c_str(), G_URI_FLAGS_PARSE_RELAXED, nullptr);
}

constexpr std::string_view kNormal = "_normal";

// Where the size marker "_normal" stands in a picture address: found once for the three sizes made of it.
struct Markers {
  std::size_t first = std::string::npos;
  std::size_t count = 0;
};

Markers markersOf(const std::string& url) {
  Markers m;
  for (auto at = url.find(kNormal); at != std::string::npos; at = url.find(kNormal, at + kNormal.size())) {
    if (m.count++ == 0) m.first = at;
  }
  return m;
}

// The address with every "_normal" swapped for `size`, built at its final length in one pass: four of
// these are made for each author of every page.
std::string withSize(const std::string& url, const Markers& markers, std::string_view size) {
  std::string out;
  out.reserve(url.size() - markers.count * kNormal.size() + markers.count * size.size());
  std::size_t start = 0;
  std::size_t at = markers.first;
  for (std::size_t i = 0; i < markers.count; ++i) {
    out.append(url, start, at - start);
    out.append(size);
    start = at + kNormal.size();
    if (i + 1 < markers.count) at = url.find(kNormal, start);  // the one marker is the usual case
  }
  out.append(url, start);
  return out;
}

// An absent or unreadable creation date leaves the user without one: a profile is worth showing without it.
std::optional<Instant> readCreatedAt(const std::optional<std::string>& text, const std::string& userId) {
  if (!text || text->empty()) return std::nullopt;
  try {
    return serviceTime(*text);
  } catch (const std::exception& e) {
    log::Logger::get("UserData").warning("unreadable creation date of user " + userId + ": " + e.what());
    return std::nullopt;
  }
}

struct DescriptionEntities {
  const tarvix::Entities& entities;
  operator EntitiesData() const { return EntitiesData::fromV3UserDescriptionEntity(entities); }  // NOLINT: implicit by design
};

std::optional<Instant> instantFromJson(const boost::json::object& o, std::string_view key) {
  auto ms = json::optInteger(o, key);
  if (!ms) return std::nullopt;
  return Instant(std::chrono::milliseconds(*ms));
}

}  // namespace

UserProfileImage UserProfileImage::fromUrl(const std::string& url) {
  // Swapping the size marker keeps an address valid or invalid: one check serves all four.
  UserProfileImage out;
  if (lenientUri(url)) out.normal_ = url;
  return out;
}

UserProfileImage UserProfileImage::of(std::optional<std::string> mini, std::optional<std::string> normal,
                                      std::optional<std::string> bigger, std::optional<std::string> original) {
  // Sizes that fromUrl would make are kept as fromUrl keeps them: equal sets are held alike.
  UserProfileImage out = normal ? fromUrl(*normal) : UserProfileImage{};
  if (out.normal_ != normal || out.mini() != mini || out.bigger() != bigger || out.original() != original) {
    out.normal_ = std::move(normal);
    out.given_ = std::make_shared<const Given>(Given{std::move(mini), std::move(bigger), std::move(original)});
  }
  return out;
}

std::optional<std::string> UserProfileImage::sized(std::size_t given, std::string_view marker) const {
  if (given_) return (*given_)[given];
  if (!normal_) return std::nullopt;
  return withSize(*normal_, markersOf(*normal_), marker);
}

std::optional<std::string> UserProfileImage::mini() const { return sized(0, "_mini"); }
std::optional<std::string> UserProfileImage::bigger() const { return sized(1, "_bigger"); }
std::optional<std::string> UserProfileImage::original() const { return sized(2, ""); }

bool UserProfileImage::operator==(const UserProfileImage& other) const {
  // Each set is held one way only (see of): made sizes never equal given ones.
  if (normal_ != other.normal_) return false;
  if (given_ == other.given_) return true;
  return given_ && other.given_ && *given_ == *other.given_;
}

UserData UserData::fromV3(const tarvix::User& user) {
  static const tarvix::UserLegacy kEmpty{};
  return fromV3ByUserLegacy(user.restId, user.legacy ? *user.legacy : kEmpty);
}

UserData UserData::fromV3ByUserLegacy(const std::string& id, const tarvix::UserLegacy& l) {
  UserData out;
  out.id = id;
  out.name = l.name.value_or("");
  out.screenName = l.screenName.value_or("");
  out.description = l.description;
  if (l.entities) {
    // Made right in the record (the conversion's result initialises it) instead of moved there.
    if (l.entities->description) out.descriptionEntities.emplace(DescriptionEntities{*l.entities->description});
    if (l.entities->url && !l.entities->url->urls.empty()) out.url = UrlData::fromV3(l.entities->url->urls.front());
  }
  if (l.profileImageUrlHttps) out.profileImage = UserProfileImage::fromUrl(*l.profileImageUrlHttps);
  out.location = l.location;
  out.isProtected = l.protected_;
  out.isVerified = l.verified.value_or(false);
  out.followersCount = l.followersCount;
  out.followingCount = l.friendsCount;
  out.tweetCount = l.statusesCount;
  out.createdAt = readCreatedAt(l.createdAt, id);
  return out;
}

namespace {

boost::json::value imageJson(const std::optional<UserProfileImage>& image) {
  if (!image) return nullptr;
  return boost::json::object{{"mini", json::orNull(image->mini())},
                             {"normal", json::orNull(image->normal())},
                             {"bigger", json::orNull(image->bigger())},
                             {"original", json::orNull(image->original())}};
}

}  // namespace

boost::json::object UserData::toJson() const {
  boost::json::object o;
  o["id"] = id;
  o["name"] = name;
  o["screenName"] = screenName;
  o["description"] = json::orNull(description);
  o["descriptionEntities"] = descriptionEntities ? boost::json::value(descriptionEntities->toJson()) : nullptr;
  o["url"] = url ? boost::json::value(boost::json::object{
                       {"displayUrl", url->displayUrl}, {"expandedUrl", url->expandedUrl}, {"url", url->url}})
                 : nullptr;
  o["profileImage"] = imageJson(profileImage);
  o["location"] = json::orNull(location);
  o["isProtected"] = isProtected;
  o["isVerified"] = isVerified;
  o["followersCount"] = followersCount;
  o["followingCount"] = followingCount;
  o["tweetCount"] = tweetCount;
  o["createdAt"] = createdAt ? boost::json::value(createdAt->time_since_epoch().count()) : nullptr;
  return o;
}

UserData UserData::fromJson(const boost::json::object& o) {
  UserData out;
  out.id = json::str(o, "id");
  out.name = json::str(o, "name");
  out.screenName = json::str(o, "screenName");
  out.description = json::optStr(o, "description");
  if (const auto* e = json::optObj(o, "descriptionEntities")) out.descriptionEntities = EntitiesData::fromJson(*e);
  if (const auto* u = json::optObj(o, "url"))
    out.url = UrlData{json::str(*u, "displayUrl"), json::str(*u, "expandedUrl"), json::str(*u, "url")};
  if (const auto* i = json::optObj(o, "profileImage")) {
    out.profileImage = UserProfileImage::of(json::optStr(*i, "mini"), json::optStr(*i, "normal"),
                                            json::optStr(*i, "bigger"), json::optStr(*i, "original"));
  }
  out.location = json::optStr(o, "location");
  out.isProtected = json::boolean(o, "isProtected");
  out.isVerified = json::boolean(o, "isVerified");
  out.followersCount = json::integer(o, "followersCount");
  out.followingCount = json::integer(o, "followingCount");
  out.tweetCount = json::integer(o, "tweetCount");
  out.createdAt = instantFromJson(o, "createdAt");
  return out;
}

std::string UserData::toString() const {
  TextForm f("UserData");
  f.field("id", id).field("name", name).field("screenName", screenName).field("description", description);
  f.raw("descriptionEntities", descriptionEntities ? descriptionEntities->toString() : "null");
  f.field("url", url ? std::optional<std::string>(url->url) : std::nullopt);
  f.field("profileImage", profileImage ? profileImage->normal() : std::nullopt);
  f.field("location", location).field("isProtected", isProtected).field("isVerified", isVerified);
  f.field("followersCount", followersCount).field("followingCount", followingCount).field("tweetCount", tweetCount);
  f.field("createdAt", createdAt ? std::optional<std::int64_t>(createdAt->time_since_epoch().count()) : std::nullopt);
  return f.str();
}

RelationshipData RelationshipData::fromV3(const tarvix::UserLegacy& l) {
  RelationshipData r;
  r.blockedBy = l.blockedBy;
  r.blocking = l.blocking;
  r.canDm = l.canDm.value_or(false);
  r.followedBy = l.followedBy;
  r.following = l.following;
  r.followingReceived = l.followedBy;
  r.followingRequested = l.followRequestSent;
  r.markedSpam = l.notifications;
  r.muting = l.muting.value_or(false);
  r.wantRetweets = l.wantRetweets;
  return r;
}

bool TwitterListData::isPrivate() const { return g_ascii_strcasecmp(mode.c_str(), "private") == 0; }

TwitterListData TwitterListData::fromV3(const tarvix::TimelineTwitterListList& list) {
  TwitterListData out;
  out.name = list.name.value_or("");
  out.description = list.description.value_or("");
  out.id = list.idStr.value_or("");
  out.mode = list.mode.value_or("public");
  out.createdAt = Instant(std::chrono::milliseconds(list.createdAt.value_or(0)));
  out.subscriberCount = list.subscriberCount;
  out.memberCount = list.memberCount;
  auto bannerOf = [](const tarvix::Ref<tarvix::TimelineTwitterListListCustomBannerMedia>& banner) {
    return banner && banner->mediaInfo ? banner->mediaInfo->originalImgUrl : std::nullopt;
  };
  if (auto custom = bannerOf(list.customBannerMedia)) {
    out.iconUrl = *custom;
  } else if (auto fallback = bannerOf(list.defaultBannerMedia)) {
    out.iconUrl = *fallback;
  }
  if (list.userResults && list.userResults->result) out.user = UserData::fromV3(*list.userResults->result);
  out.following = list.following.value_or(false);
  out.pinned = list.pinning.value_or(false);
  return out;
}

}  // namespace murmel::data
