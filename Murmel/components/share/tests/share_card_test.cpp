// The share picture's geometry and steps on drawn captures, the share card's record and switches, and
// the words of a share-card text.

#include <gtest/gtest.h>

#include <cairomm/context.h>
#include <cairomm/surface.h>

#include "murmel/share/share_card.h"
#include "murmel/state/container.h"
#include "murmel/testing/main_loop.h"

namespace murmel::share {
namespace {

std::string solidPng(int w, int h, double r, double g, double b) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, w, h);
  auto cr = Cairo::Context::create(surface);
  cr->set_source_rgb(r, g, b);
  cr->paint();
  std::string out;
  surface->write_to_png_stream([&out](const unsigned char* data, unsigned int length) {
    out.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  });
  return out;
}

// A PNG decoded once; at(x, y) is the pixel as 0xAARRGGBB (premultiplied, as cairo keeps it).
class Decoded {
 public:
  explicit Decoded(const std::string& png) {
    std::size_t offset = 0;
    surface_ = Cairo::ImageSurface::create_from_png_stream([&](unsigned char* data, unsigned int length) {
      std::copy_n(png.data() + offset, length, data);
      offset += length;
      return CAIRO_STATUS_SUCCESS;
    });
    surface_->flush();
  }
  [[nodiscard]] std::uint32_t at(int x, int y) const {
    return *reinterpret_cast<const std::uint32_t*>(surface_->get_data() + y * surface_->get_stride() + x * 4);
  }

 private:
  Cairo::RefPtr<Cairo::ImageSurface> surface_;
};

TEST(SharePictureLayout, PartsSitWhereThePictureExpectsThem) {
  struct Case {
    Size card, logo;
    double tagline;
    SharePictureLayout expected;
  };
  const std::vector<Case> cases = {
      {{600, 400}, {96, 96}, 900, {{720, 880}, {60, 60}, {534, 744}, {-406, 780}}},
      {{1, 1}, {0, 0}, 0, {{121, 481}, {60, 60}, {31, 441}, {-9, 381}}},
  };
  for (const auto& c : cases) {
    const SharePictureLayout l = sharePictureLayout(c.card, c.logo, c.tagline);
    EXPECT_EQ(l.canvas, c.expected.canvas);
    EXPECT_EQ(l.card, c.expected.card);
    EXPECT_EQ(l.logo, c.expected.logo);
    EXPECT_EQ(l.tagline, c.expected.tagline);
    EXPECT_EQ(l.canvas.height - l.tagline.y, 100);  // the tagline's top edge 100 above the bottom
  }
}

TEST(SharePicture, ACapturedCardIsFramedRoundedOnTheGradientWithLogoAndTagline) {
  const std::string capture = solidPng(600, 400, 1, 0, 0);  // a red card
  const std::string logo = solidPng(96, 96, 0, 0, 1);       // a blue logo
  const auto picture = sharePicture(capture, ulo::Color(0xFFFFFFFF), logo);
  ASSERT_TRUE(picture);
  EXPECT_EQ(pngSize(*picture), (Size{720, 880}));
  const Decoded pixels(*picture);
  EXPECT_EQ(pixels.at(60 + 300, 60 + 200), 0xFFFF0000u);  // the card at (60, 60)
  EXPECT_EQ(pixels.at(62, 62) & 0xFFFF0000u, 0xFFD60000u) << "the corner is cut round, the gradient shows";
  EXPECT_EQ(pixels.at(30, 30), 0xFFD6E9FFu);                // the gradient's first stop
  EXPECT_EQ(pixels.at(720 - 90 - 48, 880 - 40 - 48), 0xFF0000FFu);  // the logo's middle
  // Some of the tagline's ink sits in its line, left of the logo.
  bool ink = false;
  for (int x = 20; x < 720 - 96 - 90 - 40 && !ink; ++x) {
    for (int y = 880 - 100; y < 880 - 50 && !ink; ++y) ink = (pixels.at(x, y) & 0xFF) < 0xC0;
  }
  EXPECT_TRUE(ink);
}

