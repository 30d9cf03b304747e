// The compose page under Xvfb against the fake service: a tweet with two generated pictures is written
// and posted (the service sees both uploads and the create-tweet body with both ids), a refused post keeps
// the draft, a reply shows its context; the text field, counter and post button behave as the user
// expects. Pictures of the page in the light and the dark theme go to test-artifacts/.

#include <gtest/gtest.h>
#include <gdkmm/frameclock.h>
#include <gtkmm.h>

#include <boost/json.hpp>

#include <algorithm>
#include <fstream>

#include "murmel/async/promise.h"

#include "compose_test_support.h"
#include "murmel/app_router/routes.h"
#include "murmel/app_router/screens.h"
#include "murmel/application/application_state.h"
#include "murmel/authentication/authentication.h"
#include "murmel/compose/compose_widgets.h"
#include "murmel/data_test/tweet_json.h"
#include "murmel/l10n/s.h"
#include "murmel/l10n/toolkit_language.h"
#include "murmel/services/overlay_host.h"
#include "murmel/services/root_view_handle.h"
#include "murmel/startup/theme_providers.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/test_video.h"
#include "murmel/theme/brindle_theme_css.h"
#include "murmel/theme/default_themes.h"
#include "murmel/services/picture_loader.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/tweet/tweet_delegates.h"
#include "murmel/tweet/tweet_image_layout.h"
#include "murmel/tweet/tweet_notifier.h"
#include "murmel/video_player/video_controller.h"
#include "murmel/video_player/video_player_notifier.h"
#include "plugins/vlc_player.h"
#include "ulo/icons/icons.h"
#include "ulo/image/image_loader.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/page_frame.h"

namespace murmel::compose {
namespace {

namespace fs = std::filesystem;
namespace gtk = testing::gtk;
using testing::FakeService;
using testing::Reply;

using test::kCreate;
using test::kUpload;
using test::uploaded;

// A picture of a soft gradient with a disc, as a camera might give.
fs::path generatedPicture(const fs::path& path, int w, int h, double hue) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, w, h);
  auto cr = Cairo::Context::create(surface);
  auto gradient = Cairo::LinearGradient::create(0, 0, w, h);
  gradient->add_color_stop_rgb(0, 0.2 + hue * 0.5, 0.45, 0.85 - hue * 0.5);
  gradient->add_color_stop_rgb(1, 0.95, 0.75 - hue * 0.3, 0.4 + hue * 0.4);
  cr->set_source(gradient);
  cr->paint();
  cr->set_source_rgba(1, 1, 1, 0.55);
  cr->arc(w * 0.7, h * 0.35, h * 0.18, 0, 2 * M_PI);
  cr->fill();
  surface->write_to_png(path.string());
  return path;
}

class ScriptedPicker final : public MediaPicker {
 public:
  std::vector<PickedFile> next;
  async::Task<std::optional<std::vector<PickedFile>>> pick() override { co_return next; }
};

// The real player on a file, opened only once the test lets it, so the preview's wait can be seen; it
// counts the players alive.
class HeldVideoController final : public VideoController {
 public:
  HeldVideoController(std::unique_ptr<VideoController> inner, async::Promise<void> gate, std::shared_ptr<int> alive)
      : inner_(std::move(inner)), gate_(std::move(gate)), alive_(std::move(alive)) {
    ++*alive_;
  }
  ~HeldVideoController() override { --*alive_; }
  [[nodiscard]] const std::string& dataSource() const override { return inner_->dataSource(); }
  async::Task<void> initialize() override {
    co_await gate_.future();
    co_await inner_->initialize();
  }
  [[nodiscard]] const VideoValue& value() const override { return inner_->value(); }
  void play() override { inner_->play(); }
  void pause() override { inner_->pause(); }
  void seekTo(std::chrono::milliseconds position) override { inner_->seekTo(position); }
  void setVolume(double volume) override { inner_->setVolume(volume); }
  void setLooping(bool looping) override { inner_->setLooping(looping); }
  int addListener(std::function<void()> listener) override { return inner_->addListener(std::move(listener)); }
  void removeListener(int id) override { inner_->removeListener(id); }
  [[nodiscard]] Gtk::Widget* createSurface() override { return inner_->createSurface(); }

 private:
  std::unique_ptr<VideoController> inner_;
  async::Promise<void> gate_;
  std::shared_ptr<int> alive_;
};

class ComposePageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gtk::initToolkit();
    S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  }

  void SetUp() override {
    service.on("GET", "/", Reply::html(FakeService::fixture("web_root.html")));
    first = generatedPicture(dir / "harbour.png", 1600, 1000, 0.1);
    second = generatedPicture(dir / "meadow.png", 1200, 1200, 0.8);
    picker->next = {PickedFile::of(first.string()), PickedFile::of(second.string())};
    ulo::ImageLoader::Options images;
    images.cacheFolder = dir / "image_cache";
    images.fetch = [](std::string) -> async::Task<std::string> {
      auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, 96, 96);
      auto cr = Cairo::Context::create(surface);
      cr->set_source_rgb(0.36, 0.52, 0.86);
      cr->paint();
      std::string out;
      surface->write_to_png_stream([&out](const unsigned char* data, unsigned int length) {
        out.append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      });
      co_return out;
    };
    data::UserData me{.id = "42", .name = "Ada Lovelace", .screenName = "ada"};
    me.profileImage = data::UserProfileImage::fromUrl("https://pbs.example/profile_images/1/ada_normal.jpg");
    auto overrides = test::sessionOverrides(service, store, secrets);
    overrides.push_back(authenticationStateProvider.overrideWithValue(AuthenticationState::authenticated(me)));
    overrides.push_back(mediaPickerProvider.overrideWithValue(picker));
    overrides.push_back(
        pictureLoaderProvider.overrideWithValue(std::make_shared<ulo::ImageLoader>(std::move(images))));
    auto videos = std::make_shared<VideoPlayerServices>();
    videos->createFileController = [this](std::string path) -> std::unique_ptr<VideoController> {
      static const auto backend = plugins::createVlcPlayerBackend({"--aout=adummy"});
      return std::make_unique<HeldVideoController>(createLocalFileVideoController(backend, path), videoGate,
                                                   videoPlayers);
    };
    overrides.push_back(videoPlayerServicesProvider.overrideWithValue(std::shared_ptr<const VideoPlayerServices>(videos)));
    overrides.push_back(brindleThemeProvider.overrideWith([this](state::Ref&) {
      return BrindleTheme((dark ? darkTheme : lightTheme).data(), false, fontSizeDelta, "", "");
    }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    test::signIn(*container, service);
    ASSERT_TRUE(css.apply(lightTheme));
    window.set_default_size(900, 860);
    window.add(overlay);
    rootViewHandle().attachOverlay(overlay);
  }

  void TearDown() override {
    if (page != nullptr) overlay.remove();
    rootViewHandle().detachOverlay(overlay);
    testing::runUntilIdle();
  }

  ComposePage& open(ComposePageOptions options = {}) {
    if (page != nullptr) overlay.remove();
    options.close = [this] { ++closed; };
    page = Gtk::manage(new ComposePage(*container, std::move(options)));
    overlay.add(*page);
    window.show_all();
    settle();
    return *page;
  }

  void useDark() {
    dark = true;
    ASSERT_TRUE(css.apply(darkTheme));
    container->invalidate(brindleThemeProvider);
    (void)container->read(brindleThemeProvider);
    testing::runUntilIdle();
  }

  void settle() {
    testing::runUntilIdle();
    gtk::waitForPaint(window);
    testing::runUntilIdle();
  }

  void shoot(const std::string& name) {
    settle();
    gtk::waitForPaint(window);
    gtk::drawToPng(window, name);
  }

  void scriptUploads() {
    for (const char* id : {"7001", "7002"}) {
      service.enqueue("POST", kUpload, Reply::json(uploaded(id)));
      service.enqueue("POST", kUpload, Reply::empty(204));
      service.enqueue("POST", kUpload, Reply::json(uploaded(id)));
    }
  }

  PostTweetDialog* dialog() {
    auto host = overlay.topDialog();
    return host ? gtk::find<PostTweetDialog>(overlay, [](PostTweetDialog&) { return true; }) : nullptr;
  }

  // The picker's next files attached with the picture button, as a person does; their preview once drawn.
  Gtk::DrawingArea* attachPictures(ComposePage& p) {
    gtk::pointerClick(p.pictureButton());
    if (!testing::runUntil([&] { return p.media() != nullptr && p.media()->ready(); })) return nullptr;
    settle();
    return gtk::find<Gtk::DrawingArea>(*p.media(), [](Gtk::DrawingArea& a) {
      return a.get_style_context()->has_class("compose-images");
    });
  }

  // Waits until the post ended (the dialog's ok is sensitive again).
  bool postEnded() {
    return testing::runUntil([&] { return dialog() != nullptr && dialog()->okButton().get_sensitive(); });
  }

  // The texts of the labels on screen inside `root`, in order.
  static std::vector<std::string> shownTexts(Gtk::Widget& root) {
    std::vector<std::string> texts;
    gtk::find<Gtk::Label>(root, [&](Gtk::Label& label) {
      if (label.get_mapped() && !label.get_text().empty()) texts.push_back(label.get_text());
      return false;
    });
    return texts;
  }

  std::vector<testing::RecordedRequest> sent(const std::string& path) const {
    std::vector<testing::RecordedRequest> out;
    for (const auto& r : service.requests())
      if (r.path == path) out.push_back(r);
    return out;
  }

  FakeService service;
  testing::TempDir dir;
  fs::path first, second;
  std::shared_ptr<ScriptedPicker> picker = std::make_shared<ScriptedPicker>();
  std::shared_ptr<prefs::PreferenceStore> store = prefs::PreferenceStore::load(dir / "prefs.json");
  std::shared_ptr<secrets::MemorySecretStore> secrets = std::make_shared<secrets::MemorySecretStore>();
  const BrindleTheme lightTheme{freshSkyThemeData(), false, 0, "", ""};
  const BrindleTheme darkTheme{darkOceanThemeData(), false, 0, "", ""};
  bool dark = false;
  double fontSizeDelta = 0;  // the display preference's text size, as the theme carries it
  BrindleThemeCssProvider css;
  std::unique_ptr<state::ProviderContainer> container;
  Gtk::Window window;
  OverlayHost overlay;
  ComposePage* page = nullptr;
  int closed = 0;
  async::Promise<void> videoGate;
  std::shared_ptr<int> videoPlayers = std::make_shared<int>(0);
};

TEST_F(ComposePageTest, ATweetWithTwoGeneratedPicturesIsPosted) {
  ComposePage& p = open();
  EXPECT_FALSE(p.postButton().get_sensitive()) << "nothing to post yet";
  EXPECT_EQ(p.textField().hint(), "What's happening?");
  p.textField().setText("Morning light over the harbour and the meadow #murmel @ada");
  gtk::pointerClick(p.pictureButton());
  ASSERT_TRUE(testing::runUntil([&] { return p.media() != nullptr && p.media()->ready(); }));
  EXPECT_EQ(p.scope().read(composeProvider).media->size(), 2u);
  EXPECT_EQ(p.counter().get_text(), "58 / 280");
  EXPECT_TRUE(p.postButton().get_sensitive());
  shoot("compose-page-light.png");

  scriptUploads();
  service.on("POST", kCreate,
             Reply::json(boost::json::serialize(boost::json::object{
                 {"data", {{"create_tweet", {{"tweet_results", {{"result", data_test::tweetJson("9001", "posted")}}}}}}}})));
  gtk::scrollIntoView(p.postButton());  // below the pictures, as a person scrolls to it
  gtk::pointerClick(p.postButton());
  ASSERT_NE(dialog(), nullptr);
  ASSERT_TRUE(postEnded());
  EXPECT_EQ(dialog()->shownMessage(), "Tweet sent successfully!");
  shoot("compose-posted-light.png");

  const auto uploads = sent(kUpload);
  ASSERT_EQ(uploads.size(), 6u);
  EXPECT_EQ(uploads[0].queryValue("total_bytes"), std::to_string(fs::file_size(first)));
  EXPECT_EQ(uploads[3].queryValue("total_bytes"), std::to_string(fs::file_size(second)));
  const auto create = sent(kCreate);
  ASSERT_EQ(create.size(), 1u);
  const auto variables = boost::json::parse(create[0].body).at("variables");
  EXPECT_EQ(boost::json::serialize(variables.at("media").at("media_entities")),
            R"([{"media_id":"7001","tagged_users":[]},{"media_id":"7002","tagged_users":[]}])");
  EXPECT_EQ(std::string(variables.at("tweet_text").as_string()),
            "Morning light over the harbour and the meadow #murmel @ada");

  gtk::pointerClick(dialog()->okButton());
  settle();
  EXPECT_EQ(overlay.dialogCount(), 0u);
  EXPECT_EQ(closed, 1) << "the page goes after a post";
  EXPECT_EQ(p.textField().text(), "");
  EXPECT_FALSE(p.scope().read(composeProvider).hasMedia());

  // The next post's dialog never shows the last one's outcome, not even for a frame.
  p.textField().setText("and one more");
  service.on("POST", kCreate, Reply::errors(187, "Status is a duplicate.", 403));
  gtk::scrollIntoView(p.postButton());  // below the pictures, as a person scrolls to it
  gtk::pointerClick(p.postButton());
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->shownMessage(), "Posting...");
  EXPECT_FALSE(dialog()->okButton().get_sensitive());
  ASSERT_TRUE(postEnded());
}

