// Users of 2025 and later replies keep their profile outside "legacy": names and creation date under
// "core", the avatar under "avatar", the counters under "relationship_counts" and "tweet_counts", the
// relations to the signed-in account under "relationship_perspectives", and so on; 2026 replies often
// have no "legacy" at all. Every reader of the application (authors, user lists, the user page, saved
// tweets) reads `User.legacy`, so the newer values are copied there while the user is decoded. Where a
// reply carries both, the newer place wins. A user encoded afterwards is written in the one legacy form
// stored users have always had; reading it back gives the same user.
//
// The places are found in the decoder's own loop over the user's members (none of them is a field of
// the user): every user of a page passes here, and walking its some thirty members a second time cost
// an eighth of the fold.

#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tarvix/model/user_shapes.h"

#include "tarvix/model/models.h"
#include "tarvix/runtime/decode.h"

namespace tarvix {

namespace {

using simdjson::dom::element;

// Where the newer values stand: a holder object of the user and the key inside it, or the user itself
// (an empty holder). The values are taken in this order, so that the first mistyped one fails the decode.
// A place `passedOver` fills a legacy member that no record of a page the program shows reads (relations,
// permissions, the banner: the user's own page reads them from a lookup decoded whole); a timeline page
// decoded for its records passes it over, as if absent.
struct Place {
  std::string_view holder;
  std::string_view key;
  bool passedOver = false;
};
constexpr bool kPassedOver = true;
constexpr Place kPlaces[] = {{"core", "name"},
                             {"core", "screen_name"},
                             {"core", "created_at"},
                             {"avatar", "image_url"},
                             {"banner", "image_url", kPassedOver},
                             {"location", "location"},
                             {"privacy", "protected"},
                             {"verification", "verified"},
                             {"profile_bio", "description"},
                             {"profile_bio", "entities"},
                             {"website", "url"},
                             {"relationship_counts", "followers"},
                             {"relationship_counts", "following"},
                             {"tweet_counts", "tweets"},
                             {"tweet_counts", "media_tweets", kPassedOver},
                             {"action_counts", "favorites_count", kPassedOver},
                             {"relationship_perspectives", "following", kPassedOver},
                             {"relationship_perspectives", "followed_by", kPassedOver},
                             {"relationship_perspectives", "blocking", kPassedOver},
                             {"relationship_perspectives", "blocked_by", kPassedOver},
                             {"relationship_perspectives", "muting", kPassedOver},
                             {"dm_permissions", "can_dm", kPassedOver},
                             {"media_permissions", "can_media_tag", kPassedOver},
                             {"notifications_settings", "notifications_enabled", kPassedOver},
                             {"pinned_items", "tweet_ids_str", kPassedOver},
                             {"profile_metadata", "profile_interstitial_type", kPassedOver},
                             {"profile_translation", "translator_type", kPassedOver},
                             {"", "follow_request_sent", kPassedOver},
                             {"", "possibly_sensitive", kPassedOver}};
constexpr std::size_t kPlaceCount = std::size(kPlaces);
static_assert(kPlaceCount == NewerUserPlaces::kPlaceCount);

// The members of the user that matter: each holder, and each value kept at the top level.
constexpr std::string_view memberOf(const Place& p) { return p.holder.empty() ? p.key : p.holder; }

constexpr std::size_t kNoMember = kPlaceCount;

// Tables made at compile time: for each place, the index of the member it reads (the first place of
// that member); for the first place of a holder, one past the holder's last place (a holder's places
// stand together); and the first and last eight bytes of each name.
// The first eight bytes of a name as one word, as a load of them reads it (zeros past a shorter name).
constexpr std::uint64_t headOf(std::string_view name) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < name.size() && i < 8; ++i) word |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
  return word;
}
// The last eight bytes of a name longer than eight as one word (nothing for a shorter one).
constexpr std::uint64_t tailOf(std::string_view name) { return name.size() > 8 ? headOf(name.substr(name.size() - 8)) : 0; }
static_assert(std::endian::native == std::endian::little, "names are compared as little-endian words");

