#include "murmel/data/legacy_tweet_data.h"

#include <glib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>

#include "json_support.h"
#include "murmel/log/debug_print.h"
#include "murmel/log/logger.h"
#include "murmel/misc/text_helpers.h"
#include "service_time.h"
#include "tarvix/model/models.h"
#include "tarvix/runtime/values.h"
#include "text_form.h"

namespace murmel::data {

const TweetDataSettings& TweetDataSettings::defaults() {
  static const TweetDataSettings settings;
  return settings;
}

namespace {

template <class V, class Union>
const tarvix::Ref<V>* held(const Union& u) {
  return std::get_if<tarvix::Ref<V>>(&u.oneOf);
}

// Where `what` (not empty) next stands in `text` from `from` on, npos when nowhere. Every link of a
// tweet is looked for in its whole text, and all of them begin "https://t.co/": a search that stops at
// each "h" costs several times as much, so it stops at each place of the link's last character (one
// of its random code) and compares the link's last eight bytes ending there before the whole link.
std::size_t findFrom(const std::string& text, std::string_view what, std::size_t from) {
  const std::size_t n = what.size();
  if (from > text.size() || text.size() - from < n) return std::string::npos;
  const char last = what.back();
  const char* end = text.data() + text.size();
  std::uint64_t tail = 0;
  if (n >= 8) std::memcpy(&tail, what.data() + n - 8, 8);
  for (const char* p = text.data() + from + n - 1; p < end;) {
    const auto* hit = static_cast<const char*>(std::memchr(p, last, static_cast<std::size_t>(end - p)));
    if (hit == nullptr) return std::string::npos;
    const char* start = hit - (n - 1);
    std::uint64_t here = 0;
    if (n >= 8) std::memcpy(&here, hit - 7, 8);
    if (here == tail && std::memcmp(start, what.data(), n) == 0) return static_cast<std::size_t>(start - text.data());
    p = hit + 1;
  }
  return std::string::npos;
}

void removeAll(std::string& text, std::string_view what) {
  if (what.empty()) return;
  std::size_t at = 0;
  while ((at = findFrom(text, what, at)) != std::string::npos) text.erase(at, what.size());
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  std::size_t at = 0;
  while ((at = findFrom(text, from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

// A view into `text`: the caller reads it at once, and every tweet of a page passes here.
std::string_view trimmed(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  // Trims Unicode white space at both ends, as the reader sees it. An ASCII byte is a character of its
  // own (no byte of a longer sequence is below 0x80): most texts begin and end in one, read without
  // decoding.
  const auto asciiAt = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]) < 0x80; };
  while (begin < end) {
    if (asciiAt(begin)) {
      if (!isTrimmableSpace(static_cast<unsigned char>(text[begin]))) break;
      ++begin;
      continue;
    }
    gunichar c = g_utf8_get_char_validated(text.c_str() + begin, static_cast<gssize>(end - begin));
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || !isTrimmableSpace(c)) break;
    begin = static_cast<std::size_t>(g_utf8_next_char(text.c_str() + begin) - text.c_str());
  }
  while (end > begin) {
    if (asciiAt(end - 1)) {
      if (!isTrimmableSpace(static_cast<unsigned char>(text[end - 1]))) break;
      --end;
      continue;
    }
    const char* prev = g_utf8_find_prev_char(text.c_str() + begin, text.c_str() + end);
    if (prev == nullptr) break;
    gunichar c = g_utf8_get_char_validated(prev, static_cast<gssize>(text.c_str() + end - prev));
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || !isTrimmableSpace(c)) break;
    end = static_cast<std::size_t>(prev - text.c_str());
  }
  return std::string_view(text).substr(begin, end - begin);
}

// Where the run of the characters a plain address's path may hold (printable ASCII but for
// % \ " < > ^ ` { | } [ ]) from `at` on stops, or a place before it: sixteen bytes a step where the processor
// has them, the rest for the caller. The last step reads the last sixteen bytes, those before `at` again:
// a failing step only leaves more to the caller. The expanded link of every link of every page is read here.
std::size_t printableUrlEnd(std::string_view text, std::size_t at) {
#if defined(__SSE2__)
  const auto plain = [](const char* from) {
    const auto between = [](__m128i b, char low, char high) {
      return _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(static_cast<char>(low - 1))),
                           _mm_cmplt_epi8(b, _mm_set1_epi8(static_cast<char>(high + 1))));
    };
    const auto is = [](__m128i b, char c) { return _mm_cmpeq_epi8(b, _mm_set1_epi8(c)); };
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    // Bytes above 0x7F are negative and fall outside the printable range; [ \ ] ^ and { | } are runs.
    const __m128i odd = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(between(b, '[', '^'), between(b, '{', '}')), _mm_or_si128(is(b, '%'), is(b, '"'))),
        _mm_or_si128(_mm_or_si128(is(b, '<'), is(b, '>')), is(b, '`')));
    return _mm_movemask_epi8(_mm_andnot_si128(odd, between(b, '!', '~'))) == 0xFFFF;
  };
  for (; at + 16 <= text.size(); at += 16) {
    if (!plain(text.data() + at)) return at;
  }
  if (at < text.size() && text.size() >= 16 && plain(text.data() + text.size() - 16)) return text.size();