TEST_F(ComposePageTest, ARefusedPostKeepsTheDraftAndNeverGoesTwice) {
  ComposePage& p = open();
  p.textField().setText("Status is a duplicate");
  gtk::pointerClick(p.pictureButton());
  ASSERT_TRUE(testing::runUntil([&] { return p.media() != nullptr && p.media()->ready(); }));
  scriptUploads();
  service.on("POST", kCreate, Reply::errors(187, "Status is a duplicate.", 403));
  gtk::scrollIntoView(p.postButton());  // below the pictures, as a person scrolls to it
  gtk::pointerClick(p.postButton());
  gtk::pointerClick(p.postButton());  // a second press while the dialog is up starts nothing
  ASSERT_TRUE(postEnded());
  EXPECT_EQ(dialog()->shownMessage(), "error sending tweet");
  EXPECT_NE(gtk::findLabel(*dialog(), "error while tweeting"), nullptr);
  EXPECT_NE(gtk::findLabel(*dialog(), "Twitter error message:\nStatus is a duplicate."), nullptr);
  shoot("compose-error-light.png");
  EXPECT_EQ(sent(kCreate).size(), 1u);

  gtk::pressKey(dialog()->okButton(), GDK_KEY_Escape);
  settle();
  EXPECT_EQ(overlay.dialogCount(), 0u);
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(p.textField().text(), "Status is a duplicate");
  EXPECT_EQ(p.scope().read(composeProvider).media->size(), 2u);
}

TEST_F(ComposePageTest, TheDarkThemeAndAReplyWithItsContext) {
  useDark();
  ComposePage& p = open();
  p.textField().setText("Morning light over the harbour and the meadow #murmel @ada");
  gtk::pointerClick(p.pictureButton());
  ASSERT_TRUE(testing::runUntil([&] { return p.media() != nullptr && p.media()->ready(); }));
  shoot("compose-page-dark.png");

  ComposePageOptions reply;
  reply.parentTweet = data::LegacyTweetData::fromV3(data_test::decodeTweet(data_test::tweetJson("314", "Who is up for a walk along the harbour tomorrow? #weekend")));
  ComposePage& r = open(reply);
  EXPECT_EQ(r.textField().hint(), "Tweet you're replying to");
  EXPECT_NE(gtk::findLabel(r, "Replying to"), nullptr);
  EXPECT_NE(gtk::find<tweet::TweetCard>(r, [](tweet::TweetCard& c) { return c.shown().id == "314"; }), nullptr);
  EXPECT_FALSE(r.scope().read(composeProvider).hasMedia()) << "a new page starts with an empty draft";
  shoot("compose-reply-dark.png");
}

// Above the replied-to or quoted tweet, the label's icon is the reply icon, in a box as wide as twice
// (20 + the text size's delta).
TEST_F(ComposePageTest, TheOtherTweetsLabelShowsTheReplyIconInABoxOfTheTextSize) {
  const auto other = data::LegacyTweetData::fromV3(
      data_test::decodeTweet(data_test::tweetJson("314", "Who is up for a walk along the harbour tomorrow? #weekend")));
  struct Case {
    const char* name;
    bool reply;
    double delta;
    int width;
  };
  for (const Case& c : std::vector<Case>{{"quote, smallest text", false, -4, 32},
                                         {"quote", false, 0, 40},
                                         {"reply, largest text", true, 4, 48},
                                         {"reply", true, 0, 40}}) {
    SCOPED_TRACE(c.name);
    fontSizeDelta = c.delta;
    container->invalidate(brindleThemeProvider);
    ComposePageOptions options;
    (c.reply ? options.parentTweet : options.quotedTweet) = other;
    ComposePage& p = open(options);
    EXPECT_NE(gtk::findLabel(p, c.reply ? "Replying to" : "Quoting"), nullptr);
    auto* icon = gtk::find<Gtk::Image>(p, [](Gtk::Image& i) { return i.get_name() == "compose-other-tweet-icon"; });
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(std::string(icon->get_icon_name()), std::string(ulo::iconName(ulo::UloIcon::reply)));
    EXPECT_EQ(icon->get_allocated_width(), c.width);
    EXPECT_EQ(icon->get_opacity(), 1.0) << "drawn at full strength";
  }
  fontSizeDelta = 0;
  container->invalidate(brindleThemeProvider);
  for (const bool inDark : {false, true}) {
    if (inDark) useDark();
    ComposePageOptions quote;
    quote.quotedTweet = other;
    open(quote);
    shoot(std::string("compose-quote") + (inDark ? "-dark.png" : "-light.png"));
  }
}

