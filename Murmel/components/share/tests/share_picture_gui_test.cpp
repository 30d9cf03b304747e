// "Share as image" from a card, in the light and the dark theme: the picture is the card as the list
// draws it (600 wide, its action row included) framed 60 from the left and top, 480 taller, written to
// a private folder in the temporary folder under the tweet's id and copied where the user picked. The pictures go to test-artifacts as
// share-picture-{light,dark}.png.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <fstream>
#include <sstream>

#include "murmel/data_test/captures.h"
#include "murmel/l10n/s.h"
#include "murmel/log/logger.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/services/message_service.h"
#include "murmel/services/overlay_host.h"
#include "murmel/services/root_view_handle.h"
#include "murmel/share/share_card.h"
#include "murmel/share/share_card_page.h"
#include "murmel/share/share_picture.h"
#include "murmel/startup/theme_providers.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/services/picture_loader.h"
#include "murmel/tweet/tweet_card.h"

namespace murmel::share {
namespace {

namespace fs = std::filesystem;
using data::LegacyTweetData;

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A captured tweet with one picture, as a card would hold it.
LegacyTweetData pictureTweet() {
  for (const auto& capture : data_test::tweetCaptures()) {
    for (const auto& record : data_test::captureRecords(capture)) {
      if (!record.tweet) continue;
      try {
        LegacyTweetData tweet = LegacyTweetData::fromV3(*record.tweet);
        if (tweet.hasSingleImage() && !tweet.isRetweet() && tweet.visibleText.size() > 60) return tweet;
      } catch (...) {
      }
    }
  }
  throw std::runtime_error("no captured tweet with one picture");
}

class SharePictureTest : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() {
    testing::gtk::initToolkit();
    S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  }

  SharePictureTest() : theme_(GetParam() ? testing::builtInDarkTheme() : testing::builtInLightTheme()) {
    EXPECT_TRUE(css_.apply(theme_));
    SharePictureServices services;
    services.temporaryFolder = dir_ / "tmp";
    fs::create_directories(services.temporaryFolder);
    services.dataFolder = dir_ / "data";
    services.chooseSavePath = [this](std::string suggested) -> async::Task<std::optional<fs::path>> {
      suggested_.push_back(suggested);
      if (cancel_) co_return std::nullopt;
      fs::create_directories(dir_ / "Pictures");
      co_return dir_ / "Pictures" / suggested;
    };
    services.print = [this](const std::string& line) { printed_.push_back(line); };
    container_ = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        brindleThemeProvider.overrideWithValue(theme_),
        sharedPreferencesProvider.overrideWithValue(prefs::PreferenceStore::load(dir_ / "prefs.json")),
        sharePictureServicesProvider.overrideWithValue(services),
        pictureLoaderProvider.overrideWithValue(testing::pictureLoader(
            dir_ / "images",
            [](const std::string& url) {
              const bool avatar = url.find("profile_images") != std::string::npos;
              return testing::gradientPng(avatar ? 96 : 640, avatar ? 96 : 400, {0.2, 0.5, 0.8}, {0.9, 0.6, 0.3}, true);
            })),
        shareTweetToImageOverride(),
    });
  }

  // The picture kept in the temporary folder: the one file of the one folder made there, which only
  // the user may enter.
  fs::path temporaryPicture(const std::string& tweetId) {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(dir_ / "tmp")) folders.push_back(entry.path());
    EXPECT_EQ(folders.size(), 1u);
    if (folders.size() != 1) return {};
    EXPECT_EQ(fs::status(folders[0]).permissions() & fs::perms::all, fs::perms::owner_all);
    return sharePictureFile(folders[0], tweetId);
  }

  testing::TempDir dir_;
  const BrindleTheme& theme_;
  BrindleThemeCssProvider css_;
  std::unique_ptr<state::ProviderContainer> container_;
  std::vector<std::string> suggested_, printed_;
  bool cancel_ = false;
};

