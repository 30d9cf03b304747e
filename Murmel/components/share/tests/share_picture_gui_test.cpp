// "Share as image" from a card, in the light and the dark theme: the picture is the card's body exactly as
// drawn on screen (its size, its action row, its state) framed 60 from the left and top, 480 taller, written
// to a private folder in the temporary folder under the tweet's id and copied where the user picked. The
// pictures go to test-artifacts as share-picture-{light,dark}.png.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <cstring>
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
#include "ulo/icons/icons.h"
#include "ulo/image/brindle_image.h"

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

bool picturesLoading(Gtk::Widget& widget) {
  if (auto* image = dynamic_cast<ulo::BrindleImage*>(&widget)) return image->state() == ulo::BrindleImage::State::loading;
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (picturesLoading(*child)) return true;
    }
  }
  return false;
}

// A card shown in a window of its own, its pictures arrived.
struct ShownCard {
  ShownCard(state::ProviderContainer& container, const ulo::ThemeData& theme, const LegacyTweetData& tweet, int width) {
    tweet::TweetCardOptions options;
    options.theme = &theme;
    card = Gtk::manage(new tweet::TweetCard(container, tweet, options));
    card->set_size_request(width, -1);
    window.add(*card);
    window.show_all();
    testing::runUntilIdle();
    EXPECT_TRUE(testing::runUntil([this] { return !picturesLoading(*card); }));
    testing::runUntilIdle();
  }
  Gtk::OffscreenWindow window;
  tweet::TweetCard* card = nullptr;
};

TEST_P(SharePictureTest, TheCardFramedIsSavedWhereTheUserPicked) {
  const LegacyTweetData tweet = pictureTweet();
  ShownCard shown(*container_, theme_.themeData(), tweet, 540);
  const std::optional<std::string> card = captureCardBody(shown.card->boundary());
  ASSERT_TRUE(card);
  const std::optional<Size> cardSize = pngSize(*card);
  ASSERT_TRUE(cardSize);
  EXPECT_EQ(cardSize->width, 540);
  EXPECT_GT(cardSize->height, 300);  // text, picture and actions

  const std::optional<fs::path> saved = testing::runSync(shareTweetToImage(*container_, tweet, shown.card->boundary()));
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
  ShownCard shown(*container_, theme_.themeData(), tweet, 600);
  EXPECT_FALSE(testing::runSync(shareTweetToImage(*container_, tweet, shown.card->boundary())));
  EXPECT_TRUE(printed_.empty());
  EXPECT_TRUE(fs::exists(temporaryPicture(tweet.id)));
  EXPECT_FALSE(fs::exists(dir_ / "Pictures"));

  // Cards offer the action (their menu's "Share as image"), which runs in their container.
  ASSERT_TRUE(shown.card->delegates().onShareTweetToImage);
  suggested_.clear();
  shown.card->delegates().onShareTweetToImage(*container_, tweet, shown.card->boundary());
  EXPECT_TRUE(testing::runUntil([&] { return !suggested_.empty(); }));
}