// An attached video plays in its preview: a progress indicator until the player has opened the file, then
// the picture at the video's shape; a click plays and pauses it; removing it lets the player go.
TEST_F(ComposePageTest, TheAttachedVideoPlaysInItsPreview) {
  testing::TestVideo shape;
  shape.seconds = 4;
  shape.width = 320;
  shape.height = 180;
  const fs::path clip = testing::makeTestVideo(dir / "clip.mp4", shape);
  ComposePage& p = open();
  p.scope().read(composeProvider.notifier()).addFiles({PickedFile::of(clip.string())});
  ASSERT_TRUE(testing::runUntil([&] { return p.media() != nullptr && p.media()->video() != nullptr; }));
  ComposeVideo& video = *p.media()->video();
  settle();
  EXPECT_EQ(gtk::findLabel(*p.media(), "clip.mp4"), nullptr) << "no name or size over the video";
  EXPECT_EQ(*videoPlayers, 1);

  // Not opened yet: the indicator in the middle of a square.
  EXPECT_FALSE(video.initialized());
  EXPECT_TRUE(video.progress().get_mapped());
  EXPECT_EQ(video.picture(), nullptr);
  EXPECT_EQ(video.get_allocated_height(), std::min(480, video.get_allocated_width()));
  int x = 0, y = 0;
  ASSERT_TRUE(video.progress().translate_coordinates(video, video.progress().get_allocated_width() / 2,
                                                     video.progress().get_allocated_height() / 2, x, y));
  EXPECT_NEAR(x, video.get_allocated_width() / 2, 1);
  EXPECT_NEAR(y, video.get_allocated_height() / 2, 1);
  gtk::pointerClick(video);  // a click before it opened starts nothing
  testing::runUntilIdle();
  EXPECT_FALSE(video.playing());

  // Opened: the picture at 16:9, the indicator gone, still paused.
  videoGate.setValue();
  ASSERT_TRUE(testing::runUntil([&] { return video.initialized() && video.picture() != nullptr; }));
  ASSERT_TRUE(testing::runUntil([&] { return std::abs(video.aspectRatio() - 16.0 / 9.0) < 1e-9; }));
  settle();
  EXPECT_FALSE(video.progress().get_mapped());
  EXPECT_FALSE(video.playing());
  const Gtk::Allocation picture = video.picture()->get_allocation();
  EXPECT_NEAR(static_cast<double>(picture.get_width()) / picture.get_height(), 16.0 / 9.0, 0.02);
  EXPECT_NEAR(picture.get_height(), std::lround(video.get_allocated_width() * 9.0 / 16.0), 1.0);
  shoot("compose-video-light.png");

  // A click plays it, the next pauses it, the one after plays on.
  gtk::pointerClick(video);
  ASSERT_TRUE(testing::runUntil([&] { return video.playing(); }));
  gtk::pointerClick(video);
  ASSERT_TRUE(testing::runUntil([&] { return !video.playing(); }));
  gtk::pointerClick(video);
  ASSERT_TRUE(testing::runUntil([&] { return video.playing(); }));
  ASSERT_TRUE(testing::runUntil([&] { return video.player()->value().position > std::chrono::milliseconds(300); }));
  EXPECT_DOUBLE_EQ(video.aspectRatio(), 16.0 / 9.0) << "the shape stays the video's once pictures are decoded";
  useDark();
  shoot("compose-video-dark.png");

  // Removing the video removes its player.
  gtk::pointerClick(p.media()->removeButton());
  ASSERT_TRUE(testing::runUntil([&] { return p.media() == nullptr; }));
  EXPECT_EQ(*videoPlayers, 0);
  EXPECT_FALSE(p.scope().read(composeProvider).hasMedia());
  // The page shrank under the pointer: off the window, so the next test's buttons are not hovered.
  testing::xvfb::movePointer(1900, 1060);
}

// The card and the post button take their colours from the window's one sheet: a change of theme while
// the page is open recolours them.
TEST_F(ComposePageTest, AChangeOfThemeRecoloursTheOpenPage) {
  const auto background = [](Gtk::Widget& widget) {
    GdkRGBA* rgba = nullptr;
    auto context = widget.get_style_context();
    gtk_style_context_get(context->gobj(), gtk_style_context_get_state(context->gobj()), "background-color", &rgba,
                          nullptr);
    const auto channel = [](double v) { return static_cast<int>(std::lround(v * 255)); };
    const auto out = ulo::Color::fromArgb(channel(rgba->alpha), channel(rgba->red), channel(rgba->green), channel(rgba->blue));
    gdk_rgba_free(rgba);
    return out;
  };
  ComposePage& p = open();
  p.textField().setText("Morning light over the harbour");
  settle();
  auto* card = gtk::find<Gtk::Widget>(p, [](Gtk::Widget& w) { return w.get_style_context()->has_class("compose-card"); });
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(background(*card), lightTheme.themeData().cardTheme.color);
  EXPECT_EQ(background(p.postButton()), lightTheme.themeData().colorScheme.primary);
  useDark();
  settle();
  EXPECT_EQ(background(*card), darkTheme.themeData().cardTheme.color);
  EXPECT_EQ(background(p.postButton()), darkTheme.themeData().colorScheme.primary);
  shoot("compose-after-theme-change-dark.png");
}

// The text field takes the keyboard on a click on the card, not by itself when the page opens: a new
// tweet and a reply alike, in the light and the dark theme.
TEST_F(ComposePageTest, TheTextTakesTheFocusOnAClickOnTheCard) {
  struct Case {
    const char* name;
    bool reply;
    bool dark;
  };
  // The window is up before the page comes, as in the program: the first showing of a window puts the
  // focus on its first control by itself.
  open();
  for (const Case& c : {Case{"new tweet", false, false}, Case{"reply", true, false}, Case{"new tweet dark", false, true}}) {
    SCOPED_TRACE(c.name);
    window.unset_focus();
    if (c.dark) useDark();
    ComposePageOptions options;
    if (c.reply) {
      options.parentTweet = data::LegacyTweetData::fromV3(
          data_test::decodeTweet(data_test::tweetJson("314", "Who is up for a walk along the harbour tomorrow?")));
    }
    ComposePage& p = open(std::move(options));
    Gtk::Widget& text = p.textField().view();
    EXPECT_NE(window.get_focus(), &text) << "the field took the focus as the page opened";
    auto* card = gtk::find<Gtk::EventBox>(p, [](Gtk::EventBox& e) { return e.get_style_context()->has_class("compose-card"); });
    ASSERT_NE(card, nullptr);
    gtk::pointerClick(*card, 6, 6);  // the card's inner margin, beside every control
    settle();
    EXPECT_EQ(window.get_focus(), &text) << "a click on the card writes into the text";
    shoot(std::string("compose-focus-") + (c.reply ? "reply-" : "") + (c.dark ? "dark.png" : "light.png"));
  }
}