#endif
  return at;
}

// The host of a plain web address ("https://example.com/path?q=1"): a scheme, a host of name characters
// and nothing GLib's relaxed parser would read otherwise (no user, port, escape or space); none for any
// other text. Every link of every page passes here.
std::optional<std::string_view> plainHostOf(std::string_view url) {
  if (url.starts_with("https://")) {
    url.remove_prefix(8);
  } else if (url.starts_with("http://")) {
    url.remove_prefix(7);
  } else {
    return std::nullopt;
  }
  // One look-up a character: the host's characters (lower case and no international labels: GLib gives
  // such a host back as it stands), the characters that end it, and those a plain path may hold.
  constexpr std::uint8_t kHost = 1;
  constexpr std::uint8_t kEnd = 2;
  constexpr std::uint8_t kPath = 4;
  static constexpr auto kClass = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.') table[c] |= kHost;
      if (c == '/' || c == '?' || c == '#') table[c] |= kEnd;
      if (c > 0x20 && c < 0x7F && c != '%' && c != '\\' && c != '"' && c != '<' && c != '>' && c != '^' && c != '`' &&
          c != '{' && c != '|' && c != '}' && c != '[' && c != ']') {
        table[c] |= kPath;
      }
    }
    return table;
  }();
  const auto is = [](char c, std::uint8_t what) { return (kClass[static_cast<unsigned char>(c)] & what) != 0; };
  std::size_t end = 0;
  while (end < url.size() && is(url[end], kHost)) ++end;
  if (end < url.size() && !is(url[end], kEnd)) return std::nullopt;
  const std::string_view host = url.substr(0, end);
  if (host.empty() || host.front() == '.' || host.find("..") != std::string_view::npos ||
      host.find("xn--") != std::string_view::npos) {
    return std::nullopt;
  }
  for (std::size_t at = printableUrlEnd(url, end); at < url.size(); ++at) {
    if (!is(url[at], kPath)) return std::nullopt;
  }
  return host;
}

// The host of a link, none when it is no address.
std::optional<std::string> hostOf(const std::string& url) {
  if (const auto host = plainHostOf(url)) return std::string(*host);
  GError* error = nullptr;
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_PARSE_RELAXED, &error);
  if (uri == nullptr) {
    g_clear_error(&error);
    return std::nullopt;
  }
  const char* host = g_uri_get_host(uri);
  std::string out = host ? host : "";
  g_uri_unref(uri);
  return out;
}

const tarvix::User* authorOf(const tarvix::Tweet& tweet) {
  if (!tweet.core || !tweet.core->userResults) return nullptr;
  return tweet.core->userResults->result.get();
}

// A user record made right in its shared block (the conversion's result initialises it).
struct UserOf {
  const tarvix::User& user;
  operator UserData() const { return UserData::fromV3(user); }  // NOLINT: implicit by design
};

// The author of `tweet`, from the page's users when there are some.
SharedValue<UserData> userOf(const tarvix::Tweet& tweet, PageUsers* users) {
  const tarvix::User* author = authorOf(tweet);
  if (users != nullptr) return users->of(author);
  return author ? SharedValue<UserData>::of(UserOf{*author}) : SharedValue<UserData>{};
}

// A tweet record made right where the record holding it keeps it (the conversion's result initialises
// it), instead of being moved there: it is large, and a quoting tweet holds one.
struct RecordOf {
  const tarvix::Tweet& tweet;
  PageUsers* users;
  const TweetDataSettings& settings;
  operator LegacyTweetData() const {  // NOLINT: implicit by design
    return users != nullptr ? LegacyTweetData::fromV3(tweet, *users, settings) : LegacyTweetData::fromV3(tweet, settings);
  }
};

