// The live page on the fake service, in the light and the dark theme: the cards of a fleet line, a
// space playing in the floating player over the home page (its card showing pause), a broadcast in the
// video pop-up, an item whose stream address is not https saying so on its card, and refusals that show
// only the page's own words. Pictures:
// test-artifacts/live-*.png.

#include <boost/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>

#include "murmel/l10n/s.h"
#include "murmel/live/live_page.h"
#include "murmel/live_audio/live_audio_player.h"
#include "murmel/testing/fake_clock.h"
#include "murmel/testing/pointer.h"
#include "murmel/testing/test_video.h"
#include "murmel/theme/default_themes.h"
#include "plugins/media_engine.h"
#include "users_screens.h"

namespace murmel::live {
namespace {

using namespace users_test;

const char* kOperations = R"({"UsersByRestIds": {"queryId": "qUsers", "variables": {}}, "AudioSpaceById": {"queryId": "qSpace", "variables": {}}})";
const std::string kStatusPath = "/i/api/1.1/live_video_stream/status/";

std::string fleetLine() {
  auto space = [](const std::string& id, const std::string& title, std::int64_t host, std::int64_t listening) {
    boost::json::object s{{"broadcast_id", id}, {"state", "Running"}, {"creator_twitter_user_id", host},
                          {"total_participating", listening}};
    if (!title.empty()) s["title"] = title;
    return boost::json::object{{"participants_str", {std::to_string(host)}}, {"live_content", {{"audiospace", s}}}};
  };
  boost::json::array threads{
      space("1OwxW", "GTK office hours: what lands in 4.20", 201, 42),
      {{"participants_str", {"101"}},
       {"live_content", {{"livevideo", {{"user_display_name", "Ada"}, {"media_key", "28_1"}, {"state", "RUNNING"},
                                        {"twitter_id", "101"}, {"n_total_watching", 1234}}}}}},
      space("1Plain", "", 301, 7),
  };
  return boost::json::serialize(boost::json::object{{"threads", threads}});
}

std::string hosts() {
  boost::json::array users;
  for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{{"101", "Ada Lovelace"}, {"201", "GNOME"}}) {
    users.push_back(boost::json::object{{"result", {{"__typename", "User"}, {"id", "VXNlcjo" + id}, {"rest_id", id},
                                 {"legacy", {{"name", name}, {"screen_name", "u" + id},
                                             {"profile_image_url_https", "https://pbs.twimg.com/profile_images/" + id + "/a_normal.jpg"}}}}}});
  }
  return boost::json::serialize(boost::json::object{{"data", {{"users", users}}}});
}

class LiveScreens : public UsersScreens {
 protected:
  static void SetUpTestSuite() {
    startAsTheProgram();
    registerLiveScreens();
  }
  LiveScreens() {
    // Long enough that a loaded machine cannot play it to its end before the test sees it play.
    testing::TestVideo longer;
    longer.seconds = 20;
    testing::makeTestVideo(dir / "clip.mp4", longer);
    std::ifstream in(dir / "clip.mp4", std::ios::binary);
    const std::string video((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    service.on("GET", "/live/broadcast.mp4", Reply::media(video));
    service.on("GET", "/live/space.mp4", Reply::media(video));
    service.on("GET", "/i/api/fleets/v1/fleetline", Reply::json(fleetLine()));
    service.on("GET", "/i/api/graphql/qUsers/UsersByRestIds", Reply::json(hosts()));
    service.on("GET", "/i/api/graphql/qSpace/AudioSpaceById",
               Reply::json(R"({"data":{"audioSpace":{"metadata":{"media_key":"28_space"}}}})"));
    stream("28_space", service.url("/live/space.mp4"));
    stream("28_1", service.url("/live/broadcast.mp4"));
    restart(kOperations, kUser, {liveAudioEngineProvider.overrideWithValue(plugins::createMpvMediaEngine())});
  }
  void stream(const std::string& key, const std::string& address) {
    service.on("GET", kStatusPath + key,
               Reply::json(boost::json::serialize(boost::json::object{{"source", {{"noRedirectPlaybackUrl", address}}}})));
  }
  // Taps `card`'s play control and waits until the stream of `key` has been asked for.
  bool tapAndAskForStream(LiveListCard& card, const std::string& key) {
    const std::size_t asked = service.requests().size();
    card.togglePlay();
    return testing::runUntil([&] {
      const auto requests = service.requests();
      return std::any_of(requests.begin() + static_cast<std::ptrdiff_t>(asked), requests.end(),
                         [&](const auto& r) { return r.path == kStatusPath + key; });
    });
  }
  // The live page under the home page's floating player, as the window holds them.
  LivePage& open() {
    auto* wrapper = Gtk::manage(new Gtk::Box());
    auto* live = dynamic_cast<LivePage*>(build("LivePage", {}));
    wrapper->pack_start(*Gtk::manage(new GlobalPlayerWrapper(*container, *live)), Gtk::PACK_EXPAND_WIDGET);
    show(wrapper);
    EXPECT_TRUE(testing::runUntil([&] { return live->card(2) != nullptr; }));
    return *live;
  }
  // The live-audio control shown with its corner at `at` over `page`, once it is on screen; null when it
  // never shows.
  GlobalPlayerWrapper* showControl(LivePage& page, PlayerPosition at) {
    container->read(playerPositionProvider.notifier()).set(at);
    container->read(playerVisibilityProvider.notifier()).set(true);
    auto* wrapper = gtk::find<GlobalPlayerWrapper>(*page.get_toplevel(), [](GlobalPlayerWrapper&) { return true; });
    if (wrapper == nullptr ||
        !testing::runUntil([&] { return wrapper->player() != nullptr && wrapper->player()->get_mapped(); })) {
      return nullptr;
    }
    return wrapper;
  }
  bool waitFor(LiveListCard& card, const std::function<bool(LiveListCard&)>& done) {
    return testing::runUntil([&] { return done(card); });
  }

  const UserData kUser{"1500000000000000042", "Ada Murmel", "ada_murmel", std::nullopt};
};

TEST_F(LiveScreens, TheCardsOfTheFleetLineAndASpacePlayingInBothThemes) {
  for (const bool dark : {false, true}) {
    useTheme(dark);
    LivePage& page = open();
    ASSERT_EQ(page.items().size(), 3u);
    EXPECT_NE(gtk::findLabel(page, "GTK office hours: what lands in 4.20 Space"), nullptr);
    EXPECT_NE(gtk::findLabel(page, "Ada Broadcast"), nullptr);
    EXPECT_NE(gtk::findLabel(page, "+1234"), nullptr);
    EXPECT_NE(gtk::findLabel(page, "Unknown host"), nullptr);  // the third host was not among the users
    shoot("live-page" + suffix(dark));

    LiveListCard& space = *page.card(0);
    space.togglePlay();
    ASSERT_TRUE(waitFor(space, [](LiveListCard& c) { return c.showsPause(); }));
    EXPECT_TRUE(container->read(playerVisibilityProvider));
    EXPECT_EQ(container->read(currentAudioUrlProvider), service.url("/live/space.mp4"));
    container->read(playerPositionProvider.notifier()).set(PlayerPosition{440, 640});
    shoot("live-space-playing" + suffix(dark));
    // Its card again stops it; the player goes.
    space.togglePlay();
    ASSERT_TRUE(waitFor(space, [](LiveListCard& c) { return !c.showsPause(); }));
    EXPECT_FALSE(container->read(playerVisibilityProvider));
    restart(kOperations, kUser, {liveAudioEngineProvider.overrideWithValue(plugins::createMpvMediaEngine())});
  }
}

// The floating control goes where it is dragged, also partly or wholly out of the window, and a corner
// stored outside the window places it there.
TEST_F(LiveScreens, TheLiveAudioControlCanLeaveTheWindowPartlyOrWholly) {
  GlobalPlayerWrapper* wrapper = showControl(open(), PlayerPosition{300, 300});
  ASSERT_NE(wrapper, nullptr);
  DraggablePlayer& player = *wrapper->player();
  const auto corner = [&] {
    int x = 0, y = 0;
    (void)player.translate_coordinates(*wrapper, 0, 0, x, y);
    return std::pair{x, y};
  };
  EXPECT_TRUE(testing::runUntil([&] { return corner() == std::pair{300, 300}; }));
  // Dragged by (-330, -330): the corner leaves the window by 30 pixels on both sides.
  gtk::pointerDrag(player, 40, 40, -290, -290);
  EXPECT_EQ(container->read(playerPositionProvider), (PlayerPosition{-30, -30}));
  EXPECT_TRUE(testing::runUntil([&] { return corner() == std::pair{-30, -30}; }))
      << corner().first << ", " << corner().second;
  container->read(playerPositionProvider.notifier()).set(PlayerPosition{-100, -100});
  EXPECT_TRUE(testing::runUntil([&] { return corner() == std::pair{-100, -100}; }))
      << corner().first << ", " << corner().second;
  container->read(playerVisibilityProvider.notifier()).set(false);
}

// A held left press on the control asks "Close Live?", as a right click does, and its release neither
// plays nor pauses; a click plays or pauses and asks nothing. "Yes" takes the control away.
TEST_F(LiveScreens, TheLiveAudioControlAsksToCloseOnAHeldPressOrARightClick) {
  useTheme(false);
  GlobalPlayerWrapper* wrapper = showControl(open(), PlayerPosition{300, 300});
  ASSERT_NE(wrapper, nullptr);
  DraggablePlayer& player = *wrapper->player();
  const auto hold = [&] {
    const auto at = gtk::detail::screenPoint(player, DraggablePlayer::kSize / 2, DraggablePlayer::kSize / 2);
    ASSERT_TRUE(at);
    ASSERT_TRUE(testing::xvfb::movePointer(at->first, at->second));
    ASSERT_TRUE(testing::xvfb::pointerButton(1, true));
    EXPECT_TRUE(testing::runUntil([&] { return host.dialogCount() == 1; })) << "the held press asks nothing";
    ASSERT_TRUE(testing::xvfb::pointerButton(1, false));
    testing::runUntilIdle();
  };
  struct Case {
    const char* name;
    std::function<void()> press;
    bool asks;
  };
  const std::vector<Case> cases = {
      {"held left press", hold, true},
      {"right click", [&] { gtk::pointerClick(player, 3); testing::runUntilIdle(); }, true},
      {"left click", [&] { gtk::pointerClick(player); testing::runUntilIdle(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool playing = container->read(isPlayingProvider);
    c.press();
    EXPECT_EQ(host.dialogCount(), c.asks ? 1u : 0u);
    if (c.asks) {
      EXPECT_NE(gtk::findLabel(host, "Close Live?"), nullptr);
      EXPECT_EQ(container->read(isPlayingProvider), playing) << "the press also played or paused";
      host.topDialog()->close();
      ASSERT_TRUE(testing::runUntil([&] { return host.dialogCount() == 0; }));
    } else {
      EXPECT_EQ(container->read(isPlayingProvider), !playing) << "the click neither played nor paused";
    }
    EXPECT_TRUE(container->read(playerVisibilityProvider));
  }
  hold();
  ASSERT_EQ(host.dialogCount(), 1u);
  auto* yes = gtk::find<Gtk::Button>(host, [](Gtk::Button& b) { return b.get_label() == "Yes"; });
  ASSERT_NE(yes, nullptr);
  gtk::pointerClick(*yes);
  EXPECT_TRUE(testing::runUntil([&] { return !container->read(playerVisibilityProvider) && wrapper->player() == nullptr; }));
  EXPECT_FALSE(container->read(isPlayingProvider));
}

// Inside its lighter inner circle the control carries a faint glyph 40 across under the play symbol: the
// circle's gradient alone changes by a level or two from one pixel to the next, the glyph's edges by far
// more. Looked at in the 40 × 40 square round the centre, beside the play symbol.
TEST_F(LiveScreens, TheLiveAudioControlCarriesAFaintGlyphInItsInnerCircle) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    useTheme(dark);
    LivePage& page = open();
    container->read(isPlayingProvider.notifier()).set(false);
    GlobalPlayerWrapper* wrapper = showControl(page, PlayerPosition{440, 300});
    ASSERT_NE(wrapper, nullptr);
    DraggablePlayer& player = *wrapper->player();
    gtk::waitForPaint(window);  // laid out, so that it draws
    const int size = DraggablePlayer::kSize;
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, size, size);
    gtk_widget_draw(GTK_WIDGET(player.gobj()), Cairo::Context::create(surface)->cobj());
    surface->flush();
    const unsigned char* data = surface->get_data();
    const int stride = surface->get_stride();
    const int c = size / 2;
    const int half = DraggablePlayer::kGlyphSize / 2;
    // The play triangle spans c - 9 .. c + 15 across and c ± 15 down; its smoothed edge a pixel more.
    const auto beside = [&](int x, int y) {
      return std::abs(x - c) < half && std::abs(y - c) < half &&
             !(x >= c - 11 && x <= c + 17 && std::abs(y - c) <= 17);
    };
    int steepest = 0;
    for (int y = c - half; y < c + half; ++y) {
      for (int x = c - half; x < c + half; ++x) {
        if (!beside(x, y)) continue;
        for (const auto& [nx, ny] : {std::pair{x + 1, y}, std::pair{x, y + 1}}) {
          if (!beside(nx, ny)) continue;
          for (int k = 0; k < 4; ++k) {
            steepest = std::max(steepest, std::abs(data[y * stride + x * 4 + k] - data[ny * stride + nx * 4 + k]));
          }
        }
      }
    }
    EXPECT_GT(steepest, 12) << "no glyph: the inner circle is a plain gradient there";
    shoot("live-audio-control" + suffix(dark));
    container->read(playerVisibilityProvider.notifier()).set(false);
    restart(kOperations, kUser, {liveAudioEngineProvider.overrideWithValue(plugins::createMpvMediaEngine())});
  }
}

// The control's circle is drawn in the primary colour of the program's theme of the moment, whatever the
// desktop's own theme says.
TEST_F(LiveScreens, TheLiveAudioControlTakesThePrimaryColourOfTheTheme) {
  LivePage& page = open();
  GlobalPlayerWrapper* wrapper = showControl(page, PlayerPosition{440, 300});
  ASSERT_NE(wrapper, nullptr);
  DraggablePlayer& player = *wrapper->player();
  struct Case {
    const char* name;
    std::int64_t primary;
    int channel;  // the strongest of blue (0), green (1), red (2) in the ring
  };
  for (const Case& c : {Case{"red", 0xFFE53935, 2}, Case{"green", 0xFF2E7D32, 1}}) {
    SCOPED_TRACE(c.name);
    BrindleThemeData data = freshSkyThemeData();
    data.primaryColor = c.primary;
    const BrindleTheme tinted(data, false, 0, "", "");
    container->read(lightThemeProvider.notifier()).set(tinted);
    container->read(darkThemeProvider.notifier()).set(tinted);
    testing::runUntilIdle();
    gtk::waitForPaint(window);
    const int size = DraggablePlayer::kSize;
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, size, size);
    gtk_widget_draw(GTK_WIDGET(player.gobj()), Cairo::Context::create(surface)->cobj());
    surface->flush();
    // In the ring between the lighter inner circle and the edge.
    const unsigned char* ring = surface->get_data() + (size / 2 - 32) * surface->get_stride() + (size / 2) * 4;
    for (int k = 0; k < 3; ++k) {
      if (k == c.channel) continue;
      EXPECT_GT(ring[c.channel], ring[k] + 40) << "channel " << k;
    }
  }
  container->read(playerVisibilityProvider.notifier()).set(false);
}

// A fleet line without threads: the list says so in the words the page has for it.
TEST_F(LiveScreens, AnEmptyFleetLineSaysNoListsExistInBothThemes) {
  service.on("GET", "/i/api/fleets/v1/fleetline", Reply::json(R"({"threads": []})"));
  for (const bool dark : {false, true}) {
    useTheme(dark);
    auto& page = show(dynamic_cast<LivePage*>(build("LivePage", {})));
    ASSERT_TRUE(testing::runUntil([&] { return gtk::findLabel(page, "no lists exist") != nullptr; }));
    EXPECT_TRUE(page.items().empty());
    shoot("live-empty" + suffix(dark));
    restart(kOperations, kUser, {liveAudioEngineProvider.overrideWithValue(plugins::createMpvMediaEngine())});
  }
}

// A fleet line the service refuses shows "error requesting live" alone (its words go to the log) with a
// retry; a stream the service refuses plays nothing and leaves its card without a word.
TEST_F(LiveScreens, RefusalsShowOnlyThePagesOwnWords) {
  for (const bool dark : {false, true}) {
    useTheme(dark);
    service.enqueue("GET", "/i/api/fleets/v1/fleetline", Reply::errors(88, "Rate limit exceeded", 429));
    auto* live = dynamic_cast<LivePage*>(build("LivePage", {}));
    show(live);
    ASSERT_TRUE(testing::runUntil([&] { return gtk::findLabel(*live, "error requesting live") != nullptr; }));
    EXPECT_EQ(gtk::findLabel(*live, "error requesting live\nRate limit exceeded"), nullptr);
    auto* retry = gtk::findButton(*live, "retry");
    ASSERT_NE(retry, nullptr);
    shoot("live-error" + suffix(dark));
    gtk::pointerClick(*retry);
    ASSERT_TRUE(testing::runUntil([&] { return live->card(0) != nullptr; }));

    service.on("GET", kStatusPath + "28_space", Reply::code(500));
    LiveListCard& space = *live->card(0);
    ASSERT_TRUE(tapAndAskForStream(space, "28_space"));
    testing::runUntilIdle();
    EXPECT_FALSE(space.showsPause());
    EXPECT_FALSE(container->read(playerVisibilityProvider));
    shoot("live-stream-refused" + suffix(dark));
    restart(kOperations, kUser, {liveAudioEngineProvider.overrideWithValue(plugins::createMpvMediaEngine())});
  }
}

// Whether `widget` is one of the engine's own controls over the video (or inside them).
bool amongEngineControls(Gtk::Widget& widget) {
  for (Gtk::Widget* up = &widget; up != nullptr; up = up->get_parent()) {
    if (dynamic_cast<EngineVideoControls*>(up) != nullptr) return true;
  }
  return false;
}

// The texts shown under `root`, those of the engine's controls (`engine`) or the others.
std::vector<std::string> wordsOf(Gtk::Widget& root, bool engine) {
  std::vector<std::string> out;
  gtk::find<Gtk::Label>(root, [&](Gtk::Label& l) {
    if (l.get_mapped() && !l.get_text().empty() && amongEngineControls(l) == engine) out.push_back(l.get_text());
    return false;
  });
  return out;
}

// A button's background and text colour: no backdrop, white.
void expectWhiteWithoutBackdrop(Gtk::Button& b) {
  auto style = b.get_style_context();
  GdkRGBA* back = nullptr;
  gtk_style_context_get(style->gobj(), static_cast<GtkStateFlags>(style->get_state()), "background-color", &back,
                        nullptr);
  EXPECT_TRUE(back != nullptr && back->alpha == 0.0) << "a backdrop behind the button";
  if (back != nullptr) gdk_rgba_free(back);
  EXPECT_EQ(style->get_color(style->get_state()).to_string(), "rgb(255,255,255)");
}

// The pop-up and the cards add no words of their own: outside the engine's controls the broadcast's frame has
// no status text and no spinner while it connects or when its stream fails (the controls show the position
// alone), and a card whose item has nothing to play, or an address that is not one of the service's, stays as
// it was (not marked as playing, no player, no sentence).
TEST_F(LiveScreens, ThePopupAndTheCardsSayNothingOfTheirOwn) {
  useTheme(false);
  LivePage& page = open();
  // The hosts' pictures first: waiting for them in the screenshot below gave a loaded machine time to play the
  // whole broadcast before the test looked for its picture.
  ASSERT_TRUE(waitForPictures());
  const auto words = [](Gtk::Widget& root) { return wordsOf(root, false); };
  const auto spinning = [](Gtk::Widget& root) {
    return gtk::find<Gtk::Spinner>(root, [](Gtk::Spinner& s) { return s.get_mapped() && !amongEngineControls(s); }) !=
           nullptr;
  };
  LiveListCard& broadcast = *page.card(1);
  struct Popup {
    const char* name;
    std::function<void()> serve;
    std::function<bool(VideoPopup&)> reached;
  };
  const std::vector<Popup> popups = {
      {"connecting", [] {}, [](VideoPopup&) { return true; }},
      {"failed", [&] { service.on("GET", "/live/broadcast.mp4", Reply::code(404)); },
       [](VideoPopup& p) { return !p.error().empty(); }},
  };
  for (const auto& c : popups) {
    SCOPED_TRACE(c.name);
    c.serve();
    broadcast.togglePlay();
    ASSERT_TRUE(testing::runUntil([&] { return host.dialogCount() == 1; }));
    auto* popup = gtk::find<VideoPopup>(host, [](VideoPopup&) { return true; });
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->address(), service.url("/live/broadcast.mp4"));
    ASSERT_TRUE(testing::runUntil([&] { return c.reached(*popup); }));
    testing::runUntilIdle();
    EXPECT_EQ(words(*popup), std::vector<std::string>{});
    EXPECT_FALSE(spinning(*popup));
    // The engine's controls say only where the video is.
    const auto engineWords = wordsOf(*popup, true);
    ASSERT_EQ(engineWords.size(), 1u);
    EXPECT_TRUE(std::regex_match(engineWords.front(), std::regex(R"(\d{2}:\d{2} / \d{2}:\d{2})"))) << engineWords.front();
    shoot(std::string("live-broadcast-popup-") + c.name + "-light.png");
    // White icon buttons on the video itself, with nothing behind them: the four under the picture and the
    // engine's own.
    std::size_t buttons = 0;
    gtk::find<Gtk::Button>(*popup, [&](Gtk::Button& b) {
      SCOPED_TRACE(b.get_accessible() ? std::string(b.get_accessible()->get_name()) : std::string());
      expectWhiteWithoutBackdrop(b);
      if (!amongEngineControls(b)) ++buttons;
      return false;
    });
    EXPECT_EQ(buttons, 4u);
    popup->close();
    ASSERT_TRUE(testing::runUntil([&] { return host.dialogCount() == 0; }));
    EXPECT_FALSE(broadcast.showsPause());  // closing the pop-up clears the record
  }