// The card's top row is a tweet card's: the signed-in user's picture, name and "@handle · time". The card
// spans the page however wide the window is, and one picture stands at its own size (smaller to the width
// when wider), in the light and the dark theme.
TEST_F(ComposePageTest, TheCardHasATweetsTopRowSpansThePageAndOnePictureStandsAtItsOwnSize) {
  window.resize(1200, 860);
  struct Case {
    const char* name;
    int width, height;  // the picture's own
    bool dark;
  };
  for (const Case& c : {Case{"tall", 400, 900, false}, Case{"small", 200, 100, false}, Case{"wide", 3000, 1500, true}}) {
    SCOPED_TRACE(c.name);
    if (c.dark) useDark();
    ComposePage& p = open();
    auto* card = gtk::find<Gtk::EventBox>(p, [](Gtk::EventBox& e) { return e.get_style_context()->has_class("compose-card"); });
    ASSERT_NE(card, nullptr);
    EXPECT_GE(card->get_allocated_width(), 1200 - 2 * 16 - 24) << "no narrower column than the page";
    auto* handle = gtk::find<Gtk::Label>(*card, [](Gtk::Label& l) {
      return l.get_mapped() && l.get_text().raw().rfind("@ada \u00B7 ", 0) == 0;
    });
    EXPECT_NE(handle, nullptr) << "the handle with the time, as on a card";
    EXPECT_NE(gtk::findLabel(*card, "Ada Lovelace"), nullptr);
    EXPECT_NE(gtk::find<Gtk::Widget>(*card, [](Gtk::Widget& w) { return w.get_name() == "tweet-avatar" && w.get_mapped(); }),
              nullptr);

    picker->next = {PickedFile::of(generatedPicture(dir / (std::string(c.name) + ".png"), c.width, c.height, 0.4).string())};
    auto* images = attachPictures(p);
    ASSERT_NE(images, nullptr);
    const int room = card->get_allocated_width() - 2 * 16;  // inside the card's margins
    const double scale = std::min(1.0, static_cast<double>(room) / c.width);
    EXPECT_NEAR(images->get_allocated_width(), c.width * scale, 1);
    EXPECT_NEAR(images->get_allocated_height(), c.height * scale, 1);
    shoot(std::string("compose-one-picture-") + c.name + (c.dark ? "-dark.png" : "-light.png"));
  }
}

TEST_F(ComposePageTest, TextFieldCounterAndPostButton) {
  ComposePage& p = open();
  ComposeTextField& field = p.textField();

  field.setText(" \n \n");
  EXPECT_FALSE(p.postButton().get_sensitive());
  p.scope().read(composeProvider.notifier()).addFiles({PickedFile::of(first.string())});
  testing::runUntilIdle();
  EXPECT_TRUE(p.postButton().get_sensitive()) << "one picture is enough";
  gtk::pointerClick(p.media()->removeButton());
  testing::runUntilIdle();
  EXPECT_FALSE(p.postButton().get_sensitive());
  EXPECT_EQ(p.media(), nullptr);

  field.setText(std::string(281, 'x'));
  EXPECT_EQ(p.counter().get_text(), "281 / 280");
  EXPECT_TRUE(p.counter().get_style_context()->has_class("over-limit"));
  EXPECT_TRUE(p.postButton().get_sensitive()) << "the service says when a text is too long";
  field.setText("https://example.org/a/long/path/that/counts/as/twenty-three");
  EXPECT_EQ(p.counter().get_text(), "23 / 280");
  EXPECT_FALSE(p.counter().get_style_context()->has_class("over-limit"));

  // Hashtags and mentions at the start or after a non-letter are coloured; "#" after a letter is not.
  field.setText("#start a#b (@ada) x@no");
  EXPECT_EQ(field.styledRanges(), (std::vector<std::pair<int, int>>{{0, 6}, {12, 16}}));

  // "@" goes at the cursor; with a range selected nothing changes.
  field.setText("ab");
  auto buffer = field.view().get_buffer();
  field.view().grab_focus();
  buffer->place_cursor(buffer->get_iter_at_offset(1));
  field.insertString("@");
  EXPECT_EQ(field.text(), "a@b");
  EXPECT_EQ(buffer->get_insert()->get_iter().get_offset(), 2);
  buffer->select_range(buffer->get_iter_at_offset(0), buffer->get_iter_at_offset(2));
  field.insertString("#");
  EXPECT_EQ(field.text(), "a@b");
}

// The empty field's caret stands where its hint begins, clicked into through the X server: at the right
// edge in the Arabic interface (the keyboard here types left to right), at the left in English. The first
// letter typed gives the text its own direction: Latin text stands at the left in either.
TEST_F(ComposePageTest, TheEmptyFieldsCaretStandsWithTheHintInEitherDirection) {
  struct Restore {
    ~Restore() {
      Gtk::Widget::set_default_direction(Gtk::TEXT_DIR_LTR);
      S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
    }
  } restore;
  for (const bool arabic : {true, false}) {
    SCOPED_TRACE(arabic ? "Arabic" : "English");
    S::load(l10n::Locale{arabic ? "ar" : "en", std::nullopt, std::nullopt});
    Gtk::Widget::set_default_direction(arabic ? Gtk::TEXT_DIR_RTL : Gtk::TEXT_DIR_LTR);
    ComposeTextField& field = open().textField();
    Gtk::TextView& view = field.view();
    ASSERT_TRUE(field.text().empty());
    gtk::pointerClick(view, view.get_allocated_width() / 2, view.get_allocated_height() / 2);
    ASSERT_TRUE(testing::runUntil([&] { return view.has_focus(); }));
    settle();
    auto* hint = gtk::find<Gtk::Label>(field, [&](Gtk::Label& l) { return l.get_text() == field.hint(); });
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(hint->get_mapped()) << "the empty field shows its hint";
    const auto hintText = gtk::textExtentsIn(*hint, view);
    ASSERT_TRUE(hintText);
    const auto caretX = [&] {
      Gdk::Rectangle strong, weak;
      view.get_cursor_locations(view.get_buffer()->get_insert()->get_iter(), strong, weak);
      int x = 0, y = 0;
      view.buffer_to_window_coords(Gtk::TEXT_WINDOW_WIDGET, strong.get_x(), strong.get_y(), x, y);
      return x;
    };
    const int hintStart = arabic ? hintText->get_x() + hintText->get_width() : hintText->get_x();
    EXPECT_NEAR(caretX(), hintStart, 4) << "the caret stands away from the hint, in a field "
                                        << view.get_allocated_width() << " wide";
    shoot(arabic ? "compose-empty-arabic.png" : "compose-empty-english.png");

    view.get_buffer()->insert_at_cursor("a");
    settle();
    EXPECT_LT(caretX(), view.get_allocated_width() / 2) << "a Latin letter stands at the left";
  }
}