TEST_P(SharePictureTest, TheCardFramedIsSavedWhereTheUserPicked) {
  const LegacyTweetData tweet = pictureTweet();
  const std::optional<std::string> card = testing::runSync(captureTweetCard(*container_, tweet));
  ASSERT_TRUE(card);
  const std::optional<Size> cardSize = pngSize(*card);
  ASSERT_TRUE(cardSize);
  EXPECT_EQ(cardSize->width, kSharePictureCardWidth);
  EXPECT_GT(cardSize->height, 300);  // text, picture and actions

  const std::optional<fs::path> saved = testing::runSync(shareTweetToImage(*container_, tweet));
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, dir_ / "Pictures" / (tweet.id + "_screenshot.png"));
  EXPECT_EQ(suggested_, std::vector<std::string>{tweet.id + "_screenshot.png"});
  EXPECT_EQ(printed_, std::vector<std::string>{"File saved successfully."});
  const std::string picture = readFile(*saved);
  EXPECT_EQ(pngSize(picture), (Size{cardSize->width + 120, cardSize->height + 480}));
  EXPECT_EQ(readFile(temporaryPicture(tweet.id)), picture);  // the temporary folder's copy stays
  EXPECT_FALSE(fs::exists(dir_ / "data"));

  const char* binary = std::getenv("MURMEL_BINARY_DIR");
  const fs::path artifacts = fs::path(binary ? binary : ".") / "test-artifacts";
  fs::create_directories(artifacts);
  fs::copy_file(*saved, artifacts / (std::string("share-picture-") + (GetParam() ? "dark" : "light") + ".png"),
                fs::copy_options::overwrite_existing);
}

TEST_P(SharePictureTest, ACancelledSaveKeepsOnlyTheTemporaryFileAndTheCardMenuOffersIt) {
  cancel_ = true;
  const LegacyTweetData tweet = pictureTweet();
  EXPECT_FALSE(testing::runSync(shareTweetToImage(*container_, tweet)));
  EXPECT_TRUE(printed_.empty());
  EXPECT_TRUE(fs::exists(temporaryPicture(tweet.id)));
  EXPECT_FALSE(fs::exists(dir_ / "Pictures"));

  // Cards offer the action (their menu's "Share as image"), which runs in their container.
  Gtk::OffscreenWindow window;
  tweet::TweetCardOptions options;
  options.theme = &theme_.themeData();
  auto* card = Gtk::manage(new tweet::TweetCard(*container_, tweet, options));
  window.add(*card);
  window.show_all();
  testing::runUntilIdle();
  ASSERT_TRUE(card->delegates().onShareTweetToImage);
  suggested_.clear();
  card->delegates().onShareTweetToImage(*container_, tweet);
  EXPECT_TRUE(testing::runUntil([&] { return !suggested_.empty(); }));
}

// The share card page: the card follows its switches at once, and Share keeps the canvas as a picture.
TEST_P(SharePictureTest, TheShareCardFollowsItsSwitchesAndSharesItsCanvas) {
  const LegacyTweetData tweet = pictureTweet();
  Gtk::OffscreenWindow window;
  window.set_size_request(600, 900);
  auto* page = Gtk::manage(new ShareCard(*container_, tweet));
  window.add(*page);
  window.show_all();
  auto& card = container_->read(shareCardProvider(tweet.originalId).notifier());
  EXPECT_EQ(card.state(), ShareCardData{.tweet = tweet});
  const auto timeLabel = [&] {
    return testing::gtk::find<Gtk::Label>(*page, [](Gtk::Label& l) {
      const std::string t = l.get_text();
      return t.size() == 5 && t[2] == ':' && l.is_visible();
    });
  };
  EXPECT_NE(timeLabel(), nullptr);
  testing::ThemedSheet(window).draw(std::string("share-card-") + (GetParam() ? "dark" : "light") + ".png");

  Gtk::Popover& sheet = page->openCustomizeSheet();
  auto* date = testing::gtk::find<Gtk::ToggleButton>(sheet, [](Gtk::ToggleButton& b) { return b.get_name() == "share_switch_date"; });
  auto* theme = testing::gtk::find<Gtk::ToggleButton>(sheet, [](Gtk::ToggleButton& b) { return b.get_name() == "share_switch_theme"; });
  ASSERT_TRUE(date && theme);
  EXPECT_TRUE(date->get_active());  // shown as it is: the date on, the dark card off
  EXPECT_FALSE(theme->get_active());
  date->set_active(false);
  theme->set_active(true);
  EXPECT_FALSE(card.state().showDate);
  EXPECT_TRUE(card.state().darkMode);
  EXPECT_EQ(timeLabel(), nullptr);

  const std::optional<fs::path> kept = testing::runSync(page->share());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->parent_path(), dir_ / "data");
  EXPECT_EQ(pngSize(readFile(*kept)), (Size{page->canvas().get_allocated_width(), page->canvas().get_allocated_height()}));
}

