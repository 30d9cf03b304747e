// A generated video served by the fake media host plays in a card view and in the gallery through the
// libVLC plug-in: the position moves, pause holds it, a quality change keeps it. The overlays, the
// gallery, the sheets and the live-audio control are saved as pictures in the light
// and the dark theme.

#include <atk/atk.h>
#include <gdkmm/pixbuf.h>
#include <gtest/gtest.h>
#include <gdkmm/frameclock.h>
#include <gtkmm.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>

#include "murmel/l10n/s.h"
#include "murmel/misc/text_helpers.h"
#include "murmel/live_audio/live_audio_player.h"
#include "murmel/media/media_gallery.h"
#include "murmel/services/overlay_host.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/test_video.h"
#include "murmel/testing/window_manager.h"
#include "murmel/theme/brindle_theme.h"
#include "murmel/theme/brindle_theme_css.h"
#include "murmel/theme/default_themes.h"
#include "murmel/settings/theme_providers.h"
#include "plugins/vlc_player.h"
#include "murmel/video_player/tweet_video.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/quarter_turn.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/testing/fake_clock.h"
#include "murmel/tweet/tweet_card.h"
#include "../../widgets/video_player/tests/scripted_controller.h"
#include "../../../../ulo/image/tests/picture_fixtures.h"
#include "murmel/services/picture_loader.h"

namespace murmel {
namespace {

using namespace std::chrono_literals;
using namespace ::murmel::testing::gtk;  // NOLINT: the shared display-test helpers
using testing::Reply;
namespace fs = std::filesystem;

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class NoWakeLock final : public ScreenWakeLock {
 public:
  void enable() override {}
  void disable() override {}
  bool enabled() const override { return false; }
};

Gtk::Button* buttonNamed(Gtk::Widget& root, const std::string& text);
MediaActionDelegates sheetDelegates(MediaActionDelegates d = {});

// Long enough that a loaded machine, whose screenshots can take seconds each, does not play it to its end
// while a test still expects it to play.
constexpr std::chrono::seconds kClipLength{15};

class MediaPlaybackGui : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    initToolkit();
    S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  }

  void SetUp() override {
    murmel::testing::TestVideo clip;
    clip.seconds = static_cast<int>(kClipLength.count());
    clip.width = 640;
    clip.height = 360;
    murmel::testing::makeTestVideo(dir / "large.mp4", clip);
    clip.width = 320;
    clip.height = 180;
    murmel::testing::makeTestVideo(dir / "small.mp4", clip);
    auto picture = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 320, 180);
    picture->fill(0x3b6ea5ff);
    picture->save((dir / "thumb.jpg").string(), "jpeg");
    service.on("GET", "/vid/avc1/640x360/clip.mp4", Reply::media(readFile(dir / "large.mp4")));
    service.on("GET", "/vid/avc1/320x180/clip.mp4", Reply::media(readFile(dir / "small.mp4")));

    media.id = "1";
    media.bestUrl = service.url("/vid/avc1/640x360/clip.mp4");
    media.variants = {service.url("/vid/avc1/320x180/clip.mp4"), media.bestUrl};
    media.duration = kClipLength;
    media.thumbnail = (dir / "thumb.jpg").string();
    media.aspectRatio = 16.0 / 9.0;

    auto services = std::make_shared<VideoPlayerServices>();
    auto backend = plugins::createVlcPlayerBackend({"--aout=adummy"});
    ASSERT_TRUE(backend->available());
    services->createController = [backend](std::string url, http::Headers headers) {
      return createPluginVideoController(backend, std::move(url), std::move(headers));
    };
    services->fetchPlaylist = [](std::string, http::Headers) -> async::Task<std::string> { co_return ""; };
    services->wakeLock = std::make_shared<NoWakeLock>();
    services->hosts = {service.url(), service.url()};
    MediaPlaybackPreferences prefs;
    prefs.playSource = 2;  // the MP4 files: "Auto" and one quality per file
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        videoPlayerServicesProvider.overrideWithValue(services), mediaPlaybackPreferencesProvider.overrideWithValue(prefs),
        sharedPreferencesProvider.overrideWithValue(prefs::PreferenceStore::load(dir / "prefs.json"))});

    theme.apply(BrindleTheme(freshSkyThemeData(), true, 0, "", ""));
    window.set_default_size(960, 720);
    window.move(0, 0);
    host = Gtk::manage(new OverlayHost());
    page.get_style_context()->add_class("brindle-scaffold");
    page.set_border_width(24);
    host->add(page);
    window.add(*host);
  }

  void TearDown() override {
    window.remove();
    container.reset();
  }

  VideoPlayerNotifier& player() { return container->read(videoPlayerProvider(videoArguments(media)).notifier()); }
  const VideoPlayerData* data() { return player().state().data(); }
  bool waitFor(const std::function<bool()>& done) { return murmel::testing::runUntil(done); }

  void dark() { theme.apply(BrindleTheme(darkOceanThemeData(), true, 0, "", "")); }
  // The theme the sheets are built with.
  static const ulo::ThemeData& sheetTheme() {
    static const BrindleTheme light(freshSkyThemeData(), true, 0, "", "");
    return light.themeData();
  }

  // A card of `video` on the page that starts only when asked.
  TweetVideoView* addCard(const VideoMedia& video, int width, int height) {
    TweetVideoView::Options options;
    options.autoplay = false;
    auto* card = Gtk::manage(new TweetVideoView(*container, video, std::move(options)));
    card->set_size_request(width, height);
    card->set_halign(Gtk::ALIGN_START);
    page.pack_start(*card, Gtk::PACK_SHRINK);
    return card;
  }
  // The player started through a card and paused, the card gone again: an overlay made now draws the
  // controller's progress.
  void startedAndPaused() {
    auto* card = addCard(media, 320, 180);
    window.show_all();
    player().initialize();
    ASSERT_TRUE(waitFor([&] { return data() && data()->isPlaying; })) << player().state().toString();
    player().pause();
    page.remove(*card);
  }
  // The gallery's controls over `surface`, showing `shown`, on the page and drawn.
  VideoPlayerOverlay* addGalleryOverlay(Gtk::Widget& surface, const VideoPlayerData& shown) {
    auto* overlay = Gtk::manage(new VideoPlayerOverlay(surface, player(), shown, VideoPlayerOverlay::Mode::gallery, {}));
    overlay->set_size_request(480, 270);
    overlay->set_halign(Gtk::ALIGN_START);
    page.pack_start(*overlay, Gtk::PACK_SHRINK);
    window.show_all();
    waitForPaint(window);
    return overlay;
  }
  // The same video from an address that does not answer.
  VideoMedia missing(VideoMedia video) {
    video.bestUrl = service.url("/vid/avc1/640x360/missing.mp4");
    video.variants = {video.bestUrl};
    return video;
  }

  murmel::testing::TempDir dir{"murmel-media-gui"};
  testing::FakeService service;
  // Players open only the service's media hosts; the fake service stands in for them.
  testing::ScopedServiceUrl serviceUrl{service.url()};
  VideoMedia media;
  std::unique_ptr<state::ProviderContainer> container;
  BrindleThemeCssProvider theme;
  Gtk::Window window;
  OverlayHost* host = nullptr;
  Gtk::Box page{Gtk::ORIENTATION_VERTICAL, 12};
};

