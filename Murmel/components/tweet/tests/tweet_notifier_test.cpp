// The live copy of a tweet: optimistic actions against a scripted service, the already-done codes, rollback
// of only the action's own fields, delete and translation.
#include "murmel/tweet/tweet_notifier.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "murmel/async/promise.h"
#include "murmel/http/error.h"
#include "murmel/l10n/s.h"
#include "murmel/log/logger.h"
#include "murmel/testing/main_loop.h"
#include "murmel/tweet/tweet_delegates.h"

namespace murmel::tweet {
namespace {

using data::LegacyTweetData;

// Every request waits for the test to answer it.
class ScriptedService final : public TweetService {
 public:
  // One request as the service got it. The reply promise is what the notifier's task waits on, so
  // the request stays open until a test settles it.
  struct Call {
    std::string op;
    std::string id;
    async::Promise<void> reply;
  };
  // Oldest request first. The calls are shared, so a test can take one out of the queue and settle
  // it after later ones.
  std::deque<std::shared_ptr<Call>> calls;

  async::Task<void> favorite(std::string id) override { return answer("favorite", id); }
  async::Task<void> unfavorite(std::string id) override { return answer("unfavorite", id); }
  async::Task<void> retweet(std::string id) override { return answer("retweet", id); }
  async::Task<void> unretweet(std::string id) override { return answer("unretweet", id); }
  async::Task<void> bookmark(std::string id) override { return answer("bookmark", id); }
  async::Task<void> unbookmark(std::string id) override { return answer("unbookmark", id); }
  async::Task<void> deleteTweet(std::string id) override { return answer("delete", id); }

 private:
  // Takes its strings by value, since the coroutine outlives the expression that started it. Tests
  // look at calls right after an action without turning the main loop, so the push has to come
  // before the first suspension.
  async::Task<void> answer(std::string op, std::string id) {
    // The coroutine's own reference keeps the promise alive while it is suspended, even after a
    // test has popped the call from the queue.
    auto call = std::make_shared<Call>(Call{std::move(op), std::move(id), {}});
    calls.push_back(call);
    co_await call->reply.future();
  }
};

// Stands in for the translation engine: each request gets a promise of its own, and a test settles
// it by position.
class ScriptedTranslator final : public TweetTranslator {
 public:
  std::vector<std::string> texts;
  // Nothing is removed here, so replies[i] belongs to texts[i]. Growing a deque at its end leaves
  // references to the earlier promises valid.
  std::deque<async::Promise<data::Translation>> replies;
  mutable std::vector<std::string> locales;  // the UI locales a target was asked for
  // The target is English whatever the locale, so the German and French samples stay translatable
  // even when a test asks with "de". The list of locales is mutable because this method is const.
  std::string targetLanguage(const std::string& locale) const override {
    locales.push_back(locale);
    return "en";
  }
  async::Task<data::Translation> translate(std::string text, std::string) override {
    texts.push_back(text);
    // The promise is added before the coroutine suspends, so a test finds it in replies as soon as
    // the request has been made.
    replies.emplace_back();
    co_return co_await replies.back().future();
  }
};

// A request error as the wrapper raises it for a reply that carries only the service's errors.
std::exception_ptr serviceError(const std::string& body) {
  auto reply = std::make_shared<http::Response>();
  // With status 200 the status tells nothing of the failure; whether an action was already done
  // can be read only from the body.
  reply->statusCode = 200;
  reply->body = body;
  return std::make_exception_ptr(http::RequestError(http::ErrorKind::unknown, {}, "errors-only reply", reply));
}
// Carries no response, unlike serviceError, so there is no body in which a code could be looked
// for.
std::exception_ptr connectionError() {
  return std::make_exception_ptr(http::RequestError(http::ErrorKind::connection, {}, "connection refused"));
}

// The three counts differ (5, 2, 1), so a change made to the wrong one shows. The language is "de"
// while the scripted target is "en", which makes the tweet translatable.
LegacyTweetData sampleTweet(const std::string& originalId = "100") {
  LegacyTweetData t;
  t.originalId = originalId;
  t.id = originalId;
  t.text = "Guten Morgen zusammen";
  t.visibleText = t.text;
  t.lang = "de";
  t.favoriteCount = 5;
  t.retweetCount = 2;
  t.bookMarkCount = 1;
  return t;
}

// Runs real notifiers in a container whose environment is scripted: requests wait in service and
// translator, while shown, reported and logLines collect what the user, the error reporter and the
// log receive.
struct Fixture : ::testing::Test {
  std::shared_ptr<ScriptedService> service = std::make_shared<ScriptedService>();
  std::shared_ptr<ScriptedTranslator> translator = std::make_shared<ScriptedTranslator>();
  std::vector<std::string> shown;
  std::vector<std::string> reported;
  std::vector<std::string> logLines;
  log::SinkId sink = 0;
  std::unique_ptr<state::ProviderContainer> container;

