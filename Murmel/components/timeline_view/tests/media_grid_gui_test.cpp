// A home tab in media mode over a real captured page of media tweets (pictures, videos and GIFs) from the
// fake service: the grid places a tile per medium in two columns, each tile where the layout puts it and
// as large, videos and GIFs with their play mark, a sensitive one covered; saved in the light and the dark theme
// (test-artifacts/media-grid-*.png).

#include <boost/json.hpp>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "murmel/data_test/captures.h"
#include "murmel/l10n/s.h"
#include "murmel/startup/theme_providers.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/interface_language.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/timeline/timelines.h"
#include "murmel/timeline_view/concrete_timelines.h"
#include "murmel/timeline_view/media_timeline_view.h"
#include "murmel/timeline_view_test/service_screens.h"
#include "murmel/services/overlay_host.h"
#include "murmel/settings/media_preferences.h"
#include "murmel/testing/test_video.h"
#include "murmel/tweet/tweet_notifier.h"
#include "murmel/video_player/media_preferences.h"
#include "murmel/video_player/tweet_video.h"
#include "murmel/video_player/video_player_notifier.h"
#include "plugins/vlc_player.h"
#include "ulo/misc/preferences.h"
#include "ulo/image/brindle_image.h"
#include "ulo/image/hero.h"
#include "ulo/image/photo_gallery.h"

namespace murmel::timeline_view {
namespace {

namespace gtk = testing::gtk;
using testing::Reply;

// The captured media page of a user as a home reply: its grid module's tweets become entries of their own
// (a home page has no grids; a module there is a conversation) and the envelope is the home one. The
// second tweet is marked sensitive, so that a covered tile shows.
std::string homeReplyOfUserMedia() {
  auto media = boost::json::parse(data_test::readCapture("twscrape/raw_user_media.json"));
  auto& timeline = media.at("data").at("user").at("result").at("timeline").at("timeline").as_object();
  for (auto& instruction : timeline.at("instructions").as_array()) {
    if (!instruction.as_object().contains("entries")) continue;
    boost::json::array entries;
    for (auto& entry : instruction.at("entries").as_array()) {
      auto& content = entry.at("content").as_object();
      if (content.at("entryType") != "TimelineTimelineModule") {
        entries.push_back(entry);
        continue;
      }
      for (auto& item : content.at("items").as_array()) {
        if (entries.size() == 1) {
          auto& result = item.at("item").at("itemContent").at("tweet_results").at("result").as_object();
          auto& tweet = result.contains("legacy") ? result : result.at("tweet").as_object();
          tweet.at("legacy").as_object()["possibly_sensitive"] = true;
        }
        entries.push_back(boost::json::object{
            {"entryId", item.at("entryId")},
            {"sortIndex", entry.at("sortIndex")},
            {"content", {{"__typename", "TimelineTimelineItem"},
                         {"entryType", "TimelineTimelineItem"},
                         {"itemContent", item.at("item").at("itemContent")}}}});
      }
    }
    instruction.as_object()["entries"] = std::move(entries);
  }
  boost::json::object reply{{"data", {{"home", {{"home_timeline_urt", timeline}}}}}};
  return boost::json::serialize(reply);
}

// Every GIF of `value` played from `url`.
void pointGifsAt(boost::json::value& value, const std::string& url) {
  if (auto* object = value.if_object()) {
    if (const auto* type = object->if_contains("type"); type && *type == "animated_gif" && object->contains("video_info")) {
      object->at("video_info").as_object()["variants"] =
          boost::json::array{{{"bitrate", 0}, {"content_type", "video/mp4"}, {"url", url}}};
    }
    for (auto& [key, child] : *object) pointGifsAt(child, url);
  } else if (auto* array = value.if_array()) {
    for (auto& child : *array) pointGifsAt(child, url);
  }
}

// The home reply with its first GIF tweet first (not covered), every GIF played from `url`.
std::string homeReplyWithAGifFirst(const std::string& url) {
  auto reply = boost::json::parse(homeReplyOfUserMedia());
  auto& timeline = reply.at("data").at("home").at("home_timeline_urt").as_object();
  for (auto& instruction : timeline.at("instructions").as_array()) {
    if (!instruction.as_object().contains("entries")) continue;
    auto& entries = instruction.at("entries").as_array();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      std::string text = boost::json::serialize(entries[i]);
      if (text.find("animated_gif") == std::string::npos) continue;
      for (std::size_t at; (at = text.find("\"possibly_sensitive\":true")) != std::string::npos;) {
        text.replace(at, 25, "\"possibly_sensitive\":false");
      }
      boost::json::value gif = boost::json::parse(text);
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
      entries.insert(entries.begin(), gif);
      break;
    }
  }
  pointGifsAt(reply, url);
  return boost::json::serialize(reply);
}

class MediaGridTest : public ::testing::Test, protected timeline_view_test::ServiceScreens {
 protected:
  static void SetUpTestSuite() {
    startAsTheProgram();
  }