LegacyTweetData convert(const tarvix::Tweet& delivered, PageUsers* users, const TweetDataSettings& settings);

std::vector<MediaData> mediaOf(const tarvix::TweetLegacy& l) {
  std::vector<MediaData> media;
  if (!l.extendedEntities) return media;
  // Every medium, in the order the tweet has them: a post may mix pictures, videos and GIFs.
  for (const auto& m : l.extendedEntities->media) {
    if (m.type == "photo") {
      double ratio = 16.0 / 9.0;
      const tarvix::MediaSize* large = m.sizes ? m.sizes->large.get() : nullptr;
      const double w = large && large->w ? static_cast<double>(*large->w) : 16.0;
      const double h = large && large->h ? static_cast<double>(*large->h) : 9.0;
      if (h != 0) ratio = w / h;
      media.emplace_back(ImageMediaData{m.mediaUrlHttps, ratio});
    } else if (m.type == "video" || m.type == "animated_gif") {
      media.emplace_back(VideoMediaData::fromV3(m));
    }
  }
  return media;
}

// The long form of the text, whenever the tweet carries one (an empty note is none). Its length says
// nothing: a post with a picture has a `full_text` that ends with the picture's short link and can be
// longer than the note while still cut short of the note's last words.
const tarvix::NoteTweetResult* noteOf(const tarvix::Tweet& t) {
  if (!t.noteTweet || !t.noteTweet->noteTweetResults || !t.noteTweet->noteTweetResults->result) return nullptr;
  const tarvix::NoteTweetResult* note = t.noteTweet->noteTweetResults->result.get();
  return note->text.empty() ? nullptr : note;
}

// The entities of a note's text: its own (the links of the cut text are other short links, and the cut
// text lacks what stands after the cut). The tweet's attached media stay the tweet's. The cut text's
// other entities are not made at all: two in five posts of a page can be long.
EntitiesData noteEntitiesOf(const tarvix::Tweet& t, const tarvix::TweetLegacy& l) {
  const tarvix::Entities* own = t.noteTweet->noteTweetResults->entitySet.get();
  if (own == nullptr) return l.entities ? EntitiesData::fromV3(*l.entities) : EntitiesData{};
  EntitiesData out = EntitiesData::fromV3(*own);
  out.media.clear();
  if (l.entities && l.entities->media) {
    out.media.reserve(l.entities->media->size());
    for (const auto& m : *l.entities->media) out.media.push_back(EntitiesMediaData::fromV3(m));
  }
  return out;
}

// The entities of the shown text (a long post's note or the cut text), made right where the record
// keeps them (the conversion's result initialises them) instead of being moved there.
struct ShownEntities {
  const tarvix::Tweet& tweet;
  const tarvix::TweetLegacy& legacy;
  const tarvix::NoteTweetResult* note;
  operator EntitiesData() const {  // NOLINT: implicit by design
    if (note != nullptr) return noteEntitiesOf(tweet, legacy);
    return legacy.entities ? EntitiesData::fromV3(*legacy.entities) : EntitiesData{};
  }
};

// The links of the shown text that can get a preview card (see fromV3).
std::vector<std::string> previewUrlsOf(const std::vector<UrlData>& links, const std::optional<std::string>& quoteUrl,
                                       const TweetDataSettings& settings) {
  std::vector<std::string> out;
  for (const auto& link : links) {
    if (quoteUrl && link.url == quoteUrl) continue;
    if (link.expandedUrl.empty()) continue;
    auto host = hostOf(link.expandedUrl);
    // A link that is no address gets no card; the tweet itself stays.
    if (!host) continue;
    if (*host == settings.videoShortLinkHost || host->starts_with(settings.videoSiteHost)) continue;
    out.push_back(link.expandedUrl);
  }
  return out;
}

}  // namespace

std::string visibleTextOf(const std::string& fullText, const std::optional<std::string>& quoteUrl,
                          const EntitiesData& entities) {
  std::string text = fullText;
  if (quoteUrl) removeAll(text, *quoteUrl);
  for (const auto& m : entities.media) removeAll(text, m.url);
  for (const auto& u : entities.urls) replaceAll(text, u.url, u.displayUrl);
  const std::string_view kept = trimmed(text);
  if (kept.find('&') != std::string_view::npos) return parseHtmlEntities(kept);
  // Most texts hold no entity to unescape: the trimmed text is cut in place instead of copied again.
  const auto begin = static_cast<std::size_t>(kept.data() - text.data());
  text.resize(begin + kept.size());
  text.erase(0, begin);
  return text;
}

