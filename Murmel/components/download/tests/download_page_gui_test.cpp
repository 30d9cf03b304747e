// The download page on the lazy list: each row's state from downloads against the fake media host, the
// failure banner with the error's text, rows swiped towards the start (or by the swipe's keys)
// asking before they go, and each row that is made handing its download to the workers. Saved as pictures
// in the light and the dark theme.

#include <gdkmm/pixbuf.h>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <array>
#include <cmath>
#include <fstream>
#include <future>
#include <map>

#include "murmel/download/download_page.h"
#include "murmel/download/file_names.h"
#include "murmel/l10n/s.h"
#include "murmel/services/overlay_host.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/theme/brindle_theme.h"
#include "murmel/theme/brindle_theme_css.h"
#include "murmel/theme/default_themes.h"
#include "murmel/video_player/media_views.h"
#include "../../../../ulo/image/tests/picture_fixtures.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/popup_menu.h"

namespace murmel {
namespace {

using namespace ::murmel::testing::gtk;  // NOLINT: the shared display-test helpers
using testing::Reply;
namespace fs = std::filesystem;

// A press of the third button in the middle of the widget, as a right click (handed to the widget
// itself: a window-less widget's input window is its own).
void rightClick(Gtk::Widget& widget) {
  GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
  event->button.window = GDK_WINDOW(g_object_ref(widget.get_window()->gobj()));
  event->button.button = 3;
  event->button.x = widget.get_allocated_width() / 2.0;
  event->button.y = widget.get_allocated_height() / 2.0;
  event->button.time = GDK_CURRENT_TIME;
  gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_widget_event(GTK_WIDGET(widget.gobj()), event);
  gdk_event_free(event);
}

Gtk::Button* buttonNamed(Gtk::Widget& root, const std::string& text) {
  return find<Gtk::Button>(root, [&](Gtk::Button& b) { return b.get_label() == text || findLabel(b, text) != nullptr; });
}

class DownloadPageGui : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    initToolkit();
    S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  }

  void SetUp() override {
    fs::create_directory(dir / "downloads");
    auto picture = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 160, 90);
    picture->fill(0x3b6ea5ff);
    picture->save((dir / "thumb.jpg").string(), "jpeg");
    css.apply(light);
    window.set_default_size(720, 560);
    window.move(0, 0);
    host = Gtk::manage(new OverlayHost());
    window.add(*host);
  }

  void TearDown() override {
    // The page goes first: its downloads stop before the workers and the database go.
    if (page) host->remove();
    page.reset();
    window.remove();
  }

  void add(const std::vector<std::string>& names, const Reply& reply) {
    auto downloads = database.downloads();
    for (const auto& name : names) {
      service.on("GET", "/vid/" + name, reply);
      db::Download d;
      d.id = name;
      d.title = name;
      d.url = service.url("/vid/" + name);
      d.image = (dir / "thumb.jpg").string();
      d.durationSecond = 200;
      database.write([&] { downloads.put(d); });
    }
  }

  DownloadPage& open() {
    DownloadPageServices services;
    services.database = database;
    services.workers = &workers;
    services.downloadFolder = dir / "downloads";
    services.chooseSavePath = [this](std::string suggested) -> async::Task<std::optional<fs::path>> {
      co_return dir / "chosen" / suggested;
    };
    services.print = [this](const std::string& line) { printed.push_back(line); };
    services.pictures = pictures;
    // The theme in use when the page reads it: `shown` may change while the page is open.
    page = std::make_unique<DownloadPage>([this]() -> const ulo::ThemeData& { return shown->themeData(); }, services);
    host->add(*page);
    window.show_all();
    return *page;
  }

  bool waitFor(const std::function<bool()>& done) { return murmel::testing::runUntil(done); }
  // Whether the record's row is built and in `state`.
  bool rowIs(const std::string& id, DownloadRowState state) {
    DownloadItem* item = page->item(id);
    return item != nullptr && item->state() == state;
  }
  bool stored(const std::string& id) { return database.downloads().get(id).has_value(); }
  std::size_t requestsFor(const std::string& path) {
    std::size_t n = 0;
    for (const auto& r : service.requests()) n += r.path == path ? 1 : 0;
    return n;
  }

  murmel::testing::TempDir dir{"murmel-download-gui"};
  testing::FakeService service;
  db::LocalDatabase database = db::openLocalDatabase(dir.path());
  async::WorkerPool workers{3};
  BrindleTheme light{freshSkyThemeData(), true, 0, "", ""};
  const BrindleTheme* shown = &light;
  BrindleThemeCssProvider css;
  Gtk::Window window;
  OverlayHost* host = nullptr;
  std::unique_ptr<DownloadPage> page;
  std::vector<std::string> printed;
  std::shared_ptr<ulo::ImageLoader> pictures;
};