TEST_F(ComposePageTest, TheComposeRouteTakesTheReplyOrQuoteAsItsArgument) {
  registerComposeScreen();
  const auto quoted = data::LegacyTweetData::fromV3(data_test::decodeTweet(data_test::tweetJson("77", "quoted")));
  router::BuildContext context;
  auto* quote = dynamic_cast<ComposePage*>(
      buildScreen(ScreenRequest{"ComposePage", std::any(ComposePageArgs{{}, std::any(quoted)}), container.get()}, context));
  ASSERT_NE(quote, nullptr);
  EXPECT_EQ(quote->scope().read(composeProvider).quotedTweet, quoted);
  EXPECT_EQ(quote->textField().hint(), "What's happening?");
  EXPECT_NE(gtk::findLabel(*quote, "Quoting"), nullptr);
  auto* plain = dynamic_cast<ComposePage*>(
      buildScreen(ScreenRequest{"ComposePage", std::any(ComposePageArgs{}), container.get()}, context));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->scope().read(composeProvider), ComposeState{});
  delete quote;
  delete plain;
}

TEST_F(ComposePageTest, ARepliesFromTweetsOpenTheirOwnFreshComposePages) {
  registerComposeScreen();
  container->read(applicationStateProvider.notifier()).set(ApplicationState::initialized);
  auto router = std::make_shared<router::Router>(murmelRouterConfig(*container, murmelRoutes(*container, true), true));
  router->start();
  state::ProviderContainer scope(*container, {routerProvider().overrideWithValue(router)});
  const auto first = data::LegacyTweetData::fromV3(data_test::decodeTweet(data_test::tweetJson("501", "first")));
  const auto second = data::LegacyTweetData::fromV3(data_test::decodeTweet(data_test::tweetJson("502", "second")));

  // What a card's reply entry (and the detail page's reply field) does.
  tweet::defaultTweetDelegates(first).onComposeReply(scope);
  testing::runUntilIdle();
  ASSERT_EQ(router->currentPage()->screen, "ComposePage");
  router::BuildContext context;
  auto* reply = dynamic_cast<ComposePage*>(buildScreen(ScreenRequest{"ComposePage", router->currentPage()->arguments, &scope}, context));
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->scope().read(composeProvider).parentTweet, first);
  reply->scope().read(composeProvider.notifier()).addFiles({PickedFile::of(this->first.string())});

  // The quote is started from a tweet in the search branch.
  router->shell()->goBranch(1);
  testing::runUntilIdle();
  ASSERT_EQ(router->shell()->currentIndex(), 1);
  const std::string searchLocation = router->location();
  tweet::defaultTweetDelegates(second).onComposeQuote(scope);
  testing::runUntilIdle();
  ASSERT_EQ(router->shell()->currentIndex(), 2);
  auto* quote = dynamic_cast<ComposePage*>(buildScreen(ScreenRequest{"ComposePage", router->currentPage()->arguments, &scope}, context));
  ASSERT_NE(quote, nullptr);
  const ComposeState& draft = quote->scope().read(composeProvider);
  EXPECT_FALSE(draft.parentTweet.has_value());
  EXPECT_EQ(draft.quotedTweet, second);
  EXPECT_FALSE(draft.hasMedia()) << "the earlier reply's picture is not in this draft";

  // Leaving the quote goes back where it was started, as that branch was left, and leaves a plain page first
  // in the compose branch.
  auto* appBar = gtk::find<ulo::BrindleSliverAppBar>(*quote, [](auto&) { return true; });
  ASSERT_NE(appBar, nullptr);
  auto* back = gtk::find<Gtk::Button>(*appBar, [](Gtk::Button&) { return true; });
  ASSERT_NE(back, nullptr) << "a reply or a quote always has a way back";
  Gtk::Window shown;
  shown.set_default_size(900, 860);
  shown.add(*quote);
  shown.show_all();
  gtk::pointerClick(*back);
  testing::runUntilIdle();
  shown.remove();
  EXPECT_EQ(router->shell()->currentIndex(), 1) << "back in the search branch the quote came from";
  EXPECT_EQ(router->location(), searchLocation);
  const auto composeStack = router->branchPages(2);
  ASSERT_EQ(composeStack.size(), 1u);
  const auto& args = std::any_cast<const ComposePageArgs&>(composeStack.front()->arguments);
  EXPECT_FALSE(args.replyTo.has_value() || args.quoted.has_value());
  delete reply;
  delete quote;
}

