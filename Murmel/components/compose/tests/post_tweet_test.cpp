// Posting against the fake service: each file through upload INIT, APPEND and FINALIZE, then the
// create-tweet request with the ids; the steps as the dialog shows them; files too large prepared first;
// and every failure (a file that cannot be prepared, an upload refused, timed out, without an id or
// failed in processing, the create request refused) ends in its message, sends no tweet and keeps the draft.
// An upload that fails says only "Error uploading": its reason is in the log.

#include "murmel/compose/post_tweet.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <fstream>

#include "murmel/api/media_preparation.h"
#include "compose_test_support.h"
#include "murmel/data_test/tweet_json.h"
#include "murmel/l10n/s.h"
#include "murmel/log/logger.h"
#include "murmel/testing/fake_clock.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"

namespace murmel::compose {
namespace {

namespace fs = std::filesystem;
using data::MediaType;
using testing::FakeService;
using testing::Reply;

using test::kCreate;
using test::kUpload;
using test::uploaded;

// The nesting data, create_tweet, tweet_results, result is where the posted tweet is looked for;
// the failure test further down sends the same shape with tweet_results empty.
std::string created(const std::string& id, const std::string& text) {
  boost::json::object reply{
      {"data", {{"create_tweet", {{"tweet_results", {{"result", data_test::tweetJson(id, text)}}}}}}}};
  return boost::json::serialize(reply);
}

// A small real picture file.
fs::path picture(const testing::TempDir& dir, const std::string& name, int size = 32) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, size, size);
  // The pixbuf has no alpha channel, so the last byte of the colour has no effect.
  gdk_pixbuf_fill(pixbuf, 0x3366ccff);
  const auto path = dir / name;
  // The final nullptr ends the variable list of save options and the one before it declines error
  // details; success is read from the return value alone.
  EXPECT_TRUE(gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr));
  g_object_unref(pixbuf);
  return path;
}

// A file of `size` bytes that takes no room on disk.
fs::path sparse(const testing::TempDir& dir, const std::string& name, std::int64_t size) {
  const auto path = dir / name;
  // resize_file needs an existing file, so an empty one is created and closed first. Growing it
  // then leaves a hole that reads as zeros, on file systems that support sparse files.
  std::ofstream(path).close();
  fs::resize_file(path, static_cast<std::uintmax_t>(size));
  return path;
}

// Whether the log holds the severe "error while uploading media" whose error begins with `reason`.
bool uploadFailureLogged(const log::Capture& log, const std::string& reason) {
  const auto records = log.records();
  return std::any_of(records.begin(), records.end(), [&](const log::Record& r) {
    // Only the beginning of the error is compared, so further detail after the reason does not
    // break a test.
    return r.level == log::Level::severe && r.message == "error while uploading media" && r.error.starts_with(reason);
  });
}

// The members are public because the failure scripts are lambdas that reach service and
// scriptUpload through a PostTweetTest reference; protected members could not be used that way
// from the classes TEST_F derives.
class PostTweetTest : public ::testing::Test {
 public:
  // The expected messages are English, so these texts must be loaded before any post runs. Once
  // for the suite is enough.
  static void SetUpTestSuite() { S::load(l10n::Locale{"en", std::nullopt, std::nullopt}); }

  // The order matters: the web root needs its reply before signIn, which reads it, and the
  // listener is attached only after signing in, so states holds nothing but what the posts of a
  // test bring about.
  PostTweetTest() {
    service.on("GET", "/", Reply::html(FakeService::fixture("web_root.html")));
    auto overrides = test::sessionOverrides(service, store, secrets);
    overrides.push_back(mediaConvertersProvider.overrideWithValue(MediaConverters{
        [this](std::string path, std::string ext) -> async::Task<std::optional<fs::path>> {
          // Records the road a file took as kind, file name on disk and extension, for example
          // "image small.png png". The result is whatever the test put in convertedImage; without
          // a value the conversion counts as failed.
          conversions.push_back("image " + fs::path(path).filename().string() + " " + ext);
          co_return convertedImage;
        },
        [this](std::string path, std::string ext) -> async::Task<std::optional<fs::path>> {
          conversions.push_back("video " + fs::path(path).filename().string() + " " + ext);
          // Unlike pictures, videos go on to the real conversion after being recorded, so the
          // video test meets a genuine failure.
          co_return co_await api::convertVideo(std::move(path), std::move(ext));
        }}));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    test::signIn(*container, service);
    subscription = container->listen(postTweetProvider, [this](const PostTweetState& s) { states.push_back(s); });
  }
  // The listener is closed first so that teardown adds no states. The container goes next, and the
  // loop then runs out its remaining work while the service and the folder, destroyed only after
  // this body, still exist.
  ~PostTweetTest() override {
    subscription.close();
    container.reset();
    testing::runUntilIdle();
  }