TEST_F(MediaPlaybackGui, PlaysInTheCardAndTheGalleryPausesAndChangesQuality) {
  auto* text = Gtk::manage(new Gtk::Label("A tweet with a video: the card plays it in place."));
  text->set_xalign(0);
  page.pack_start(*text, Gtk::PACK_SHRINK);
  std::shared_ptr<DialogRoute> gallery;
  TweetVideoView::Options options;
  options.autoplay = false;
  options.onOpenGallery = [&] { gallery = openVideoGallery(*host, *container, media, {}); };
  auto* card = Gtk::manage(new TweetVideoView(*container, media, std::move(options)));
  card->set_size_request(560, 315);
  card->set_halign(Gtk::ALIGN_START);
  page.pack_start(*card, Gtk::PACK_SHRINK);
  window.show_all();
  ASSERT_NE(card->thumbnail(), nullptr);
  screenshot(window, "media-card-thumbnail");

  // A click on the thumbnail starts the video; its picture and controls replace the thumbnail.
  clickAt(*card->thumbnail(), 200, 100);
  ASSERT_TRUE(waitFor([&] { return data() && data()->isPlaying && data()->position > 1200ms; }))
      << player().state().toString();
  ASSERT_NE(card->overlay(), nullptr);
  EXPECT_EQ(data()->qualities.size(), 3u);
  screenshot(window, "media-card-playing");

  // A click on the playing card video opens the gallery on the same player: no new start.
  card->overlay()->click(280, false);
  ASSERT_TRUE(gallery && gallery->isOpen());
  const auto before = data()->position;
  ASSERT_TRUE(waitFor([&] { return data()->position > before + 500ms; }));
  screenshot(window, "media-gallery-playing");

  // Pause holds the position.
  player().togglePlayback();
  ASSERT_TRUE(waitFor([&] { return !data()->isPlaying; }));
  murmel::testing::runUntilIdle();
  const auto paused = data()->position;
  auto settle = async::defaultClock().schedule(600ms, [] {});
  waitFor([&] { return !settle.pending(); });
  EXPECT_LE(data()->position - paused, 150ms);
  auto* galleryOverlay = find<VideoPlayerOverlay>(*host, [&](VideoPlayerOverlay& o) { return &o != card->overlay(); });
  ASSERT_NE(galleryOverlay, nullptr);
  EXPECT_TRUE(galleryOverlay->controlsShown()) << "a paused gallery video shows its controls";
  screenshot(window, "media-gallery-paused");

  // The other quality continues where the video stood.
  player().togglePlayback();
  ASSERT_TRUE(waitFor([&] { return data()->isPlaying; }));
  const auto at = data()->position;
  player().changeQuality("320x180");
  ASSERT_TRUE(waitFor([&] {
    return data() && data()->quality.name() == "320x180" && data()->isPlaying && data()->position > at;
  })) << player().state().toString();
  EXPECT_LT(data()->position - at, 2500ms) << "continued, not restarted";
  // Paused before the sheets: on a loaded machine their screenshots can outlast the clip, whose end leaves the
  // replay mark standing.
  player().pause();
  ASSERT_TRUE(waitFor([&] { return !data()->isPlaying; }));
  showQualitySheet(*host, player(), sheetTheme());
  screenshot(window, "media-quality-sheet");
  host->topDialog()->close();

  showMediaActionsBottomSheet(*host, sheetDelegates());
  screenshot(window, "media-actions-sheet-light");
  dark();
  screenshot(window, "media-actions-sheet-dark");
  host->topDialog()->close();
  gallery->close();
  // Back on the card, from the start so that the clip cannot end first: play, pause, and the pause mark pops and goes.
  player().seekTo(0ms);
  player().togglePlayback();
  ASSERT_TRUE(waitFor([&] { return data()->isPlaying; })) << player().state().toString();
  player().pause();
  ASSERT_TRUE(waitFor([&] { return card->overlay() && !card->overlay()->centreMark(); })) << "the pause mark pops and goes";
  screenshot(window, "media-card-paused-dark");
}

// A start that failed shows what a start not yet made shows: the still with the play mark and the
// duration, no words of its own; a click starts again.
TEST_F(MediaPlaybackGui, AFailedStartShowsThePlayMarkAndAClickStartsAgain) {
  media = missing(media);
  auto* card = addCard(media, 480, 270);
  window.show_all();
  player().initialize();
  ASSERT_TRUE(waitFor([&] { return player().state().error() != nullptr; })) << player().state().toString();
  murmel::testing::runUntilIdle();
  ASSERT_NE(card->thumbnail(), nullptr);
  EXPECT_EQ(card->thumbnail()->badge(), MediaThumbnail::Badge::play);
  std::vector<std::string> texts;
  find<Gtk::Label>(*card, [&](Gtk::Label& label) {
    if (label.get_mapped() && !label.get_text().empty()) texts.push_back(label.get_text());
    return false;
  });
  EXPECT_EQ(texts, std::vector<std::string>{prettyPrintDuration(kClipLength)}) << "the duration alone";
  EXPECT_FALSE(card->thumbnail()->get_has_tooltip());
  screenshot(window, "media-card-error-light");
  dark();
  screenshot(window, "media-card-error-dark");
  clickAt(*card->thumbnail(), 200, 100);
  EXPECT_TRUE(player().state().isLoading()) << "a click starts again";
}

// In the gallery the controls of a playing video hide: a third of their height lower and transparent,
// clipped to their place, the pointer going through them to the video, where a click brings them back.
// The slide eases out, the fade eases in and out.
TEST_F(MediaPlaybackGui, TheGallerysControlsSlideDownAndFadeWhileHidden) {
  auto* card = addCard(media, 480, 270);
  window.show_all();
  player().initialize();
  ASSERT_TRUE(waitFor([&] { return data() && data()->isPlaying && card->overlay() != nullptr; }))
      << player().state().toString();
  auto gallery = openVideoGallery(*host, *container, media, {});
  VideoPlayerOverlay* overlay = nullptr;
  ASSERT_TRUE(waitFor([&] {
    overlay = find<VideoPlayerOverlay>(*host, [&](VideoPlayerOverlay& o) { return &o != card->overlay() && o.get_mapped(); });
    return overlay != nullptr && !overlay->controlsShown();
  })) << "a playing video's controls hide right after the gallery opens";
  waitForPaint(window);
  overlay = find<VideoPlayerOverlay>(*host, [&](VideoPlayerOverlay& o) { return &o != card->overlay() && o.get_mapped(); });
  ASSERT_NE(overlay, nullptr);
  SlideFade& controls = overlay->controls();
  Gtk::Widget* column = controls.get_child();
  ASSERT_NE(column, nullptr);
  const int height = controls.get_allocated_height();
  ASSERT_GT(height, 20);
  EXPECT_EQ(controls.get_opacity(), 0.0);
  EXPECT_EQ(column->get_allocation().get_y(), static_cast<int>(std::lround(0.33 * height))) << "slid down by a third";
  EXPECT_EQ(column->get_allocated_height(), height) << "moved, not shrunk";
  screenshot(window, "media-gallery-controls-hidden");

  // A click where the hidden bar stands reaches the video: the controls come back, in their place.
  const Gtk::Allocation bar = controls.get_allocation();
  int x = 0, y = 0;
  controls.translate_coordinates(*overlay, bar.get_width() / 2, height / 2, x, y);
  pointerClick(*overlay, x, y);
  ASSERT_TRUE(waitFor([&] { return overlay->controlsShown(); })) << "the click went through the hidden bar";
  waitForPaint(window);
  EXPECT_EQ(controls.get_opacity(), 1.0);
  EXPECT_EQ(column->get_allocation().get_y(), 0);
  screenshot(window, "media-gallery-controls-shown-light");
  dark();
  screenshot(window, "media-gallery-controls-shown-dark");
  player().pause();
  gallery->close();

  // Along the way: the slide eases out (ahead of the fade), the fade eases in and out.
  const SlideFade::Motion motion{.hiddenShift = 0.33, .slide = ulo::Curve::easeOut, .fade = ulo::Curve::easeInOut};
  struct Step {
    double t, shift, opacity;
  };
  for (const Step& step : std::vector<Step>{{0, 0.33, 0}, {0.25, 0.2052, 0.1292}, {0.5, 0.1041, 0.5}, {1, 0, 1}}) {
    SCOPED_TRACE(step.t);
    const SlideFade::Pose pose = SlideFade::poseAt(motion, step.t);
    EXPECT_NEAR(pose.shift, step.shift, 0.001);
    EXPECT_NEAR(pose.opacity, step.opacity, 0.001);
  }
}

// A style property of `widget` as drawn now.
template <typename T>
T styleOf(Gtk::Widget& widget, const char* property) {
  T value{};
  gtk_style_context_get(widget.get_style_context()->gobj(), gtk_widget_get_state_flags(widget.gobj()), property,
                        &value, nullptr);
  return value;
}

