/*
 * Turns the service's media entries into image and video records and carries those records to
 * JSON, back again and to a text form. VideoMediaData::fromV3 orders the variants by bitrate and
 * bestUrl picks by position, so the choice of address rests on that order being kept through the
 * JSON as well. MediaData holds either an image or a video: shared questions go to whichever is
 * held, while the JSON and text forms ask for the image first and take the video otherwise. A gif
 * is a video record with its own type.
 */
#include "murmel/data/media_data.h"

#include <algorithm>

#include "json_support.h"
#include "tarvix/model/models.h"
#include "text_form.h"

namespace murmel::data {

const char* toString(MediaType type) {
  switch (type) {
    case MediaType::image:
      return "image";
    case MediaType::gif:
      return "gif";
    case MediaType::video:
      return "video";
  }
  return "image";
}

namespace {

// Exact match, letter case included; any other text throws instead of falling back to a type, so a
// stored record with an unknown type is not read.
MediaType mediaTypeFromText(std::string_view text) {
  if (text == "gif") return MediaType::gif;
  if (text == "video") return MediaType::video;
  if (text == "image") return MediaType::image;
  throw std::invalid_argument("unknown media type \"" + std::string(text) + "\"");
}

}  // namespace

VideoMediaData VideoMediaData::fromV3(const tarvix::Media& media) {
  VideoMediaData out;
  const tarvix::MediaVideoInfo* info = media.videoInfo.get();
  // Both numbers must be there and the divisor must not be 0; otherwise the record's default ratio
  // stays. A pair of 16 and 9 gives about 1.78.
  if (info && info->aspectRatio && info->aspectRatio->size() == 2 && (*info->aspectRatio)[1] != 0) {
    out.aspectRatioDouble = static_cast<double>((*info->aspectRatio)[0]) / static_cast<double>((*info->aspectRatio)[1]);
  }
  if (info && info->durationMillis) out.duration = std::chrono::milliseconds(*info->durationMillis);
  if (info && info->variants && !info->variants->empty()) {
    // Lower bitrates come first and variants without one last: 832000, none, 256000 becomes
    // 256000, 832000, none.
    const auto before = [](const auto* a, const auto* b) {
      if (a->bitrate && b->bitrate) return *a->bitrate < *b->bitrate;
      return a->bitrate.has_value() && !b->bitrate.has_value();
    };
    std::vector<const tarvix::MediaVideoInfoVariantsInner*> sorted;
    sorted.reserve(info->variants->size());
    // Stable, so that variants of equal rank keep the service's order: each is put after those of equal
    // rank already placed. A medium has a handful of them; a merge sort's buffer would cost more.
    for (const auto& v : *info->variants) {
      auto at = sorted.end();
      while (at != sorted.begin() && before(&v, *(at - 1))) --at;
      sorted.insert(at, &v);
    }
    out.variants.reserve(sorted.size());
    for (const auto* v : sorted)
      if (v->url) out.variants.push_back(*v->url);
  }
  // Takes over the ratio worked out above, so it has to come after that step.
  out.thumbnail = ImageMediaData{media.mediaUrlHttps, out.aspectRatioDouble};
  out.type = media.type == "animated_gif" ? MediaType::gif : MediaType::video;
  return out;
}

// With three or more addresses this takes the one before the last: of 256000, 832000, 2176000 and
// one without a bitrate, that is 2176000. One or two give the first, none an empty text.
std::string VideoMediaData::bestUrl() const {
  if (variants.empty()) return "";
  if (variants.size() <= 2) return variants.front();
  return variants[variants.size() - 2];
}

MediaType MediaData::type() const {
  if (const auto* v = video()) return v->type;
  return MediaType::image;
}

double MediaData::aspectRatioDouble() const {
  return std::visit([](const auto& m) { return m.aspectRatioDouble; }, value_);
}

std::string MediaData::bestUrl() const {
  return std::visit([](const auto& m) { return m.bestUrl(); }, value_);
}

std::string MediaData::appropriateUrl() const {
  return std::visit([](const auto& m) { return m.appropriateUrl(); }, value_);
}

boost::json::object MediaData::toJson() const {
  if (const auto* i = image()) {
    return {{"type", "image"}, {"baseUrl", i->baseUrl}, {"aspectRatio", i->aspectRatioDouble}};
  }
  const auto& v = *video();
  boost::json::object o{{"type", data::toString(v.type)}, {"aspectRatio", v.aspectRatioDouble}};
  o["durationMs"] = v.duration ? boost::json::value(v.duration->count()) : boost::json::value(nullptr);
  o["variants"] = json::list(v.variants, [](const std::string& s) { return boost::json::value(s); });
  o["thumbnail"] = v.thumbnail.baseUrl;
  return o;
}

MediaData MediaData::fromJson(const boost::json::object& o) {
  const MediaType type = mediaTypeFromText(json::str(o, "type"));
  const double ratio = json::number(o, "aspectRatio");
  if (type == MediaType::image) return ImageMediaData{json::str(o, "baseUrl"), ratio};
  VideoMediaData v;
  v.type = type;
  v.aspectRatioDouble = ratio;
  if (auto ms = json::optInteger(o, "durationMs")) v.duration = std::chrono::milliseconds(*ms);
  v.variants = json::strings(o, "variants");
  // The JSON keeps only the thumbnail's address; its ratio is the video's, as in fromV3.
  v.thumbnail = ImageMediaData{json::str(o, "thumbnail"), ratio};
  return v;
}

std::string MediaData::toString() const {
  if (const auto* i = image()) {
    return TextForm("ImageMediaData").field("baseUrl", i->baseUrl).field("aspectRatioDouble", i->aspectRatioDouble).str();
  }
  const auto& v = *video();
  TextForm f("VideoMediaData");
  f.field("aspectRatioDouble", v.aspectRatioDouble);
  f.field("duration", v.duration ? std::optional<std::int64_t>(v.duration->count()) : std::nullopt);
  f.field("variants", v.variants.size()).field("thumbnail", v.thumbnail.baseUrl).field("type", data::toString(v.type));
  return f.str();
}

}  // namespace murmel::data