  PostTweetNotifier& notifier() { return container->read(postTweetProvider.notifier()); }
  const PostTweetState& state() { return container->read(postTweetProvider); }

  // Returns only when the post has ended, so the assertions after it see the final state. A post
  // that has to wait for the fake clock is started with async::start instead.
  void post(PostTweetArgs args) { testing::runSync(notifier().post(std::move(args))); }

  // The text is the same however many paths are given. Name and size come from PickedFile::of;
  // tests about limits overwrite the size afterwards.
  PostTweetArgs withPictures(const std::vector<fs::path>& paths) {
    PostTweetArgs args;
    args.text = "two pictures";
    std::vector<PickedFile> files;
    for (const auto& p : paths) files.push_back(PickedFile::of(p.string()));
    args.media = files;
    args.mediaType = MediaType::image;
    return args;
  }

  // The distinct messages in the order they were shown (progress repeats one message).
  std::vector<std::string> shownMessages() const {
    std::vector<std::string> out;
    for (const auto& s : states) {
      // "-" marks a state without a message, so such a state still shows up in the list.
      const std::string m = messageOf(s).value_or("-");
      // Compared with the last entry only: a message that comes back after a different one is
      // listed again, which keeps the order of steps visible.
      if (out.empty() || out.back() != m) out.push_back(m);
    }
    return out;
  }

  std::vector<testing::RecordedRequest> sent(const std::string& path) const {
    std::vector<testing::RecordedRequest> out;
    for (const auto& r : service.requests())
      if (r.path == path) out.push_back(r);
    return out;
  }

  // Queues the three answers one file uses up: INIT with the id, APPEND with an empty 204,
  // FINALIZE with the id again. Replies are handed out in queue order, so for several files the
  // calls must follow the order of the files.
  void scriptUpload(const std::string& id) {
    service.enqueue("POST", kUpload, Reply::json(uploaded(id)));
    service.enqueue("POST", kUpload, Reply::empty(204));
    service.enqueue("POST", kUpload, Reply::json(uploaded(id)));
  }

  FakeService service;
  testing::TempDir dir;
  // Reads its path from dir, which therefore has to be declared above it.
  std::shared_ptr<prefs::PreferenceStore> store = prefs::PreferenceStore::load(dir / "prefs.json");
  std::shared_ptr<secrets::MemorySecretStore> secrets = std::make_shared<secrets::MemorySecretStore>();
  std::unique_ptr<state::ProviderContainer> container;
  state::Subscription subscription;
  // Grows over all posts of a test; a test with several posts clears it before looking at the
  // messages of one of them.
  std::vector<PostTweetState> states;
  std::vector<std::string> conversions;
  // Without a value the scripted picture conversion fails; with one, each converted picture gets
  // this same path.
  std::optional<fs::path> convertedImage;
};