// The picture is the card as drawn on screen, pixel for pixel: its width, its buttons and its state (here
// the liked heart), on the card and on a quoted tweet inside it. A card gone from the screen leaves
// nothing to capture, and the action stops without a dialog.
TEST_P(SharePictureTest, ThePictureIsTheCardAsDrawnAndNothingOnceItIsGone) {
  LegacyTweetData plain = pictureTweet();
  plain.favorited = true;
  LegacyTweetData quoting = plain;
  quoting.originalId = quoting.id = plain.id + "-quoting";
  quoting.media.clear();
  quoting.quote = plain;
  for (const LegacyTweetData& tweet : {plain, quoting}) {
    SCOPED_TRACE(tweet.id);
    ShownCard shown(*container_, theme_.themeData(), tweet, 470);
    const tweet::CardBoundary boundary = shown.card->boundary();
    GtkWidget* body = boundary.body();
    ASSERT_NE(body, nullptr);
    const std::optional<std::string> captured = captureCardBody(boundary);
    ASSERT_TRUE(captured);
    EXPECT_EQ(pngSize(*captured), (Size{gtk_widget_get_allocated_width(body), gtk_widget_get_allocated_height(body)}))
        << "the picture is the whole body, its buttons too";
    EXPECT_EQ(gtk_widget_get_allocated_width(body), 470);
    // The window's own drawing of the body, cut out of it, is the same picture.
    auto onScreen = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, shown.card->get_allocated_width(),
                                                shown.card->get_allocated_height());
    gtk_widget_draw(GTK_WIDGET(shown.card->gobj()), Cairo::Context::create(onScreen)->cobj());
    int x = 0, y = 0;
    ASSERT_TRUE(gtk_widget_translate_coordinates(body, GTK_WIDGET(shown.card->gobj()), 0, 0, &x, &y));
    auto picture = Cairo::ImageSurface::create_from_png_stream([&, at = std::size_t{0}](unsigned char* data, unsigned int length) mutable {
      if (at + length > captured->size()) return CAIRO_STATUS_READ_ERROR;
      std::memcpy(data, captured->data() + at, length);
      at += length;
      return CAIRO_STATUS_SUCCESS;
    });
    // Where the body paints fully (its pictures, glyphs, the liked heart) the window shows the same pixel;
    // elsewhere the card's surface shows through.
    int opaque = 0, differing = 0;
    for (int row = 0; row < picture->get_height(); ++row) {
      for (int col = 0; col < picture->get_width(); ++col) {
        const auto* a = picture->get_data() + row * picture->get_stride() + col * 4;
        const auto* b = onScreen->get_data() + (row + y) * onScreen->get_stride() + (col + x) * 4;
        if (a[3] != 255) continue;
        ++opaque;
        if (std::memcmp(a, b, 4) != 0) ++differing;
      }
    }
    EXPECT_GT(opaque, 20000);
    EXPECT_EQ(differing, 0);
  }

  std::optional<tweet::CardBoundary> gone;
  {
    ShownCard shown(*container_, theme_.themeData(), plain, 470);
    gone = shown.card->boundary();
  }
  testing::runUntilIdle();
  EXPECT_EQ(gone->body(), nullptr);
  EXPECT_FALSE(captureCardBody(*gone));
  EXPECT_FALSE(testing::runSync(shareTweetToImage(*container_, plain, *gone)));
  EXPECT_TRUE(suggested_.empty()) << "no save dialog";
  EXPECT_TRUE(printed_.empty());
}