  LiveListCard& space = *page.card(0);
  const auto before = words(space);
  struct Card {
    const char* name;
    std::string address;
  };
  for (const Card& c : {Card{"insecure", "http://prod-fastly.pscp.tv/space.m3u8"}, Card{"no address", ""}}) {
    SCOPED_TRACE(c.name);
    stream("28_space", c.address);
    ASSERT_TRUE(tapAndAskForStream(space, "28_space"));
    testing::runUntilIdle();
    EXPECT_EQ(words(space), before);
    EXPECT_FALSE(space.showsPause());
    EXPECT_FALSE(container->read(playerVisibilityProvider));
  }
  shoot("live-insecure-stream-light.png");
}

// The engine's controls over the broadcast, as a person meets them: hidden when the pop-up opens, shown by
// the pointer moving over the video, the position running on with the stream; the play/pause button, a click
// on the video and Space pause and play the player, the seek bar and the arrow keys seek it, the volume's
// slider, the mute button, Up and Down set its volume, a double click and F toggle full screen; they hide
// again 3 s after the pointer last moved, its cursor with them, and stay while the keyboard is among them.
// Pictures in both themes with the controls shown: test-artifacts/live-engine-controls-*.png.
TEST_F(LiveScreens, TheEngineControlsShowOnTheVideoAndDriveThePlayer) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    useTheme(dark);
    LivePage& page = open();
    ASSERT_TRUE(waitForPictures());
    page.card(1)->togglePlay();
    ASSERT_TRUE(testing::runUntil([&] { return host.dialogCount() == 1; }));
    auto* popup = gtk::find<VideoPopup>(host, [](VideoPopup&) { return true; });
    ASSERT_NE(popup, nullptr);
    EngineVideoControls& controls = popup->controls();
    ASSERT_TRUE(testing::runUntil([&] { return controls.playing() && controls.position() > std::chrono::milliseconds(0); }));
    EXPECT_FALSE(controls.shown());
    EXPECT_EQ(controls.shownOpacity(), 0.0);