// The badge in the middle of a still (a video's play mark, a GIF's letters) and of a GIF that stopped: a
// round black mark at 45 % around a 42 px icon, padded by 12 (8 and 32 px when compact); a video's length
// at the bottom start corner, white at 80 % in the body-large style on black at 45 %, in the theme's
// corners, padded by half the base spacing across and a third of it up and down.
TEST_F(MediaPlaybackGui, TheStillsBadgeAndLengthStandAsDrawnOverVideo) {
  using Badge = MediaThumbnail::Badge;
  struct Case {
    const char* name;
    bool compact;      // the media grid's smaller badge
    bool compactTheme; // the theme's compact spacing: a base of 12, else 16
    int badgePadding;
    int iconSide;
    Badge badge = Badge::play;
  };
  const auto centred = [](Gtk::Widget& mark, Gtk::Widget& in) {
    int x = -1, y = -1;
    mark.translate_coordinates(in, 0, 0, x, y);
    EXPECT_NEAR(2 * x + mark.get_allocated_width(), in.get_allocated_width(), 1) << "across the middle";
    EXPECT_NEAR(2 * y + mark.get_allocated_height(), in.get_allocated_height(), 1) << "down the middle";
  };
  const auto badgeOf = [](Gtk::Widget& in) {
    return find<Gtk::Box>(in, [](Gtk::Box& b) { return b.get_style_context()->has_class("media-badge"); });
  };
  for (const Case& c : std::vector<Case>{{"card, compact spacing", false, true, 12, 42},
                                         {"grid, compact spacing", true, true, 8, 32},
                                         {"card, roomy spacing", false, false, 12, 42},
                                         {"GIF card", false, true, 12, 42, Badge::gif},
                                         {"GIF in the grid", true, true, 8, 32, Badge::gif}}) {
    SCOPED_TRACE(c.name);
    const BrindleTheme shown(freshSkyThemeData(), c.compactTheme, 0, "", "");
    theme.apply(shown);
    const bool video = c.badge == Badge::play;
    auto* still = Gtk::manage(new MediaThumbnail(nullptr, (dir / "thumb.jpg").string(), c.badge,
                                                 video ? std::optional(kClipLength) : std::nullopt, c.compact));
    still->set_size_request(320, 180);
    still->set_halign(Gtk::ALIGN_START);
    page.pack_start(*still, Gtk::PACK_SHRINK);
    window.show_all();
    waitForPaint(window);

    auto* badge = badgeOf(*still);
    ASSERT_NE(badge, nullptr);
    centred(*badge, *still);
    const Gtk::Border padding = badge->get_style_context()->get_padding(badge->get_state_flags());
    EXPECT_EQ(padding.get_left(), c.badgePadding);
    EXPECT_EQ(padding.get_top(), c.badgePadding);
    auto* icon = find<Gtk::Image>(*badge, [](auto&) { return true; });
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->get_pixel_size(), c.iconSide);
    EXPECT_EQ(icon->get_icon_name(), video ? media_icons::play : media_icons::gif);
    EXPECT_EQ(badge->get_allocated_width(), c.iconSide + 2 * c.badgePadding);
    GdkRGBA* disc = styleOf<GdkRGBA*>(*badge, "background-color");
    ASSERT_NE(disc, nullptr);
    EXPECT_NEAR(disc->alpha, 0.45, 0.01);
    EXPECT_EQ(disc->red + disc->green + disc->blue, 0.0);
    gdk_rgba_free(disc);
    if (!video) {
      std::vector<std::string> texts;
      find<Gtk::Label>(*still, [&](Gtk::Label& l) {
        texts.push_back(l.get_text());
        return false;
      });
      EXPECT_EQ(texts, std::vector<std::string>{}) << "no words beside the GIF's mark";
      screenshot(window, std::string("media-still-gif-") + (c.compact ? "compact" : "card") + "-light");
      page.remove(*still);
      continue;
    }

    Gtk::Label* length = findLabel(*still, prettyPrintDuration(kClipLength));
    ASSERT_NE(length, nullptr);
    const double base = shown.padding();
    const Gtk::Border room = length->get_style_context()->get_padding(length->get_state_flags());
    EXPECT_EQ(room.get_left(), static_cast<int>(base / 2));
    EXPECT_EQ(room.get_right(), static_cast<int>(base / 2));
    EXPECT_EQ(room.get_top(), static_cast<int>(base / 3));
    const Gdk::RGBA text = length->get_style_context()->get_color(length->get_state_flags());
    EXPECT_NEAR(text.get_alpha(), 0.8, 0.01);
    EXPECT_EQ(text.get_red() + text.get_green() + text.get_blue(), 3.0);
    GdkRGBA* back = styleOf<GdkRGBA*>(*length, "background-color");
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->alpha, 0.45, 0.01);
    gdk_rgba_free(back);
    EXPECT_TRUE(length->get_style_context()->has_class("body-large"));
    int x = -1, y = -1;
    length->translate_coordinates(*still, 0, 0, x, y);
    EXPECT_EQ(x, 0) << "at the start edge";
    EXPECT_EQ(y + length->get_allocated_height(), still->get_allocated_height()) << "on the bottom edge";
    screenshot(window, std::string("media-still-") + (c.compact ? "compact" : "card") +
                           (c.compactTheme ? "-light" : "-roomy-light"));
    if (!c.compact && c.compactTheme) {
      dark();
      screenshot(window, "media-still-card-dark");
    }
    page.remove(*still);
  }

  // A GIF that plays shows no mark; stopped, the same mark stands in its middle.
  Gtk::DrawingArea surface;
  VideoPlayerData playing;
  playing.isPlaying = true;
  auto* gif = Gtk::manage(new GifPlayerOverlay(surface, player(), playing, false, [] {}));
  gif->set_size_request(320, 180);
  gif->set_halign(Gtk::ALIGN_START);
  page.pack_start(*gif, Gtk::PACK_SHRINK);
  window.show_all();
  waitForPaint(window);
  EXPECT_FALSE(gif->badgeShown());
  gif->update(VideoPlayerData{});
  waitForPaint(window);
  EXPECT_TRUE(gif->badgeShown());
  auto* badge = badgeOf(*gif);
  ASSERT_NE(badge, nullptr);
  auto* icon = find<Gtk::Image>(*badge, [](auto&) { return true; });
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->get_icon_name(), media_icons::gif);
  centred(*badge, *gif);
  screenshot(window, "media-gif-stopped-light");
  page.remove(*gif);
}

// The bar of a card's, the gallery's and the full-window player: its buttons padded by the theme's small
// spacing on every side (half the base: 6 when compact, 8 otherwise), the time in the body-large style
// (14 px) in white.
TEST_F(MediaPlaybackGui, TheBarsButtonsAreSmallSpacedAndItsTimeIsBodyLarge) {
  using Mode = VideoPlayerOverlay::Mode;
  ASSERT_NO_FATAL_FAILURE(startedAndPaused());
  struct Case {
    const char* name;
    Mode mode;
    bool compactTheme;
    int padding;
  };
  for (const Case& c : std::vector<Case>{{"card, compact", Mode::card, true, 6},
                                         {"gallery, roomy", Mode::gallery, false, 8},
                                         {"full window, roomy", Mode::fullscreen, false, 8}}) {
    SCOPED_TRACE(c.name);
    theme.apply(BrindleTheme(freshSkyThemeData(), c.compactTheme, 0, "", ""));
    Gtk::DrawingArea surface;
    VideoPlayerData shown;
    shown.duration = kClipLength;
    auto* overlay = Gtk::manage(new VideoPlayerOverlay(surface, player(), shown, c.mode, {}));
    overlay->set_size_request(480, 270);
    overlay->set_halign(Gtk::ALIGN_START);
    page.pack_start(*overlay, Gtk::PACK_SHRINK);
    window.show_all();
    waitForPaint(window);

    int buttons = 0;
    find<Gtk::Button>(*overlay, [&](Gtk::Button& b) {
      if (!b.get_mapped()) return false;
      ++buttons;
      const Gtk::Border padding = b.get_style_context()->get_padding(b.get_state_flags());
      EXPECT_EQ(padding.get_left(), c.padding);
      EXPECT_EQ(padding.get_right(), c.padding);
      EXPECT_EQ(padding.get_top(), c.padding);
      EXPECT_EQ(padding.get_bottom(), c.padding);
      return false;
    });
    EXPECT_GE(buttons, 3) << "play, mute and the full-window button";
    Gtk::Label* time = findLabel(*overlay, prettyPrintDuration({}) + " / " + prettyPrintDuration(kClipLength));
    ASSERT_NE(time, nullptr);
    const Pango::FontDescription font = time->get_style_context()->get_font(time->get_state_flags());
    const double px = font.get_size() / static_cast<double>(PANGO_SCALE) * (font.get_size_is_absolute() ? 1.0 : 96.0 / 72.0);
    EXPECT_NEAR(px, 14.0, 0.01) << "body-large, not the window's body-medium";
    const Gdk::RGBA text = time->get_style_context()->get_color(time->get_state_flags());
    EXPECT_EQ(text.get_red() + text.get_green() + text.get_blue() + text.get_alpha(), 4.0) << "white";
    page.remove(*overlay);
  }
}

// The replay mark of a finished video, and the spinner of one that buffers (after its half-second wait),
// fade in from nothing over half a second instead of standing there at once.
TEST_F(MediaPlaybackGui, TheReplayMarkAndTheBufferingSpinnerFadeIn) {
  ASSERT_NO_FATAL_FAILURE(startedAndPaused());
  struct Case {
    const char* name;
    bool finished, buffering;
  };
  for (const Case& c : std::vector<Case>{{"replay", true, false}, {"spinner", false, true}}) {
    SCOPED_TRACE(c.name);
    Gtk::DrawingArea surface;
    VideoPlayerData shown;
    shown.duration = kClipLength;
    shown.isFinished = c.finished;
    shown.isBuffering = c.buffering;
    auto* overlay = Gtk::manage(new VideoPlayerOverlay(surface, player(), shown, VideoPlayerOverlay::Mode::gallery, {}));
    overlay->set_size_request(480, 270);
    overlay->set_halign(Gtk::ALIGN_START);
    page.pack_start(*overlay, Gtk::PACK_SHRINK);
    window.show_all();
    // The mark and everything around it up to the overlay: how strongly it is drawn.
    const auto markOpacity = [&]() -> std::optional<double> {
      Gtk::Box* badge = find<Gtk::Box>(*overlay, [](Gtk::Box& b) { return b.get_style_context()->has_class("media-badge"); });
      if (badge == nullptr || !badge->get_mapped()) return std::nullopt;
      double opacity = 1;
      for (Gtk::Widget* w = badge; w != nullptr && w != overlay; w = w->get_parent()) opacity *= w->get_opacity();
      return opacity;
    };
    std::vector<double> seen;
    ASSERT_TRUE(waitFor([&] {
      if (const auto o = markOpacity()) seen.push_back(*o);
      return !seen.empty() && seen.back() == 1.0;
    })) << "the mark comes to full strength";
    EXPECT_LT(seen.front(), 0.5) << "it starts faint";
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](double o) { return o > 0.05 && o < 0.95; }))
        << "it passes through the values between";
    page.remove(*overlay);
  }
}