// The picture is the card as drawn on screen: its menu button and action row included, on the card and
// on a quoted tweet inside it.
TEST_P(SharePictureTest, ThePictureIsTheCardAsDrawnWithItsActionRow) {
  LegacyTweetData plain = pictureTweet();
  LegacyTweetData quoting = plain;
  quoting.originalId = quoting.id = plain.id + "-quoting";
  quoting.media.clear();
  quoting.quote = plain;
  for (const LegacyTweetData& tweet : {plain, quoting}) {
    SCOPED_TRACE(tweet.id);
    Gtk::OffscreenWindow window;
    tweet::TweetCardOptions options;
    options.theme = &theme_.themeData();
    auto* onScreen = Gtk::manage(new tweet::TweetCard(*container_, tweet, options));
    onScreen->set_size_request(kSharePictureCardWidth, -1);
    window.add(*onScreen);
    window.show_all();
    testing::runUntilIdle();

    const std::optional<std::string> captured = testing::runSync(captureTweetCard(*container_, tweet));
    ASSERT_TRUE(captured);
    const std::optional<Size> size = pngSize(*captured);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, onScreen->get_allocated_width());
    EXPECT_EQ(size->height, onScreen->get_allocated_height()) << "the picture is the whole card, its buttons too";
  }
}

// A picture that cannot be written ends the action: no save dialog, no message of its own, a log line.
TEST_P(SharePictureTest, APictureThatCannotBeWrittenStopsSilently) {
  const LegacyTweetData tweet = pictureTweet();
  // Neither folder can take a file: each is a plain file.
  SharePictureServices services = container_->read(sharePictureServicesProvider);
  for (const fs::path& folder : {dir_ / "blocked-tmp", dir_ / "blocked-data"}) std::ofstream(folder) << "x";
  services.temporaryFolder = dir_ / "blocked-tmp";
  services.dataFolder = dir_ / "blocked-data";
  state::ProviderContainer blocked(*container_, {sharePictureServicesProvider.overrideWithValue(services)});
  std::vector<std::string> logged;
  log::Logger::root().setLevel(log::Level::all);
  const log::SinkId sink = log::Logger::get("SharePicture").addSink([&](const log::Record& r) { logged.push_back(r.message); });
  OverlayHost host;
  rootViewHandle().attachOverlay(host);

  std::optional<fs::path> saved;
  EXPECT_NO_THROW(saved = testing::runSync(shareTweetToImage(blocked, tweet)));
  EXPECT_FALSE(saved);
  EXPECT_TRUE(suggested_.empty()) << "no save dialog";
  EXPECT_EQ(logged.size(), 1u);
  // The cards' "Share as image" likewise.
  blocked.read(tweet::shareTweetToImageProvider)(blocked, tweet);
  EXPECT_TRUE(testing::runUntil([&] { return logged.size() == 2; }));
  testing::runUntilIdle();
  EXPECT_TRUE(suggested_.empty());
  // Every message still shown or waiting is that of a start.
  while (auto bar = host.currentMessageBar()) {
    EXPECT_EQ(bar->bar().text, S::current().MakingShareScreenshot());
    bar->close();
    testing::runUntilIdle();
  }

  rootViewHandle().detachOverlay(host);
  log::Logger::get("SharePicture").removeSink(sink);
  log::Logger::root().setLevel(log::Level::off);
}

INSTANTIATE_TEST_SUITE_P(Themes, SharePictureTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Dark" : "Light"; });

}  // namespace
}  // namespace murmel::share