    // The pointer moves over the picture: the controls fade in and the hide is armed.
    Gtk::Widget& video = controls.surface();
    const auto over = gtk::detail::screenPoint(video, video.get_allocated_width() / 2, video.get_allocated_height() / 3);
    ASSERT_TRUE(over.has_value());
    ASSERT_TRUE(testing::xvfb::movePointer(over->first, over->second));
    ASSERT_TRUE(testing::runUntil([&] { return controls.shown() && controls.shownOpacity() == 1.0; }));
    EXPECT_TRUE(controls.hideArmed());
    EXPECT_FALSE(video.get_window()->get_cursor()) << "the cursor hidden while the controls show";

    // The position runs on with the stream: "mm:ss / mm:ss" of a 20 s clip.
    const std::regex time(R"((\d{2}):(\d{2}) / 00:2\d)");
    const auto seconds = [&] {
      std::smatch m;
      const std::string text = controls.timeText();
      return std::regex_match(text, m, time) ? std::stoi(m[1]) * 60 + std::stoi(m[2]) : -1;
    };
    const int first = seconds();
    ASSERT_GE(first, 0) << controls.timeText();
    ASSERT_TRUE(testing::runUntil([&] { return seconds() > first; })) << controls.timeText();
    // Play/pause is one button whose icon and name say what it does.
    const auto nameOf = [](Gtk::Widget& w) { return std::string(w.get_accessible()->get_name()); };
    EXPECT_EQ(nameOf(controls.playButton()), S::current().pause());
    gtk::pointerClick(controls.playButton());
    ASSERT_TRUE(testing::runUntil([&] { return !controls.playing(); }));
    EXPECT_EQ(nameOf(controls.playButton()), S::current().play());
    // Paused, so that the clip cannot end while the picture is taken.
    ASSERT_TRUE(testing::xvfb::movePointer(over->first + 1, over->second));
    shoot("live-engine-controls" + suffix(dark));
    // The seek bar at a quarter of its width: a quarter into the clip.
    EngineSeekBar& bar = controls.seekBar();
    gtk::pointerClick(bar, bar.get_allocated_width() / 4, bar.get_allocated_height() / 2);
    ASSERT_TRUE(testing::runUntil([&] {
      return std::chrono::abs(controls.position() - std::chrono::milliseconds(5000)) < std::chrono::milliseconds(500);
    })) << controls.position().count();
    EXPECT_GT(bar.trackHeight(), 5.0) << "the track thickens under the pointer";
    gtk::pointerClick(controls.playButton());
    ASSERT_TRUE(testing::runUntil([&] { return controls.playing(); }));
    // The volume's slider: its knob, at full, dragged by the pointer to the middle of the track, sets the
    // volume half way; the button mutes and brings the sound back.
    Gtk::Button& mute = controls.muteButton();
    Gtk::Scale& slider = controls.volumeSlider();
    int knobFrom = 0, knobTo = 0;
    gtk_range_get_slider_range(GTK_RANGE(slider.gobj()), &knobFrom, &knobTo);
    GdkRectangle track;
    gtk_range_get_range_rect(GTK_RANGE(slider.gobj()), &track);
    const int y = track.y + track.height / 2;
    gtk::pointerDrag(slider, (knobFrom + knobTo) / 2, y, track.x + track.width / 2, y, std::chrono::milliseconds(20));
    EXPECT_NEAR(controls.volume(), 0.5, 0.15);
    const double set = controls.volume();
    gtk::pointerClick(mute);
    EXPECT_EQ(controls.volume(), 0.0);
    EXPECT_EQ(nameOf(mute), S::current().unmute());
    gtk::pointerClick(mute);
    EXPECT_EQ(controls.volume(), set);
    EXPECT_EQ(nameOf(mute), S::current().mute());