TEST_F(PostTweetTest, TwoPicturesGoUpOneAfterTheOtherThenTheTweetWithBothIds) {
  scriptUpload("1001");
  scriptUpload("1002");
  // A standing reply, unlike the queued ones: it answers each create request for as long as the
  // test runs.
  service.on("POST", kCreate, Reply::json(created("555", "two pictures")));
  post(withPictures({picture(dir, "first.png"), picture(dir, "second.png", 48)}));

  const auto* tweet = tweetOf(state());
  ASSERT_NE(tweet, nullptr) << toString(state());
  EXPECT_EQ(tweet->id, "555");
  // "preparing image..." is shown although neither picture is large enough to be converted; the
  // step is announced for a post with pictures either way.
  EXPECT_EQ(shownMessages(), (std::vector<std::string>{"preparing image...", "Uploading image 1...", "Uploading image 2...",
                                                       "Posting...", "Tweet sent successfully!"}));
  const auto uploads = sent(kUpload);
  // Two files with three requests each. This has to be an ASSERT because the lines below index
  // into the list.
  ASSERT_EQ(uploads.size(), 6u);
  const std::vector<std::string> commands = {"INIT", "APPEND", "FINALIZE", "INIT", "APPEND", "FINALIZE"};
  // The second INIT comes after the first FINALIZE, which shows that the files go up in turn and
  // not side by side.
  for (std::size_t i = 0; i < uploads.size(); ++i) EXPECT_EQ(uploads[i].queryValue("command"), commands[i]) << i;
  EXPECT_EQ(uploads[0].queryValue("media_category"), "TWEET_IMAGE");
  EXPECT_EQ(uploads[0].queryValue("media_type"), "image/png");
  EXPECT_EQ(uploads[0].queryValue("total_bytes"), std::to_string(fs::file_size(dir / "first.png")));
  // Requests 0 to 2 belong to the first picture and 3 to 5 to the second, so index 4 is the second
  // one's APPEND and must carry the id its own INIT returned.
  EXPECT_EQ(uploads[4].queryValue("media_id"), "1002");

  const auto create = sent(kCreate);
  ASSERT_EQ(create.size(), 1u);
  const auto variables = boost::json::parse(create[0].body).at("variables").as_object();
  EXPECT_EQ(std::string(variables.at("tweet_text").as_string()), "two pictures");
  // Compared as serialized text, so the order of the ids, which is the order of the pictures, and
  // the order of the keys both count.
  EXPECT_EQ(boost::json::serialize(variables.at("media")),
            R"({"media_entities":[{"media_id":"1001","tagged_users":[]},{"media_id":"1002","tagged_users":[]}],)"
            R"("possibly_sensitive":false})");
  // A tweet that is no reply and no quote leaves these keys out altogether instead of sending
  // null.
  EXPECT_FALSE(variables.contains("reply"));
  EXPECT_FALSE(variables.contains("attachment_url"));
  // Each upload is one state, with the same additional info throughout.
  const auto uploading = std::count_if(states.begin(), states.end(), [](const PostTweetState& s) {
    return isInProgress(s) && messageOf(s)->starts_with("Uploading image ");
  });
  EXPECT_EQ(uploading, 2);
  // Index 0 is the preparing state, so index 1 is the first upload.
  EXPECT_EQ(toString(states.at(1)), "PostTweetState.inProgress(message: \"Uploading image 1...\", additionalInfo: \"uploading......\")");
}

TEST_F(PostTweetTest, TextRepliesAndQuotesCarryTheirContextAndNeverPrepare) {
  struct Case {
    const char* name;
    std::optional<std::string> replyTo;
    std::optional<std::string> attachment;
  };
  const std::vector<Case> cases = {
      {"new tweet", std::nullopt, std::nullopt},
      {"reply", "77", std::nullopt},
      {"quote", std::nullopt, "https://x.com/bob/status/88"},
  };
  // One standing reply serves all three cases; only the variables sent with the request differ
  // between them.
  service.on("POST", kCreate, Reply::json(created("556", "hi")));
  for (const auto& c : cases) {
    // The fixture is shared by the cases of the loop, so states and requests of the previous post
    // are dropped before the next.
    states.clear();
    service.clearRequests();
    PostTweetArgs args;
    args.text = "hi";
    args.inReplyToId = c.replyTo;
    args.attachmentUrl = c.attachment;
    post(args);
    // No "preparing" message may appear, since there are no files.
    EXPECT_EQ(shownMessages(), (std::vector<std::string>{"Posting...", "Tweet sent successfully!"})) << c.name;
    // Exactly one request means the create request alone went out, with no upload before it.
    ASSERT_EQ(service.requestCount(), 1u) << c.name;
    const auto variables = boost::json::parse(service.lastRequest().body).at("variables").as_object();
    EXPECT_FALSE(variables.contains("media")) << c.name;
    if (c.replyTo) {
      EXPECT_EQ(std::string(variables.at("reply").at("in_reply_to_tweet_id").as_string()), *c.replyTo) << c.name;
    } else {
      EXPECT_FALSE(variables.contains("reply")) << c.name;
    }
    if (c.attachment) {
      EXPECT_EQ(std::string(variables.at("attachment_url").as_string()), *c.attachment) << c.name;
    } else {
      EXPECT_FALSE(variables.contains("attachment_url")) << c.name;
    }
  }
}

