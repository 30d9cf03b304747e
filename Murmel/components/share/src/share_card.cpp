/*
 * Holds the share card's state and turns a captured card into a finished PNG. The picture steps
 * hand PNG bytes from one to the next: corners are rounded, a background 120 wider and 480 higher
 * is painted, the card is laid on it, then the logo and tagline; the first step that yields none
 * ends the chain. The notifier's state changes in two ways, a fresh load of a tweet or the flip of
 * one flag. Cairo's exceptions while reading or writing PNG become an empty surface or none, which
 * callers must check.
 */
#include "murmel/share/share_card.h"

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <pango/pangocairo.h>

#include <sstream>

#include "murmel/download/file_names.h"
#include "murmel/log/debug_print.h"
#include "murmel/misc/text_helpers.h"
#include "murmel/state/keep_alive.h"

namespace murmel::share {
namespace {

using Surface = Cairo::RefPtr<Cairo::ImageSurface>;

}  // namespace

// Cairo hands the PNG over in pieces, which are appended in order. The card page also runs this on
// a worker, so it must touch no widget.
std::optional<std::string> encodePng(const Surface& surface) {
  std::string out;
  try {
    surface->write_to_png_stream([&out](const unsigned char* data, unsigned int length) {
      out.append(reinterpret_cast<const char*>(data), length);
      return CAIRO_STATUS_SUCCESS;
    });
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

namespace {

// Feeds cairo the bytes from `at` onwards. Data that ends early or isn't PNG gives an empty
// surface, which callers test with `!`.
Surface decode(const std::string& png) {
  std::size_t at = 0;
  try {
    Surface surface = Cairo::ImageSurface::create_from_png_stream([&](unsigned char* data, unsigned int length) {
      // `at` never passes the end, so the subtraction cannot wrap: with 100 bytes, 90 read and 16
      // asked for, 10 < 16 stops the read.
      if (png.size() - at < length) return CAIRO_STATUS_READ_ERROR;
      std::copy_n(png.data() + at, length, data);
      at += length;
      return CAIRO_STATUS_SUCCESS;
    });
    if (surface->get_width() <= 0 || surface->get_height() <= 0) return {};
    return surface;
  } catch (const std::exception&) {
    return {};
  }
}

void setColor(const Cairo::RefPtr<Cairo::Context>& cr, ulo::Color c) {
  // Channels run from 0 to 255, cairo's from 0 to 1: 51 becomes 0.2.
  cr->set_source_rgba(c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.alpha() / 255.0);
}

void roundedRectangle(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h, double radius) {
  // Capped at half the shorter side so that the arcs don't overlap: 30 by 100 with radius 20 gets
  // 15.
  const double r = std::min({radius, w / 2, h / 2});
  cr->begin_new_sub_path();
  // Clockwise from the top right; cairo joins each arc to the last with a straight edge. Only the
  // path is made, and the caller clips to it.
  cr->arc(w - r, r, r, -M_PI / 2, 0);
  cr->arc(w - r, h - r, r, 0, M_PI / 2);
  cr->arc(r, h - r, r, M_PI / 2, M_PI);
  cr->arc(r, r, r, M_PI, 3 * M_PI / 2);
  cr->close_path();
}

// The tagline's Pango layout on `cr`: one line, `size` px, left to right.
PangoLayout* taglineLayout(cairo_t* cr, double size) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Sans");
  // An absolute size is in device pixels, so the picture comes out the same whatever the screen's
  // font resolution.
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  // The layout holds its own copy of the font. The layout itself belongs to the caller, who must
  // unref it.
  pango_font_description_free(font);
  pango_layout_set_text(layout, kShareTagline, -1);
  pango_layout_set_auto_dir(layout, FALSE);
  return layout;
}

bool special(const std::string& word) {
  return word.rfind('#', 0) == 0 || word.rfind('@', 0) == 0 || word.rfind("https://", 0) == 0;
}

}  // namespace

std::string toString(TweetLayoutName layout) {
  return layout == TweetLayoutName::QUOTE ? "TweetLayoutName.QUOTE" : "TweetLayoutName.DEFAULT";
}

std::size_t ShareCardData::hashCode() const {
  std::size_t h = tweet ? tweet->hashCode() : 0;
  // Multiplying by 31 before each flag makes its place count: from 0, the pair on, off gives 31,
  // and off, on gives 1.
  for (bool flag : {darkMode, showDate, showLikes, showStats, showReplies, showRetweets}) h = h * 31 + (flag ? 1 : 0);
  h = h * 31 + bgColor.value;
  return h * 31 + static_cast<std::size_t>(layout);
}

std::string ShareCardData::toString() const {
  const auto flag = [](bool b) { return b ? "true" : "false"; };
  std::ostringstream out;
  out << "ShareCardData(tweet: " << (tweet ? tweet->toString() : "null") << ", darkMode: " << flag(darkMode)
      << ", showDate: " << flag(showDate) << ", showLikes: " << flag(showLikes) << ", showStats: " << flag(showStats)
      << ", showReplies: " << flag(showReplies) << ", showRetweets: " << flag(showRetweets) << ", bgColor: Color(0x"
      << std::hex << bgColor.value << std::dec << "), layout: " << share::toString(layout) << ")";
  return out.str();
}

// A whole new state, so switches flipped earlier go back to their defaults.
void ShareCardNotifier::load(const data::LegacyTweetData& tweet) { setState(ShareCardData{.tweet = tweet}); }

namespace {

// The flag a switch of the customise sheet stands for.
template <typename Data>
auto& flagOf(Data& data, ShareCardToggle which) {
  // A template so that isOn can read const data and toggle can write through the same mapping. The
  // theme case leaves the switch and is served by the last return.
  switch (which) {
    case ShareCardToggle::likes:
      return data.showLikes;
    case ShareCardToggle::retweets:
      return data.showRetweets;
    case ShareCardToggle::replies:
      return data.showReplies;
    case ShareCardToggle::stats:
      return data.showStats;
    case ShareCardToggle::date:
      return data.showDate;
    case ShareCardToggle::theme:
      break;
  }
  return data.darkMode;
}

}  // namespace

bool isOn(const ShareCardData& data, ShareCardToggle which) { return flagOf(data, which); }

void ShareCardNotifier::toggle(ShareCardToggle which) {
  // The flag is flipped in a copy and handed to setState, so the current state is not altered in
  // place.
  ShareCardData next = state();
  bool& flag = flagOf(next, which);
  flag = !flag;
  setState(std::move(next));
}

// One notifier per key. The page and its sheet both use the tweet's original id, and so share one
// state.
const state::Family<state::StateNotifierProvider<ShareCardNotifier>, std::string> shareCardProvider(
    [](state::Ref& ref, const std::string&) {
      state::keepAliveFor(ref, std::chrono::seconds(300));
      return std::make_unique<ShareCardNotifier>();
    },
    {.name = "ShareCardProvider", .autoDispose = true});

std::vector<RichTweetSpan> tweetToRichText(const std::string& text) {
  // Done before the split, so that words are tested in the form in which they are shown.
  const std::string plain = parseHtmlEntities(text);
  log::debugPrint(plain);
  std::vector<RichTweetSpan> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t space = plain.find(' ', start);
    // Splits at single spaces only: "a  #b" gives "a", "" and "#b", and an empty text gives one
    // empty span. Joining the spans with spaces restores the text.
    std::string word = plain.substr(start, space == std::string::npos ? std::string::npos : space - start);
    const bool isSpecial = special(word);
    out.push_back({std::move(word), isSpecial});
    if (space == std::string::npos) break;
    start = space + 1;
  }
  return out;
}

SharePictureLayout sharePictureLayout(Size card, Size logo, double taglineWidth) {
  SharePictureLayout l;
  // Worked from right to left: a card of 600 × 400, a 96 × 96 logo and a tagline 300 wide give a
  // canvas of 720 × 880, the logo at 534, 744 and the tagline at 194, 780.
  l.canvas = {card.width + 120, card.height + 480};
  l.card = {60, 60};
  l.logo = {static_cast<double>(l.canvas.width - logo.width - 90), static_cast<double>(l.canvas.height - logo.height - 40)};
  l.tagline = {l.logo.x - taglineWidth - 40, static_cast<double>(l.canvas.height - 100)};
  return l;
}

std::optional<std::string> addRoundedCorners(const std::string& png, ulo::Color cardColor) {
  const Surface captured = decode(png);
  if (!captured) return std::nullopt;
  const int w = captured->get_width(), h = captured->get_height();
  Surface out = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, w, h);
  auto cr = Cairo::Context::create(out);
  roundedRectangle(cr, w, h, kShareCardCornerRadius);
  // Set before both paints, so the corners stay transparent. The card colour goes first and shows
  // wherever the capture is see-through.
  cr->clip();
  setColor(cr, cardColor);
  cr->paint();
  cr->set_source(captured, 0, 0);
  cr->paint();
  return encodePng(out);
}