    // The keys, with the pop-up's focus.
    popup->grab_focus();
    using std::chrono::milliseconds;
    struct Key {
      const char* name;
      guint key;
      std::function<bool(milliseconds position, double volume)> done;  // given what held before the key
    };
    const std::vector<Key> keys = {
        {"Space pauses", GDK_KEY_space, [&](milliseconds, double) { return !controls.playing(); }},
        {"Space plays", GDK_KEY_space, [&](milliseconds, double) { return controls.playing(); }},
        {"Space pauses again", GDK_KEY_space, [&](milliseconds, double) { return !controls.playing(); }},
        {"Left seeks 2 s back", GDK_KEY_Left,
         [&](milliseconds was, double) { return std::chrono::abs(controls.position() - (was - std::chrono::seconds(2))) < milliseconds(300); }},
        {"Right seeks 2 s on", GDK_KEY_Right,
         [&](milliseconds was, double) { return std::chrono::abs(controls.position() - (was + std::chrono::seconds(2))) < milliseconds(300); }},
        {"Down turns the volume down", GDK_KEY_Down,
         [&](milliseconds, double was) { return std::abs(controls.volume() - (was - 0.05)) < 1e-9; }},
        {"Up turns it up again", GDK_KEY_Up, [&](milliseconds, double was) { return std::abs(controls.volume() - (was + 0.05)) < 1e-9; }},
        {"F enters full screen", GDK_KEY_f, [&](milliseconds, double) { return popup->fullScreen(); }},
        {"Escape leaves it", GDK_KEY_Escape, [&](milliseconds, double) { return !popup->fullScreen(); }},
    };
    for (const Key& k : keys) {
      SCOPED_TRACE(k.name);
      const milliseconds position = controls.position();
      const double volume = controls.volume();
      gtk::pressKey(*popup, k.key);
      EXPECT_TRUE(testing::runUntil([&] { return k.done(position, volume); }));
    }
    ASSERT_EQ(host.dialogCount(), 1u);