std::string parseSource(const std::optional<std::string>& source) {
  if (!source) return "";
  // The first run of word characters and white space between the end of a tag (">") and the start of a
  // closing tag ("</"); a scan, since this runs for every tweet of every page.
  const std::string& text = *source;
  // Word characters and ASCII white space, one look-up each (names have spaces: "Twitter Web App").
  static constexpr auto kRun = [] {
    std::array<bool, 128> table{};
    for (int c = 0; c < 128; ++c) {
      // (isTrimmableSpace's ASCII white space: tab to carriage return, and the space.)
      table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                 (c >= 9 && c <= 13) || c == ' ';
    }
    return table;
  }();
  auto runEnd = [&](std::size_t at) {
    while (at < text.size()) {
      const auto c = static_cast<unsigned char>(text[at]);
      if (c < 0x80) {
        if (!kRun[c]) break;
        ++at;
        continue;
      }
      const gunichar u = g_utf8_get_char_validated(text.c_str() + at, static_cast<gssize>(text.size() - at));
      if (u == static_cast<gunichar>(-1) || u == static_cast<gunichar>(-2) || !isTrimmableSpace(u)) break;
      at = static_cast<std::size_t>(g_utf8_next_char(text.c_str() + at) - text.c_str());
    }
    return at;
  };
  for (std::size_t open = text.find('>'); open != std::string::npos; open = text.find('>', open + 1)) {
    const std::size_t start = open + 1;
    const std::size_t end = runEnd(start);
    if (end > start && text.compare(end, 2, "</") == 0) return text.substr(start, end - start);
  }
  return "";
}

namespace {

std::size_t slotOf(const tarvix::User* user, std::size_t mask) {
  // Models are at least eight bytes apart: the low bits say nothing, the multiplication mixes the rest.
  const auto bits = reinterpret_cast<std::uintptr_t>(user) >> 3;
  return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
}

}  // namespace

SharedValue<UserData> PageUsers::of(const tarvix::User* user) {
  if (user == nullptr) return {};
  if (slots_.empty()) {
    slots_.resize(64);
    records_.reserve(32);
  }
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = slotOf(user, mask);; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.user == user) return records_[slot.record];
    if (slot.user != nullptr) continue;
    slot = {user, records_.size()};
    records_.push_back(SharedValue<UserData>::of(UserOf{*user}));
    if (2 * records_.size() > slots_.size()) grow();
    return records_.back();
  }
}

void PageUsers::grow() {
  std::vector<Slot> old(2 * slots_.size());
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.user == nullptr) continue;
    std::size_t at = slotOf(slot.user, mask);
    while (slots_[at].user != nullptr) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

const std::string& PageUsers::sourceOf(const std::optional<std::string>& source) {
  static const std::string none;
  if (!source) return none;
  for (const auto& [anchor, name] : sources_) {
    if (anchor == *source) return name;
  }
  return sources_.emplace_back(*source, parseSource(source)).second;
}

LegacyTweetData LegacyTweetData::fromV3(const tarvix::Tweet& tweet, const TweetDataSettings& settings) {
  return convert(tweet, nullptr, settings);
}

LegacyTweetData LegacyTweetData::fromV3(const tarvix::Tweet& tweet, PageUsers& users, const TweetDataSettings& settings) {
  return convert(tweet, &users, settings);
}