// A double click in an outer third seeks and pops its mark there: the mark grows from 0.8 to 1.2 of its
// size while it fades out, over half a second, and then is gone.
TEST_F(MediaPlaybackGui, TheSeekMarkGrowsAndFadesAsItGoes) {
  struct Animations {  // on for this test alone, however it ends
    Animations() { Gtk::Settings::get_default()->property_gtk_enable_animations() = true; }
    ~Animations() { Gtk::Settings::get_default()->property_gtk_enable_animations() = false; }
  } animations;
  ASSERT_NO_FATAL_FAILURE(startedAndPaused());
  Gtk::DrawingArea surface;
  VideoPlayerData shown;
  shown.duration = kClipLength;
  auto* overlay = addGalleryOverlay(surface, shown);
  overlay->click(400, true);
  PoppingMark* mark = find<PoppingMark>(*overlay, [](PoppingMark& m) { return m.get_mapped(); });
  ASSERT_NE(mark, nullptr) << "the forward mark pops up";
  Gtk::Widget* badge = mark->get_children().at(0);
  int badgeWidth = 0, m = 0, markWidth = 0;
  badge->get_preferred_width(m, badgeWidth);
  struct Sample {
    double scale, opacity;
  };
  std::vector<Sample> seen;
  ASSERT_TRUE(waitFor([&] {
    if (!mark->get_mapped()) return true;
    seen.push_back({mark->scale(), mark->get_opacity()});
    markWidth = std::max(markWidth, mark->get_allocated_width());
    return false;
  })) << "the mark goes";
  EXPECT_GE(markWidth, std::lround(1.2 * badgeWidth)) << "room for its largest size";
  ASSERT_GE(seen.size(), 2u);
  EXPECT_LT(seen.front().scale, 0.9);
  EXPECT_GT(seen.front().opacity, 0.9);
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Sample& s) { return s.scale > 1.0 && s.opacity < 0.9; }))
      << "larger and fainter on its way";

  // Along the way: the size eases out (cubic), the strength eases in and out.
  struct Step {
    double t, scale, opacity;
  };
  for (const Step& step : std::vector<Step>{{0, 0.8, 1}, {0.5, 1.1500, 0.5}, {1, 1.2, 0}}) {
    SCOPED_TRACE(step.t);
    const PoppingMark::Pose pose = PoppingMark::poseAt(step.t);
    EXPECT_NEAR(pose.scale, step.scale, 0.01);
    EXPECT_NEAR(pose.opacity, step.opacity, 0.001);
  }
}

// A mark replaced in the turn it was shown (the pause mark on the play mark, a second seek mark on the
// first) is destroyed before its pop starts: the pop's end would reach the overlay after it is gone.
TEST_F(MediaPlaybackGui, AMarkReplacedBeforeItPopsGoesWithItsOverlay) {
  ASSERT_NO_FATAL_FAILURE(startedAndPaused());
  VideoPlayerData paused;
  paused.duration = kClipLength;
  VideoPlayerData playing = paused;
  playing.isPlaying = true;
  struct Case {
    const char* name;
    std::function<void(VideoPlayerOverlay&)> show;
  };
  for (const Case& c : std::vector<Case>{{"the play mark, then the pause mark",
                                          [&](VideoPlayerOverlay& o) { o.update(o.centreMark() ? paused : playing); }},
                                         {"a seek mark, then another", [](VideoPlayerOverlay& o) { o.click(400, true); }}}) {
    SCOPED_TRACE(c.name);
    Gtk::DrawingArea surface;
    auto* overlay = addGalleryOverlay(surface, paused);
    c.show(*overlay);
    PoppingMark* first = find<PoppingMark>(*overlay, [](PoppingMark&) { return true; });
    ASSERT_NE(first, nullptr);
    bool gone = false;
    const GWeakNotify noteGone = [](gpointer data, GObject*) { *static_cast<bool*>(data) = true; };
    g_object_weak_ref(G_OBJECT(first->gobj()), noteGone, &gone);
    c.show(*overlay);
    EXPECT_TRUE(gone) << "the replaced mark is destroyed";
    if (!gone) g_object_weak_unref(G_OBJECT(first->gobj()), noteGone, &gone);
    ulo::destroyChild(page, *overlay);
    murmel::testing::runUntilIdle();
  }
}

// A full-window video turns clockwise by a quarter turn, its still and controls with it, when its shape
// and the window's differ (a wide video in a window taller than wide, a tall or square one in a window
// wider than tall); the pointer reaches what is drawn under it, and a click beside it closes the page.
TEST_F(MediaPlaybackGui, AFullWindowVideoTurnsAQuarterTurnWhenItsShapeAndTheWindowsDiffer) {
  // A still whose top half is red and bottom half blue: where the red stands shows which way is up.
  auto still = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 320, 320);
  still->fill(0x3050d0ff);
  Gdk::Pixbuf::create_subpixbuf(still, 0, 0, 320, 160)->fill(0xd03030ff);
  still->save((dir / "halves.png").string(), "png");
  media.thumbnail = (dir / "halves.png").string();
  struct Case {
    const char* name;
    double ratio;
    int width, height;  // the window's
    bool turned;
  };
  window.show_all();
  for (const Case& c : {Case{"tall video, wide window", 9.0 / 16.0, 960, 720, true},
                        Case{"square video, wide window", 1.0, 960, 720, true},
                        Case{"wide video, wide window", 16.0 / 9.0, 960, 720, false},
                        Case{"wide video, tall window", 16.0 / 9.0, 600, 900, true}}) {
    SCOPED_TRACE(c.name);
    media.aspectRatio = c.ratio;
    window.resize(c.width, c.height);
    ASSERT_TRUE(waitFor([&] {
      waitForPaint(window);
      return window.get_allocated_width() == c.width && window.get_allocated_height() == c.height;
    }));
    auto route = openFullscreenVideo(*host, *container, media);
    auto* turn = find<ulo::QuarterTurn>(*host, [](auto&) { return true; });
    ASSERT_NE(turn, nullptr);
    // The colour a quarter of the video's short side from the middle, above, below, left and right.
    struct Colours {
      bool red(int i) const { return rgb[i][0] > 150 && rgb[i][2] < 110; }
      bool blue(int i) const { return rgb[i][2] > 150 && rgb[i][0] < 110; }
      std::array<std::array<int, 3>, 4> rgb{};  // above, below, left, right
    };
    const auto look = [&] {
      const auto surface = drawToPng(window, std::string("media-full-window-") + (c.turned ? "turned-" : "upright-") +
                                                 std::to_string(c.width) + "x" + std::to_string(c.height) + ".png");
      int x = 0, y = 0;
      (void)turn->translate_coordinates(window, 0, 0, x, y);
      const int cx = x + turn->get_allocated_width() / 2, cy = y + turn->get_allocated_height() / 2;
      const int d = std::min(turn->get_allocated_width(), turn->get_allocated_height()) / 5;
      Colours out;
      const std::array<std::pair<int, int>, 4> at{{{cx, cy - d}, {cx, cy + d}, {cx - d, cy}, {cx + d, cy}}};
      for (std::size_t i = 0; i < at.size(); ++i) {
        const unsigned char* p = surface->get_data() + at[i].second * surface->get_stride() + at[i].first * 4;
        out.rgb[i] = {p[2], p[1], p[0]};
      }
      return out;
    };
    Colours seen;
    const bool drawn = waitFor([&] {
      waitForPaint(window);
      seen = look();
      return c.turned ? seen.red(3) && seen.blue(2) : seen.red(0) && seen.blue(1);
    });
    EXPECT_TRUE(drawn) << "above " << seen.rgb[0][0] << "," << seen.rgb[0][2] << " right " << seen.rgb[3][0] << ","
                       << seen.rgb[3][2];
    EXPECT_EQ(turn->turned(), c.turned);
    if (c.ratio < 1) {
      // Turned, the tall video lies across the window: a click on its right part starts it (upright, that
      // spot would be beside the video), and a click on the fill above it closes the page.
      pointerClick(window, c.width * 3 / 4, c.height / 2);
      EXPECT_TRUE(waitFor([&] { return !player().state().isUninitialized(); })) << "the click reached the still";
      EXPECT_EQ(host->dialogCount(), 1u);
      // Playing, the picture and its controls are drawn turned as they come.
      ASSERT_TRUE(waitFor([&] { return data() != nullptr && data()->position > 500ms; }));
      waitForPaint(window);
      screenshot(window, "media-full-window-turned-playing");
      player().pause();
      pointerClick(window, c.width / 2, 8);
      EXPECT_TRUE(waitFor([&] { return host->dialogCount() == 0u; })) << "a click beside the video closes the page";
    } else {
      route->close();
      ASSERT_TRUE(waitFor([&] { return host->dialogCount() == 0u; }));
    }
    murmel::testing::runUntilIdle();
  }
}