    {
      // From here the controls' time is the test's: a click on the picture waits for the double-click time.
      testing::InstalledFakeClock clock;
      ASSERT_TRUE(testing::xvfb::movePointer(over->first + 1, over->second));
      ASSERT_TRUE(testing::runUntil([&] { return controls.hideArmed(); }));
      gtk::pointerClick(video, video.get_allocated_width() / 2, video.get_allocated_height() / 3);
      clock.advance(std::chrono::seconds(1));
      ASSERT_TRUE(testing::runUntil([&] { return controls.playing(); })) << "a click on the picture plays";
      // Paused again, where a stray click would show as the clip playing.
      gtk::pressKey(*popup, GDK_KEY_space);
      ASSERT_TRUE(testing::runUntil([&] { return !controls.playing(); }));
      // Away from the click before, so that the two presses pair only with each other.
      ASSERT_TRUE(testing::xvfb::movePointer(over->first + 40, over->second));
      for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(testing::xvfb::pointerButton(1, true) && testing::xvfb::pointerButton(1, false));
      }
      ASSERT_TRUE(testing::runUntil([&] { return popup->fullScreen(); })) << "a double click takes the full screen";
      clock.advance(std::chrono::seconds(1));
      testing::runUntilIdle();
      EXPECT_FALSE(controls.playing()) << "the double click's clicks do not play";
      popup->toggleFullScreen();