namespace {

LegacyTweetData convert(const tarvix::Tweet& delivered, PageUsers* users, const TweetDataSettings& settings) {
  if (!delivered.legacy) throw std::invalid_argument("tweet " + delivered.restId + " has no legacy part");
  const tarvix::Tweet* shown = &delivered;
  const auto& retweeted = delivered.legacy->retweetedStatusResult;
  if (retweeted) {
    if (!retweeted->result) throw std::invalid_argument("retweet " + delivered.legacy->idStr + " without its result");
    if (const auto* inner = held<tarvix::Tweet>(*retweeted->result)) shown = inner->get();
  }
  const tarvix::Tweet& t = *shown;
  if (!t.legacy) throw std::invalid_argument("tweet " + t.restId + " has no legacy part");
  const tarvix::TweetLegacy& l = *t.legacy;

  // A long post shows whole: its note text with the note's own links, mentions and hashtags.
  // The shown text and its entities are made once, right in the record, from whichever text is shown:
  // two in five posts of a page can be long.
  const tarvix::NoteTweetResult* note = noteOf(t);
  LegacyTweetData out{.user = userOf(t, users),
                      .originalId = delivered.legacy->idStr,
                      .id = l.idStr,
                      .text = note != nullptr ? note->text : l.fullText,
                      .entities = ShownEntities{t, l, note}};
  if (retweeted) out.retweeter = Shared<UserData>(userOf(delivered, users).shared());

  if (t.quotedStatusResult && t.quotedStatusResult->result) {
    const auto& result = *t.quotedStatusResult->result;
    const tarvix::Tweet* quoted = nullptr;
    if (const auto* q = held<tarvix::Tweet>(result)) {
      quoted = q->get();
    } else if (const auto* w = held<tarvix::TweetWithVisibilityResults>(result)) {
      quoted = (*w)->tweet.get();
    }
    if (quoted != nullptr) {
      try {
        out.quote = Shared<LegacyTweetData>::of(RecordOf{*quoted, users, settings});
        if (l.quotedStatusPermalink) out.quoteUrl = l.quotedStatusPermalink->url;
      } catch (const std::exception& e) {
        log::Logger::get("LegacyTweetData").warning("quote of tweet " + l.idStr + " left out: " + e.what());
        log::debugPrint(e.what());
      }
    }
  }

  out.media = mediaOf(l);

  out.visibleText = visibleTextOf(out.text, out.quoteUrl, out.entities);

  if (out.media.empty()) {
    out.previewUrls = previewUrlsOf(out.entities.urls, out.quoteUrl, settings);
    if (!out.previewUrls.empty()) out.previewUrl = out.previewUrls.back();
  }
  out.createdAt = serviceTime(l.createdAt);
  if (users != nullptr) {
    out.source = users->sourceOf(t.source_);
  } else {
    out.source = parseSource(t.source_);
  }
  out.retweetCount = l.retweetCount;
  out.favoriteCount = l.favoriteCount;
  out.replyCount = l.replyCount;
  out.bookMarkCount = l.bookmarkCount.value_or(0);
  out.bookMarked = l.bookmarked.value_or(false);
  out.retweeted = l.retweeted;
  out.favorited = l.favorited;
  out.possiblySensitive = l.possiblySensitive.value_or(false);
  out.lang = l.lang;
  out.parentTweetId = l.inReplyToStatusIdStr;
  return out;
}

}  // namespace

std::string LegacyTweetData::tweetUrl(const TweetDataSettings& settings) const {
  return settings.webOrigin + "/" + user->screenName + "/status/" + id;
}

std::optional<MediaType> LegacyTweetData::mediaType() const {
  if (media.empty()) return std::nullopt;
  return media.front().type();
}

bool LegacyTweetData::hasImages() const { return !media.empty() && media.front().type() == MediaType::image; }

bool LegacyTweetData::isRtlLanguage() const {
  return lang == "ar" || lang == "fa" || lang == "he" || lang == "iw" || lang == "ps" || lang == "ur";
}

bool LegacyTweetData::translatable(const std::string& targetLanguage) const {
  return hasText() && lang != "und" && !targetLanguage.starts_with(lang);
}

bool LegacyTweetData::quoteTranslatable(const std::string& targetLanguage) const {
  return quote && quote->translatable(targetLanguage);
}