TEST_F(DownloadPageGui, ShowsEachRowsStateWithTheFailureBanner) {
  add({"long.mp4"}, Reply::media(std::string(200'000, 'v')));
  add({"gone.mp4"}, Reply::code(404));
  add({"slow.mp4"}, Reply::held(Reply::media("x")));
  DownloadPage& downloadPage = open();
  EXPECT_EQ(downloadPage.list().get_name(), "download_listView");
  ASSERT_TRUE(waitFor([&] { return downloadPage.itemCount() == 3; }));
  ASSERT_TRUE(waitFor([&] {
    return rowIs("long.mp4", DownloadRowState::downloaded) &&
           rowIs("gone.mp4", DownloadRowState::failed);
  }));
  EXPECT_EQ(downloadPage.item("gone.mp4")->status(), "Failed to download");
  ASSERT_TRUE(downloadPage.bannerText());
  EXPECT_EQ(downloadPage.bannerText()->rfind("HTTP 404", 0), 0u) << "the error's text alone: " << *downloadPage.bannerText();
  // The banner is the error's text and a close button: no icon of its own.
  std::vector<std::string> bannerParts;
  for (Gtk::Widget* child : downloadPage.banner().get_children()) {
    if (!child->get_visible()) continue;
    bannerParts.push_back(dynamic_cast<Gtk::Label*>(child) ? "text" : dynamic_cast<Gtk::Button*>(child) ? "close" : "other");
  }
  EXPECT_EQ(bannerParts, (std::vector<std::string>{"text", "close"}));
  EXPECT_EQ(database.downloads().get("long.mp4")->status, db::DownloadStatus::downloaded);
  EXPECT_EQ(database.downloads().get("gone.mp4")->status, db::DownloadStatus::init);
  EXPECT_FALSE(fs::exists(dir / "downloads" / "gone.mp4"));
  EXPECT_EQ(fs::file_size(dir / "downloads" / "long.mp4"), 200'000u);
  screenshot(window, "download-page-light");
  css.apply(BrindleTheme(darkOceanThemeData(), true, 0, "", ""));
  screenshot(window, "download-page-dark");
  css.apply(light);
}

// A file of the record's name that the record never finished (the user's own) stays as it is and the
// medium comes under a free name; rows show the name the file has, not the record's raw title.
TEST_F(DownloadPageGui, AnExistingFileIsKeptAndTheMediumTakesAFreeNameThatTheRowShows) {
  std::ofstream(dir / "downloads" / "clip.mp4") << "the user's own video";
  add({"clip.mp4"}, Reply::media(std::string(1000, 'v')));
  add({"odd.mp4"}, Reply::media("odd"));
  auto downloads = database.downloads();
  auto odd = *downloads.get("odd.mp4");
  odd.title = "../../.odd\nname.mp4";
  database.write([&] { downloads.put(odd); });

  DownloadPage& downloadPage = open();
  ASSERT_TRUE(waitFor([&] {
    return rowIs("clip.mp4", DownloadRowState::downloaded) && rowIs("odd.mp4", DownloadRowState::downloaded);
  }));
  EXPECT_EQ(requestsFor("/vid/clip.mp4"), 1u) << "the medium is fetched, not taken for the file that was there";
  std::ifstream mine(dir / "downloads" / "clip.mp4");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine), {}), "the user's own video");
  EXPECT_EQ(fs::file_size(dir / "downloads" / "clip (2).mp4"), 1000u);
  EXPECT_EQ(database.downloads().get("clip.mp4")->title, "clip (2).mp4");
  EXPECT_TRUE(findLabel(*downloadPage.item("clip.mp4"), "clip (2).mp4"));
  const std::string safe = safeFileName("../../.odd\nname.mp4");
  EXPECT_TRUE(fs::exists(dir / "downloads" / safe));
  EXPECT_TRUE(findLabel(*downloadPage.item("odd.mp4"), safe)) << safe;
}

TEST_F(DownloadPageGui, ASwipeTowardsTheStartAsksBeforeDeleting) {
  add({"a.mp4", "b.mp4"}, Reply::media("abc"));
  DownloadPage& downloadPage = open();
  ASSERT_TRUE(waitFor([&] {
    return downloadPage.itemCount() == 2 && rowIs("a.mp4", DownloadRowState::downloaded) &&
           rowIs("b.mp4", DownloadRowState::downloaded);
  }));
  DownloadItem* a = downloadPage.item("a.mp4");
  ulo::SwipeToDismiss& swipe = a->swipe();
  // The row gets its width at the next allocation after it is built.
  ASSERT_TRUE(waitFor([&] { return swipe.get_allocated_width() > 100; })) << swipe.get_allocated_width();
  const double width = swipe.get_allocated_width();

  // Short of 40 %, or towards the end side, or more down than sideways: the row comes back, nothing asks.
  for (const auto& [dx, dy] : std::vector<std::pair<double, double>>{{-0.4 * width, 0}, {0.6 * width, 0}, {-30, 60}}) {
    swipe.dragBegin();
    swipe.dragUpdate(dx, dy);
    swipe.dragEnd();
    ASSERT_TRUE(waitFor([&] { return swipe.offset() == 0; })) << dx;
    EXPECT_EQ(host->dialogCount(), 0u) << dx;
  }

  // Part way, the delete icon shows at the end side.
  swipe.dragBegin();
  swipe.dragUpdate(-0.3 * width, 4);
  EXPECT_DOUBLE_EQ(swipe.offset(), -0.3 * width);
  screenshot(window, "download-page-swipe-light");

  swipe.dragUpdate(-0.6 * width, 4);
  swipe.dragEnd();
  ASSERT_TRUE(waitFor([&] { return host->dialogCount() == 1u; }));
  EXPECT_TRUE(swipe.swipedOut());
  ASSERT_NE(buttonNamed(*host, "Cancel"), nullptr);
  pointerClick(*buttonNamed(*host, "Cancel"));
  ASSERT_TRUE(waitFor([&] { return host->dialogCount() == 0u && swipe.offset() == 0; }));
  murmel::testing::runUntilIdle();
  EXPECT_FALSE(swipe.swipedOut());
  EXPECT_TRUE(stored("a.mp4")) << "cancelled: nothing changes";
  EXPECT_TRUE(fs::exists(a->target()));

  swipe.dragBegin();
  swipe.dragUpdate(-0.7 * width, 0);
  swipe.dragEnd();
  ASSERT_TRUE(waitFor([&] { return host->dialogCount() == 1u; }));
  const fs::path file = a->target();
  ASSERT_NE(buttonNamed(*host, "Delete"), nullptr);
  pointerClick(*buttonNamed(*host, "Delete"));
  ASSERT_TRUE(waitFor([&] { return downloadPage.itemCount() == 1; }));
  EXPECT_FALSE(stored("a.mp4"));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(downloadPage.item("a.mp4"), nullptr);
  ASSERT_NE(downloadPage.item("b.mp4"), nullptr);
  EXPECT_EQ(downloadPage.item("b.mp4")->state(), DownloadRowState::downloaded);
  EXPECT_TRUE(stored("b.mp4"));
}

// Pixels of `drawn` right of `left` within 40 of `colour` in each channel.
int pixelsNear(const Cairo::RefPtr<Cairo::ImageSurface>& drawn, int left, ulo::Color colour) {
  int n = 0;
  for (int y = 0; y < drawn->get_height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(drawn->get_data() + y * drawn->get_stride());
    for (int x = left; x < drawn->get_width(); ++x) {
      const int r = static_cast<int>((row[x] >> 16) & 0xff), g = static_cast<int>((row[x] >> 8) & 0xff),
                b = static_cast<int>(row[x] & 0xff);
      n += std::abs(r - colour.red()) < 40 && std::abs(g - colour.green()) < 40 && std::abs(b - colour.blue()) < 40;
    }
  }
  return n;
}

// The delete icon a swipe uncovers is drawn in the primary colour of the theme in use, also after a change
// of theme while the row is open.
TEST_F(DownloadPageGui, TheSwipesIconTakesThePrimaryColourOfTheThemeInUse) {
  add({"a.mp4"}, Reply::media("abc"));
  DownloadPage& downloadPage = open();
  ASSERT_TRUE(waitFor([&] { return rowIs("a.mp4", DownloadRowState::downloaded); }));
  ulo::SwipeToDismiss& swipe = downloadPage.item("a.mp4")->swipe();
  ASSERT_TRUE(waitFor([&] { return swipe.get_allocated_width() > 100; }));
  swipe.dragBegin();
  swipe.dragUpdate(-0.3 * swipe.get_allocated_width(), 0);
  // Where the row moved away from: the icon alone (the row's own controls keep the window's sheet).
  const int uncovered = static_cast<int>(0.7 * swipe.get_allocated_width()) + 1;
  const auto drawn = [&] {
    murmel::testing::gtk::waitForPaint(window);
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, swipe.get_allocated_width(), swipe.get_allocated_height());
    auto cr = Cairo::Context::create(surface);
    cr->set_source_rgb(1, 1, 1);
    cr->paint();
    gtk_widget_draw(GTK_WIDGET(swipe.gobj()), cr->cobj());
    surface->flush();
    return surface;
  };
  const ulo::Color before = light.themeData().colorScheme.primary;
  ASSERT_GT(pixelsNear(drawn(), uncovered, before), 20) << "the icon in the light theme's primary colour";

  const BrindleTheme ember(freshSkyThemeData().copyWith({.name = std::string("Ember"), .primaryColor = 0xFFE0400A}),
                           false, 0, "", "");
  shown = &ember;
  const auto now = drawn();
  EXPECT_GT(pixelsNear(now, uncovered, ember.themeData().colorScheme.primary), 20) << "the new primary colour";
  EXPECT_EQ(pixelsNear(now, uncovered, before), 0) << "none of the old one";
  swipe.dragEnd();
  ASSERT_TRUE(waitFor([&] { return host->dialogCount() == 0u && swipe.offset() == 0; }));
  shown = &light;
}

