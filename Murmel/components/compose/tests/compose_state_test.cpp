// The draft's state: attaching files by kind with the limits and the messages of refused choices, the
// reply and quote context, what enables posting and the length counter; each compose page's own scope,
// so that no page starts with an earlier draft's media.

#include "murmel/compose/compose_state.h"

#include <gtest/gtest.h>

#include "murmel/log/logger.h"
#include "murmel/testing/main_loop.h"

namespace murmel::compose {
namespace {

using data::MediaType;

// The path follows from the name and the size is fixed, so two calls with one name give equal
// values; the cases that pick an attached picture again rely on that. Nothing is created on disk.
PickedFile file(const std::string& name) { return PickedFile{"/pictures/" + name, name, 1000}; }

std::vector<PickedFile> files(std::initializer_list<const char*> names) {
  std::vector<PickedFile> out;
  for (const char* n : names) out.push_back(file(n));
  return out;
}

// Sets media and type directly instead of going through addPickedFiles, so that a case's starting
// state does not depend on the rules it tests.
ComposeState attached(std::initializer_list<const char*> names, MediaType type) {
  ComposeState s;
  s.media = files(names);
  s.type = type;
  return s;
}

// Writes a state as "a.png,b.png image", files in their stored order. Media without a value gives
// "-", while a list that is present but empty gives no names at all, so the two cannot be mistaken
// for each other in a failed case.
std::string names(const ComposeState& s) {
  std::string out;
  if (!s.media) return "-";
  for (const auto& f : *s.media) out += (out.empty() ? "" : ",") + f.name;
  return out + (s.type ? std::string(" ") + data::toString(*s.type) : "");
}

TEST(AttachmentRules, ByKindWithLimitsAndMessages) {
  struct Case {
    const char* name;
    ComposeState before;
    std::vector<PickedFile> picked;
    // In the format of names(), so one string checks the files, their order and the kind together.
    std::string after;
    std::optional<std::string> message;
  };
  const ComposeState none;
  // The four-picture limit counts what is attached already: three attached and four picked make
  // seven, of which a, b, c and the first new one, d, stay. A repeated picture does not use up a
  // place: a, b plus b, c gives three pictures and no message. A refused choice leaves the earlier
  // state as it was, even where some of its files would have been acceptable alone.
  const std::vector<Case> cases = {
      {"one picture", none, files({"a.png"}), "a.png image", std::nullopt},
      {"pictures add up in picking order", attached({"a.png"}, MediaType::image), files({"b.jpg", "c.webp"}),
       "a.png,b.jpg,c.webp image", std::nullopt},
      {"five at once: the first four", none, files({"1.png", "2.png", "3.png", "4.png", "5.png"}),
       "1.png,2.png,3.png,4.png image", kOnlyFourImages},
      {"three attached, four more: earlier ones win", attached({"a.png", "b.png", "c.png"}, MediaType::image),
       files({"d.png", "e.png", "f.png", "g.png"}), "a.png,b.png,c.png,d.png image", kOnlyFourImages},
      {"a picture picked again is not attached twice", attached({"a.png", "b.png"}, MediaType::image),
       files({"b.png", "c.png"}), "a.png,b.png,c.png image", std::nullopt},
      {"only attached pictures again: unchanged", attached({"a.png", "b.png"}, MediaType::image), files({"a.png"}),
       "a.png,b.png image", std::nullopt},
      {"a gif replaces pictures", attached({"a.png"}, MediaType::image), files({"fun.gif"}), "fun.gif gif", std::nullopt},
      {"pictures replace a video", attached({"clip.mp4"}, MediaType::video), files({"a.png"}), "a.png image",
       std::nullopt},
      {"pictures replace a gif", attached({"fun.gif"}, MediaType::gif), files({"a.png", "b.png"}), "a.png,b.png image",
       std::nullopt},
      {"a video replaces a video", attached({"old.webm"}, MediaType::video), files({"new.MP4"}), "new.MP4 video",
       std::nullopt},
      {"two videos: refused", attached({"a.png"}, MediaType::image), files({"a.mp4", "b.mp4"}), "a.png image",
       kOnlyOneVideo},
      {"two gifs: refused", none, files({"a.gif", "b.gif"}), "-", kOnlyOneGif},
      {"picture and video: refused, the earlier stay", attached({"a.png"}, MediaType::image),
       files({"b.png", "c.mp4"}), "a.png image", kInvalidSelection},
      {"picture and gif: refused", none, files({"b.png", "c.gif"}), "-", kInvalidSelection},
      {"a file of no known kind: refused", none, files({"notes.txt"}), "-", kInvalidSelection},
      {"no extension: refused", none, files({"a.png", "README"}), "-", kInvalidSelection},
      {"nothing picked: unchanged", attached({"a.png"}, MediaType::image), {}, "a.png image", std::nullopt},
  };
  for (const auto& c : cases) {
    const AddResult result = addPickedFiles(c.before, c.picked);
    EXPECT_EQ(names(result.state), c.after) << c.name;
    EXPECT_EQ(result.message, c.message) << c.name;
    // One kind for all, one to four pictures or exactly one GIF or video, nothing half-set.
    EXPECT_EQ(result.state.media.has_value(), result.state.type.has_value()) << c.name;
    // Pictures are left out here because several of them are allowed; their number is checked
    // through the names above.
    if (result.state.type && *result.state.type != MediaType::image) {
      EXPECT_EQ(result.state.media->size(), 1u) << c.name;
    }
  }
}

// Runs one draft through an accepted picture, a refused mix and a video that replaces the picture.
// The two tweets have different ids, so a mix-up of reply and quote would show as well as a loss.
TEST(AttachmentRules, RepliesAndQuotesKeepTheirContextThroughEveryChange) {
  data::LegacyTweetData parent;
  parent.id = parent.originalId = "11";
  data::LegacyTweetData quoted;
  quoted.id = quoted.originalId = "22";
  ComposeState s;
  s.parentTweet = parent;
  s.quotedTweet = quoted;
  s = addPickedFiles(s, files({"a.png"})).state;
  s = addPickedFiles(s, files({"b.png", "c.mp4"})).state;  // refused
  s = addPickedFiles(s, files({"v.mp4"})).state;
  EXPECT_EQ(s.parentTweet, parent);
  EXPECT_EQ(s.quotedTweet, quoted);
  // The video took the place of a.png, and b.png from the refused choice never got in.
  EXPECT_EQ(names(s), "v.mp4 video");
  // The text form gives tweets by id and files by name only, without paths or sizes.
  EXPECT_EQ(s.toString(), "ComposeState(parentTweet: 11, quotedTweet: 22, media: [v.mp4], type: video)");
}

TEST(AttachmentRules, EqualityComparesMediaInOrderAndIgnoresNothingElse) {
  const ComposeState ab = attached({"a.png", "b.png"}, MediaType::image);
  EXPECT_EQ(ab, attached({"a.png", "b.png"}, MediaType::image));
  // Both states are built separately, so equal hashes must come from equal content and not from a
  // shared object.
  EXPECT_EQ(ab.hashCode(), attached({"a.png", "b.png"}, MediaType::image).hashCode());
  EXPECT_NE(ab, attached({"b.png", "a.png"}, MediaType::image));
  ComposeState empty;
  // A list that is present but empty counts as no media for hasMedia(), yet equality still tells
  // it from a state whose media was never set.
  empty.media = std::vector<PickedFile>{};
  EXPECT_FALSE(empty.hasMedia());
  EXPECT_NE(empty, ComposeState{});
}

TEST(PostButtonAndCounter, BlankTextNeedsMediaAndLongTextStaysPostable) {
  struct Case {
    std::string text;
    bool withPicture;
    bool enabled;
  };
  // Blank includes the no-break space U+00A0 and the ideographic space U+3000, not only ASCII
  // white space. The text of 300 letters is over the 280 of the counter and still enables posting:
  // the counter informs, it does not block.
  const std::vector<Case> cases = {
      {"", false, false},           {" \n\t \n", false, false}, {"\u00A0\u3000", false, false},
      {"", true, true},             {"  hi  ", false, true},    {std::string(300, 'a'), false, true},
  };
  for (const auto& c : cases) {
    ComposeState s = c.withPicture ? attached({"a.png"}, MediaType::image) : ComposeState{};
    EXPECT_EQ(canPost(s, c.text), c.enabled) << "'" << c.text << "' picture=" << c.withPicture;
  }

  struct Count {
    std::string text;
    std::int64_t count;
  };
  const std::vector<Count> counts = {
      {"https://example.org/a/very/long/path/that/is/longer/than/twenty-three", 23},
      {"see www.example.org now", 4 + 23 + 4},
      {"\xF0\x9F\x91\x8D", 2},                                        // one emoji
      {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 2},  // a family: one cluster
      {"\xE3\x81\x82\xE3\x81\x84", 4},                                 // two kana count 2 each
      {"caf\xC3\xA9", 4},
      {std::string(281, 'x'), 281},
  };
  for (const auto& c : counts) EXPECT_EQ(lengthCount(c.text).count, c.count) << c.text;
  EXPECT_EQ(lengthCount(std::string(281, 'x')).text(), "281 / 280");
  EXPECT_TRUE(lengthCount(std::string(281, 'x')).over());
  // The limit itself is still within bounds: 280 is not over, 281 is.
  EXPECT_FALSE(lengthCount(std::string(280, 'x')).over());
}

// A chooser that answers with a scripted choice, or fails.
class ScriptedPicker final : public MediaPicker {
 public:
  // No value stands for a cancelled chooser, an empty list for one closed with nothing chosen. The
  // answer is not used up by pick(), so it stays until a test sets another.
  std::optional<std::vector<PickedFile>> next;
  bool fail = false;
  int opened = 0;
  async::Task<std::optional<std::vector<PickedFile>>> pick() override {
    ++opened;
    // The co_return below makes this function a coroutine, so the exception goes to the task's
    // promise and not straight out of the call.
    if (fail) throw std::runtime_error("no file chooser portal");
    co_return next;
  }
};

class ComposeNotifierTest : public ::testing::Test {
 protected:
  ComposeNotifierTest()
      : root({mediaPickerProvider.overrideWithValue(picker),
              composeMessagesProvider.overrideWithValue([this](const std::string& t) { shown.push_back(t); })}) {}

