#pragma once
// A tweet as a picture. Two ways: the share picture frames the tweet card as the client draws it on a
// soft blue gradient with the logo and the tagline (the four steps below, PNG bytes in and out), and the
// share card lays the tweet out in a fixed design whose look the customise sheet changes (ShareCardData).
//
//   auto layout = sharePictureLayout({600, 400}, {80, 80}, 900);   // 720 × 880, card at (60, 60)
//   std::optional<std::string> png = addLogoAndText(*mergeImages(background, rounded), logoPng);

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <cairomm/surface.h>

#include "murmel/data/legacy_tweet_data.h"
#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "ulo/color/color.h"

namespace murmel::share {

enum class TweetLayoutName { DEFAULT, QUOTE };
// "TweetLayoutName.DEFAULT", "TweetLayoutName.QUOTE"
[[nodiscard]] std::string toString(TweetLayoutName layout);

// Light Blue 500 of the Material palette.
inline constexpr ulo::Color kShareCardBackground{0xFF03A9F4};

struct ShareCardData {
  std::optional<data::LegacyTweetData> tweet;
  bool darkMode = false;
  bool showDate = true;
  bool showLikes = true;
  bool showStats = true;
  bool showReplies = true;
  bool showRetweets = true;
  ulo::Color bgColor = kShareCardBackground;
  TweetLayoutName layout = TweetLayoutName::DEFAULT;

  bool operator==(const ShareCardData&) const = default;
  [[nodiscard]] std::size_t hashCode() const;
  // "ShareCardData(tweet: …, darkMode: false, showDate: true, …, layout: TweetLayoutName.DEFAULT)"
  [[nodiscard]] std::string toString() const;
};

// The switches of the customise sheet, in its order.
enum class ShareCardToggle { theme, likes, retweets, replies, stats, date };

class ShareCardNotifier : public state::StateNotifier<ShareCardData> {
 public:
  ShareCardNotifier() : StateNotifier(ShareCardData{}) {}
  // The tweet with every other value at its default.
  void load(const data::LegacyTweetData& tweet);
  // Flips what the switch shows; the card follows at once.
  void toggle(ShareCardToggle which);
};

// Whether the switch is on in `data`.
[[nodiscard]] bool isOn(const ShareCardData& data, ShareCardToggle which);

// "ShareCardProvider", keyed by the tweet's originalId; a member stays 300 s, then while listened to.
extern const state::Family<state::StateNotifierProvider<ShareCardNotifier>, std::string> shareCardProvider;

// One word of a tweet text; special words ("#…", "@…", "https://…") keep the default text colour.
struct RichTweetSpan {
  std::string text;
  bool special = false;
  bool operator==(const RichTweetSpan&) const = default;
};
// HTML character references replaced, then split at every single space.
[[nodiscard]] std::vector<RichTweetSpan> tweetToRichText(const std::string& text);

// The share picture: where its parts go for a captured card of `card` size.
struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};
struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};
struct SharePictureLayout {
  Size canvas;     // card + 120 wide, card + 480 high
  Point card;      // (60, 60)
  Point logo;      // 90 from the right, 40 from the bottom
  Point tagline;   // 40 before the logo, its top 100 above the bottom
};
[[nodiscard]] SharePictureLayout sharePictureLayout(Size card, Size logo, double taglineWidth);

inline constexpr double kShareCardCornerRadius = 80;
inline constexpr const char* kShareTagline = " murmel - The best cross-platform third-party Twitter app";
inline constexpr double kShareTaglineSize = 40;

// The steps; each gives PNG bytes, none when the input does not decode or the output cannot be encoded.
[[nodiscard]] std::optional<std::string> addRoundedCorners(const std::string& png, ulo::Color cardColor);
[[nodiscard]] std::optional<std::string> createBackgroundImage(Size size);
[[nodiscard]] std::optional<std::string> mergeImages(const std::string& backgroundPng, const std::string& cardPng);
[[nodiscard]] std::optional<std::string> addLogoAndText(const std::string& png, const std::string& logoPng);
// All four on a captured card.
[[nodiscard]] std::optional<std::string> sharePicture(const std::string& capturedPng, ulo::Color cardColor,
                                                      const std::string& logoPng);

// Where the share picture is written first: "<folder>/<id>_screenshot.png", the name made safe as a
// download's is.
[[nodiscard]] std::filesystem::path sharePictureFile(const std::filesystem::path& folder, const std::string& tweetId);

// A drawn surface as PNG bytes; none when cairo cannot encode it.
[[nodiscard]] std::optional<std::string> encodePng(const Cairo::RefPtr<Cairo::ImageSurface>& surface);

// The size of a PNG; none when it is not one.
[[nodiscard]] std::optional<Size> pngSize(const std::string& png);

}  // namespace murmel::share