  MediaGridTest() {
    serve(homeReplyOfUserMedia());
  }

  void serve(const std::string& reply) {
    for (const char* method : {"GET", "POST"}) service.on(method, "/i/api/graphql/qHomeTimeline/HomeTimeline", Reply::json(reply));
    // Nothing starts by itself: a player here opens only what a test serves.
    ulo::Preferences plain(store);
    (void)plain.setInt("autoplayMedia", 2);
    (void)plain.setInt("autoplayVideos", 2);
    auto services = std::make_shared<VideoPlayerServices>();
    auto backend = plugins::createVlcPlayerBackend({"--aout=adummy"});
    services->createController = [backend](std::string url, http::Headers headers) {
      return createPluginVideoController(backend, std::move(url), std::move(headers));
    };
    services->fetchPlaylist = [](std::string, http::Headers) -> async::Task<std::string> { co_return ""; };
    services->hosts = {service.url(), service.url()};
    container.reset();
    auto overrides = timeline_view_test::serviceScreenOverrides(
        service.url(), R"({"HomeTimeline": {"queryId": "qHomeTimeline"}})", store, secrets, database, dir / "images");
    overrides.push_back(videoPlayerServicesProvider.overrideWithValue(services));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    timeline_view_test::signIn(*container, UserData{"1500000000000000042", "Ada Murmel", "ada_murmel", std::nullopt});
  }

  // The home tab in media mode inside the window's overlay host (where the gallery and sheets open), with
  // its first tiles built and their pictures loaded.
  MediaTimeline& showGrid(const BrindleTheme& theme) {
    EXPECT_TRUE(sheet.apply(theme));
    container->read(lightThemeProvider.notifier()).set(theme);
    container->read(darkThemeProvider.notifier()).set(theme);
    window.remove();
    host = Gtk::make_managed<OverlayHost>();
    HomeTimelineOptions options;
    options.showMediaModel = true;
    auto* tab = Gtk::make_managed<HomeTimeline>(*container, theme.themeData(), options);
    host->add(*tab);
    window.set_default_size(560, 860);
    window.move(0, 0);
    window.add(*host);
    window.show_all();
    auto* media = dynamic_cast<MediaTimeline*>(tab->content());
    EXPECT_NE(media, nullptr);
    EXPECT_TRUE(testing::runUntil([&] { return media->grid().builtCount() > 0; })) << "no tile was built";
    testing::runUntilIdle();
    EXPECT_TRUE(testing::waitForPictures(window));
    gtk::waitForPaint(window);
    return *media;
  }

  OverlayHost* host = nullptr;
  ~MediaGridTest() override {
    window.remove();
    testing::runUntilIdle();
  }

