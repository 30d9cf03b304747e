// "Download" in the media actions sheet of a tweet's medium, through the tweet's own callbacks as the
// program sets them: a picture or a video of up to two minutes is fetched and saved where the save dialog
// says, a longer video goes to the download page's queue; a save the dialog cancels, or that cannot be
// written, or whose fetch fails leaves nothing where the user saves and says why.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <fstream>

#include "murmel/data/legacy_tweet_data.h"
#include "murmel/download/media_download.h"
#include "murmel/l10n/s.h"
#include "murmel/media/media_gallery.h"
#include "murmel/services/overlay_host.h"
#include "murmel/services/root_view_handle.h"
#include "murmel/startup/app_globals.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/theme/brindle_theme.h"
#include "murmel/theme/default_themes.h"
#include "murmel/tweet/media_delegates.h"
#include "murmel/tweet/tweet_delegates.h"
#include "ulo/widgets/controls.h"

namespace murmel {
namespace {

using namespace ::murmel::testing::gtk;  // NOLINT: the shared display-test helpers
using testing::Reply;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that cannot be opened reads as an empty string, so a save that never happened shows up as
// a mismatch with the expected bytes and not as an exception.
std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

data::MediaData picture(const std::string& url) { return data::ImageMediaData{url, 1.5}; }
// The single variant is the address the test expects to be fetched or queued. An absent `duration`
// stands for a medium whose length is not known.
data::MediaData video(const std::string& url, std::optional<std::chrono::milliseconds> duration,
                      data::MediaType type = data::MediaType::video) {
  data::VideoMediaData v;
  v.variants = {url};
  v.duration = duration;
  v.type = type;
  v.thumbnail = data::ImageMediaData{url + "-thumb", 1.5};
  return v;
}

class MediaDownloadGui : public ::testing::Test {
 protected:
  // Runs once, before the first test. English has to be loaded because the tests find the sheet's
  // row by its label "Download" and compare the messages word for word.
  static void SetUpTestSuite() {
    initToolkit();
    S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  }

  MediaDownloadGui() {
    // Parents come first: create_directory makes one level only, so "data/downloads" would fail if
    // "data" were not there yet.
    for (const char* sub : {"data", "data/downloads", "chosen"}) fs::create_directory(dir / sub);
    // The window owns the managed host once it is added, so the raw pointer is good for as long as
    // the fixture's window lives.
    host = Gtk::manage(new OverlayHost());
    window.add(*host);
    window.set_default_size(600, 500);
    window.show_all();
    rootViewHandle().attachOverlay(*host);
    appGlobals().isCheckVersion = false;  // as the start-up leaves it: downloading is offered
  }

  // The services call back into the fixture through `this` and use its workers by pointer, so a
  // container from here must not outlive the fixture.
  std::unique_ptr<state::ProviderContainer> makeContainer() {
    MediaDownloadServices services;
    services.print = [this](const std::string& line) { printed.push_back(line); };
    // Stands in for the save dialog and answers as a user who keeps the suggested name: "F1.jpg"
    // becomes chosen/F1.jpg. `saveTo` is read when the dialog would open, not when the container
    // is built, so a test may change it up to the click.
    services.chooseSavePath = [this](std::string suggested) -> async::Task<std::optional<fs::path>> {
      suggestions.push_back(suggested);
      if (!saveTo) co_return std::nullopt;
      co_return *saveTo / suggested;
    };
    services.workers = &workers;
    services.dataFolder = dir / "data";
    services.downloadFolder = dir / "data" / "downloads";
    services.database = database;
    return std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        mediaDownloadServicesProvider.overrideWithValue(services), downloadMediaOverride()});
  }