constexpr std::size_t kLongest = 32;
struct Tables {
  std::uint64_t memberHead[kPlaceCount];  // the first eight bytes of each place's member name, by place
  std::uint64_t keyHead[kPlaceCount];     // the same of each place's key
  std::uint64_t memberTail[kPlaceCount];  // the last eight bytes of each place's member name, by place
  std::uint64_t keyTail[kPlaceCount];     // the same of each place's key
  std::size_t member[kPlaceCount];
  std::size_t holderEnd[kPlaceCount];
  bool holderPassedOver[kPlaceCount];  // for a holder's first place: every place of the holder is passed over
};
constexpr Tables kTables = [] {
  Tables t{};
  for (std::size_t i = 0; i < kPlaceCount; ++i) {
    t.memberHead[i] = headOf(memberOf(kPlaces[i]));
    t.keyHead[i] = headOf(kPlaces[i].key);
    t.memberTail[i] = tailOf(memberOf(kPlaces[i]));
    t.keyTail[i] = tailOf(kPlaces[i].key);
  }
  for (std::size_t i = 0; i < kPlaceCount; ++i) {
    const std::string_view name = memberOf(kPlaces[i]);
    std::size_t first = i;
    while (first > 0 && memberOf(kPlaces[first - 1]) == name) --first;
    for (std::size_t j = 0; j < first; ++j) {
      if (memberOf(kPlaces[j]) == name) throw "the places of a holder must stand together";
    }
    for (std::size_t j = first; j < i; ++j) {
      if (kPlaces[j].key == kPlaces[i].key) throw "the places of a holder must have different keys";
    }
    t.member[i] = first;
    t.holderEnd[first] = i + 1;
    t.holderPassedOver[first] = (first == i || t.holderPassedOver[first]) && kPlaces[i].passedOver;
    if (first == i && name.size() > kLongest) throw "a member name longer than a name looked for";
  }
  return t;
}();

// Whether a member name of the reply is the name of the code whose first and last eight bytes are `head`
// and `tail`. Every user of a page has some fifty names to match; a call into memcmp for each cost more
// than the comparison. The name is read a word at a time straight from the parser's string buffer, which
// has room past every text (bytes past a shorter name masked off).
inline bool sameName(std::string_view name, std::string_view known, std::uint64_t head, std::uint64_t tail) {
  const std::size_t size = name.size();
  if (size != known.size()) return false;
  std::uint64_t word = 0;
  std::memcpy(&word, name.data(), 8);
  if (size < 8) word &= (std::uint64_t{1} << (8 * size)) - 1;
  if (word != head) return false;
  if (size <= 8) return true;
  std::memcpy(&word, name.data() + size - 8, 8);
  if (word != tail) return false;
  // The middle a word at a time too (the last word may overlap the tail).
  for (std::size_t i = 8; i + 8 < size; i += 8) {
    std::uint64_t expected = 0;
    std::memcpy(&word, name.data() + i, 8);
    std::memcpy(&expected, known.data() + i, 8);
    if (word != expected) return false;
  }
  return true;
}

// The members by a hash of a name's length and first and last eight bytes, into a table made at compile
// time where no two of them meet: a name is then compared with one candidate at most (names of one length
// were some three candidates each, and every user of a page has some twenty such members).
constexpr unsigned kHashBits = 6;
constexpr std::size_t hashOf(std::uint64_t head, std::uint64_t tail, std::size_t size, std::uint64_t factor) {
  return static_cast<std::size_t>(((head ^ (tail * 31) ^ size) * factor) >> (64 - kHashBits));
}
struct NameHash {
  std::uint64_t factor = 0;
  std::size_t place[std::size_t{1} << kHashBits];
};
constexpr NameHash kNameHash = [] {
  for (std::uint64_t factor = 0x9E3779B97F4A7C15ull;; factor += 2) {
    NameHash h{};
    h.factor = factor;
    for (auto& p : h.place) p = kNoMember;
    bool apart = true;
    for (std::size_t i = 0; i < kPlaceCount && apart; ++i) {
      if (kTables.member[i] != i) continue;
      const std::size_t at = hashOf(kTables.memberHead[i], kTables.memberTail[i], memberOf(kPlaces[i]).size(), factor);
      apart = h.place[at] == kNoMember;
      h.place[at] = i;
    }
    if (apart) return h;
  }
}();