      // Still: 3 s after the last move they go, and the cursor over the picture with them.
      ASSERT_TRUE(testing::xvfb::movePointer(over->first + 2, over->second));
      ASSERT_TRUE(testing::runUntil([&] { return controls.shown() && clock.nextDue() == EngineVideoControls::kHideAfter; }));
      clock.advance(EngineVideoControls::kHideAfter - std::chrono::milliseconds(1));
      EXPECT_TRUE(controls.shown());
      clock.advance(std::chrono::milliseconds(1));
      EXPECT_FALSE(controls.shown());
      ASSERT_TRUE(testing::runUntil([&] { return controls.shownOpacity() == 0.0; }));
      auto cursor = video.get_window()->get_cursor();
      ASSERT_TRUE(cursor);
      EXPECT_EQ(cursor->get_cursor_type(), Gdk::BLANK_CURSOR);
      // The keyboard reaching a control shows them, for as long as it stays there.
      controls.playButton().grab_focus();
      EXPECT_TRUE(controls.shown());
      clock.advance(EngineVideoControls::kHideAfter * 2);
      EXPECT_TRUE(controls.shown());
      // Leaving them arms the hide again; with the desktop's animations off they then come and go at once.
      popup->grab_focus();
      clock.advance(EngineVideoControls::kHideAfter);
      EXPECT_FALSE(controls.shown());
      ASSERT_TRUE(testing::runUntil([&] { return controls.shownOpacity() == 0.0; }));
      auto settings = Gtk::Settings::get_default();
      settings->property_gtk_enable_animations() = false;
      ASSERT_TRUE(testing::xvfb::movePointer(over->first + 3, over->second));
      EXPECT_TRUE(testing::runUntil([&] { return controls.shown(); }));
      EXPECT_EQ(controls.shownOpacity(), 1.0);
      clock.advance(EngineVideoControls::kHideAfter);
      EXPECT_EQ(controls.shownOpacity(), 0.0);
      settings->property_gtk_enable_animations() = true;
    }
    // With the clock the dialog's own again, so that it goes.
    popup->close();
    ASSERT_TRUE(testing::runUntil([&] {
      return host.dialogCount() == 0 && gtk::find<VideoPopup>(host, [](VideoPopup&) { return true; }) == nullptr;
    }));
  }
}

