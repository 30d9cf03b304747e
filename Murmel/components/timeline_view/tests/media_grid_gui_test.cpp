// A home tab in media mode over a real captured page of media tweets (pictures, videos and GIFs) from the
// fake service: the grid places a tile per medium in two columns, each tile where the layout puts it and
// as large, videos and GIFs with their play mark, a sensitive one covered; saved in the light and the dark theme
// (test-artifacts/media-grid-*.png).

#include <boost/json.hpp>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <cstdlib>

#include "murmel/data_test/captures.h"
#include "murmel/l10n/s.h"
#include "murmel/startup/theme_providers.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/timeline/timelines.h"
#include "murmel/timeline_view/concrete_timelines.h"
#include "murmel/timeline_view/media_timeline_view.h"
#include "murmel/timeline_view_test/service_screens.h"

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

class MediaGridTest : public ::testing::Test, protected timeline_view_test::ServiceScreens {
 protected:
  static void SetUpTestSuite() {
    startAsTheProgram();
  }

  MediaGridTest() {
    for (const char* method : {"GET", "POST"})
      service.on(method, "/i/api/graphql/qHomeTimeline/HomeTimeline", Reply::json(homeReplyOfUserMedia()));
    start(R"({"HomeTimeline": {"queryId": "qHomeTimeline"}})", UserData{"1500000000000000042", "Ada Murmel",
                                                                          "ada_murmel", std::nullopt});
  }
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
    // Videos and GIFs carry the play mark.
    std::size_t marks = 0, videos = 0;
    for (std::size_t i = 0; i < media->entries().size(); ++i) videos += media->entries()[i].media.type() != data::MediaType::image;
    gtk::find<Gtk::Widget>(grid, [&](Gtk::Widget& w) {
      marks += w.get_style_context()->has_class("media-grid-play");
      return false;
    });
    EXPECT_GT(videos, 0U) << "the captured page has videos and GIFs";
    EXPECT_GT(marks, 0U);
    EXPECT_LE(marks, videos);
    // The sensitive tweet's medium stays covered.
    EXPECT_NE(gtk::find<Gtk::Widget>(grid, [](Gtk::Widget& w) { return w.get_style_context()->has_class("sensitive-cover"); }),
              nullptr);
  });
}

}  // namespace
}  // namespace murmel::timeline_view