std::size_t findMember(std::string_view name) {
  const std::size_t size = name.size();
  if (size == 0 || size > kLongest) return kNoMember;
  // Read from the parser's string buffer, which has room past every text (bytes past a shorter name
  // masked off).
  std::uint64_t head = 0;
  std::memcpy(&head, name.data(), 8);
  if (size < 8) head &= (std::uint64_t{1} << (8 * size)) - 1;
  std::uint64_t tail = 0;
  if (size > 8) std::memcpy(&tail, name.data() + size - 8, 8);
  const std::size_t i = kNameHash.place[hashOf(head, tail, size, kNameHash.factor)];
  if (i == kNoMember || head != kTables.memberHead[i] || tail != kTables.memberTail[i]) return kNoMember;
  const std::string_view known = memberOf(kPlaces[i]);
  if (size != known.size()) return kNoMember;
  // The middle a word at a time (the last word may overlap the tail).
  for (std::size_t at = 8; at + 8 < size; at += 8) {
    std::uint64_t word = 0;
    std::uint64_t expected = 0;
    std::memcpy(&word, name.data() + at, 8);
    std::memcpy(&expected, known.data() + at, 8);
    if (word != expected) return kNoMember;
  }
  return i;
}

consteval std::size_t placeOf(std::string_view holder, std::string_view key) {
  for (std::size_t i = 0; i < kPlaceCount; ++i) {
    if (kPlaces[i].holder == holder && kPlaces[i].key == key) return i;
  }
  throw "no such place";
}

}  // namespace

// Read for each of some thirty places of every user: made part of the fold rather than called.
inline std::optional<element> NewerUserPlaces::newerValue(std::size_t place) const {
  const std::size_t m = kTables.member[place];
  if (!found_[m]) return std::nullopt;
  const element& holder = members_[m].value;
  if (holder.is_null()) return std::nullopt;
  if (kPlaces[place].holder.empty()) return holder;
  if (!holder.is_object()) throw codec::typeError("Map<String, dynamic>", codec::kindName(holder));
  if (!inHolder_[place] || values_[place].value.is_null()) return std::nullopt;
  return values_[place].value;
}

// Copies the newer values into a copy of the legacy part, made on the first value found.
class NewerUserPlaces::Fold {
 public:
  Fold(User& user, const NewerUserPlaces& places, bool page) : user_(user), places_(places), page_(page) {}

  // Made part of finish: a call for each of the some thirty places cost as much as most of them take
  // (a page passes half of them over).
  template <class T, class Member>
  [[gnu::always_inline]] void take(std::size_t place, Member UserLegacy::*member) {
    if (page_ && kPlaces[place].passedOver) return;
    auto value = places_.newerValue(place);
    if (!value) return;
    if constexpr (std::is_same_v<Member, std::optional<std::string>>) {
      // A 2025 user mostly carries the same names and addresses in both places: a text the legacy part
      // already holds is neither copied again nor makes a shared legacy part be copied.
      const auto& now = current().*member;
      std::string_view text;
      if (now && value->get_string().get(text) == simdjson::SUCCESS && text == *now) return;
    }
    if constexpr (std::is_same_v<T, std::string>) {
      codec::decodeText(*value, edit().*member);
    } else {
      edit().*member = codec::decodeAs<T>(*value);
    }
  }

  void finish() {
    if (copy_) user_.legacy = Ref<UserLegacy>(std::shared_ptr<const UserLegacy>(std::move(copy_)));
  }

 private:
  // The legacy part as the values taken so far left it.
  const UserLegacy& current() const {
    if (owned_ != nullptr) return *owned_;
    if (copy_) return *copy_;
    return *user_.legacy;
  }

  // The legacy part this decode has just made is held by nobody else: it is changed where it stands
  // (every user of a 2025 page has newer places, and a legacy part has some forty members to copy). A
  // shared one (the empty part of a user without "legacy") is copied, in the block it will be shared from.
  UserLegacy& edit() {
    if (owned_ != nullptr) return *owned_;
    if (copy_) return *copy_;
    if (user_.legacy.shared().use_count() == 1) {
      // Made by the decoder as a non-const object, so changing it through this pointer is sound.
      owned_ = const_cast<UserLegacy*>(user_.legacy.get());
      return *owned_;
    }
    copy_ = std::make_shared<UserLegacy>(*user_.legacy);
    return *copy_;
  }

  User& user_;
  const NewerUserPlaces& places_;
  bool page_;
  std::shared_ptr<UserLegacy> copy_;
  UserLegacy* owned_ = nullptr;
};