TEST_F(PostTweetTest, EachFailingStepEndsInItsMessageAndSendsNoTweet) {
  // An upload that throws says "Error uploading" and nothing more; why it failed goes to the log.
  struct Case {
    const char* name;
    // Takes the fixture as a parameter because the table is built once and each script runs later,
    // just before its post.
    std::function<void(PostTweetTest&)> script;
    std::optional<std::string> info;
    // The beginning of the logged error; empty when the case expects its reason in info and the
    // log is not checked.
    std::string logged;
  };
  // Each script queues just the replies its post uses up before it stops: one for a refused INIT,
  // two for a refused APPEND, four when the second picture's INIT fails after the first picture's
  // three. A leftover reply would be handed to the next case and shift its answers.
  const std::vector<Case> cases = {
      {"INIT refused",
       [](PostTweetTest& t) { t.service.enqueue("POST", kUpload, Reply::errors(324, "bad media", 400)); }, std::nullopt,
       "The service refused first.png (400)."},
      {"INIT gives no id: the post stops instead of going out without the picture",
       [](PostTweetTest& t) { t.service.enqueue("POST", kUpload, Reply::empty(200)); },
       "The service gave no media id for first.png.", ""},
      {"APPEND refused",
       [](PostTweetTest& t) {
         t.service.enqueue("POST", kUpload, Reply::json(uploaded("1001")));
         t.service.enqueue("POST", kUpload, Reply::code(500));
       },
       std::nullopt, "The service refused first.png (500)."},
      {"processing failed",
       [](PostTweetTest& t) {
         t.service.enqueue("POST", kUpload, Reply::json(uploaded("1001")));
         t.service.enqueue("POST", kUpload, Reply::empty(204));
         // The HTTP exchange itself succeeds here; the failure is found only in the processing
         // state inside the FINALIZE reply.
         t.service.enqueue("POST", kUpload,
                           Reply::json(uploaded("1001", R"({"state":"failed","error":{"code":1,"name":"InvalidMedia"}})")));
       },
       std::nullopt, "The service could not process first.png."},
      {"the second picture fails after the first went up",
       [](PostTweetTest& t) {
         t.scriptUpload("1001");
         t.service.enqueue("POST", kUpload, Reply::code(503));
       },
       std::nullopt, "The service refused second.png (503)."},
  };
  const auto first = picture(dir, "first.png");
  const auto second = picture(dir, "second.png");
  log::Logger::root().setLevel(log::Level::all);
  log::Capture log("PostTweetNotifier");
  for (const auto& c : cases) {
    PostTweetTest& self = *this;
    // Requests and log records of the case before must go, or the checks for a missing create
    // request and for the logged reason would speak about the wrong post.
    service.clearRequests();
    log.clear();
    c.script(self);
    post(withPictures({first, second}));
    EXPECT_TRUE(isError(state())) << c.name << ": " << toString(state());
    EXPECT_EQ(messageOf(state()), "Error uploading") << c.name;
    EXPECT_EQ(additionalInfoOf(state()), c.info) << c.name;
    // Covers the case where one picture already has its id as well: the tweet is not sent with
    // only some of its pictures.
    EXPECT_TRUE(sent(kCreate).empty()) << c.name;
    // The flag has to fall after an error too, otherwise the next case, or a user trying again,
    // could not post.
    EXPECT_FALSE(notifier().posting()) << c.name;
    if (!c.logged.empty()) {
      EXPECT_TRUE(uploadFailureLogged(log, c.logged)) << c.name;
    }
  }
  log::Logger::root().setLevel(log::Level::off);
}