// The cards stand a base spacing apart on top of the 16 each keeps below it; a card's row shows the state
// as it is and the audience as "+" and the number, 4 in from the pill's padding; the pop-up's picture is as
// wide as a wide window less the dialog's inset, in 16:9.
TEST_F(LiveScreens, TheCardsStandASpacerApartAndThePopupTakesTheWindowsWidth) {
  useTheme(false);
  window.resize(1400, 900);
  LivePage& page = open();
  ASSERT_TRUE(testing::runUntil([&] { return window.get_allocated_width() == 1400; }));
  testing::runUntilIdle();
  gtk::waitForPaint(window);
  const int base = static_cast<int>(ulo::UloSpacingThemeExtension::spacing(theme()).base + 0.5);
  for (std::size_t i = 0; i + 1 < page.items().size(); ++i) {
    SCOPED_TRACE(i);
    LiveListCard* upper = page.card(i);
    LiveListCard* lower = page.card(i + 1);
    ASSERT_TRUE(upper != nullptr && lower != nullptr);
    int upperX = 0, upperY = 0, lowerX = 0, lowerY = 0;
    ASSERT_TRUE(upper->translate_coordinates(window, 0, 0, upperX, upperY));
    ASSERT_TRUE(lower->translate_coordinates(window, 0, 0, lowerX, lowerY));
    // The card's allocation holds its 16 below.
    EXPECT_EQ(lowerY - (upperY + upper->get_allocated_height()), base);
  }
  LiveListCard& broadcast = *page.card(1);
  auto* state = gtk::find<Gtk::Label>(broadcast, [](Gtk::Label& l) { return l.get_name() == "live-state"; });
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->get_text(), "RUNNING");
  EXPECT_FALSE(state->get_style_context()->has_class("dim-label"));
  EXPECT_EQ(state->get_margin_end(), 0);
  auto* pill = gtk::find<Gtk::Box>(broadcast, [](Gtk::Box& b) { return b.get_name() == "live-pill"; });
  ASSERT_NE(pill, nullptr);
  EXPECT_EQ(gtk::find<Gtk::Image>(*pill, [](Gtk::Image&) { return true; }), nullptr) << "an icon in the pill";
  const auto shown = pill->get_children();
  ASSERT_EQ(shown.size(), 1u);
  auto* audience = dynamic_cast<Gtk::Label*>(shown.front());
  ASSERT_NE(audience, nullptr);
  EXPECT_EQ(audience->get_text(), "+1234");
  EXPECT_EQ(audience->get_margin_start(), 4);
  shoot("live-page-wide-light.png");

  broadcast.togglePlay();
  ASSERT_TRUE(testing::runUntil([&] { return host.dialogCount() == 1; }));
  auto* popup = gtk::find<VideoPopup>(host, [](VideoPopup&) { return true; });
  ASSERT_NE(popup, nullptr);
  auto* frame = gtk::find<Gtk::AspectFrame>(*popup, [](Gtk::AspectFrame&) { return true; });
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(testing::runUntil([&] { return frame->get_allocated_width() > 1; }));
  EXPECT_EQ(frame->get_allocated_width(), 1400 - 2 * 40);
  EXPECT_NEAR(frame->get_allocated_height(), (1400 - 2 * 40) * 9 / 16, 1);
  popup->close();
  ASSERT_TRUE(testing::runUntil([&] { return host.dialogCount() == 0; }));
}