// The full-window video stands for the whole screen: the window goes full screen while it is open and
// comes back as it closes; a window full screen before stays so. A window manager carries the request out.
TEST_F(MediaPlaybackGui, AFullWindowVideoTakesTheScreenWhileItIsOpen) {
  struct Openbox {
    Openbox() { why = murmel::testing::xvfb::startOpenbox(pid); }
    ~Openbox() { murmel::testing::xvfb::stopOpenbox(pid); }
    GPid pid = 0;
    std::string why;
  } openbox;
  ASSERT_EQ(openbox.why, "");
  ASSERT_TRUE(waitFor([] { return murmel::testing::xvfb::rootHas("_NET_SUPPORTING_WM_CHECK"); }));
  window.show_all();
  const auto fullScreen = [this] {
    const auto own = window.get_window();
    return own && (own->get_state() & Gdk::WINDOW_STATE_FULLSCREEN) != 0;
  };
  ASSERT_TRUE(waitFor([&] { return window.get_mapped() && !fullScreen(); }));
  auto route = openFullscreenVideo(*host, *container, media);
  EXPECT_TRUE(waitFor(fullScreen)) << "the window takes the screen";
  route->close();
  EXPECT_TRUE(waitFor([&] { return !fullScreen(); })) << "and gives it back";

  window.fullscreen();
  ASSERT_TRUE(waitFor(fullScreen));
  route = openFullscreenVideo(*host, *container, media);
  route->close();
  ASSERT_TRUE(waitFor([&] { return host->dialogCount() == 0u; }));
  murmel::testing::runUntilIdle();
  EXPECT_TRUE(fullScreen()) << "a window full screen before stays so";
  window.unfullscreen();
  ASSERT_TRUE(waitFor([&] { return !fullScreen(); }));
}

// The quality sheet's header is the interface language's.
TEST_F(MediaPlaybackGui, TheQualitySheetSpeaksTheInterfaceLanguage) {
  addCard(media, 480, 270);
  window.show_all();
  player().initialize();
  ASSERT_TRUE(waitFor([&] { return data() != nullptr; })) << player().state().toString();
  player().pause();
  S::load(l10n::Locale{"de", std::nullopt, std::nullopt});
  showQualitySheet(*host, player(), sheetTheme());
  EXPECT_NE(findLabel(*host, S::current().videoQuality()), nullptr);
  EXPECT_NE(S::current().videoQuality(), "Video quality");
  // The toolkit's bottom sheet, its header first, then a radio row for each quality, the playing one chosen.
  EXPECT_NE(find<Gtk::Widget>(*host, [](Gtk::Widget& w) { return w.get_style_context()->has_class("bottom-sheet"); }),
            nullptr);
  std::vector<ulo::UloRadioTile*> tiles;
  find<ulo::UloRadioTile>(*host, [&](ulo::UloRadioTile& tile) {
    tiles.push_back(&tile);
    return false;
  });
  ASSERT_EQ(tiles.size(), data()->qualities.size());
  ASSERT_GE(tiles.size(), 2u);
  ulo::UloRadioTile* other = nullptr;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const bool playing = data()->qualities[i].name() == data()->quality.name();
    EXPECT_EQ(tiles[i]->selected(), playing) << data()->qualities[i].name();
    if (!playing) other = tiles[i];
  }
  ASSERT_NE(other, nullptr);
  const std::string chosen = data()->qualities[static_cast<std::size_t>(std::find(tiles.begin(), tiles.end(), other) - tiles.begin())].name();
  pointerClick(*other);
  EXPECT_TRUE(waitFor([&] { return host->dialogCount() == 0u; })) << "a choice closes the sheet";
  EXPECT_TRUE(waitFor([&] { return data() != nullptr && data()->quality.name() == chosen; })) << "and plays it";
  S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
}

// One mark says what a click on the card does, in each state the card passes through; the quality sheet
// shows its rows.
TEST_F(MediaPlaybackGui, PolishEachStateShowsItsOwnMark) {
  auto* card = addCard(media, 480, 270);
  VideoMedia broken = missing(media);
  broken.id = "2";
  auto* failing = addCard(broken, 320, 180);
  window.show_all();
  VideoPlayerNotifier& brokenPlayer = container->read(videoPlayerProvider(videoArguments(broken)).notifier());

  const auto playTooltip = [&] {
    auto* button = buttonNamed(*card, "Play");
    return button != nullptr && button->get_mapped() ? std::string("Play") : std::string("Pause");
  };
  struct Step {
    const char* state;
    std::function<bool()> reach;  // true once the card is in the state
    std::optional<std::string> centre;
    std::string barButton;
  };
  const std::vector<Step> steps{
      {"playing", [&] {
         if (player().state().isUninitialized()) player().initialize();
         return data() && data()->isPlaying && card->overlay() && !card->overlay()->centreMark();
       }, std::nullopt, "Pause"},
      {"paused", [&] {
         if (data()->isPlaying) player().pause();
         return !data()->isPlaying && !card->overlay()->centreMark();
       }, std::nullopt, "Play"},
      {"finished", [&] {
         if (!data()->isPlaying && !data()->isFinished) {
           player().seekTo(data()->duration - 500ms);
           player().togglePlayback();
         }
         return data()->isFinished;
       }, std::string(media_icons::replay), "Play"},
      {"moved back from the end", [&] {
         if (data()->isFinished) player().seekTo(1s);
         // The engine tells of the seek and of playing on one after the other: wait for both.
         return !data()->isFinished && data()->isPlaying;
       }, std::nullopt, "Pause"},  // a seek from the end plays on
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.state);
    ASSERT_TRUE(waitFor(step.reach)) << player().state().toString();
    murmel::testing::runUntilIdle();
    EXPECT_EQ(card->overlay()->centreMark(), step.centre);
    EXPECT_EQ(playTooltip(), step.barButton);
  }

  // A failed start shows the play mark again: a click tries once more.
  brokenPlayer.initialize();
  ASSERT_TRUE(waitFor([&] { return brokenPlayer.state().error() != nullptr; }));
  murmel::testing::runUntilIdle();
  ASSERT_NE(failing->thumbnail(), nullptr);
  EXPECT_EQ(failing->thumbnail()->badge(), MediaThumbnail::Badge::play);

  // The quality sheet lists every quality as a row the user can see.
  showQualitySheet(*host, player(), sheetTheme());
  waitForPaint(window);
  ASSERT_EQ(host->dialogCount(), 1u);
  std::size_t rows = 0;
  find<ulo::UloRadioTile>(*host, [&](ulo::UloRadioTile& row) {
    if (row.get_mapped() && row.get_allocated_height() > 10) ++rows;
    return false;
  });
  EXPECT_EQ(rows, data()->qualities.size());
  EXPECT_NE(findLabel(*host, "Video quality"), nullptr);
  screenshot(window, "media-quality-sheet-card");
  host->topDialog()->close();
}

TEST_F(MediaPlaybackGui, LiveAudioControlFloatsOverThePage) {
  auto engine = plugins::createMpvMediaEngine();
  // The control draws itself in the program theme's primary colour.
  static const BrindleTheme theme(freshSkyThemeData(), false, 0, "", "");
  state::ProviderContainer live(*container, {liveAudioEngineProvider.overrideWithValue(engine),
                                             brindleThemeProvider.overrideWithValue(theme)});
  auto* content = Gtk::manage(new Gtk::Label("Home timeline"));
  auto* wrapper = Gtk::manage(new GlobalPlayerWrapper(live, *content));
  page.pack_start(*wrapper, Gtk::PACK_EXPAND_WIDGET);
  window.show_all();
  // An address that is neither https nor the test service's opens nothing.
  live.read(currentAudioUrlProvider.notifier()).set(std::string("http://elsewhere.example/a.m3u8"));
  live.read(playerVisibilityProvider.notifier()).set(true);
  ASSERT_NE(wrapper->player(), nullptr);
  EXPECT_FALSE(wrapper->player()->controller().opened());
  live.read(playerVisibilityProvider.notifier()).set(false);
  EXPECT_EQ(wrapper->player(), nullptr);

  live.read(currentAudioUrlProvider.notifier()).set(service.url("/vid/avc1/640x360/clip.mp4"));
  live.read(isPlayingProvider.notifier()).set(true);
  live.read(playerVisibilityProvider.notifier()).set(true);
  ASSERT_NE(wrapper->player(), nullptr);
  wrapper->player()->controller().dragBy(-100, -180);
  EXPECT_EQ(live.read(playerPositionProvider), (PlayerPosition{200, 120}));
  screenshot(window, "live-audio-playing");
  wrapper->player()->controller().togglePlayback();
  EXPECT_FALSE(live.read(isPlayingProvider));
  wrapper->player()->controller().close();
  EXPECT_FALSE(live.read(playerVisibilityProvider));
  EXPECT_EQ(live.read(currentAudioUrlProvider), std::nullopt);
}