  Gtk::Window window;
  testing::ThemedSheet sheet{window};
};

TEST_F(MediaGridTest, AHomeTabInMediaModeTilesTheCapturedMediaInTwoColumns) {
  sheet.drawLightAndDark("media-grid", [&](const BrindleTheme& theme) {
    container->read(lightThemeProvider.notifier()).set(theme);
    container->read(darkThemeProvider.notifier()).set(theme);
    window.remove();
    HomeTimelineOptions options;
    options.showMediaModel = true;
    auto* tab = Gtk::make_managed<HomeTimeline>(*container, theme.themeData(), options);
    window.set_default_size(560, 860);
    window.add(*tab);
    window.show_all();
    auto* media = dynamic_cast<MediaTimeline*>(tab->content());
    ASSERT_NE(media, nullptr) << "media mode shows the grid, not the tweets";
    ASSERT_TRUE(testing::runUntil([&] { return media->grid().builtCount() > 0; })) << "no tile was built";
    testing::runUntilIdle();
    EXPECT_TRUE(testing::waitForPictures(window));
    gtk::waitForPaint(window);

    MediaGrid& grid = media->grid();
    EXPECT_EQ(grid.columns(), 2);
    // Every medium of the page once: far more than a screenful, so only those near the view are built.
    ASSERT_GE(grid.layout().tiles.size(), 30U);
    EXPECT_LT(grid.builtCount(), grid.layout().tiles.size());
    // Each built tile stands where the layout puts it, as large.
    std::size_t checked = 0;
    for (Gtk::Widget* child : grid.get_children()) {
      const Gtk::Allocation a = child->get_allocation();
      const Gtk::Allocation origin = grid.get_allocation();
      bool placed = false;
      for (const MasonryTile& t : grid.layout().tiles) {
        placed = placed || (std::abs(a.get_x() - origin.get_x() - t.x) <= 1 && std::abs(a.get_y() - origin.get_y() - t.y) <= 1 &&
                            std::abs(a.get_width() - t.width) <= 1 && std::abs(a.get_height() - t.height) <= 1);
      }
      EXPECT_TRUE(placed) << "a tile at " << a.get_x() << "," << a.get_y() << " " << a.get_width() << "×" << a.get_height();
      ++checked;
    }
    EXPECT_EQ(checked, grid.builtCount());
    // Videos and GIFs stand in their players (a still with its badge until they play), pictures do not.
    std::size_t players = 0, videos = 0, builtVideos = 0;
    for (std::size_t i = 0; i < media->entries().size(); ++i) {
      const bool video = media->entries()[i].media.type() != data::MediaType::image;
      videos += video;
      if (Gtk::Widget* tile = grid.builtTile(i); tile != nullptr) {
        builtVideos += video;
        EXPECT_EQ(gtk::find<TweetVideoView>(*tile, [](auto&) { return true; }) != nullptr, video) << "tile " << i;
      }
    }
    // A picture is named for a screen reader as a picture.
    for (std::size_t i = 0; i < media->entries().size(); ++i) {
      Gtk::Widget* tile = grid.builtTile(i);
      if (media->entries()[i].media.image() == nullptr || tile == nullptr) continue;
      auto* picture = gtk::find<ulo::BrindleImage>(*tile, [](auto&) { return true; });
      ASSERT_NE(picture, nullptr) << "tile " << i;
      const char* name = atk_object_get_name(gtk_widget_get_accessible(picture->Gtk::Widget::gobj()));
      EXPECT_EQ(std::string(name != nullptr ? name : ""), "Picture") << "tile " << i;
    }
    gtk::find<TweetVideoView>(grid, [&](TweetVideoView&) { return ++players, false; });
    EXPECT_GT(videos, 0U) << "the captured page has videos and GIFs";
    EXPECT_GT(builtVideos, 0U);
    EXPECT_EQ(players, builtVideos);
    // The sensitive tweet's medium stays covered.
    EXPECT_NE(gtk::find<Gtk::Widget>(grid, [](Gtk::Widget& w) { return w.get_style_context()->has_class("sensitive-cover"); }),
              nullptr);
  });
}

// A list tab in media mode keeps the home bar's room above its row once, as the other tabs' grids do (its
// tweets keep it twice, the second for its own tab row).
TEST_F(MediaGridTest, AListTabsGridKeepsTheBarsRoomAboveItsRowOnce) {
  ASSERT_TRUE(sheet.apply(testing::builtInLightTheme()));
  const double room = 100;
  for (const bool grid : {true, false}) {
    SCOPED_TRACE(grid ? "grid" : "tweets");
    window.remove();
    HomeTimelineOptions options;
    options.showMediaModel = grid;
    options.topPadding = room;
    auto* tab = Gtk::make_managed<ListTimeline>(*container, testing::builtInLightTheme().themeData(), "77", "Tech", options);
    window.set_default_size(560, 860);
    window.add(*tab);
    window.show_all();
    testing::runUntilIdle();
    gtk::waitForPaint(window);
    auto* row = gtk::find<Gtk::Widget>(*tab, [](Gtk::Widget& w) {
      return w.get_style_context()->has_class("timeline-top-actions");
    });
    ASSERT_NE(row, nullptr);
    int x = 0, y = 0;
    ASSERT_TRUE(row->translate_coordinates(*tab, 0, 0, x, y));
    EXPECT_GE(y, grid ? room : 2 * room);
    EXPECT_LT(y, grid ? 2 * room : 3 * room);
  }
}

// The gallery opened from a tile counts the retweets and likes in the interface language's digits, as a
// card does.
TEST_F(MediaGridTest, TheGallerysCountsUseTheInterfaceLanguagesDigits) {
  MediaTimeline& media = showGrid(testing::builtInLightTheme());
  std::size_t picture = media.entries().size();
  for (std::size_t i = 0; i < media.entries().size() && picture == media.entries().size(); ++i) {
    const auto& entry = media.entries()[i];
    if (entry.media.type() == data::MediaType::image && !entry.tweet.possiblySensitive &&
        entry.tweet.favoriteCount > 0 && media.grid().builtTile(i) != nullptr) {
      picture = i;
    }
  }
  ASSERT_LT(picture, media.entries().size()) << "a liked picture among the first tiles";
  testing::InterfaceLanguage interface("ar");
  gtk::pointerClick(*media.grid().builtTile(picture));
  ASSERT_EQ(host->dialogCount(), 1u);
  testing::runUntilIdle();
  std::vector<std::string> counts;
  gtk::find<Gtk::Button>(*host, [&](Gtk::Button& button) {
    if (!button.get_style_context()->has_class("media-button")) return false;
    if (auto* label = gtk::find<Gtk::Label>(button, [](Gtk::Label& l) { return !l.get_text().empty(); })) {
      counts.push_back(label->get_text());
    }
    return false;
  });
  ASSERT_FALSE(counts.empty()) << "the like count shows";
  for (const std::string& count : counts) {
    EXPECT_TRUE(std::none_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; })) << count;
  }
  host->topDialog()->close();
  testing::runUntilIdle();
}