  // The sheet of `media` (of a tweet with the program's callbacks) opened, and its "Download" chosen;
  // then the messages it showed, in order, once the download is over.
  std::vector<std::string> downloadFromSheet(const data::MediaData& media) {
    // Each call gets its own container, so no provider state passes from one case to the next; the
    // database, the service and the recorded lines belong to the fixture and do carry over.
    auto container = makeContainer();
    data::LegacyTweetData tweet;
    tweet.id = tweet.originalId = "1700000000000000001";
    tweet.media = {media};
    const tweet::TweetDelegates delegates = tweet::defaultTweetDelegates(tweet);
    // Static because the sheet is handed a function that returns a reference into this theme, and
    // may call it after this method has returned.
    static const BrindleTheme sheetTheme(freshSkyThemeData(), true, 0, "", "");
    showMediaActionsBottomSheet(*host, tweet::mediaDelegates(*container, "en", tweet, delegates, media,
                                                             []() -> const ulo::ThemeData& { return sheetTheme.themeData(); }));
    auto* row = find<ulo::UloListTile>(*host, [](ulo::UloListTile& t) { return findLabel(t, "Download") != nullptr; });
    EXPECT_NE(row, nullptr);
    // EXPECT_NE only records the failure, and ASSERT_NE cannot be used in a function that returns
    // a value, so this return is what keeps the null row from being dereferenced below.
    if (row == nullptr) return {};
    pointerClick(*row);
    std::vector<std::string> shown;
    // Over when it printed its end, or said something after "Start downloading" (queued, failed).
    EXPECT_TRUE(murmel::testing::runUntil([&] {
      // Messages are gathered while waiting, since one could be gone by the end. Each is closed
      // once its text is noted, so that a later pass does not note it again.
      if (auto bar = host->currentMessageBar()) {
        shown.push_back(bar->bar().text);
        bar->close();
      }
      // A successful or cancelled save ends with a printed line and no second message; a queued or
      // failed one ends with a message and prints nothing. Both have to be watched, and a line
      // left in `printed` by an earlier call would end the wait at once.
      return !printed.empty() || std::any_of(shown.begin(), shown.end(), [](const std::string& text) {
               return text != "Start downloading";
             });
    }));
    murmel::testing::runUntilIdle();
    // Takes up messages that came after the condition was met, so that comparing the whole list
    // also catches one too many.
    while (auto bar = host->currentMessageBar()) {
      shown.push_back(bar->bar().text);
      bar->close();
      murmel::testing::runUntilIdle();
    }
    return shown;
  }

  // Lists folders as well as files. The order is whatever the file system gives, so compare it
  // only after sorting, or test for emptiness.
  std::vector<std::string> chosenFiles() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "chosen")) names.push_back(entry.path().filename());
    return names;
  }

  // The order of these members matters: they are destroyed from last to first, so the workers stop
  // before the database and the service go, and the folder that holds the database goes last.
  murmel::testing::TempDir dir{"murmel-media-download-gui"};
  testing::FakeService service;
  db::LocalDatabase database = db::openLocalDatabase(dir.path());
  async::WorkerPool workers{3};
  Gtk::Window window;
  OverlayHost* host = nullptr;
  std::optional<fs::path> saveTo = dir / "chosen";
  std::vector<std::string> printed, suggestions;
};