  void SetUp() override {
    // Successful actions are logged at level fine, so the root logger has to let the low levels
    // through for the sink to see them.
    log::Logger::root().setLevel(log::Level::all);
    sink = log::Logger::get("TweetNotifier").addSink([this](const log::Record& r) {
      // The level goes in front of the message, so one string comparison checks both.
      logLines.push_back((r.level == log::Level::fine ? "fine " : r.level == log::Level::warning ? "warning " : "other ") + r.message);
    });
    TweetEnvironment env;
    env.service = service;
    env.translator = translator;
    env.showText = [this](const std::string& text) { shown.push_back(text); };
    env.reportError = [this](const std::exception_ptr& e, const std::string&) {
      // An exception_ptr can be read only by throwing it again. The catch takes what derives from
      // std::exception; another type would leave this callback.
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& x) {
        reported.push_back(x.what());
      }
    };
    container = std::make_unique<state::ProviderContainer>(
        std::vector<state::Override>{tweetEnvironmentProvider.overrideWithValue(env)});
  }
  // The container goes first, while the sink its notifiers log to still exists. The sink captures
  // this fixture and the loggers outlive it, so it must be removed before the fixture is
  // destroyed; the root level is put back for the tests that follow.
  void TearDown() override {
    container.reset();
    log::Logger::get("TweetNotifier").removeSink(sink);
    log::Logger::root().setLevel(log::Level::off);
  }

  // Looks the notifier up anew each time. The tests rely on the container giving the same live
  // copy for the same key, although nothing listens to it.
  TweetNotifier& notifier(const std::string& key = "100") { return container->read(tweetProvider(key).notifier()); }
  // Dereferences the optional state, so the notifier must have a record already; tests of an empty
  // one ask state().has_value() instead.
  const LegacyTweetData& record(const std::string& key = "100") { return *notifier(key).state(); }
  // Settles the oldest open request, with success when error is null. The assertion on an empty
  // queue leaves only this helper, not the test that called it.
  void answer(std::exception_ptr error = nullptr) {
    ASSERT_FALSE(service->calls.empty());
    auto call = service->calls.front();
    service->calls.pop_front();
    if (error) {
      call->reply.setError(error);
    } else {
      call->reply.setValue();
    }
    // The waiting coroutines go on in the main loop, so the record, reports and log are final only
    // once it is idle.
    testing::runUntilIdle();
  }
};

// The fields the actions change, gathered so that one comparison also catches a change to a field
// the action should have left alone.
struct Flags {
  bool favorited, retweeted, bookMarked;
  std::int64_t favorites, retweets, bookmarks;
  bool operator==(const Flags&) const = default;
};
Flags flagsOf(const LegacyTweetData& t) {
  return {t.favorited, t.retweeted, t.bookMarked, t.favoriteCount, t.retweetCount, t.bookMarkCount};
}
// Lets a failed EXPECT_EQ print readable values instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Flags& f) {
  return os << "{fav " << f.favorited << "/" << f.favorites << ", rt " << f.retweeted << "/" << f.retweets
            << ", bm " << f.bookMarked << "/" << f.bookmarks << "}";
}