TEST_F(PostTweetTest, ATimeOutMidUploadStopsThePost) {
  // Installed before the post starts, so that the upload's time-out is set on this clock and
  // passes without real waiting.
  testing::InstalledFakeClock clock;
  log::Logger::root().setLevel(log::Level::all);
  log::Capture log("PostTweetNotifier");
  service.enqueue("POST", kUpload, Reply::json(uploaded("1001")));
  // INIT is answered, but the reply to APPEND is kept back, so the post hangs in the middle of the
  // file.
  service.enqueue("POST", kUpload, Reply::held(Reply::empty(204)));
  bool finished = false;
  // Started without waiting for its end: runSync would not return, because the post can only
  // finish once the clock is moved below.
  async::start(notifier().post(withPictures({picture(dir, "first.png")})),
               std::function<void(async::Outcome<void>)>([&](async::Outcome<void>) { finished = true; }));
  // The reply's time-out starts once the request is written.
  ASSERT_TRUE(testing::runUntil([&] { return service.heldCount() == 1 && clock.pendingTimers() > 0; }));
  // The first post is still waiting for its reply, so start() turns the second one away with false
  // and leaves the first running.
  EXPECT_FALSE(notifier().start(withPictures({picture(dir, "first.png")}))) << "one post at a time";
  // Moved only now that the timer exists; an advance before the timer was set would not make it
  // fire.
  clock.advance(std::chrono::seconds(20));
  ASSERT_TRUE(testing::runUntil([&] { return finished; }));
  EXPECT_EQ(messageOf(state()), "Error uploading");
  EXPECT_EQ(additionalInfoOf(state()), std::nullopt);
  EXPECT_TRUE(uploadFailureLogged(log, "The upload of first.png timed out."));
  log::Logger::root().setLevel(log::Level::off);
  EXPECT_TRUE(sent(kCreate).empty());
  // One INIT and one APPEND: the timed-out request was not repeated.
  EXPECT_EQ(sent(kUpload).size(), 2u) << "nothing was sent again";
  // The kept-back reply is let go only after all checks, so it cannot affect them.
  service.releaseHeld();
}

TEST_F(PostTweetTest, CreateTweetFailuresCarryTheServicesMessage) {
  struct Case {
    const char* name;
    Reply reply;
    std::optional<std::string> info;
  };
  // A failure is recognised by status or by content: errors in a reply with status 200 count, and
  // so does a reply whose tweet_results is empty. Only the first two cases bring a message from
  // the service; the others end in the general text without additional info.
  const std::vector<Case> cases = {
      {"4xx with the service's errors", Reply::errors(187, "Status is a duplicate.", 403),
       "Twitter error message:\nStatus is a duplicate."},
      {"errors only, status 200", Reply::errors(186, "Tweet needs to be a bit shorter."),
       "Twitter error message:\nTweet needs to be a bit shorter."},
      {"a reply without the posted tweet", Reply::json(R"({"data":{"create_tweet":{"tweet_results":{}}}})"), std::nullopt},
      {"a server error without a body", Reply::empty(502), std::nullopt},
  };
  log::Logger::root().setLevel(log::Level::all);
  log::Capture log("PostTweetNotifier");
  for (const auto& c : cases) {
    service.clearRequests();
    service.enqueue("POST", kCreate, c.reply);
    PostTweetArgs args;
    args.text = "once";
    post(args);
    // rfind from position 0 can match only at the start, so this is a prefix test. The rest of the
    // text holds the additional info, which differs by case and is checked on its own.
    EXPECT_EQ(toString(state()).rfind("PostTweetState.error(message: \"error sending tweet\"", 0), 0u) << c.name;
    EXPECT_EQ(additionalInfoOf(state()), c.info) << c.name;
    // Repeating a create request could post the same tweet twice, so a failure must not lead to
    // another attempt by itself.
    EXPECT_EQ(service.requestCount(), 1u) << c.name << ": sent once, never again by itself";
  }
  log::Logger::root().setLevel(log::Level::off);
  // The log is not cleared between these cases, so the record of the first one is still there to
  // be found.
  EXPECT_TRUE(log.contains("handling error while sending status with message Status is a duplicate."));
}