// Media are attached through the picker only: a picture on the clipboard is not pasted and the field takes
// no dropped files; text still pastes.
TEST_F(ComposePageTest, OnlyThePickerAttachesMedia) {
  ComposePage& p = open();
  Gtk::Clipboard::get()->set_image(Gdk::Pixbuf::create_from_file(second.string()));
  testing::runUntilIdle();
  g_signal_emit_by_name(p.textField().view().gobj(), "paste-clipboard");
  testing::runUntilIdle();
  // A text pasted after it arrives after every answer about the picture.
  Gtk::Clipboard::get()->set_text("pasted words");
  testing::runUntilIdle();
  g_signal_emit_by_name(p.textField().view().gobj(), "paste-clipboard");
  ASSERT_TRUE(testing::runUntil([&] { return p.textField().text() == "pasted words"; }));
  testing::runUntilIdle();
  EXPECT_EQ(p.media(), nullptr);
  EXPECT_FALSE(p.scope().read(composeProvider).hasMedia());
  guint info = 0;
  EXPECT_FALSE(p.textField().view().drag_dest_get_target_list()->find("text/uri-list", &info))
      << "dropped files would be taken";
}

// While a picture goes up the dialog shows its message, its additional info and the spinner, no bar; a
// failed upload says "Error uploading" under "error while tweeting" and nothing more.
TEST_F(ComposePageTest, TheDialogShowsEachUploadAndAFailureInPlainWords) {
  ComposePage& p = open();
  p.textField().setText("Two pictures");
  gtk::pointerClick(p.pictureButton());
  ASSERT_TRUE(testing::runUntil([&] { return p.media() != nullptr && p.media()->ready(); }));
  service.enqueue("POST", kUpload, Reply::json(uploaded("7001")));
  service.enqueue("POST", kUpload, Reply::held(Reply::empty(204)));
  gtk::scrollIntoView(p.postButton());  // below the pictures, as a person scrolls to it
  gtk::pointerClick(p.postButton());
  ASSERT_TRUE(testing::runUntil([&] { return service.heldCount() == 1; }));
  settle();
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->shownMessage(), "Uploading image 1...");
  EXPECT_FALSE(dialog()->okButton().get_sensitive());
  gtk::pressKey(dialog()->okButton(), GDK_KEY_Escape);
  settle();
  EXPECT_EQ(overlay.dialogCount(), 1u) << "a running post cannot be closed";
  EXPECT_EQ(shownTexts(*dialog()), (std::vector<std::string>{"Uploading image 1...", "uploading......", "ok"}));
  EXPECT_EQ(gtk::find<Gtk::ProgressBar>(*dialog(), [](Gtk::ProgressBar&) { return true; }), nullptr);
  EXPECT_NE(gtk::find<Gtk::Spinner>(*dialog(), [](Gtk::Spinner& s) { return s.get_mapped(); }), nullptr);
  shoot("compose-uploading-light.png");
  service.enqueue("POST", kUpload, Reply::code(500));
  service.releaseHeld();
  ASSERT_TRUE(postEnded());
  EXPECT_EQ(dialog()->shownMessage(), "Error uploading");
  settle();
  EXPECT_EQ(shownTexts(*dialog()), (std::vector<std::string>{"error while tweeting", "Error uploading", "ok"}));
  shoot("compose-upload-failed-light.png");
  useDark();
  shoot("compose-upload-failed-dark.png");
  gtk::pointerClick(dialog()->okButton());
  settle();
  EXPECT_TRUE(sent(kCreate).empty());
  EXPECT_EQ(p.scope().read(composeProvider).media->size(), 2u);
}

// Several pictures are clipped as one block: its outer corners rounded, the corners where pictures meet square.
TEST_F(ComposePageTest, SeveralPicturesAreRoundedOnlyAtTheBlocksOuterCorners) {
  ComposePage& p = open();
  const auto solid = [&](const std::string& name) {
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, 800, 800);
    auto cr = Cairo::Context::create(surface);
    cr->set_source_rgb(0.8, 0.1, 0.1);
    cr->paint();
    surface->write_to_png((dir / name).string());
    return PickedFile::of((dir / name).string());
  };
  picker->next = {solid("red1.png"), solid("red2.png")};
  auto* images = attachPictures(p);
  ASSERT_NE(images, nullptr);
  const int w = images->get_allocated_width(), h = images->get_allocated_height();
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, w, h);
  gtk_widget_draw(GTK_WIDGET(images->gobj()), Cairo::Context::create(surface)->cobj());
  surface->flush();
  const auto alpha = [&](double x, double y) {
    const int px = std::clamp(static_cast<int>(x), 0, w - 1), py = std::clamp(static_cast<int>(y), 0, h - 1);
    return surface->get_data()[py * surface->get_stride() + px * 4 + 3];
  };
  const auto cells = tweet::tweetImageCells(2, w, h);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(alpha(0, 0), 0) << "the block's outer corner is rounded";
  EXPECT_EQ(alpha(w - 1, h - 1), 0) << "the block's outer corner is rounded";
  EXPECT_EQ(alpha(cells[0].x + cells[0].width - 1, 0), 255) << "the first picture's inner top corner is square";
  EXPECT_EQ(alpha(cells[0].x + cells[0].width - 1, h - 1), 255) << "the first picture's inner bottom corner is square";
  EXPECT_EQ(alpha(cells[1].x, 0), 255) << "the second picture's inner top corner is square";
  EXPECT_EQ(alpha(cells[0].x + cells[0].width + 0.5, h / 2.0), 0) << "the gap between them";
}