std::optional<std::string> createBackgroundImage(Size size) {
  if (size.width <= 0 || size.height <= 0) return std::nullopt;
  static constexpr std::pair<double, std::uint32_t> kStops[] = {
      {0.0, 0xFFD6E9FF}, {0.2, 0xFFD6E8FF},  {0.4, 0xFFD6E7FF},  {0.6, 0xFFD6E6FF},  {0.8, 0xFFD6E5FF},
      {0.9, 0xFFD6E6FF}, {0.92, 0xFFD6E7FF}, {0.94, 0xFFD6E8FF}, {0.96, 0xFFD6E9FF}, {0.98, 0xFFD6E8FF}};
  Surface out = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, size.width, size.height);
  auto cr = Cairo::Context::create(out);
  auto gradient = Cairo::LinearGradient::create(0, 0, size.width, size.height);
  for (const auto& [offset, argb] : kStops) {
    const ulo::Color c(argb);
    gradient->add_color_stop_rgba(offset, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.alpha() / 255.0);
  }
  // The last stop is at 0.98; padding carries its colour on to the bottom right corner.
  gradient->set_extend(Cairo::EXTEND_PAD);
  cr->set_source(gradient);
  cr->paint();
  return encodePng(out);
}

std::optional<std::string> mergeImages(const std::string& backgroundPng, const std::string& cardPng) {
  const Surface background = decode(backgroundPng);
  const Surface card = decode(cardPng);
  if (!background || !card) return std::nullopt;
  Surface out = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, background->get_width(), background->get_height());
  auto cr = Cairo::Context::create(out);
  cr->set_source(background, 0, 0);
  cr->paint();
  // The same 60, 60 as the card's place in sharePictureLayout; the two must change together.
  cr->set_source(card, 60, 60);
  cr->paint();
  return encodePng(out);
}