// A person's click on a card, and a press of the other button (the desktop's long press), print the card's
// title on the console, whether or not a log is attached; neither plays anything.
TEST_F(LiveScreens, AClickOrALongPressOnACardPrintsItsTitle) {
  useTheme(false);
  LivePage& page = open();
  Gtk::Label* title = gtk::findLabel(page, "Ada Broadcast");
  ASSERT_NE(title, nullptr);
  struct Case {
    unsigned button;
    std::string line;
  };
  for (const Case& c : std::vector<Case>{{1, "Clicked on: Ada Broadcast\n"}, {3, "Long pressed on: Ada Broadcast\n"}}) {
    ::testing::internal::CaptureStdout();
    gtk::pointerClick(*title, c.button);
    testing::runUntilIdle();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.line);
  }
  EXPECT_EQ(host.dialogCount(), 0);
  EXPECT_FALSE(page.card(1)->showsPause());
  EXPECT_FALSE(container->read(playerVisibilityProvider));

  // The play control's click is the control's own: it plays, and prints no card line.
  ::testing::internal::CaptureStdout();
  gtk::pointerClick(page.card(1)->control());
  const bool opened = testing::runUntil([&] { return host.dialogCount() == 1; });
  const std::string console = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(opened);
  EXPECT_EQ(console.find("on: Ada Broadcast"), std::string::npos) << console;
  if (auto* popup = gtk::find<VideoPopup>(host, [](VideoPopup&) { return true; })) popup->close();
  ASSERT_TRUE(testing::runUntil([&] { return host.dialogCount() == 0; }));
}

}  // namespace
}  // namespace murmel::live