// The dialog follows each change of the post: the additional info in the large body style at full strength,
// a new message fading in over the one it replaces (half the short duration), and the dialog gliding to its
// new size.
TEST_F(ComposePageTest, TheDialogsMessageFadesAndItsSizeGlides) {
  struct Animations {  // on for the change of the post alone, however the test ends
    Animations() { Gtk::Settings::get_default()->property_gtk_enable_animations() = true; }
    ~Animations() { Gtk::Settings::get_default()->property_gtk_enable_animations() = false; }
  };
  ComposePage& p = open();
  p.textField().setText("Two pictures");
  gtk::pointerClick(p.pictureButton());
  ASSERT_TRUE(testing::runUntil([&] { return p.media() != nullptr && p.media()->ready(); }));
  service.enqueue("POST", kUpload, Reply::held(Reply::code(500)));
  gtk::scrollIntoView(p.postButton());
  gtk::pointerClick(p.postButton());
  ASSERT_TRUE(testing::runUntil([&] { return service.heldCount() == 1; }));
  ASSERT_TRUE(testing::runUntil([&] {
    return dialog() != nullptr && dialog()->shownMessage() == "Uploading image 1..." &&
           dialog()->messageLabel().get_opacity() == 1.0 && !dialog()->outgoingMessage().get_visible();
  }));
  EXPECT_EQ(dialog()->additionalInfoLabel().get_text(), "uploading......");
  EXPECT_EQ(dialog()->additionalInfoLabel().get_opacity(), 1.0) << "the additional info at full strength";
  EXPECT_TRUE(dialog()->additionalInfoLabel().get_style_context()->has_class("body-large"));
  auto* frame = gtk::find<ulo::UloDialog>(*dialog(), [](ulo::UloDialog&) { return true; });
  ASSERT_NE(frame, nullptr);
  settle();
  ASSERT_TRUE(testing::runUntil([&] { return frame->animatedSize().get_allocated_height() > 1; }));
  const int before = frame->animatedSize().get_allocated_height();
  Animations animations;
  service.releaseHeld();
  // Each sample: the frame clock's time (µs) and the opacities; the outgoing one is -1 once it has gone.
  struct Sample {
    gint64 at;
    double in, out;
  };
  std::vector<Sample> samples;
  std::vector<int> heights;
  bool glided = false;
  ASSERT_TRUE(testing::runUntil([&] {
    PostTweetDialog* d = dialog();
    if (d == nullptr || d->shownMessage() != "Error uploading") return false;
    const bool leaving = d->outgoingMessage().get_visible();
    if (leaving) {
      EXPECT_EQ(d->outgoingMessage().get_text(), "Uploading image 1...");
    }
    samples.push_back({d->get_frame_clock()->get_frame_time(), d->messageLabel().get_opacity(),
                       leaving ? d->outgoingMessage().get_opacity() : -1.0});
    glided = glided || frame->animatedSize().animating();
    heights.push_back(frame->animatedSize().get_allocated_height());
    return d->messageLabel().get_opacity() == 1.0 && !d->outgoingMessage().get_visible() &&
           !frame->animatedSize().animating();
  }));
  ASSERT_FALSE(samples.empty());
  EXPECT_LT(samples.front().in, 0.5) << "the new message starts faint";
  EXPECT_GE(samples.front().out, 0.5) << "the old message is still there as the new one comes";
  // The fade (125 ms) shows both between on the way. A loaded machine may draw its frames too far apart to
  // show a step between (the frame's time decides what it shows): that is asked where frames came at least
  // every 30 ms while the old message was there.
  std::vector<gint64> frames;
  for (const Sample& sample : samples) {
    if (frames.empty() || frames.back() != sample.at) frames.push_back(sample.at);
    if (sample.out < 0) break;
  }
  bool dense = frames.size() >= 3;
  for (std::size_t k = 1; k < frames.size(); ++k) dense = dense && frames[k] - frames[k - 1] <= 30'000;
  if (dense) {
    EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](const Sample& x) { return x.in > 0.05 && x.in < 0.95; }));
    EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](const Sample& x) { return x.out > 0.05 && x.out < 0.95; }))
        << "the old message fades out over it";
  }
  EXPECT_TRUE(glided) << "the dialog glides to its new size";
  EXPECT_NE(heights.back(), before);
  EXPECT_TRUE(std::any_of(heights.begin(), heights.end(), [&](int h) {
    return h != before && h != heights.back();
  })) << "it passes through the sizes between";
}

// The file chooser for attachments speaks the interface language with the toolkit's own words: no title,
// buttons and filter names of ours in English; media files only, several at once.
TEST(MediaPickerGui, TheChooserTakesTheToolkitsWordsInTheInterfaceLanguage) {
  gtk::initToolkit();
  S::load(l10n::Locale{"de", std::nullopt, std::nullopt});
  l10n::useToolkitLanguage(l10n::Locale{"de", std::nullopt, std::nullopt});
  state::ProviderContainer container;
  auto outcome = std::make_shared<std::optional<async::Outcome<std::optional<std::vector<PickedFile>>>>>();
  async::start(container.read(mediaPickerProvider)->pick(),
               std::function<void(async::Outcome<std::optional<std::vector<PickedFile>>>)>(
                   [outcome](auto result) { outcome->emplace(std::move(result)); }));
  Gtk::FileChooserDialog* chooser = nullptr;
  ASSERT_TRUE(testing::runUntil([&] {
    for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
      if (auto* d = dynamic_cast<Gtk::FileChooserDialog*>(w); d != nullptr && d->get_mapped()) chooser = d;
    }
    return chooser != nullptr;
  }));
  EXPECT_EQ(chooser->get_title(), "");
  const auto label = [&](int response) {
    auto* button = dynamic_cast<Gtk::Button*>(chooser->get_widget_for_response(response));
    return button != nullptr ? std::string(button->get_label()) : std::string("(none)");
  };
  EXPECT_EQ(std::string(g_dgettext("gtk30", "_Open")), "\u00d6_ffnen") << "GTK's German texts are installed";
  EXPECT_EQ(label(Gtk::RESPONSE_ACCEPT), g_dgettext("gtk30", "_Open"));
  EXPECT_EQ(label(Gtk::RESPONSE_CANCEL), g_dgettext("gtk30", "_Cancel"));
  EXPECT_TRUE(chooser->get_select_multiple());
  ASSERT_TRUE(chooser->get_filter());
  EXPECT_TRUE(chooser->list_filters().empty()) << "the filter is not offered as a named choice";
  const auto passes = [&](const char* type) {
    GtkFileFilterInfo info{};
    info.contains = GTK_FILE_FILTER_MIME_TYPE;
    info.mime_type = type;
    return gtk_file_filter_filter(chooser->get_filter()->gobj(), &info) != FALSE;
  };
  EXPECT_TRUE(passes("video/mp4"));
  EXPECT_TRUE(passes("image/png"));
  EXPECT_FALSE(passes("text/plain"));
  chooser->response(Gtk::RESPONSE_CANCEL);
  ASSERT_TRUE(testing::runUntil([&] { return outcome->has_value(); }));
  EXPECT_FALSE((*outcome)->value().has_value());
  l10n::useToolkitLanguage(l10n::Locale{"en", std::nullopt, std::nullopt});
  S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
}

}  // namespace
}  // namespace murmel::compose