  // Must stay declared before root: members are initialised in declaration order, and root's
  // initialiser hands this pointer to the override. The same order keeps shown alive until root is
  // gone, which matters because the message callback writes to it.
  std::shared_ptr<ScriptedPicker> picker = std::make_shared<ScriptedPicker>();
  std::vector<std::string> shown;
  state::ProviderContainer root;
};

TEST_F(ComposeNotifierTest, PickingAttachesRefusesWithAMessageAndIgnoresAFailingChooser) {
  auto scope = composeScope(root);
  // A reference into the scope, so it may be used only while scope is alive.
  auto& compose = scope->read(composeProvider.notifier());
  picker->next = files({"a.png", "b.png"});
  testing::runSync(compose.pickMedia());
  EXPECT_EQ(names(compose.state()), "a.png,b.png image");

  picker->next = files({"c.png", "d.mp4"});
  testing::runSync(compose.pickMedia());
  EXPECT_EQ(names(compose.state()), "a.png,b.png image");
  EXPECT_EQ(shown, std::vector<std::string>{kInvalidSelection});

  // The next three rounds (cancelled, nothing chosen, a chooser that throws) must leave draft and
  // messages alone; they are checked together afterwards.
  picker->next = std::nullopt;  // cancelled
  testing::runSync(compose.pickMedia());
  picker->next = std::vector<PickedFile>{};
  testing::runSync(compose.pickMedia());
  // The level is opened for the one round whose log record is checked and closed again after it,
  // because the root logger is shared with the other tests.
  log::Logger::root().setLevel(log::Level::all);
  log::Capture log("error handler");
  picker->fail = true;
  testing::runSync(compose.pickMedia());
  log::Logger::root().setLevel(log::Level::off);
  EXPECT_EQ(names(compose.state()), "a.png,b.png image");
  EXPECT_TRUE(log.contains("silently ignoring error"));
  // Still only the message of the refused mix: a failing chooser leaves a trace in the log but
  // shows the user nothing.
  EXPECT_EQ(shown.size(), 1u);

  data::LegacyTweetData parent;
  parent.id = "9";
  compose.initialize(parent, std::nullopt);
  compose.addFiles(files({"x.gif"}));
  // Clearing drops the media and their kind but keeps the tweet being replied to, so the page
  // remains a reply.
  compose.clear();
  EXPECT_EQ(compose.state().parentTweet, parent);
  EXPECT_FALSE(compose.state().media || compose.state().type);
}

TEST_F(ComposeNotifierTest, EveryComposePageStartsFromAnEmptyDraft) {
  auto first = composeScope(root);
  first->read(composeProvider.notifier()).addFiles(files({"a.png"}));
  // A second page opened while the first one is still alive (a branch keeps its pages) has its own draft.
  auto second = composeScope(root);
  EXPECT_EQ(second->read(composeProvider), ComposeState{});
  EXPECT_EQ(names(first->read(composeProvider)), "a.png image");
  // Ends the first page and lets pending work run before the third scope opens, so that the third
  // is tried after a teardown, as the second was tried beside a living page.
  first.reset();
  testing::runUntilIdle();
  auto third = composeScope(root);
  EXPECT_EQ(third->read(composeProvider), ComposeState{});
  EXPECT_FALSE(root.exists(composeProvider)) << "the draft lives in the page's scope, never in the application's";
}

}  // namespace
}  // namespace murmel::compose