TEST_F(MediaDownloadGui, EachMediumTakesItsPathAndTheSavedFileIsTheMediums) {
  const std::string jpeg(40 * 1024, 'j'), mp4(200 * 1024, 'm'), gif(30 * 1024, 'g');
  service.on("GET", "/media/F1.jpg", Reply::media(jpeg, "image/jpeg"));
  service.on("GET", "/vid/short.mp4", Reply::media(mp4));
  service.on("GET", "/vid/loop.mp4", Reply::media(gif));
  struct Case {
    const char* name;
    data::MediaData media;
    std::string savedAs;  // empty: queued, not saved
    // Points at one of the strings above, which outlive the table; null for the queued case, whose
    // branch leaves the loop before it is read.
    const std::string* bytes;
  };
  // The limit is tried from both sides: 120 s is still saved, 121 s is queued. The service has no
  // reply set for long.mp4, as that address must not be requested at all.
  const std::vector<Case> cases = {
      {"a picture", picture(service.url("/media/F1.jpg")), "F1.jpg", &jpeg},
      {"a video of two minutes", video(service.url("/vid/short.mp4"), 120s), "short.mp4", &mp4},
      {"a GIF without a length", video(service.url("/vid/loop.mp4"), std::nullopt, data::MediaType::gif), "loop.mp4", &gif},
      {"a video of two minutes and a second", video(service.url("/vid/long.mp4"), 121s), "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printed.clear();
    suggestions.clear();
    // Counted before the click, because the requests of earlier cases are still in the total.
    const std::size_t requests = service.requestCount();
    const auto shown = downloadFromSheet(c.media);
    if (c.savedAs.empty()) {
      EXPECT_EQ(shown, (std::vector<std::string>{"Added to download center queue"}));
      EXPECT_EQ(service.requestCount(), requests) << "queued, not fetched";
      EXPECT_TRUE(suggestions.empty()) << "no save dialog";
      // The queue's record is found by the file name taken from the address. ASSERT stops here if
      // it is absent, before the next line dereferences it.
      ASSERT_TRUE(database.downloads().get("long.mp4").has_value());
      EXPECT_EQ(database.downloads().get("long.mp4")->url, service.url("/vid/long.mp4"));
      continue;
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Start downloading"}));
    EXPECT_EQ(suggestions, (std::vector<std::string>{c.savedAs}));
    EXPECT_EQ(printed, (std::vector<std::string>{"File saved successfully."}));
    // Compared inside EXPECT_TRUE so that a mismatch does not print up to 200 KiB of content.
    EXPECT_TRUE(read(dir / "chosen" / c.savedAs) == *c.bytes) << "the saved file is the medium";
    // The program's own download folder holds nothing after a save, neither a partial file nor a
    // second copy.
    EXPECT_TRUE(fs::is_empty(dir / "data" / "downloads"));
  }
  // One record after four cases: the three saved media left none in the queue.
  EXPECT_EQ(database.downloads().where().findAll().size(), 1u);
}

TEST_F(MediaDownloadGui, ASaveThatIsRefusedOrFailsLeavesNothingWhereTheUserSaves) {
  service.on("GET", "/media/F1.jpg", Reply::media("jpeg bytes", "image/jpeg"));
  service.on("GET", "/media/gone.jpg", Reply::code(404));
  service.on("GET", "/media/cut.jpg", Reply::cut(std::string(50'000, 'c'), 1000, "image/jpeg"));
  struct Case {
    const char* name;
    std::string path;
    std::optional<fs::path> saveTo;
    std::vector<std::string> shown;
    std::vector<std::string> printed;
  };
  // Cancelling is not reported as a failure: it prints a line and shows no second message, while
  // the other three show "The download failed" and print nothing.
  const std::vector<Case> cases = {
      {"the dialog is cancelled", "/media/F1.jpg", std::nullopt, {"Start downloading"}, {"User canceled the save operation"}},
      {"the chosen folder has gone", "/media/F1.jpg", dir / "chosen" / "gone", {"Start downloading", "The download failed"}, {}},
      {"the picture is not there", "/media/gone.jpg", dir / "chosen", {"Start downloading", "The download failed"}, {}},
      {"the picture is cut short", "/media/cut.jpg", dir / "chosen", {"Start downloading", "The download failed"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Needed for the wait as well as for the comparison: the line printed by the cancelled case
    // would otherwise end the next case's wait before its failure is shown.
    printed.clear();
    saveTo = c.saveTo;
    EXPECT_EQ(downloadFromSheet(picture(service.url(c.path))), c.shown);
    EXPECT_EQ(printed, c.printed);
    // This would also report a folder, so a save that made the missing "gone" folder in order to
    // succeed would be caught.
    EXPECT_TRUE(chosenFiles().empty()) << "nothing where the user saves";
  }
}

}  // namespace
}  // namespace murmel