// The share card page: a canvas at least as high as it is wide with the card in the theme's card colour, the
// tweet's text with every word in the text colour, the picture at its own ratio, a comment sign by the reply
// count; "Custumize" opens a modal sheet of round switches that change the card at once, and Share keeps the
// canvas as a picture.
TEST_P(SharePictureTest, TheShareCardFollowsItsSwitchesAndSharesItsCanvas) {
  const LegacyTweetData tweet = pictureTweet();
  Gtk::OffscreenWindow window;
  window.set_size_request(900, 600);
  OverlayHost host;
  rootViewHandle().attachOverlay(host);
  auto* page = Gtk::manage(new ShareCard(*container_, tweet));
  host.add(*page);
  window.add(host);
  window.show_all();
  testing::runUntilIdle();
  auto& card = container_->read(shareCardProvider(tweet.originalId).notifier());
  EXPECT_EQ(card.state(), ShareCardData{.tweet = tweet});
  const auto timeLabel = [&] {
    return testing::gtk::find<Gtk::Label>(*page, [](Gtk::Label& l) {
      const std::string t = l.get_text();
      return t.size() == 5 && t[2] == ':' && l.is_visible();
    });
  };
  EXPECT_NE(timeLabel(), nullptr);
  Gtk::Widget& canvas = page->canvas();
  EXPECT_GE(canvas.get_allocated_height(), canvas.get_allocated_width()) << "at least as high as it is wide";

  std::string words;
  for (const RichTweetSpan& span : tweetToRichText(tweet.text)) words += span.text + " ";
  auto* body = testing::gtk::find<Gtk::Label>(canvas, [&](Gtk::Label& l) { return l.get_text() == words; });
  ASSERT_NE(body, nullptr) << "the tweet's text, word by word";
  EXPECT_EQ(std::string(body->get_label()).find("<span"), std::string::npos) << "no word in a colour of its own";

  auto* picture = testing::gtk::find<Gtk::Widget>(canvas, [](Gtk::Widget& w) { return w.get_name() == "share_card_picture"; });
  ASSERT_NE(picture, nullptr);
  EXPECT_NEAR(picture->get_allocated_height(), picture->get_allocated_width() / tweet.media.back().aspectRatioDouble(), 1);

  const std::string comment(ulo::iconName(ulo::UloIcon::comment));
  EXPECT_NE(testing::gtk::find<Gtk::Image>(canvas, [&](Gtk::Image& i) { return i.property_icon_name().get_value() == comment; }),
            nullptr)
      << "a comment sign by the reply count";

  // The card's colour, read where it holds nothing: inside its padding, by its top left corner.
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, canvas.get_allocated_width(), canvas.get_allocated_height());
  gtk_widget_draw(GTK_WIDGET(canvas.gobj()), Cairo::Context::create(surface)->cobj());
  surface->flush();
  const unsigned char* px = surface->get_data() + 40 * surface->get_stride() + 40 * 4;
  // The theme's card colour (a light tint) over the ground's Light Blue 500.
  const ulo::Color cardColor = theme_.themeData().cardTheme.color, ground = ShareCardData{}.bgColor;
  const auto shown = [&](int c, int g) { return c * cardColor.alpha() / 255.0 + g * (1 - cardColor.alpha() / 255.0); };
  EXPECT_NEAR(px[2], shown(cardColor.red(), ground.red()), 3);
  EXPECT_NEAR(px[1], shown(cardColor.green(), ground.green()), 3);
  EXPECT_NEAR(px[0], shown(cardColor.blue(), ground.blue()), 3);
  testing::ThemedSheet(window).draw(std::string("share-card-") + (GetParam() ? "dark" : "light") + ".png");

  Gtk::Widget& sheet = page->openCustomizeSheet();
  testing::runUntilIdle();
  EXPECT_EQ(host.dialogCount(), 1u) << "a modal sheet";
  auto* date = testing::gtk::find<Gtk::ToggleButton>(sheet, [](Gtk::ToggleButton& b) { return b.get_name() == "share_switch_date"; });
  auto* theme = testing::gtk::find<Gtk::ToggleButton>(sheet, [](Gtk::ToggleButton& b) { return b.get_name() == "share_switch_theme"; });
  ASSERT_TRUE(date && theme);
  EXPECT_TRUE(date->get_active());  // shown as it is: the date on, the dark card off
  EXPECT_FALSE(theme->get_active());
  EXPECT_EQ(testing::gtk::shown<Gtk::ToggleButton>(sheet).size(), 6u);
  // A circle 66 across with 8 around it.
  EXPECT_EQ(date->get_allocated_width(), 82);
  EXPECT_EQ(date->get_allocated_height(), 82);
  testing::ThemedSheet(window).draw(std::string("share-card-sheet-") + (GetParam() ? "dark" : "light") + ".png");
  date->set_active(false);
  theme->set_active(true);
  EXPECT_FALSE(card.state().showDate);
  EXPECT_TRUE(card.state().darkMode);
  EXPECT_EQ(timeLabel(), nullptr);
  host.topDialog()->close();

  testing::runUntilIdle();  // the card laid out anew, as it is by the time Share can be pressed
  const std::optional<fs::path> kept = testing::runSync(page->share());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->parent_path(), dir_ / "data");
  EXPECT_EQ(pngSize(readFile(*kept)), (Size{page->canvas().get_allocated_width(), page->canvas().get_allocated_height()}));
  host.remove();
  rootViewHandle().detachOverlay(host);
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
  ShownCard shown(blocked, theme_.themeData(), tweet, 600);
  EXPECT_NO_THROW(saved = testing::runSync(shareTweetToImage(blocked, tweet, shown.card->boundary())));
  EXPECT_FALSE(saved);
  EXPECT_TRUE(suggested_.empty()) << "no save dialog";
  EXPECT_EQ(logged.size(), 1u);
  // The cards' "Share as image" likewise.
  blocked.read(tweet::shareTweetToImageProvider)(blocked, tweet, shown.card->boundary());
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