void NewerUserPlaces::member(std::string_view key, const element& value) {
  if (!object_) return;
  const std::size_t m = findMember(key);
  if (m == kNoMember || found_[m]) return;
  found_[m] = true;
  members_[m].value = value;
  if (kPlaces[m].holder.empty() || (page_ && kTables.holderPassedOver[m]) ||
      value.type() != simdjson::dom::element_type::OBJECT) {
    return;
  }
  codec::forEachObjectMember(value, [&](std::string_view name, const simdjson::dom::document* doc, std::size_t at) {
    // The keys of a holder's places differ: a field is one place's at most.
    for (std::size_t p = m; p < kTables.holderEnd[m]; ++p) {
      if (!sameName(name, kPlaces[p].key, kTables.keyHead[p], kTables.keyTail[p])) continue;
      if (!inHolder_[p]) {
        inHolder_[p] = true;
        values_[p].value = codec::Tape::at(doc, at);
      }
      break;
    }
  });
}


void NewerUserPlaces::finish(User& value) const {
  if (!object_ || !value.legacy) return;
  Fold fold(value, *this, page_);
  using S = std::string;
  using I = std::int64_t;
  fold.take<S>(placeOf("core", "name"), &UserLegacy::name);
  fold.take<S>(placeOf("core", "screen_name"), &UserLegacy::screenName);
  fold.take<S>(placeOf("core", "created_at"), &UserLegacy::createdAt);
  fold.take<S>(placeOf("avatar", "image_url"), &UserLegacy::profileImageUrlHttps);
  fold.take<S>(placeOf("banner", "image_url"), &UserLegacy::profileBannerUrl);
  fold.take<S>(placeOf("location", "location"), &UserLegacy::location);
  fold.take<bool>(placeOf("privacy", "protected"), &UserLegacy::protected_);
  fold.take<bool>(placeOf("verification", "verified"), &UserLegacy::verified);
  fold.take<S>(placeOf("profile_bio", "description"), &UserLegacy::description);
  fold.take<Ref<UserLegacyEntities>>(placeOf("profile_bio", "entities"), &UserLegacy::entities);
  fold.take<S>(placeOf("website", "url"), &UserLegacy::url);
  fold.take<I>(placeOf("relationship_counts", "followers"), &UserLegacy::followersCount);
  fold.take<I>(placeOf("relationship_counts", "following"), &UserLegacy::friendsCount);
  fold.take<I>(placeOf("tweet_counts", "tweets"), &UserLegacy::statusesCount);
  fold.take<I>(placeOf("tweet_counts", "media_tweets"), &UserLegacy::mediaCount);
  fold.take<I>(placeOf("action_counts", "favorites_count"), &UserLegacy::favouritesCount);
  fold.take<bool>(placeOf("relationship_perspectives", "following"), &UserLegacy::following);
  fold.take<bool>(placeOf("relationship_perspectives", "followed_by"), &UserLegacy::followedBy);
  fold.take<bool>(placeOf("relationship_perspectives", "blocking"), &UserLegacy::blocking);
  fold.take<bool>(placeOf("relationship_perspectives", "blocked_by"), &UserLegacy::blockedBy);
  fold.take<bool>(placeOf("relationship_perspectives", "muting"), &UserLegacy::muting);
  fold.take<bool>(placeOf("dm_permissions", "can_dm"), &UserLegacy::canDm);
  fold.take<bool>(placeOf("media_permissions", "can_media_tag"), &UserLegacy::canMediaTag);
  fold.take<bool>(placeOf("notifications_settings", "notifications_enabled"), &UserLegacy::notifications);
  fold.take<std::vector<S>>(placeOf("pinned_items", "tweet_ids_str"), &UserLegacy::pinnedTweetIdsStr);
  fold.take<S>(placeOf("profile_metadata", "profile_interstitial_type"), &UserLegacy::profileInterstitialType);
  fold.take<S>(placeOf("profile_translation", "translator_type"), &UserLegacy::translatorType);
  fold.take<bool>(placeOf("", "follow_request_sent"), &UserLegacy::followRequestSent);
  fold.take<bool>(placeOf("", "possibly_sensitive"), &UserLegacy::possiblySensitive);
  fold.finish();
}

}  // namespace tarvix