// Finds the button of the sheet or bar whose label or tooltip reads `text`.
Gtk::Button* buttonNamed(Gtk::Widget& root, const std::string& text) {
  return find<Gtk::Button>(root, [&](Gtk::Button& b) {
    return b.get_accessible()->get_name() == text || findLabel(b, text) != nullptr;
  });
}

// The delegates `d` with the theme the media sheet is drawn in.
MediaActionDelegates sheetDelegates(MediaActionDelegates d) {
  static const BrindleTheme shown(freshSkyThemeData(), true, 0, "", "");
  d.theme = []() -> const ulo::ThemeData& { return shown.themeData(); };
  return d;
}

// The media sheet's row whose title reads `text`.
ulo::UloListTile* sheetRow(Gtk::Widget& root, const std::string& text) {
  return find<ulo::UloListTile>(root, [&](ulo::UloListTile& t) {
    return t.titleLabel() != nullptr && t.titleLabel()->get_text() == text;
  });
}

TEST_F(MediaPlaybackGui, EveryRowOfTheMediaSheetActsAndClosesIt) {
  window.show_all();
  std::vector<std::string> done;
  MediaActionDelegates delegates;
  delegates.onOpenMediaExternally = [&] { done.push_back("open"); };
  delegates.onDownloadMedia = [&] { done.push_back("download"); };
  delegates.onShareMedia = [&] { done.push_back("share"); };
  delegates = sheetDelegates(delegates);
  struct Case {
    std::string row;
    bool withDelegates;
    std::vector<std::string> expected;
  };
  for (const Case& c : std::vector<Case>{{"Open in browser", true, {"open"}},
                                         {"Download", true, {"download"}},
                                         {"Share", true, {"share"}},
                                         {"Open in browser", false, {}},
                                         {"Download", false, {}},
                                         {"Share", false, {}}}) {
    SCOPED_TRACE(c.row + (c.withDelegates ? "" : " without its callback"));
    done.clear();
    showMediaActionsBottomSheet(*host, c.withDelegates ? delegates : sheetDelegates());
    ASSERT_EQ(host->dialogCount(), 1u);
    ulo::UloListTile* row = sheetRow(*host, c.row);
    ASSERT_NE(row, nullptr);
    pointerClick(*row);
    murmel::testing::runUntilIdle();
    EXPECT_EQ(done, c.expected);
    EXPECT_EQ(host->dialogCount(), 0u) << "the row closes the sheet";
  }
  // While the version check runs, downloading is not offered.
  delegates.versionCheck = true;
  showMediaActionsBottomSheet(*host, delegates);
  EXPECT_EQ(sheetRow(*host, "Download"), nullptr);
  EXPECT_NE(sheetRow(*host, "Share"), nullptr);
  host->topDialog()->close();
}

// The sheet is the toolkit's bottom sheet (its handle on top) of list rows, each a leading icon and a title,
// with the toolkit's spacing between "Download" and "Share".
TEST_F(MediaPlaybackGui, TheMediaSheetIsTheToolkitsSheetOfListRows) {
  window.show_all();
  showMediaActionsBottomSheet(*host, sheetDelegates());
  ASSERT_EQ(host->dialogCount(), 1u);
  Gtk::Widget* sheet = find<Gtk::Widget>(*host, [](Gtk::Widget& w) { return w.get_style_context()->has_class("bottom-sheet"); });
  ASSERT_NE(sheet, nullptr) << "the toolkit's bottom sheet";
  ASSERT_TRUE(waitFor([&] { return shown<ulo::UloListTile>(*sheet).size() == 3; }));
  std::vector<ulo::UloListTile*> rows = shown<ulo::UloListTile>(*sheet);
  std::vector<std::string> titles;
  for (ulo::UloListTile* row : rows) {
    titles.push_back(row->titleLabel() ? row->titleLabel()->get_text() : "");
    EXPECT_NE(find<Gtk::Image>(*row, [](Gtk::Image&) { return true; }), nullptr) << titles.back() << ": a leading icon";
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Open in browser", "Download", "Share"}));
  screenshot(window, "media-actions-sheet-rows-light");
  // The rows stand in one column: their boxes are in its coordinates.
  ASSERT_EQ(rows[1]->get_parent(), rows[2]->get_parent());
  const Gtk::Allocation download = rows[1]->get_allocation(), share = rows[2]->get_allocation();
  EXPECT_EQ(share.get_y() - (download.get_y() + download.get_height()), 12)
      << "the compact theme's base spacing between Download and Share";
  host->topDialog()->close();
}

// Players whose controllers do what `script` says.
std::shared_ptr<VideoPlayerServices> scriptedServices(std::shared_ptr<murmel::testing::ControllerScript> script) {
  auto services = std::make_shared<VideoPlayerServices>();
  services->createController = [script](std::string url, http::Headers headers) -> std::unique_ptr<VideoController> {
    return std::make_unique<murmel::testing::ScriptedController>(script, std::move(url), std::move(headers));
  };
  services->fetchPlaylist = [](std::string, http::Headers) -> async::Task<std::string> { co_return ""; };
  services->wakeLock = std::make_shared<NoWakeLock>();
  return services;
}

TEST_F(MediaPlaybackGui, AutoplayStartsOneSecondAfterTheVideoCameIntoView) {
  murmel::testing::FakeClock clock;
  async::ScopedClockOverride useClock(clock);
  auto script = std::make_shared<murmel::testing::ControllerScript>();
  script->holdOpen = true;  // a started player stays loading: the test sees the start, nothing plays
  auto services = scriptedServices(script);
  window.show_all();

  struct Case {
    std::string name;
    int preference;  // 0 always, 2 never
    std::chrono::milliseconds hideAfter;  // the view leaves the screen then (0: stays)
    std::chrono::milliseconds checkAt;
    bool started;
  };
  int n = 0;
  for (const Case& c : std::vector<Case>{{"just before one second", 0, 0ms, 999ms, false},
                                         {"one second in view", 0, 0ms, 1000ms, true},
                                         {"left the screen before one second", 0, 500ms, 3000ms, false},
                                         {"autoplay off", 2, 0ms, 3000ms, false}}) {
    SCOPED_TRACE(c.name);
    MediaPlaybackPreferences prefs;
    prefs.autoplayVideos = c.preference;
    state::ProviderContainer scope(*container, {videoPlayerServicesProvider.overrideWithValue(services),
                                               mediaPlaybackPreferencesProvider.overrideWithValue(prefs)});
    VideoMedia clip = media;
    clip.bestUrl = service.url("/vid/avc1/640x360/autoplay" + std::to_string(++n) + ".mp4");
    clip.variants = {clip.bestUrl};
    auto* view = Gtk::manage(new TweetVideoView(scope, clip, {}));
    view->set_size_request(320, 180);
    page.pack_start(*view, Gtk::PACK_SHRINK);
    view->show_all();
    waitForPaint(window);  // in view from its first frame on
    auto& player = scope.read(videoPlayerProvider(videoArguments(clip)).notifier());
    if (c.hideAfter > 0ms) {
      clock.advance(c.hideAfter);
      view->hide();
      clock.advance(c.checkAt - c.hideAfter);
    } else {
      clock.advance(c.checkAt);
    }
    EXPECT_EQ(!player.state().isUninitialized(), c.started) << player.state().toString();
    page.remove(*view);
  }
}

// While its player loads, the progress bar shows a white stripe running across its grey track; once the
// video is open, a new position is reached in a straight glide over a tenth of a second, not at once.
TEST_F(MediaPlaybackGui, TheProgressBarRunsWhileLoadingAndGlidesToANewPosition) {
  struct Animations {  // on for this test alone, however it ends
    Animations() { Gtk::Settings::get_default()->property_gtk_enable_animations() = true; }
    ~Animations() { Gtk::Settings::get_default()->property_gtk_enable_animations() = false; }
  } animations;
  auto script = std::make_shared<murmel::testing::ControllerScript>();
  script->holdOpen = true;
  // Players live where their services are given: a scope of their own, so that this one is scripted.
  state::ProviderContainer scope(
      {videoPlayerServicesProvider.overrideWithValue(scriptedServices(script)),
       sharedPreferencesProvider.overrideWithValue(prefs::PreferenceStore::load(dir / "progress-prefs.json"))});
  // Kept while the test runs, as a view showing the player keeps it.
  const state::Subscription watching = scope.listen(videoPlayerProvider(videoArguments(media)), [](const VideoPlayerState&) {});
  auto& loading = scope.read(videoPlayerProvider(videoArguments(media)).notifier());
  loading.initialize();
  ASSERT_TRUE(waitFor([&] { return !script->made.empty(); }));
  auto* bar = Gtk::manage(new VideoProgressBar(loading));
  bar->set_size_request(400, VideoProgressBar::kBarHeight + 2 * VideoProgressBar::kPadding);
  bar->set_halign(Gtk::ALIGN_START);
  page.pack_start(*bar, Gtk::PACK_SHRINK);
  window.show_all();
  // The white run along the middle of the track, in the bar's own coordinates: its first and last pixel.
  const auto whiteRun = [&]() -> std::optional<std::pair<int, int>> {
    waitForPaint(window);
    const auto surface = drawToPng(window, "media-progress-bar.png");
    int x = 0, y = 0;
    (void)bar->translate_coordinates(window, 0, 0, x, y);
    const int row = y + bar->get_allocated_height() / 2;
    std::optional<std::pair<int, int>> run;
    for (int i = VideoProgressBar::kPadding; i < bar->get_allocated_width() - VideoProgressBar::kPadding; ++i) {
      const unsigned char* p = surface->get_data() + row * surface->get_stride() + (x + i) * 4;
      if (p[0] < 235 || p[1] < 235 || p[2] < 235) continue;
      if (!run) run = std::pair{i, i};
      run->second = i;
    }
    return run;
  };
  std::vector<int> starts;
  ASSERT_TRUE(waitFor([&] {
    if (const auto run = whiteRun()) {
      if (starts.empty() || starts.back() != run->first) starts.push_back(run->first);
    }
    return starts.size() >= 3;
  })) << "a white stripe runs along the track while loading";

  script->made.back()->open();
  ASSERT_TRUE(waitFor([&] { return loading.controller().value().isInitialized; }));
  ASSERT_TRUE(waitFor([&] { return !whiteRun(); })) << "opened at the start: nothing played";
  const int track = bar->get_allocated_width() - 2 * VideoProgressBar::kPadding;
  // The glide lasts 100 ms: the bar alone is drawn at every frame (no picture written), so that a slow
  // machine still sees it on its way.
  const auto playedEnd = [&] {
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, bar->get_allocated_width(),
                                               bar->get_allocated_height());
    auto cr = Cairo::Context::create(surface);
    gtk_widget_draw(GTK_WIDGET(bar->gobj()), cr->cobj());
    surface->flush();
    const int row = bar->get_allocated_height() / 2;
    int end = 0;
    for (int i = VideoProgressBar::kPadding; i < bar->get_allocated_width() - VideoProgressBar::kPadding; ++i) {
      const unsigned char* p = surface->get_data() + row * surface->get_stride() + i * 4;
      if (p[0] >= 235 && p[1] >= 235 && p[2] >= 235) end = i - VideoProgressBar::kPadding + 1;
    }
    return end;
  };
  std::vector<int> ends;
  const guint sampler = bar->add_tick_callback([&](const Glib::RefPtr<Gdk::FrameClock>&) {
    ends.push_back(playedEnd());
    return true;
  });
  loading.seekTo(loading.controller().value().duration / 2);
  const bool reached = waitFor([&] { return !ends.empty() && std::abs(ends.back() - track / 2) <= 2; });
  bar->remove_tick_callback(sampler);
  ASSERT_TRUE(reached) << "the played part comes to half the track";
  (void)whiteRun();  // the picture, at half the track
  EXPECT_TRUE(std::any_of(ends.begin(), ends.end(), [&](int end) { return end > 0 && end < track / 2 - 4; }))
      << "on its way there it is drawn shorter";
  page.remove(*bar);
}