std::size_t LegacyTweetData::hashCode() const {
  std::size_t seed = 0;
  auto mix = [&seed](std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
  const std::hash<std::string> hs;
  mix(hs(originalId));
  mix(hs(id));
  mix(hs(text));
  mix(std::hash<std::int64_t>()(createdAt.time_since_epoch().count()));
  for (std::int64_t n : {retweetCount, favoriteCount, replyCount, bookMarkCount}) mix(std::hash<std::int64_t>()(n));
  mix((retweeted ? 1U : 0U) | (favorited ? 2U : 0U) | (bookMarked ? 4U : 0U) | (isTranslating ? 8U : 0U));
  mix(hs(user->id));
  return seed;
}

boost::json::object LegacyTweetData::toJson() const {
  boost::json::object o;
  o["createdAt"] = createdAt.time_since_epoch().count();
  o["user"] = user->toJson();
  o["originalId"] = originalId;
  o["id"] = id;
  o["text"] = text;
  o["source"] = source;
  o["retweetCount"] = retweetCount;
  o["favoriteCount"] = favoriteCount;
  o["replyCount"] = replyCount;
  o["bookMarkCount"] = bookMarkCount;
  o["retweeted"] = retweeted;
  o["favorited"] = favorited;
  o["bookMarked"] = bookMarked;
  o["possiblySensitive"] = possiblySensitive;
  o["lang"] = lang;
  o["entities"] = entities.toJson();
  o["parentTweetId"] = json::orNull(parentTweetId);
  o["retweeter"] = retweeter ? boost::json::value(retweeter->toJson()) : nullptr;
  o["quote"] = quote ? boost::json::value(quote->toJson()) : nullptr;
  o["quoteUrl"] = json::orNull(quoteUrl);
  o["visibleText"] = visibleText;
  o["previewUrl"] = json::orNull(previewUrl);
  o["previewUrls"] = json::list(previewUrls, [](const std::string& s) { return boost::json::value(s); });
  o["media"] = json::list(media, [](const MediaData& m) { return boost::json::value(m.toJson()); });
  o["translation"] = translation ? boost::json::value(translation->toJson()) : nullptr;
  o["isTranslating"] = isTranslating;
  o["threadId"] = json::orNull(threadId);
  return o;
}

LegacyTweetData LegacyTweetData::fromJson(const boost::json::object& o) {
  LegacyTweetData t;
  t.createdAt = Instant(std::chrono::milliseconds(json::integer(o, "createdAt")));
  t.user = UserData::fromJson(json::obj(o, "user"));
  t.originalId = json::str(o, "originalId");
  t.id = json::str(o, "id");
  t.text = json::str(o, "text");
  t.source = json::str(o, "source");
  t.retweetCount = json::integer(o, "retweetCount");
  t.favoriteCount = json::integer(o, "favoriteCount");
  t.replyCount = json::integer(o, "replyCount");
  t.bookMarkCount = json::integer(o, "bookMarkCount");
  t.retweeted = json::boolean(o, "retweeted");
  t.favorited = json::boolean(o, "favorited");
  t.bookMarked = json::boolean(o, "bookMarked");
  t.possiblySensitive = json::boolean(o, "possiblySensitive");
  t.lang = json::str(o, "lang");
  t.entities = EntitiesData::fromJson(json::obj(o, "entities"));
  t.parentTweetId = json::optStr(o, "parentTweetId");
  if (const auto* r = json::optObj(o, "retweeter")) t.retweeter = UserData::fromJson(*r);
  if (const auto* q = json::optObj(o, "quote")) t.quote = fromJson(*q);
  t.quoteUrl = json::optStr(o, "quoteUrl");
  t.visibleText = json::str(o, "visibleText");
  t.previewUrl = json::optStr(o, "previewUrl");
  t.previewUrls = json::strings(o, "previewUrls");
  for (const auto& m : json::arr(o, "media")) t.media.push_back(MediaData::fromJson(json::asObject(m)));
  if (const auto* tr = json::optObj(o, "translation")) t.translation = Translation::fromJson(*tr);
  t.isTranslating = json::boolean(o, "isTranslating");
  t.threadId = json::optStr(o, "threadId");  // absent in forms stored before threads were shown
  return t;
}

std::string LegacyTweetData::toString() const {
  TextForm f("LegacyTweetData");
  f.field("createdAt", createdAt.time_since_epoch().count());
  f.raw("user", user->toString());
  f.field("originalId", originalId).field("id", id).field("text", text).field("source", source);
  f.field("retweetCount", retweetCount).field("favoriteCount", favoriteCount).field("replyCount", replyCount);
  f.field("bookMarkCount", bookMarkCount).field("retweeted", retweeted).field("favorited", favorited);
  f.field("bookMarked", bookMarked).field("possiblySensitive", possiblySensitive).field("lang", lang);
  f.raw("entities", entities.toString());
  f.field("parentTweetId", parentTweetId);
  f.raw("retweeter", retweeter ? retweeter->toString() : "null");
  f.raw("quote", quote ? quote->toString() : "null");
  f.field("quoteUrl", quoteUrl).field("visibleText", visibleText).field("previewUrl", previewUrl);
  f.field("previewUrls", previewUrls.size()).field("media", media.size());
  f.raw("translation", translation ? translation->toString() : "null");
  f.field("isTranslating", isTranslating).field("threadId", threadId);
  return f.str();
}

}  // namespace murmel::data