TEST(SharePicture, StepsGiveNothingForWhatIsNotAPicture) {
  for (const std::string& bad : {std::string(), std::string("not a png"), solidPng(4, 4, 0, 0, 0).substr(0, 30)}) {
    EXPECT_FALSE(addRoundedCorners(bad, ulo::Color(0xFFFFFFFF)));
    EXPECT_FALSE(mergeImages(bad, solidPng(4, 4, 0, 0, 0)));
    EXPECT_FALSE(mergeImages(solidPng(4, 4, 0, 0, 0), bad));
    EXPECT_FALSE(addLogoAndText(bad, solidPng(4, 4, 0, 0, 0)));
    EXPECT_FALSE(sharePicture(bad, ulo::Color(0xFFFFFFFF), solidPng(4, 4, 0, 0, 0)));
  }
  EXPECT_FALSE(pngSize("not a png"));
  EXPECT_FALSE(pngSize(solidPng(4, 4, 0, 0, 0).replace(12, 4, "IDAT")));
  EXPECT_FALSE(createBackgroundImage({0, 10}));
  EXPECT_EQ(sharePictureFile("/tmp/x", "123"), std::filesystem::path("/tmp/x/123_screenshot.png"));
}

// The picture's name, which the save dialog suggests, is made of the tweet's id from the service: a
// format control in it (a right-to-left override shows "1\u202Egnp.exe" turned around) is taken out.
TEST(SharePicture, TheNameFromTheIdIsAPlainFileName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"123", "123_screenshot.png"},
      {"1\u202E2", "12_screenshot.png"},
      {"\u2066\u200B9\uFEFF\u2069", "9_screenshot.png"},
      {"../x", "_x_screenshot.png"},
  };
  for (const auto& [id, name] : cases) EXPECT_EQ(sharePictureFile("/tmp/x", id), std::filesystem::path("/tmp/x") / name) << id;
}

TEST(ShareCardText, EntitiesAreCharactersAndSpecialWordsAreMarked) {
  ::testing::internal::CaptureStdout();
  const auto spans = tweetToRichText("Tom &amp; Jerry #cats @ada https://t.co/x http://old  end");
  // The text with its entities replaced is printed on the console, whether or not a log is attached.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Tom & Jerry #cats @ada https://t.co/x http://old  end\n");
  const std::vector<RichTweetSpan> expected = {
      {"Tom", false},  {"&", false},           {"Jerry", false},       {"#cats", true}, {"@ada", true},
      {"https://t.co/x", true}, {"http://old", false}, {"", false}, {"end", false}};
  EXPECT_EQ(spans, expected);
}

TEST(ShareCard, LoadStartsFromTheDefaultsAndTheSwitchesChangeWhatTheyShow) {
  state::ProviderContainer container;
  data::LegacyTweetData tweet;
  tweet.id = tweet.originalId = "42";
  auto& card = container.read(shareCardProvider("42").notifier());
  EXPECT_EQ(card.state(), ShareCardData{});
  EXPECT_EQ(card.state().bgColor, ulo::Color(0xFF03A9F4));
  EXPECT_EQ(toString(card.state().layout), "TweetLayoutName.DEFAULT");

  card.load(tweet);
  const std::vector<std::pair<ShareCardToggle, bool>> initially = {
      {ShareCardToggle::theme, false}, {ShareCardToggle::likes, true}, {ShareCardToggle::retweets, true},
      {ShareCardToggle::replies, true}, {ShareCardToggle::stats, true}, {ShareCardToggle::date, true}};
  for (const auto& [which, on] : initially) {
    EXPECT_EQ(isOn(card.state(), which), on);
    card.toggle(which);
    EXPECT_EQ(isOn(card.state(), which), !on);
  }
  EXPECT_TRUE(card.state().darkMode);
  EXPECT_FALSE(card.state().showLikes || card.state().showRetweets || card.state().showReplies ||
               card.state().showStats || card.state().showDate);
  // Loading again puts every switch back.
  card.load(tweet);
  EXPECT_EQ(card.state(), ShareCardData{.tweet = tweet});
  EXPECT_EQ(card.state().toString().rfind("ShareCardData(tweet: ", 0), 0u);
  EXPECT_NE(card.state().toString().find("darkMode: false, showDate: true"), std::string::npos);
}

}  // namespace
}  // namespace murmel::share