// A scrolled page keeps its whole column mapped: only the part of the card in view counts. Below the
// view it does not start; its first pixel in view starts it a second later; half out of view it plays on;
// wholly out of view it pauses, though still mapped.
TEST_F(MediaPlaybackGui, ACardVideoFollowsThePartOfItInView) {
  murmel::testing::FakeClock clock;
  async::ScopedClockOverride useClock(clock);
  MediaPlaybackPreferences prefs;
  prefs.autoplayVideos = 0;
  // Players live where their services are given: a scope of their own, so that this one is scripted.
  state::ProviderContainer scope(
      {videoPlayerServicesProvider.overrideWithValue(scriptedServices(std::make_shared<murmel::testing::ControllerScript>())),
       mediaPlaybackPreferencesProvider.overrideWithValue(prefs),
       sharedPreferencesProvider.overrideWithValue(prefs::PreferenceStore::load(dir / "scrolled-prefs.json"))});
  auto* scroller = Gtk::manage(new Gtk::ScrolledWindow());
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_size_request(560, 300);
  scroller->set_halign(Gtk::ALIGN_START);
  auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0));
  auto* above = Gtk::manage(new Gtk::Label("above the video"));
  above->set_size_request(-1, 400);
  auto* view = Gtk::manage(new TweetVideoView(scope, media, {}));
  view->set_size_request(320, 180);  // from 400 to 580 in the column
  auto* below = Gtk::manage(new Gtk::Label("below the video"));
  below->set_size_request(-1, 800);
  column->pack_start(*above, Gtk::PACK_SHRINK);
  column->pack_start(*view, Gtk::PACK_SHRINK);
  column->pack_start(*below, Gtk::PACK_SHRINK);
  scroller->add(*column);
  page.pack_start(*scroller, Gtk::PACK_SHRINK);
  window.show_all();
  auto& player = scope.read(videoPlayerProvider(videoArguments(media)).notifier());
  const auto playing = [&] { return player.state().data() != nullptr && player.state().data()->isPlaying; };
  const auto scrollTo = [&](double y) {
    scroller->get_vadjustment()->set_value(y);
    waitForPaint(window);
  };

  scrollTo(0);
  ASSERT_TRUE(view->get_mapped());
  clock.advance(3000ms);
  EXPECT_TRUE(player.state().isUninitialized()) << "mapped below the view: " << player.state().toString();

  scrollTo(101);  // its top pixel row in view
  clock.advance(999ms);
  EXPECT_TRUE(player.state().isUninitialized()) << player.state().toString();
  clock.advance(1ms);
  ASSERT_TRUE(waitFor(playing)) << player.state().toString();

  scrollTo(490);  // 90 of its 180 pixels in view
  EXPECT_TRUE(playing()) << player.state().toString();
  scrollTo(600);  // wholly above the view
  ASSERT_TRUE(view->get_mapped());
  EXPECT_FALSE(playing()) << "paused once wholly out of view";
  page.remove(*scroller);
}

// A playing video of the gallery or the full-screen view pauses, as a card's does, once wholly out of view
// (a gallery page swiped away), though still mapped.
TEST_F(MediaPlaybackGui, AVideoOfAnyViewPausesOnceWhollyOutOfView) {
  for (const auto mode : {VideoPlayerOverlay::Mode::gallery, VideoPlayerOverlay::Mode::fullscreen}) {
    SCOPED_TRACE(mode == VideoPlayerOverlay::Mode::gallery ? "gallery" : "full screen");
    state::ProviderContainer scope(
        {videoPlayerServicesProvider.overrideWithValue(scriptedServices(std::make_shared<murmel::testing::ControllerScript>())),
         sharedPreferencesProvider.overrideWithValue(prefs::PreferenceStore::load(dir / "out-of-view-prefs.json"))});
    auto* scroller = Gtk::manage(new Gtk::ScrolledWindow());
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller->set_size_request(560, 300);
    scroller->set_halign(Gtk::ALIGN_START);
    auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0));
    TweetVideoView::Options options;
    options.mode = mode;
    auto* view = Gtk::manage(new TweetVideoView(scope, media, options));
    view->set_size_request(320, 180);
    auto* below = Gtk::manage(new Gtk::Label("below the video"));
    below->set_size_request(-1, 800);
    column->pack_start(*view, Gtk::PACK_SHRINK);
    column->pack_start(*below, Gtk::PACK_SHRINK);
    scroller->add(*column);
    page.pack_start(*scroller, Gtk::PACK_SHRINK);
    window.show_all();
    waitForPaint(window);
    auto& player = scope.read(videoPlayerProvider(videoArguments(media)).notifier());
    const auto playing = [&] { return player.state().data() != nullptr && player.state().data()->isPlaying; };
    if (player.state().isUninitialized()) player.initialize(0.0);
    ASSERT_TRUE(waitFor(playing)) << player.state().toString();
    scroller->get_vadjustment()->set_value(300);  // wholly above the view
    waitForPaint(window);
    ASSERT_TRUE(view->get_mapped());
    EXPECT_FALSE(playing()) << "paused once wholly out of view";
    page.remove(*scroller);
  }
}