// A sensitive tweet's tile is covered only while "hidePossiblySensitive" is on, by a fill of the primary
// colour with an icon and no words; the setting applies to the tiles already shown; a click lifts the
// cover, which fades out.
TEST_F(MediaGridTest, ASensitiveTileIsCoveredOnlyWhileTheSettingAsks) {
  const auto covers = [](Gtk::Widget& root) {
    std::vector<Gtk::Widget*> out;
    gtk::find<Gtk::Widget>(root, [&](Gtk::Widget& w) {
      if (w.get_style_context()->has_class("sensitive-cover")) out.push_back(&w);
      return false;
    });
    return out;
  };
  sheet.drawLightAndDark("media-grid-sensitive", [&](const BrindleTheme& theme) {
    container->read(mediaPreferencesProvider.notifier()).setHidePossiblySensitive(true);
    MediaTimeline& media = showGrid(theme);
    const std::vector<Gtk::Widget*> shown = covers(media.grid());
    ASSERT_FALSE(shown.empty()) << "the sensitive tweet's tile is built";
    for (Gtk::Widget* cover : shown) {
      EXPECT_TRUE(cover->get_visible());
      EXPECT_EQ(gtk::find<Gtk::Label>(*cover, [](Gtk::Label&) { return true; }), nullptr) << "no words on the cover";
      EXPECT_NE(gtk::find<Gtk::Image>(*cover, [](Gtk::Image&) { return true; }), nullptr);
    }
    container->read(mediaPreferencesProvider.notifier()).setHidePossiblySensitive(false);
    testing::runUntilIdle();
    for (Gtk::Widget* cover : covers(media.grid())) EXPECT_FALSE(cover->get_visible());
    container->read(mediaPreferencesProvider.notifier()).setHidePossiblySensitive(true);
    testing::runUntilIdle();
    for (Gtk::Widget* cover : covers(media.grid())) EXPECT_TRUE(cover->get_visible());
    gtk::waitForPaint(window);

    // A click lifts the cover: it fades out over the theme's short time, then is gone.
    Gtk::Widget* cover = covers(media.grid()).front();
    auto settings = Gtk::Settings::get_default();
    settings->property_gtk_enable_animations() = true;
    gtk::pointerClick(*cover, 10, 10);
    std::vector<double> fading;
    const bool gone = testing::runUntil([&] {
      gtk::waitForPaint(window);
      fading.push_back(cover->get_opacity());
      return !cover->get_visible();
    });
    settings->property_gtk_enable_animations() = false;
    EXPECT_TRUE(gone);
    EXPECT_TRUE(std::any_of(fading.begin(), fading.end(), [](double v) { return v > 0 && v < 1; }))
        << "it faded out";
  });
}

}  // namespace
}  // namespace murmel::timeline_view