// The swipe's keys ask as the swipe does (Delete, the Menu key, Shift+F10); a right click opens no menu of
// its own and asks nothing. Each case cancels, and the last deletes.
TEST_F(DownloadPageGui, TheSwipesKeysAskAndNoMenuOpens) {
  add({"a.mp4", "b.mp4"}, Reply::media("abc"));
  DownloadPage& downloadPage = open();
  ASSERT_TRUE(waitFor([&] { return rowIs("a.mp4", DownloadRowState::downloaded) && rowIs("b.mp4", DownloadRowState::downloaded); }));
  waitForPaint(window);
  DownloadItem* b = downloadPage.item("b.mp4");
  struct Case {
    const char* name;
    std::function<void()> act;
    bool asks;
  };
  const std::vector<Case> cases = {
      {"Delete", [&] { pressKey(window, GDK_KEY_Delete); }, true},
      {"Menu key", [&] { pressKey(window, GDK_KEY_Menu); }, true},
      {"Shift+F10", [&] { pressKey(window, GDK_KEY_F10, GDK_SHIFT_MASK); }, true},
      {"right click", [&] { rightClick(b->card()); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    b->card().grab_focus();
    c.act();
    murmel::testing::runUntilIdle();
    EXPECT_EQ(ulo::openUloMenu(window), nullptr) << "a menu no page gives";
    if (!c.asks) {
      EXPECT_EQ(host->dialogCount(), 0u);
      continue;
    }
    ASSERT_TRUE(waitFor([&] { return host->dialogCount() == 1u; }));
    ASSERT_NE(buttonNamed(*host, "Cancel"), nullptr);
    pointerClick(*buttonNamed(*host, "Cancel"));
    ASSERT_TRUE(waitFor([&] { return host->dialogCount() == 0u; }));
    EXPECT_TRUE(stored("b.mp4"));
  }
  b->card().grab_focus();
  pressKey(window, GDK_KEY_Menu);
  ASSERT_TRUE(waitFor([&] { return host->dialogCount() == 1u; }));
  pointerClick(*buttonNamed(*host, "Delete"));
  ASSERT_TRUE(waitFor([&] { return downloadPage.itemCount() == 1; }));
  EXPECT_FALSE(stored("b.mp4"));
  EXPECT_TRUE(stored("a.mp4"));
}

// Each save asked the desktop's chooser, whose answer handler held the chooser itself: one leaked per save.
TEST_F(DownloadPageGui, TheSaveChooserIsLetGoOnceItAnswers) {
  auto chooser = Gtk::FileChooserNative::create("Save File", Gtk::FILE_CHOOSER_ACTION_SAVE);
  bool freed = false;
  g_object_weak_ref(
      G_OBJECT(chooser->gobj()), +[](gpointer flag, GObject*) { *static_cast<bool*>(flag) = true; }, &freed);
  std::optional<async::Outcome<std::optional<fs::path>>> answer;
  GtkNativeDialog* shown = GTK_NATIVE_DIALOG(chooser->gobj());
  async::start(awaitChosenFile(std::move(chooser)),
               [&answer](async::Outcome<std::optional<fs::path>> outcome) { answer = std::move(outcome); });
  ASSERT_TRUE(waitFor([&] { return freed || gtk_native_dialog_get_visible(shown); })) << "no chooser shown";
  ASSERT_FALSE(freed);
  // The person cancels (as the dialog, GTK's own or the portal's, reports it).
  g_signal_emit_by_name(shown, "response", GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
  ASSERT_TRUE(answer->ok());
  EXPECT_EQ(answer->value(), std::nullopt);
  EXPECT_TRUE(waitFor([&] { return freed; })) << "the chooser outlived its answer";
}

// Saving a downloaded video copied it on the window's thread after the chooser answered: a long video
// held the window for the whole copy.
TEST_F(DownloadPageGui, ASaveCopiesOnTheWorkersWhileTheWindowGoesOn) {
  const std::string video(3 * 1024 * 1024, 'v');
  add({"long.mp4"}, Reply::media(video));
  fs::create_directory(dir / "chosen");
  DownloadPage& downloadPage = open();
  ASSERT_TRUE(waitFor([&] { return rowIs("long.mp4", DownloadRowState::downloaded); }));
  // Every worker busy until released.
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  for (int i = 0; i < 3; ++i) workers.post(std::weak_ptr<void>(), [gate] { gate.wait(); return 0; }, [](int) {});

  downloadPage.item("long.mp4")->act();
  ASSERT_TRUE(waitFor([&] { return buttonNamed(*host, "Save") != nullptr; }));
  pointerClick(*buttonNamed(*host, "Save"));
  bool turned = false;
  Glib::signal_idle().connect_once([&turned] { turned = true; });
  murmel::testing::runUntilIdle();
  EXPECT_TRUE(turned) << "the window goes on";
  EXPECT_TRUE(printed.empty()) << "nothing was copied on the window's thread";
  EXPECT_FALSE(fs::exists(dir / "chosen" / "long.mp4"));

  release.set_value();
  ASSERT_TRUE(waitFor([&] { return !printed.empty(); }));
  EXPECT_EQ(printed, (std::vector<std::string>{"File saved successfully."}));
  std::ifstream saved(dir / "chosen" / "long.mp4", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), video);
  EXPECT_EQ(fs::file_size(dir / "downloads" / "long.mp4"), video.size()) << "the download stays";
}

// The save dialog suggests the name the file has in the folder, not the record's title as it came: a
// right-to-left override in it would show "clip\u202E4pm.exe" as "clipexe.mp4".
TEST_F(DownloadPageGui, TheSaveSuggestsTheFilesOwnName) {
  add({"clip.mp4"}, Reply::media("abc"));
  auto downloads = database.downloads();
  auto clip = *downloads.get("clip.mp4");
  clip.title = "clip\u202E4pm.exe";
  database.write([&] { downloads.put(clip); });
  fs::create_directory(dir / "chosen");
  DownloadPage& downloadPage = open();
  ASSERT_TRUE(waitFor([&] { return rowIs("clip.mp4", DownloadRowState::downloaded); }));
  downloadPage.item("clip.mp4")->act();
  ASSERT_TRUE(waitFor([&] { return buttonNamed(*host, "Save") != nullptr; }));
  pointerClick(*buttonNamed(*host, "Save"));
  ASSERT_TRUE(waitFor([&] { return !printed.empty(); }));
  EXPECT_EQ(printed, (std::vector<std::string>{"File saved successfully."}));
  EXPECT_TRUE(fs::exists(dir / "chosen" / "clip4pm.exe"));
  EXPECT_TRUE(fs::exists(dir / "downloads" / "clip4pm.exe"));
}

// A record's download is handed to the workers when its row is made: rows out of view wait, and a row made
// again hands it over again (a download that failed goes again; a file already there is done at once).
TEST_F(DownloadPageGui, EachRowMadeHandsItsDownloadToTheWorkers) {
  std::vector<std::string> names;
  for (int i = 0; i < 60; ++i) names.push_back("clip" + std::to_string(100 + i) + ".mp4");
  add(names, Reply::media("abc"));
  // The list shows the records in the database's key order: the first fails once.
  const auto stored = database.downloads().where().findAll();
  ASSERT_EQ(stored.size(), 60u);
  const std::string first = stored.front().id, second = stored[1].id, last = stored.back().id;
  service.enqueue("GET", "/vid/" + first, Reply::code(503));
  DownloadPage& downloadPage = open();
  ASSERT_TRUE(waitFor([&] { return downloadPage.itemCount() == 60; }));
  downloadPage.list().layoutNow();
  EXPECT_LT(downloadPage.list().builtCount(), 60u);
  auto* top = dynamic_cast<DownloadItem*>(downloadPage.list().itemWidget(0));
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(top->id(), first);
  ASSERT_TRUE(waitFor([&] { return rowIs(first, DownloadRowState::failed); }));
  ASSERT_TRUE(waitFor([&] { return rowIs(second, DownloadRowState::downloaded); }));
  murmel::testing::runUntilIdle();
  EXPECT_EQ(requestsFor("/vid/" + last), 0u) << "a row not made yet asks for nothing";
  EXPECT_FALSE(fs::exists(dir / "downloads" / last));

  downloadPage.list().scrollToIndex(59);
  ASSERT_TRUE(waitFor([&] { return downloadPage.item(first) == nullptr; })) << "the top row is freed";
  ASSERT_TRUE(waitFor([&] { return rowIs(last, DownloadRowState::downloaded); }));
  EXPECT_TRUE(fs::exists(dir / "downloads" / last));

  downloadPage.list().scrollToIndex(0);
  ASSERT_TRUE(waitFor([&] { return downloadPage.item(first) != nullptr; }));
  ASSERT_TRUE(waitFor([&] { return rowIs(first, DownloadRowState::downloaded); }))
      << "made again, the failed row went again by itself";
  EXPECT_EQ(requestsFor("/vid/" + first), 2u);
  ASSERT_TRUE(waitFor([&] { return rowIs(second, DownloadRowState::downloaded); }));
  EXPECT_EQ(downloadPage.item(second)->status(), "Downloaded");
  murmel::testing::runUntilIdle();
  EXPECT_EQ(requestsFor("/vid/" + second), 1u) << "the file there already is the download";
  EXPECT_EQ(fs::file_size(dir / "downloads" / second), 3u);
  EXPECT_EQ(fs::file_size(dir / "downloads" / first), 3u);
}

// A download under way with a known fraction shows a grey ring 12 high, filled clockwise from the top to
// the fraction over the whole ring in grey at 20 %, in the light and the dark theme.
TEST_F(DownloadPageGui, DownloadingShowsARingFilledToTheFraction) {
  // Half of it arrived before (the part file); the rest is asked for and does not come.
  std::ofstream(dir / "downloads" / "half.mp4.part", std::ios::binary) << std::string(200'000, 'v');
  Reply rest = Reply::stalled(std::string(200'000, 'v'), 0);
  rest.status = 206;
  add({"half.mp4"}, rest);
  DownloadPage& downloadPage = open();
  ASSERT_TRUE(waitFor([&] {
    DownloadItem* item = downloadPage.item("half.mp4");
    return item != nullptr && item->status() == "Downloading 50%";
  }));
  DownloadItem& item = *downloadPage.item("half.mp4");
  EXPECT_EQ(find<Gtk::LevelBar>(item, [](Gtk::LevelBar& bar) { return bar.get_mapped(); }), nullptr);
  Gtk::Widget* ring = find<Gtk::Widget>(item, [](Gtk::Widget& w) { return w.get_name() == "download-progress-ring"; });
  ASSERT_NE(ring, nullptr);
  ASSERT_TRUE(ring->get_mapped());
  waitForPaint(window);
  EXPECT_EQ(ring->get_allocated_height(), 12);
  EXPECT_EQ(ring->get_allocated_width(), 12);
  const auto rgb = [](const Cairo::RefPtr<Cairo::ImageSurface>& s, int x, int y) {
    const unsigned char* p = s->get_data() + y * s->get_stride() + x * 4;
    return std::array<int, 3>{p[2], p[1], p[0]};
  };
  const auto near = [](std::array<int, 3> a, std::array<double, 3> b) {
    for (int i = 0; i < 3; ++i) {
      if (std::abs(a[i] - b[i]) > 14) return false;
    }
    return true;
  };
  const std::array<double, 3> grey{0x9E, 0x9E, 0x9E};
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    if (dark) css.apply(BrindleTheme(darkOceanThemeData(), true, 0, "", ""));
    waitForPaint(window);
    const auto surface = drawToPng(window, std::string("download-ring-") + (dark ? "dark.png" : "light.png"));
    int x = 0, y = 0;
    ASSERT_TRUE(ring->translate_coordinates(window, 0, 0, x, y));
    const auto background = rgb(surface, x + 6, y + 6);  // the ring's hole
    const std::array<double, 3> faint{background[0] * 0.8 + grey[0] * 0.2, background[1] * 0.8 + grey[1] * 0.2,
                                      background[2] * 0.8 + grey[2] * 0.2};
    // Half filled: the right of the ring (at three o'clock) in grey, the left (nine o'clock) faint.
    EXPECT_TRUE(near(rgb(surface, x + 10, y + 5), grey));
    EXPECT_TRUE(near(rgb(surface, x + 1, y + 5), faint));
    EXPECT_FALSE(near(rgb(surface, x + 1, y + 5), grey));
  }
  css.apply(light);
}

// Without records the page shows its empty list under the title, and no words of its own.
TEST_F(DownloadPageGui, WithoutRecordsTheListIsEmpty) {
  DownloadPage& downloadPage = open();
  murmel::testing::runUntilIdle();
  EXPECT_EQ(downloadPage.itemCount(), 0u);
  EXPECT_TRUE(downloadPage.list().get_mapped());
  std::vector<std::string> texts;
  find<Gtk::Label>(downloadPage, [&](Gtk::Label& label) {
    if (label.get_mapped() && !label.get_text().empty()) texts.push_back(label.get_text());
    return false;
  });
  EXPECT_EQ(texts, std::vector<std::string>{S::current().downloadManager()});
  screenshot(window, "download-page-empty-light");
  css.apply(BrindleTheme(darkOceanThemeData(), true, 0, "", ""));
  screenshot(window, "download-page-empty-dark");
  css.apply(light);
}


// A preview is a picture from outside (the medium's thumbnail, fetched, or a file): it goes through the one
// bounded decoder. An SVG with one large blur (which took 29 s and 1.73 GB to draw when the page opened),
// a picture cut short and one past the pixel bound each leave the plain box, from a file and from the
// network alike; a whole picture shows, decoded at the size of its box.
TEST_F(DownloadPageGui, APreviewThatIsNoSafePictureLeavesThePlainBox) {
  const std::string blur = ulo::test::blurSvg();
  const std::string whole = ulo::test::gradientPng(1600, 1200);
  const std::map<std::string, std::string> files = {
      {"blur.svg", blur},
      {"cut.png", whole.substr(0, whole.size() - 12)},  // every row, but no end
      {"huge.png", ulo::test::png({.width = 8000, .height = 7000, .colourType = PNG_COLOR_TYPE_GRAY, .depth = 1})},
      {"whole.png", whole},
  };
  for (const auto& [name, bytes] : files) std::ofstream(dir / name, std::ios::binary) << bytes;
  service.on("GET", "/pic/blur.svg", Reply::media(blur, "image/svg+xml"));
  service.on("GET", "/pic/whole.png", Reply::media(whole, "image/png"));
  ulo::ImageLoader::Options options;
  options.cacheFolder = dir / "pictures";
  options.localService = service.url();
  pictures = std::make_shared<ulo::ImageLoader>(std::move(options));
  const std::map<std::string, std::string> previews = {
      {"blur-file.mp4", (dir / "blur.svg").string()}, {"cut-file.mp4", (dir / "cut.png").string()},
      {"huge-file.mp4", "file://" + (dir / "huge.png").string()}, {"whole-file.mp4", (dir / "whole.png").string()},
      {"blur-net.mp4", service.url("/pic/blur.svg")}, {"whole-net.mp4", service.url("/pic/whole.png")},
  };
  add({"blur-file.mp4", "cut-file.mp4", "huge-file.mp4", "whole-file.mp4", "blur-net.mp4", "whole-net.mp4"},
      Reply::media("v"));
  auto downloads = database.downloads();
  for (const auto& [id, preview] : previews) {
    auto record = *downloads.get(id);
    record.image = preview;
    database.write([&] { downloads.put(record); });
  }
  window.set_default_size(720, 760);
  DownloadPage& downloadPage = open();
  const auto previewOf = [&](const std::string& id) -> CoverPicture* {
    DownloadItem* item = downloadPage.item(id);
    return item == nullptr ? nullptr : find<CoverPicture>(*item, [](CoverPicture&) { return true; });
  };
  ASSERT_TRUE(waitFor([&] {
    for (const auto& entry : previews) {
      const CoverPicture* preview = previewOf(entry.first);
      if (preview == nullptr || preview->state() == CoverPicture::State::loading) return false;
    }
    return true;
  }));
  for (const auto& [id, preview] : previews) {
    const CoverPicture& picture = *previewOf(id);
    if (id.starts_with("whole")) {
      ASSERT_EQ(picture.state(), CoverPicture::State::shown) << id;
      // Decoded for its 64 x 64 box (at the screen's scale), not at 1,600 x 1,200.
      EXPECT_LE(picture.picture()->get_height(), picture.get_allocated_height() * picture.get_scale_factor()) << id;
    } else {
      EXPECT_EQ(picture.state(), CoverPicture::State::refused) << id;
      EXPECT_FALSE(picture.picture()) << id << " was drawn";
    }
  }
  EXPECT_EQ(pictures->disk()->read(service.url("/pic/blur.svg")), std::nullopt) << "a refused picture is not kept";
  screenshot(window, "download-page-previews-light");
  css.apply(BrindleTheme(darkOceanThemeData(), true, 0, "", ""));
  screenshot(window, "download-page-previews-dark");
  css.apply(light);
}

}  // namespace
}  // namespace murmel