TEST_F(MediaPlaybackGui, TweetCardPlaysItsVideoInPlaceAndOpensItInTheGallery) {
  data::LegacyTweetData tweet;
  tweet.id = tweet.originalId = "900";
  tweet.text = tweet.visibleText = "A short clip, played in the card.";
  tweet.user = data::UserData{.id = "5", .name = "Clip Maker", .screenName = "clips"};
  tweet.createdAt = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
  data::VideoMediaData video;
  video.aspectRatioDouble = 16.0 / 9.0;
  video.duration = kClipLength;
  video.variants = media.variants;
  video.thumbnail = data::ImageMediaData{(dir / "thumb.jpg").string()};
  tweet.media = {video};
  tweet.favoriteCount = 41;
  static const BrindleTheme cardTheme(freshSkyThemeData(), true, 0, "", "");
  tweet::TweetCardOptions options;
  options.theme = &cardTheme.themeData();
  auto* card = Gtk::manage(new tweet::TweetCard(*container, tweet, options));
  card->set_size_request(560, -1);
  card->set_halign(Gtk::ALIGN_START);
  page.pack_start(*card, Gtk::PACK_SHRINK);
  window.show_all();
  murmel::testing::runUntilIdle();  // the first frame hands the tweet to its live copy
  auto* view = find<TweetVideoView>(*card, [](auto&) { return true; });
  ASSERT_NE(view, nullptr) << "the card shows the video's player, not a still";
  ASSERT_NE(view->thumbnail(), nullptr);
  auto& cardPlayer = view->notifier();
  clickAt(*view->thumbnail(), 200, 100);
  ASSERT_TRUE(waitFor([&] {
    const auto* d = cardPlayer.state().data();
    return d && d->isPlaying && d->position > 1000ms;
  })) << cardPlayer.state().toString();
  screenshot(window, "tweet-card-video-playing");

  // A click on the playing video opens the gallery on the same player, with the tweet's buttons.
  ASSERT_NE(view->overlay(), nullptr);
  view->overlay()->click(280, false);
  ASSERT_EQ(host->dialogCount(), 1u);
  EXPECT_NE(buttonNamed(*host, "Like"), nullptr);
  EXPECT_NE(buttonNamed(*host, "Retweet"), nullptr);
  const auto at = cardPlayer.state().data()->position;
  ASSERT_TRUE(waitFor([&] { return cardPlayer.state().data()->position > at + 300ms; })) << "continues, no new start";
  screenshot(window, "tweet-gallery-video");
  host->topDialog()->close();
  cardPlayer.pause();
  page.remove(*card);
}


// As a screen reader reads the playing video: its mute and quality buttons by what they do, and its seek
// bar as a slider that takes the focus, with the position as its value, which Right and Left move.
TEST_F(MediaPlaybackGui, ThePlayersButtonsAreNamedAndItsSeekBarIsAFocusableSliderWithItsValue) {
  auto* card = addCard(media, 560, 315);
  window.show_all();
  ASSERT_NE(card->thumbnail(), nullptr);
  clickAt(*card->thumbnail(), 200, 100);
  ASSERT_TRUE(waitFor([&] { return data() && data()->isPlaying && card->overlay() != nullptr; }))
      << player().state().toString();
  player().pause();
  ASSERT_TRUE(waitFor([&] { return !data()->isPlaying; }));
  const auto nameOf = [](Gtk::Widget& w) {
    const char* name = atk_object_get_name(gtk_widget_get_accessible(w.gobj()));
    return std::string(name != nullptr ? name : "");
  };
  std::vector<std::string> names;
  (void)find<Gtk::Button>(*card->overlay(), [&](Gtk::Button& button) {
    names.push_back(nameOf(button));
    return false;
  });
  for (const std::string& expected : {S::current().mute(), S::current().videoQuality()}) {
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end())
        << "no button named '" << expected << "' among " << ::testing::PrintToString(names);
  }
  player().toggleMute();
  ASSERT_TRUE(waitFor([&] { return data()->isMuted; }));
  EXPECT_NE(find<Gtk::Button>(*card->overlay(), [&](Gtk::Button& b) { return nameOf(b) == S::current().unmute(); }),
            nullptr)
      << "the muted player's button unmutes";

  auto* bar = find<VideoProgressBar>(*card->overlay(), [](auto&) { return true; });
  ASSERT_NE(bar, nullptr);
  AtkObject* slider = gtk_widget_get_accessible(GTK_WIDGET(bar->gobj()));
  EXPECT_EQ(atk_object_get_role(slider), ATK_ROLE_SLIDER);
  EXPECT_EQ(nameOf(*bar), S::current().videoPosition());
  EXPECT_TRUE(bar->get_can_focus());
  ASSERT_TRUE(ATK_IS_VALUE(slider));
  const auto value = [&] {
    double current = -1;
    atk_value_get_value_and_text(ATK_VALUE(slider), &current, nullptr);
    return current;
  };
  AtkRange* range = atk_value_get_range(ATK_VALUE(slider));
  ASSERT_NE(range, nullptr);
  EXPECT_NEAR(atk_range_get_upper_limit(range), static_cast<double>(kClipLength.count()), 0.5);
  atk_range_free(range);
  // Playing, so that the player reports where each seek took it.
  player().seekTo(3000ms);
  player().togglePlayback();
  ASSERT_TRUE(waitFor([&] { return data()->isPlaying && value() >= 3.0 && value() < 5.0; })) << value();
  bar->grab_focus();
  ASSERT_EQ(window.get_focus(), bar) << "the seek bar takes the focus";
  const double start = value();
  pressKey(*bar, GDK_KEY_Right);
  EXPECT_TRUE(waitFor([&] { return value() > start + 3.0; })) << "Right seeks on: " << value();
  const double on = value();
  pressKey(*bar, GDK_KEY_Left);
  EXPECT_TRUE(waitFor([&] { return value() < on - 2.0; })) << "Left seeks back: " << value();
  player().pause();
  screenshot(window, "media-seek-bar-focused");
}

// The gallery's still of a video is a picture from outside: through the one bounded decoder, an SVG with
// one large blur, a picture cut short and one past the pixel bound leave the plain box, from the network
// and from a file; a whole one shows, decoded at the size the gallery gives it rather than its own.
TEST_F(MediaPlaybackGui, TheGallerysStillIsDecodedBoundedOrNotAtAll) {
  const std::string blur = ulo::test::blurSvg();
  const std::string whole = ulo::test::gradientPng(4000, 2250);
  std::ofstream(dir / "cut.png", std::ios::binary) << whole.substr(0, whole.size() - 12);
  std::ofstream(dir / "huge.png", std::ios::binary)
      << ulo::test::png({.width = 8000, .height = 7000, .colourType = PNG_COLOR_TYPE_GRAY, .depth = 1});
  service.on("GET", "/pic/blur.svg", Reply::media(blur, "image/svg+xml"));
  service.on("GET", "/pic/whole.png", Reply::media(whole, "image/png"));
  ulo::ImageLoader::Options options;
  options.cacheFolder = dir / "pictures";
  options.localService = service.url();
  state::ProviderContainer scope(
      *container, {pictureLoaderProvider.overrideWithValue(std::make_shared<ulo::ImageLoader>(std::move(options)))});
  window.show_all();
  struct Case {
    const char* name;
    std::string still;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"SVG with a large blur", service.url("/pic/blur.svg"), false},
      {"picture cut short", (dir / "cut.png").string(), false},
      {"picture past the pixel bound", (dir / "huge.png").string(), false},
      {"whole picture", service.url("/pic/whole.png"), true},
  };
  int id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoMedia video = media;
    video.id = std::to_string(id++);
    video.thumbnail = c.still;
    auto gallery = openVideoGallery(*host, scope, video, {});
    CoverPicture* still = nullptr;
    ASSERT_TRUE(waitFor([&] {
      still = find<CoverPicture>(*host, [](CoverPicture& p) { return p.get_mapped(); });
      return still != nullptr && still->state() != CoverPicture::State::loading;
    }));
    if (c.shown) {
      ASSERT_EQ(still->state(), CoverPicture::State::shown);
      EXPECT_LE(still->picture()->get_width(), still->get_allocated_width() * still->get_scale_factor() + 1);
      EXPECT_LT(still->picture()->get_width(), 4000);
      screenshot(window, "media-gallery-still");
    } else {
      EXPECT_EQ(still->state(), CoverPicture::State::refused);
      EXPECT_FALSE(still->picture()) << "drawn";
      if (c.still.ends_with("huge.png")) {
        screenshot(window, "media-gallery-still-refused-light");
        dark();
        screenshot(window, "media-gallery-still-refused-dark");
        theme.apply(BrindleTheme(freshSkyThemeData(), true, 0, "", ""));
      }
    }
    gallery->close();
    ASSERT_TRUE(waitFor([&] { return find<CoverPicture>(*host, [](CoverPicture& p) { return p.get_mapped(); }) == nullptr; }));
  }
}

}  // namespace
}  // namespace murmel