std::optional<std::string> addLogoAndText(const std::string& png, const std::string& logoPng) {
  const Surface merged = decode(png);
  const Surface logo = decode(logoPng);
  if (!merged || !logo) return std::nullopt;
  const int w = merged->get_width(), h = merged->get_height();
  Surface out = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, w, h);
  auto cr = Cairo::Context::create(out);
  cr->set_source(merged, 0, 0);
  cr->paint();
  PangoLayout* layout = taglineLayout(cr->cobj(), kShareTaglineSize);
  int textWidth = 0, textHeight = 0;
  pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
  // A narrow card leaves the tagline less room than its 40 px need: it shrinks to end 40 before the logo
  // and start no further left than the card, instead of running off the picture.
  const double room = (w - logo->get_width() - 90 - 40) - 60.0;
  // With a 96 wide logo and a picture 420 wide, room is 134, so a tagline of 268 is drawn at half
  // size. Without room above 0 there is no usable size to shrink to, and it stays as it is.
  if (textWidth > room && room > 0) {
    g_object_unref(layout);
    layout = taglineLayout(cr->cobj(), kShareTaglineSize * room / textWidth);
    // Measured again, because the tagline's left edge is reckoned from its final width.
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
  }
  // Takes the margins off to get the card's size back, so that the layout's canvas equals this
  // picture: 720 × 880 gives 600 × 400.
  const SharePictureLayout at = sharePictureLayout({w - 120, h - 480}, {logo->get_width(), logo->get_height()}, textWidth);
  cr->set_source(logo, at.logo.x, at.logo.y);
  cr->paint();
  cr->set_source_rgba(0, 0, 0, 138 / 255.0);
  cr->move_to(at.tagline.x, at.tagline.y);
  pango_cairo_show_layout(cr->cobj(), layout);
  g_object_unref(layout);
  return encodePng(out);
}

std::optional<std::string> sharePicture(const std::string& capturedPng, ulo::Color cardColor, const std::string& logoPng) {
  const auto rounded = addRoundedCorners(capturedPng, cardColor);
  if (!rounded) return std::nullopt;
  // Read from the header, which spares decoding the picture just to size the background.
  const auto size = pngSize(*rounded);
  if (!size) return std::nullopt;
  const auto background = createBackgroundImage({size->width + 120, size->height + 480});
  if (!background) return std::nullopt;
  const auto merged = mergeImages(*background, *rounded);
  if (!merged) return std::nullopt;
  return addLogoAndText(*merged, logoPng);
}

std::filesystem::path sharePictureFile(const std::filesystem::path& folder, const std::string& tweetId) {
  // The id comes from the service: made a plain name (a direction override in it would turn the shown
  // name around, a separator would name another folder).
  return folder / safeFileName(tweetId + "_screenshot.png");
}

std::optional<Size> pngSize(const std::string& png) {
  // The header alone: the signature, then the IHDR chunk with the width and height, big-endian.
  static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 24 bytes reach to the end of the height: signature 8, chunk length 4, type 4, width 4, height
  // 4. The cast matters where char is signed, as 0x89 would otherwise compare as negative.
  if (png.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), png.begin(),
                                     [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); })) {
    return std::nullopt;
  }
  if (png.compare(12, 4, "IHDR") != 0) return std::nullopt;
  const auto be = [&](std::size_t at) {
    std::uint32_t v = 0;
    // The cast keeps bytes from 0x80 up from spreading their sign over the higher bits. Bytes 0,
    // 0, 2, 88 give 2 × 256 + 88 = 600.
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(png[at + i]);
    return static_cast<int>(v);
  };
  return Size{be(16), be(20)};
}

}  // namespace murmel::share