namespace murmel::timeline_view {
namespace {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class MediaGridReaderTest : public MediaGridTest {
 protected:
  MediaGridReaderTest() {
    testing::TestVideo clip;
    clip.seconds = 4;
    testing::makeTestVideo(dir / "gif.mp4", clip);
    service.on("GET", "/media/gif.mp4", Reply::media(readFile(dir / "gif.mp4")));
    serve(homeReplyWithAGifFirst(service.url("/media/gif.mp4")));
  }

  std::size_t firstOf(MediaTimeline& grid, data::MediaType type) {
    for (std::size_t i = 0; i < grid.entries().size(); ++i) {
      if (grid.entries()[i].media.type() == type && !grid.entries()[i].tweet.possiblySensitive) return i;
    }
    ADD_FAILURE() << "no such medium";
    return 0;
  }
  Gtk::Button* barButton(const std::string& tooltip) {
    return gtk::find<Gtk::Button>(*host, [&](Gtk::Button& b) { return b.is_visible() && b.get_accessible()->get_name() == tooltip; });
  }
};

TEST_F(MediaGridReaderTest, AGifPlaysInItsTile) {
  MediaTimeline& grid = showGrid(testing::builtInLightTheme());
  const std::size_t gif = firstOf(grid, data::MediaType::gif);
  Gtk::Widget* tile = grid.grid().builtTile(gif);
  ASSERT_NE(tile, nullptr);
  auto* player = gtk::find<TweetVideoView>(*tile, [](auto&) { return true; });
  ASSERT_NE(player, nullptr) << "the GIF's tile holds its player, not a still";
  ASSERT_NE(player->thumbnail(), nullptr);
  bool played = false;
  std::vector<std::string> seen;
  auto watch = container->listen(videoPlayerProvider(player->arguments()), [&](const VideoPlayerState& state) {
    // Playing, and past its first frames.
    const VideoPlayerData* data = state.data();
    seen.push_back(state.toString());
    played = played || (data != nullptr && data->isPlaying && data->position > std::chrono::milliseconds(600));
  });
  // The thumbnail starts the player on the press (and gives way to the picture).
  gtk::pointerClick(*player->thumbnail(), 20, 20);
  ASSERT_TRUE(testing::runUntil([&] { return played; })) << ::testing::PrintToString(seen);
  EXPECT_EQ(player->thumbnail(), nullptr) << "the still gave way to the picture";
  EXPECT_EQ(player->get_child()->get_allocated_width(), tile->get_allocated_width()) << "the GIF fills its tile";
  gtk::screenshot(window, "media-grid-gif-playing-light");
  ASSERT_TRUE(sheet.apply(testing::builtInDarkTheme()));
  gtk::screenshot(window, "media-grid-gif-playing-dark");
  player->notifier().pause();
}

TEST_F(MediaGridReaderTest, TheGalleryActsOnTheTweetOfThePageShownAndALongPressOpensTheSheet) {
  MediaTimeline& grid = showGrid(testing::builtInLightTheme());
  const auto& entries = grid.entries();
  // A picture followed by a medium of another tweet.
  std::size_t first = entries.size();
  for (std::size_t i = 0; i + 1 < entries.size() && first == entries.size(); ++i) {
    if (entries[i].media.type() == data::MediaType::image && !entries[i].tweet.possiblySensitive &&
        grid.grid().builtTile(i) != nullptr && entries[i + 1].tweet.originalId != entries[i].tweet.originalId) {
      first = i;
    }
  }
  ASSERT_LT(first, entries.size());
  const std::string firstTweet = entries[first].tweet.originalId, nextTweet = entries[first + 1].tweet.originalId;
  std::map<std::string, std::vector<bool>> liked;
  std::vector<state::Subscription> watches;
  for (const std::string& id : {firstTweet, nextTweet}) {
    watches.push_back(container->listen(tweet::tweetProvider(id), [&liked, id](const std::optional<data::LegacyTweetData>& t) {
      if (t) liked[id].push_back(t->favorited);
    }));
  }

  gtk::pointerClick(*grid.grid().builtTile(first));
  ASSERT_EQ(host->dialogCount(), 1u) << "a tap on a picture opens the gallery";
  auto* gallery = gtk::find<ulo::BrindlePhotoGallery>(*host, [](auto&) { return true; });
  ASSERT_NE(gallery, nullptr);
  EXPECT_EQ(gallery->index(), static_cast<int>(first));
  for (const char* tooltip : {"Retweet", "Like", "Show tweet", "More"}) EXPECT_NE(barButton(tooltip), nullptr) << tooltip;
  sheet.draw("media-grid-gallery-light.png");

  // The bar follows the page: a like on the next page likes the next page's tweet.
  gallery->showPage(static_cast<int>(first + 1));
  testing::runUntilIdle();
  ASSERT_NE(barButton("Like"), nullptr);
  gtk::pointerClick(*barButton("Like"));
  ASSERT_FALSE(liked[nextTweet].empty());
  EXPECT_TRUE(liked[nextTweet].front()) << "liked at once, before the (failing) request";
  EXPECT_TRUE(std::none_of(liked[firstTweet].begin(), liked[firstTweet].end(), [](bool b) { return b; }));
  testing::runUntilIdle();

  // Its more button opens the media sheet; so does a right click on a tile.
  gtk::pointerClick(*barButton("More"));
  ASSERT_EQ(host->dialogCount(), 2u);
  EXPECT_NE(gtk::findLabel(*host, "Open in browser"), nullptr);
  host->topDialog()->close();
  host->topDialog()->close();
  testing::runUntilIdle();
  ASSERT_EQ(host->dialogCount(), 0u);
  Gtk::Widget* tile = grid.grid().builtTile(first);
  ASSERT_NE(tile, nullptr);
  gtk::pointerClick(*tile, 10, 10, 3);
  ASSERT_EQ(host->dialogCount(), 1u) << "a right click opens the media sheet";
  EXPECT_NE(gtk::findLabel(*host, "Open in browser"), nullptr);
}

TEST_F(MediaGridReaderTest, APictureTileFliesIntoTheGalleryAndBack) {
  MediaTimeline& grid = showGrid(testing::builtInLightTheme());
  const std::size_t first = firstOf(grid, data::MediaType::image);
  Gtk::Widget* tile = grid.grid().builtTile(first);
  ASSERT_NE(tile, nullptr);
  auto* picture = gtk::find<ulo::BrindleImage>(*tile, [](auto&) { return true; });
  ASSERT_NE(picture, nullptr);
  const auto from = ulo::heroRectOf(*picture, *host);
  ASSERT_TRUE(from);
  const auto flight = [&] { return gtk::find<ulo::HeroFlight>(*host, [](auto&) { return true; }); };
  auto settings = Gtk::Settings::get_default();
  settings->property_gtk_enable_animations() = true;
  gtk::pointerClick(*tile);
  ulo::HeroFlight* in = nullptr;
  EXPECT_TRUE(testing::runUntil([&] {
    gtk::waitForPaint(*host);
    return (in = flight()) != nullptr;
  })) << "the tile's picture flies into the gallery";
  if (in != nullptr) {
    EXPECT_EQ(in->from().rect, *from);
  }
  EXPECT_TRUE(testing::runUntil([&] {
    gtk::waitForPaint(*host);
    return flight() == nullptr;
  }));
  auto* gallery = gtk::find<ulo::BrindlePhotoGallery>(*host, [](auto&) { return true; });
  ASSERT_NE(gallery, nullptr);
  gallery->grab_focus();
  gtk::pressKey(*gallery, GDK_KEY_Escape);
  ulo::HeroFlight* back = flight();
  ASSERT_NE(back, nullptr) << "and back into its tile";
  EXPECT_EQ(back->to().rect, *from);
  EXPECT_TRUE(testing::runUntil([&] {
    gtk::waitForPaint(*host);
    return host->dialogCount() == 0;
  }));
  settings->property_gtk_enable_animations() = false;
}

}  // namespace
}  // namespace murmel::timeline_view