TEST_F(Fixture, ActionTable) {
  const std::string already = R"({"errors":[{"message":"x","code":139}]})";
  // One action from start to end: optimistic is the record right after run(), before any reply,
  // and final is the record once the reply has arrived. In rows that send nothing, both equal
  // start.
  struct Case {
    const char* name;
    Flags start;
    TweetAction action;
    const char* request;  // "" when nothing may be sent
    // Null means the request succeeds; it is not used when nothing is sent.
    std::exception_ptr reply;
    Flags optimistic;
    Flags final;
    bool reported;
    // Empty when no line may be logged. Otherwise it must end in the three characters "100", which
    // the loop replaces with the row's key.
    const char* log;
  };
  // A like takes the count from 5 to 6 at once. A refusal with code 88 takes it back to 5 and is
  // reported, while 139 means the like already stood, so 6 stays and nothing is logged or
  // reported. Codes 327 and 144 work the same way for a retweet and for removing a bookmark.
  // Removing a like at count 0 leaves 0 rather than -1. An action whose flag already has the
  // wanted value sends no request and changes no count.
  const std::vector<Case> cases = {
      {"like", {false, false, false, 5, 2, 1}, TweetAction::favorite, "favorite", nullptr,
       {true, false, false, 6, 2, 1}, {true, false, false, 6, 2, 1}, false, "fine favorited 100"},
      {"like refused rolls back", {false, false, false, 5, 2, 1}, TweetAction::favorite, "favorite",
       serviceError(R"({"errors":[{"code":88,"message":"Rate limit exceeded"}]})"), {true, false, false, 6, 2, 1},
       {false, false, false, 5, 2, 1}, true, "warning error favoriting 100"},
      {"like already done (139) stays", {false, false, false, 5, 2, 1}, TweetAction::favorite, "favorite",
       serviceError(already), {true, false, false, 6, 2, 1}, {true, false, false, 6, 2, 1}, false, ""},
      {"code as text is not already done", {false, false, false, 5, 2, 1}, TweetAction::favorite, "favorite",
       serviceError(R"({"errors":[{"code":"139"}]})"), {true, false, false, 6, 2, 1},
       {false, false, false, 5, 2, 1}, true, "warning error favoriting 100"},
      {"body that is no JSON rolls back", {false, false, false, 5, 2, 1}, TweetAction::favorite, "favorite",
       serviceError("<html>"), {true, false, false, 6, 2, 1}, {false, false, false, 5, 2, 1}, true,
       "warning error favoriting 100"},
      {"connection failure rolls back", {false, false, false, 5, 2, 1}, TweetAction::retweet, "retweet",
       connectionError(), {false, true, false, 5, 3, 1}, {false, false, false, 5, 2, 1}, true,
       "warning error retweeting 100"},
      {"retweet already done (327)", {false, false, false, 5, 2, 1}, TweetAction::retweet, "retweet",
       serviceError(R"({"errors":[{"code":327}]})"), {false, true, false, 5, 3, 1}, {false, true, false, 5, 3, 1},
       false, ""},
      {"unretweet", {false, true, false, 5, 2, 1}, TweetAction::unretweet, "unretweet", nullptr,
       {false, false, false, 5, 1, 1}, {false, false, false, 5, 1, 1}, false, "fine un-retweeted 100"},
      {"unlike at zero stays at zero", {true, false, false, 0, 2, 1}, TweetAction::unfavorite, "unfavorite", nullptr,
       {false, false, false, 0, 2, 1}, {false, false, false, 0, 2, 1}, false, "fine un-favorited 100"},
      {"bookmark", {false, false, false, 5, 2, 1}, TweetAction::bookMark, "bookmark", nullptr,
       {false, false, true, 5, 2, 2}, {false, false, true, 5, 2, 2}, false, "fine book marked 100"},
      {"bookmark refused is a failure", {false, false, false, 5, 2, 1}, TweetAction::bookMark, "bookmark",
       std::make_exception_ptr(BookmarkRefused()), {false, false, true, 5, 2, 2}, {false, false, false, 5, 2, 1},
       true, "warning error bookmarked 100"},
      {"unbookmark gone tweet (144)", {false, false, true, 5, 2, 1}, TweetAction::unBookMark, "unbookmark",
       serviceError(R"({"errors":[{"code":144}]})"), {false, false, false, 5, 2, 0}, {false, false, false, 5, 2, 0},
       false, ""},
      {"like of a liked tweet sends nothing", {true, false, false, 5, 2, 1}, TweetAction::favorite, "", nullptr,
       {true, false, false, 5, 2, 1}, {true, false, false, 5, 2, 1}, false, ""},
      {"unretweet of a tweet not retweeted sends nothing", {false, false, false, 5, 2, 1}, TweetAction::unretweet, "",
       nullptr, {false, false, false, 5, 2, 1}, {false, false, false, 5, 2, 1}, false, ""},
      {"unbookmark of a tweet not bookmarked sends nothing", {false, false, false, 5, 2, 1}, TweetAction::unBookMark,
       "", nullptr, {false, false, false, 5, 2, 1}, {false, false, false, 5, 2, 1}, false, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs a key of its own (1000, 1001 and so on), because initialize keeps the first
    // record: with a shared key the second row would start from the first row's result.
    const std::string key = std::to_string(1000 + n++);
    LegacyTweetData t = sampleTweet(key);
    t.favorited = c.start.favorited, t.retweeted = c.start.retweeted, t.bookMarked = c.start.bookMarked;
    t.favoriteCount = c.start.favorites, t.retweetCount = c.start.retweets, t.bookMarkCount = c.start.bookmarks;
    notifier(key).initialize(t);
    // Cleared after initialize and before the action, so that what is compared below comes from
    // this row alone.
    logLines.clear();
    reported.clear();
    notifier(key).run(c.action);
    // Checked before the main loop turns: the optimistic change has to be made within run()
    // itself.
    EXPECT_EQ(flagsOf(record(key)), c.optimistic);
    if (std::string(c.request).empty()) {
      EXPECT_TRUE(service->calls.empty());
    } else {
      ASSERT_EQ(service->calls.size(), 1u);
      EXPECT_EQ(service->calls.front()->op, c.request);
      EXPECT_EQ(service->calls.front()->id, key);
      answer(c.reply);
    }
    EXPECT_EQ(flagsOf(record(key)), c.final);
    EXPECT_EQ(!reported.empty(), c.reported);
    std::string expectedLog = c.log;
    // Turns "fine favorited 100" into "fine favorited 1000" for the first row.
    if (!expectedLog.empty()) expectedLog.replace(expectedLog.size() - 3, 3, key);
    // Compares the last line only; no line at all counts as the empty string.
    EXPECT_EQ(logLines.empty() ? std::string() : logLines.back(), expectedLog);
    // The list is not cleared between rows, so this covers the rows before as well: a failed
    // action goes to reportError and puts no text on screen.
    EXPECT_TRUE(shown.empty());
  }
}

// An already-done reply whose message holds a broken character (half a surrogate pair) is still read as
// already done: the like stays.
TEST_F(Fixture, AnAlreadyDoneReplyWithABrokenCharacterKeepsTheAction) {
  // The first reply spells the lone surrogate as a JSON escape in plain ASCII; the second holds
  // the raw byte 0xFF, which cannot occur in UTF-8. They break at different stages of reading, the
  // escape and the encoding.
  for (const std::string reply : {R"({"errors":[{"message":"cut \ud83d","code":139}]})",
                                  "{\"errors\":[{\"message\":\"x\xFF\",\"code\":139}]}"}) {
    SCOPED_TRACE(reply);
    // The replies are 48 and 40 bytes long, which gives the keys 2048 and 2040. Replies of equal
    // length would share a key, and the second like would find the tweet liked already and send
    // nothing.
    const std::string key = std::to_string(2000 + reply.size());
    notifier(key).initialize(sampleTweet(key));
    reported.clear();
    notifier(key).run(TweetAction::favorite);
    ASSERT_EQ(service->calls.size(), 1u);
    answer(serviceError(reply));
    EXPECT_TRUE(record(key).favorited);
    EXPECT_TRUE(reported.empty());
  }
}

TEST_F(Fixture, FailedActionRestoresOnlyItsOwnFields) {
  notifier().initialize(sampleTweet());
  notifier().favorite();
  notifier().bookMark();  // meanwhile: bookmark succeeds
  ASSERT_EQ(service->calls.size(), 2u);
  // Taking the like out of the queue leaves the bookmark at its front, so answer() settles the
  // later request first.
  auto like = service->calls.front();
  service->calls.pop_front();
  answer();  // the bookmark
  like->reply.setError(serviceError(R"({"errors":[{"code":88}]})"));
  testing::runUntilIdle();
  // The like went from 5 to 6 and back to 5, while the bookmark made in between stays at 2.
  // Putting back the whole record from before the like would have lost it.
  EXPECT_EQ(flagsOf(record()), (Flags{false, false, true, 5, 2, 2}));
  EXPECT_EQ(reported.size(), 1u);
}

TEST_F(Fixture, UndoWhileTheLikeIsOpenStartsFromTheOptimisticRecord) {
  notifier().initialize(sampleTweet());
  notifier().favorite();
  // The like is still unanswered, yet the record already shows it, so there is something to undo
  // and a second request goes out. The count runs 5, 6, 5.
  notifier().unfavorite();
  ASSERT_EQ(service->calls.size(), 2u);
  EXPECT_EQ(service->calls[1]->op, "unfavorite");
  EXPECT_EQ(flagsOf(record()), (Flags{false, false, false, 5, 2, 1}));
  // Both succeed, the like first. Its late success must not bring the like back over the undo.
  answer();
  answer();
  EXPECT_EQ(flagsOf(record()), (Flags{false, false, false, 5, 2, 1}));
  EXPECT_TRUE(reported.empty());
}

TEST_F(Fixture, InitializeKeepsTheFirstRecordAndEmptyNotifiersDoNothing) {
  // No record has been set yet, so these calls must return without a request, and the delete
  // callback must not run.
  notifier().favorite();
  notifier().deleteTweet([] { FAIL(); });
  notifier().translate("de_DE");
  EXPECT_FALSE(notifier().state().has_value());
  EXPECT_TRUE(service->calls.empty());

  LegacyTweetData first = sampleTweet();
  notifier().initialize(first);
  LegacyTweetData newer = first;
  // The 99 must not get through: several copies of one tweet may be handed in, and a later one
  // must not overwrite what the live copy holds, such as an action still waiting for its reply.
  newer.favoriteCount = 99;
  notifier().initialize(newer);
  EXPECT_EQ(record().favoriteCount, 5);
}

TEST_F(Fixture, LiveCopyIsKeptAliveFor300Seconds) {
  notifier().initialize(sampleTweet());
  // Gives the container the chance to drop a notifier without listeners; one built afresh would
  // have an empty state.
  testing::runUntilIdle();
  // Nothing listens, yet the same record is found again.
  EXPECT_TRUE(notifier().state().has_value());
}

TEST_F(Fixture, DeleteReportsFailureAndCallsBackOnlyOnSuccess) {
  notifier().initialize(sampleTweet());
  int deleted = 0;
  notifier().deleteTweet([&] { ++deleted; });
  ASSERT_EQ(service->calls.front()->op, "delete");
  // A failed delete both tells the user and reports the error, and leaves the callback alone.
  answer(serviceError(R"({"errors":[{"code":34,"message":"Sorry, that page does not exist."}]})"));
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(shown, std::vector<std::string>{"error deleting tweet"});
  EXPECT_EQ(reported.size(), 1u);

  // The whole list is compared again below, so the first text has to go.
  shown.clear();
  notifier().deleteTweet([&] { ++deleted; });
  answer();
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(shown, std::vector<std::string>{"tweet deleted"});
  EXPECT_TRUE(notifier().state().has_value());  // the record itself stays
}

TEST_F(Fixture, TranslateFillsTheTweetAndItsTranslatableQuote) {
  LegacyTweetData quote = sampleTweet("200");
  quote.text = "Bonjour";
  quote.lang = "fr";
  LegacyTweetData tweet = sampleTweet();
  // The quote is handed in only as part of the tweet, yet record("200") below finds it: translate
  // gives the quote a live copy under its own id.
  tweet.quote = quote;
  notifier().initialize(tweet);
  notifier().translate("en_GB");
  EXPECT_TRUE(record().isTranslating);
  EXPECT_TRUE(record("200").isTranslating);
  // The quote's request goes out before the tweet's, so replies[0] answers the quote and
  // replies[1] the tweet.
  ASSERT_EQ(translator->texts, (std::vector<std::string>{"Bonjour", "Guten Morgen zusammen"}));
  translator->replies[0].setValue(data::Translation{"Bonjour", "Hello", "fr", "French"});
  translator->replies[1].setValue(data::Translation{"Guten Morgen zusammen", "Good morning everyone", "de", "German"});
  testing::runUntilIdle();
  EXPECT_FALSE(record().isTranslating);
  ASSERT_TRUE(record().translation.has_value());
  EXPECT_EQ(record().translation->text, "Good morning everyone");
  ASSERT_TRUE(record("200").translation.has_value());
  EXPECT_EQ(record("200").translation->text, "Hello");
  EXPECT_TRUE(shown.empty());
}

TEST_F(Fixture, TranslationEdges) {
  // Not translatable: only logged, never marked as translating.
  LegacyTweetData und = sampleTweet("300");
  // Both the "und" tweet and its French quote stay untouched: the quote alone could be translated,
  // but translate stops at the tweet, so no live copy is made for "301".
  und.lang = "und";
  LegacyTweetData quote = sampleTweet("301");
  quote.lang = "fr";
  und.quote = quote;
  notifier("300").initialize(und);
  notifier("300").translate("en");
  EXPECT_FALSE(record("300").isTranslating);
  EXPECT_TRUE(translator->texts.empty());
  EXPECT_FALSE(notifier("301").state().has_value());
  EXPECT_EQ(logLines.back(), "fine Tweet cannot be translated, please check your language translation settings");

  // A reply that is no translation tells the user; a failure clears an earlier translation silently.
  notifier().initialize(sampleTweet());
  notifier().translate("en");
  // Apart from the line break at the end, this reply repeats the source text, and it still counts
  // as no translation. The user gets the tip, yet the record keeps the reply.
  translator->replies.back().setValue(data::Translation{"Guten Morgen zusammen", "Guten Morgen zusammen\n", {}, {}});
  testing::runUntilIdle();
  EXPECT_EQ(shown, std::vector<std::string>{"Tweet cannot be translated, please check your language translation settings"});
  EXPECT_TRUE(record().translation.has_value());
  // An earlier translation does not stop a new request; replies.back() is now the new promise, not
  // the one already settled.
  notifier().translate("en");
  translator->replies.back().setException(std::runtime_error("engine down"));
  testing::runUntilIdle();
  EXPECT_FALSE(record().translation.has_value());
  EXPECT_FALSE(record().isTranslating);
  // Still the one tip from before: the engine's failure added no text.
  EXPECT_EQ(shown.size(), 1u);
}

// The tip is the interface language's, in the log and on screen alike.
TEST_F(Fixture, TheUntranslatableTipSpeaksTheInterfaceLanguage) {
  S::load(l10n::Locale{"de", std::nullopt, std::nullopt});
  // Copied while German is loaded, so it can be compared after the switch back to English.
  const std::string tip = S::current().notTranslateTips();
  LegacyTweetData und = sampleTweet("300");
  und.lang = "und";
  notifier("300").initialize(und);
  // The tweet's language rules it out before any request, so here the tip goes to the log. The
  // second tweet below gets it on screen, after a reply that repeats its text.
  notifier("300").translate("de");
  EXPECT_EQ(logLines.back(), "fine " + tip);
  notifier().initialize(sampleTweet());
  notifier().translate("de");
  translator->replies.back().setValue(data::Translation{"Guten Morgen zusammen", "Guten Morgen zusammen", {}, {}});
  testing::runUntilIdle();
  EXPECT_EQ(shown, std::vector<std::string>{tip});
  // The loaded catalogue is shared by the whole process, and other tests compare with the English
  // texts.
  S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  EXPECT_NE(tip, S::current().notTranslateTips()) << "the German catalogue has its own words";
}

// The translate action asks for the interface language the user chose, whatever the system's is.
TEST_F(Fixture, TranslateTakesTheChosenInterfaceLanguage) {
  const char* system = g_getenv("LANGUAGE");
  // Copied at once, because g_setenv may invalidate the pointer that g_getenv returned.
  const std::string before = system != nullptr ? system : "";
  // The system language differs from the chosen one, so the locale recorded below shows which of
  // the two was asked for.
  g_setenv("LANGUAGE", "fr_FR", true);
  S::load(l10n::Locale{"ja", std::nullopt, std::nullopt});
  defaultTweetDelegates(sampleTweet()).onTranslate(*container, true);
  EXPECT_EQ(translator->locales, std::vector<std::string>{"ja"});
  // The test never calls initialize, so the record comes from the delegate. The translation is
  // left unanswered, which keeps the mark set.
  EXPECT_TRUE(record().isTranslating);
  S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  // A variable that was not set is removed again rather than left empty, since the two are
  // different states for later tests.
  if (system != nullptr) {
    g_setenv("LANGUAGE", before.c_str(), true);
  } else {
    g_unsetenv("LANGUAGE");
  }
}

TEST(TweetActionPerformed, ReadsOnlyNumericAlreadyDoneCodes) {
  struct Case {
    std::exception_ptr error;
    bool done;
  };
  // One matching code anywhere in the list is enough, as with 88 followed by 144, and 139.0 counts
  // as the number 139. The text "139", an errors value that is no array, a bare array at the top,
  // an empty body, an error without a response and a null pointer all give false rather than
  // throw.
  const std::vector<Case> cases = {
      {serviceError(R"({"errors":[{"code":327}]})"), true},
      {serviceError(R"({"errors":[{"code":88},{"code":144}]})"), true},
      {serviceError(R"({"errors":[{"code":139.0}]})"), true},
      {serviceError(R"({"errors":[{"code":"139"}]})"), false},
      {serviceError(R"({"errors":{"code":139}})"), false},
      {serviceError(R"([{"code":139}])"), false},
      {serviceError(R"({"data":{}})"), false},
      {serviceError(""), false},
      {connectionError(), false},
      {std::make_exception_ptr(std::runtime_error("no reply")), false},
      {nullptr, false},
  };
  // Rows have no names, so a failure prints the index, counted from 0.
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(tweetActionPerformed(cases[i].error), cases[i].done) << i;
}

}  // namespace
}  // namespace murmel::tweet