TEST_F(PostTweetTest, FilesAtTheLimitArePreparedSmallerOnesGoAsTheyAre) {
  // Sizes as the file chooser reports them; the content is a real small picture.
  const auto small = picture(dir, "small.png");
  convertedImage = picture(dir, "converted.png", 20);
  // Read before the post, because the converted file is removed once it has been uploaded.
  const auto convertedSize = fs::file_size(*convertedImage);
  // One file stands in for three; the sizes set below, one under the limit, at it and one over,
  // decide which road each takes.
  PostTweetArgs args = withPictures({small, small, small});
  (*args.media)[0].size = kImageConversionBytes - 1;
  (*args.media)[1].size = kImageConversionBytes;
  (*args.media)[1].name = "at-limit.png";
  (*args.media)[2].size = kImageConversionBytes + 1;
  (*args.media)[2].name = "over.png";
  // Three files with three requests each, nine in all, which is the number of uploads expected
  // below.
  for (const char* id : {"1", "2", "3"}) scriptUpload(id);
  service.on("POST", kCreate, Reply::json(created("557", "x")));
  post(args);
  ASSERT_NE(tweetOf(state()), nullptr) << toString(state());
  // Two conversions for three files: the limit itself already counts as too large. The converter
  // is given the path on disk, hence small.png both times in spite of the changed names.
  EXPECT_EQ(conversions, (std::vector<std::string>{"image small.png png", "image small.png png"}));
  const auto uploads = sent(kUpload);
  ASSERT_EQ(uploads.size(), 9u);
  // total_bytes is the real length of the file sent, not the size set above, which only chooses
  // the road.
  EXPECT_EQ(uploads[0].queryValue("total_bytes"), std::to_string(fs::file_size(small)));
  // Index 3 is the INIT of the second file, the one exactly at the limit, and it announces the
  // length of the converted copy.
  EXPECT_EQ(uploads[3].queryValue("total_bytes"), std::to_string(convertedSize));
  EXPECT_FALSE(fs::exists(*convertedImage)) << "a converted copy goes once it is uploaded";

  // A GIF over the limit takes the picture road with the picture texts.
  states.clear();
  conversions.clear();
  // From here on the scripted conversion gives nothing, which is how a format that cannot be
  // converted looks to the post.
  convertedImage = std::nullopt;
  PostTweetArgs gif;
  gif.text = "gif";
  // No such file is written: the given size sends it to the conversion, which fails before its
  // content is needed.
  gif.media = std::vector<PickedFile>{PickedFile{(dir / "big.gif").string(), "big.gif", 6'000'000}};
  gif.mediaType = MediaType::gif;
  service.clearRequests();
  post(gif);
  EXPECT_EQ(conversions, std::vector<std::string>{"image big.gif gif"});
  EXPECT_EQ(shownMessages(), (std::vector<std::string>{"preparing image...", "error preparing image"}));
  EXPECT_EQ(additionalInfoOf(state()), "The image format may not be supported.");
  // Preparation comes before the first INIT, so a failure there costs no request.
  EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(PostTweetTest, AVideoFfmpegCannotConvertStopsBeforeAnyUpload) {
  PostTweetArgs args;
  args.text = "video";
  // The file has exactly the limit, which is enough to be converted, and holds only zeros, so the
  // real conversion has no video to work with. The space in its name must reach the converter
  // unbroken.
  const auto video = sparse(dir, "huge clip.mp4", kVideoConversionBytes);
  args.media = std::vector<PickedFile>{PickedFile::of(video.string())};
  args.mediaType = MediaType::video;
  post(args);
  EXPECT_EQ(conversions, std::vector<std::string>{"video huge clip.mp4 mp4"});
  EXPECT_EQ(shownMessages(), (std::vector<std::string>{"preparing video...", "error preparing video"}));
  EXPECT_EQ(additionalInfoOf(state()), "The video format may not be supported.");
  EXPECT_EQ(service.requestCount(), 0u);

  // One byte less goes as it is (here refused by the service; only the road matters). The size is the
  // one the chooser reported, so a small file stands in.
  conversions.clear();
  // The temporary stream is destroyed at the end of this statement, so the text is on disk before
  // PickedFile::of looks at the file.
  std::ofstream(dir / "clip.mp4") << "not really a video";
  PickedFile justUnder = PickedFile::of((dir / "clip.mp4").string());
  justUnder.size = kVideoConversionBytes - 1;
  args.media = std::vector<PickedFile>{justUnder};
  service.enqueue("POST", kUpload, Reply::code(413));
  post(args);
  EXPECT_TRUE(conversions.empty());
  EXPECT_EQ(messageOf(state()), "Error uploading");
  // The text written above is 18 bytes long. The upload announces that real length, although the
  // reported size was one below the conversion limit.
  EXPECT_EQ(sent(kUpload).at(0).queryValue("total_bytes"), "18");
}

TEST_F(PostTweetTest, AnUnreadablePictureStopsThePost) {
  log::Logger::root().setLevel(log::Level::all);
  log::Capture log("PostTweetNotifier");
  PostTweetArgs args = withPictures({picture(dir, "gone.png")});
  // Removed only after the arguments were made, so the post knows a name and size for a file it
  // can no longer open.
  fs::remove(dir / "gone.png");
  post(args);
  log::Logger::root().setLevel(log::Level::off);
  EXPECT_EQ(messageOf(state()), "Error uploading");
  EXPECT_EQ(additionalInfoOf(state()), std::nullopt);
  EXPECT_TRUE(uploadFailureLogged(log, "Could not read gone.png."));
  // Reading fails before INIT is sent, so the service never hears of the file.
  EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(PostTweetTest, OnlyANewTweetGoesOnTopOfHomeAndAFailureKeepsTheDraft) {
  auto scope = composeScope(*container);
  auto& compose = scope->read(composeProvider.notifier());
  compose.addFiles({PickedFile::of(picture(dir, "keep.png").string())});
  // A copy, not a reference, so that it can be compared with the draft after the result has been
  // applied.
  const ComposeState draft = compose.state();
  // A null tweet stands for a post that did not succeed: the result is false and the draft stays
  // for another try.
  EXPECT_FALSE(applyPostResult(*scope, nullptr));
  EXPECT_EQ(compose.state(), draft);

  data::LegacyTweetData posted;
  posted.id = posted.originalId = "600";
  // With a posted tweet the result is true and the media leave the draft.
  EXPECT_TRUE(applyPostResult(*scope, &posted));
  EXPECT_FALSE(compose.state().hasMedia());
}

TEST(PostTweetTexts, ProgressTextsAndServiceMessages) {
  // These tests do not use the fixture, so they load the English texts themselves.
  S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  // The index counts from 0 and is shown from 1, and only when the last argument asks for it:
  // index 2 with true reads "image 3", while a single picture gets no number.
  EXPECT_EQ(asMessage(MediaType::video, 0, false), "Uploading video...");
  EXPECT_EQ(asMessage(MediaType::gif, 0, false), "Uploading GIF...");
  EXPECT_EQ(asMessage(MediaType::image, 0, false), "Uploading image...");
  EXPECT_EQ(asMessage(MediaType::image, 2, true), "Uploading image 3...");

  struct Case {
    const char* body;
    std::optional<std::string> message;
  };
  // The first error's message wins. A body that is no JSON, is empty or has another shape gives no
  // value and must not throw, since a failing server may answer with anything.
  const std::vector<Case> cases = {
      {R"({"errors":[{"message":"first","code":1},{"message":"second"}]})", "first"},
      {R"({"errors":[]})", std::nullopt},
      {R"({"errors":[{"code":1}]})", std::nullopt},
      {R"({"errors":[{"message":5}]})", std::nullopt},
      {R"({"errors":"no"})", std::nullopt},
      {"<html>bad gateway</html>", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(responseErrorMessage(c.body), c.message) << c.body;

  // A missing text is printed as a bare null and a present one in quotes, so an absent message
  // differs from one that says "null".
  EXPECT_EQ(toString(PostTweetState{PostTweetInProgress{}}), "PostTweetState.inProgress(message: null, additionalInfo: null)");
  EXPECT_EQ(toString(PostTweetState{PostTweetError{"a", "b"}}), "PostTweetState.error(message: \"a\", additionalInfo: \"b\")");
  EXPECT_EQ(additionalInfoOf(PostTweetState{PostTweetSuccess{std::nullopt, "ok"}}), std::nullopt);
  EXPECT_EQ(hashOf(PostTweetState{PostTweetError{"a", "b"}}), hashOf(PostTweetState{PostTweetError{"a", "b"}}));
}

// The service's message with a broken character (a text cut inside a surrogate pair, a byte that is no
// UTF-8) is shown with U+FFFD in place of what is broken, not dropped for the general one.
TEST(PostTweetTexts, AServiceMessageWithABrokenCharacterIsShownNotDropped) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"errors":[{"message":"Too long \ud83d","code":186}]})", "Too long \xEF\xBF\xBD"},
      {"{\"errors\":[{\"message\":\"Dupli\xC3" "cate\",\"code\":187}],\"x\":\"\\udc00\"}",
       "Dupli\xEF\xBF\xBD" "cate"},
  };
  for (const auto& [body, message] : cases) EXPECT_EQ(responseErrorMessage(body), message) << body;
}

}  // namespace
}  // namespace murmel::compose
