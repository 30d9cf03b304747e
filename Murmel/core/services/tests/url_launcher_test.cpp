/*
 * Checks where a link goes, to the system's launcher or to the in-app "webview" route, and what is
 * logged when it is refused or fails. The first three tests run a LinkLauncher over a hand-made
 * environment, whose callbacks mostly write into an Opened record. The last one takes the launcher
 * from its provider, with the preference store and the platform launcher replaced and a push
 * function set on the root view handle.
 */
#include "murmel/services/url_launcher.h"

#include <gtest/gtest.h>

#include <optional>

#include "murmel/log/logger.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/prefs/preference_store.h"
#include "murmel/settings/media_preferences.h"
#include "murmel/testing/temp_dir.h"

namespace murmel {
namespace {

// What one launch led to: an accepted link fills one of the two lists, a refused link neither.
struct Opened {
  std::vector<std::string> external;
  std::vector<std::pair<std::string, RouteQuery>> pushed;
};

class RecordingLauncher final : public plugins::UrlLauncher {
 public:
  plugins::LaunchResult launch(const std::string& url) override {
    urls.push_back(url);
    return result;
  }
  std::vector<std::string> urls;
  plugins::LaunchResult result{true, {}};
};

// The callbacks hold opened by reference, so it must outlive the launcher; the setting and the
// result are copied in.
LinkLauncher makeLauncher(Opened& opened, bool openLinksExternally,
                          plugins::LaunchResult result = {true, {}}) {
  auto env = std::make_shared<LinkLauncher::Environment>();
  env->hosts = LinkHosts{"x.com", "twitter.com", "mobile.x.com"};
  env->openLinksExternally = [openLinksExternally] { return openLinksExternally; };
  // The link is recorded even when result reports a failure, so an entry here means an attempt,
  // not a success.
  env->openExternal = [&opened, result](const std::string& url) {
    opened.external.push_back(url);
    return result;
  };
  env->pushNamed = [&opened](const std::string& name, const RouteQuery& query) {
    opened.pushed.emplace_back(name, query);
  };
  return LinkLauncher(env);
}

TEST(LinkLauncher, OpensLinksWhereTheSettingsSay) {
  // Either of the two flags is enough to send a link out. A row sets exactly one of external and
  // internal, and the other list is then checked to be empty.
  struct Case {
    std::string link;
    bool alwaysExternal;
    bool preference;
    std::optional<std::string> external;  // what the system launcher gets
    std::optional<std::string> internal;  // what the web page route gets
  };
  // Only links that go out get the mobile host; those for the web page route keep theirs. The host
  // is compared whole and without regard to case, so a longer name that merely begins with a known
  // host stays as it is. User, port, escapes, query and fragment pass through unchanged, including
  // a second link inside the query.
  const std::vector<Case> cases = {
      {"http://example.com/a", false, false, std::nullopt, "https://example.com/a"},
      {"https://x.com/i?next=http://example.com", false, false, std::nullopt,
       "https://x.com/i?next=http://example.com"},
      {"http://x.com/a?next=http://example.com", false, false, std::nullopt,
       "https://x.com/a?next=http://example.com"},
      {"https://x.com/ada", false, false, std::nullopt, "https://x.com/ada"},
      {"https://twitter.com/ada/status/1?s=20#top", false, true, "https://mobile.x.com/ada/status/1?s=20#top",
       std::nullopt},
      {"https://x.com/ada", true, false, "https://mobile.x.com/ada", std::nullopt},
      // Only the "http://" written so is made secure.
      {"HTTP://Twitter.COM/a", false, true, "http://mobile.x.com/a", std::nullopt},
      {"Http://example.com/a", false, false, std::nullopt, "Http://example.com/a"},
      {"https://user@x.com:8443/p%20q", false, true, "https://user@mobile.x.com:8443/p%20q", std::nullopt},
      {"https://api.x.com/1", false, true, "https://api.x.com/1", std::nullopt},  // sub-domains stay
      {"https://twitter.com.example.org/", true, false, "https://twitter.com.example.org/", std::nullopt},
      {"https://example.com/?u=https%3A%2F%2Fx.com", true, false,
       "https://example.com/?u=https%3A%2F%2Fx.com", std::nullopt},
  };
  for (const auto& c : cases) {
    Opened opened;
    makeLauncher(opened, c.preference)(c.link, c.alwaysExternal);
    if (c.external) {
      EXPECT_EQ(opened.external, std::vector<std::string>{*c.external}) << c.link;
      EXPECT_TRUE(opened.pushed.empty()) << c.link;
    } else {
      // Must be an ASSERT, since the lines below index the first entry.
      ASSERT_EQ(opened.pushed.size(), 1u) << c.link;
      EXPECT_EQ(opened.pushed[0].first, "webview");
      EXPECT_EQ(opened.pushed[0].second, (RouteQuery{{"initialUrl", *c.internal}})) << c.link;
      EXPECT_TRUE(opened.external.empty()) << c.link;
    }
  }
}

TEST(LinkLauncher, RefusesEverythingButWebLinksAndLogsIt) {
  // The last three have no scheme, no text at all, and a scheme without a host: a web scheme alone
  // is not enough.
  for (const std::string link : {"javascript:alert(1)", "file:///etc/passwd", "mailto:ada@example.org",
                                 "ftp://example.org/x", "www.example.org", "", "https://"}) {
    // Both settings are tried, because the refusal must hold for the web page route as well as for
    // the system launcher.
    for (const bool external : {true, false}) {
      // A new capture for each pass, so that the count of one covers this launch alone.
      log::Capture capture("UrlLauncher");
      Opened opened;
      makeLauncher(opened, external)(link);
      EXPECT_TRUE(opened.external.empty() && opened.pushed.empty()) << link;
      const auto records = capture.records();
      ASSERT_EQ(records.size(), 1u) << link;
      EXPECT_EQ(records[0].level, log::Level::warning);
      EXPECT_EQ(records[0].message, "cant launch url " + link);
    }
  }
}

TEST(LinkLauncher, LogsWhatTheSystemOrTheRouterRefused) {
  {
    log::Capture capture("UrlLauncher");
    Opened opened;
    // The link goes into the record's message and the launcher's reason into its error field.
    makeLauncher(opened, true, {false, "no handler"})("https://example.org");
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].message, "cant launch url https://example.org");
    EXPECT_EQ(capture.records()[0].error, "no handler");
  }
  {
    log::Capture capture("UrlLauncher");
    auto env = std::make_shared<LinkLauncher::Environment>();
    env->openLinksExternally = [] { return false; };
    // The exception must not leave the launcher: it is caught and its text logged as the error.
    // openExternal stays unset, as this launch goes to the route.
    env->pushNamed = [](const std::string&, const RouteQuery&) { throw std::logic_error("no router"); };
    const LinkLauncher launch(env);
    launch("https://example.org");
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].error, "no router");
  }
}

TEST(LauncherProvider, FollowsTheMediaSettingAtEachLaunch) {
  testing::TempDir dir;
  auto store = prefs::PreferenceStore::load(dir / "prefs.json");
  auto platform = std::make_shared<RecordingLauncher>();
  state::ProviderContainer container({sharedPreferencesProvider.overrideWithValue(store),
                                      platformUrlLauncherProvider.overrideWithValue(platform)});
  std::vector<std::string> pushed;
  rootViewHandle().setPushNamed([&pushed](const std::string& name, const RouteQuery& query) {
    pushed.push_back(name + " " + query.at(0).first + "=" + query.at(0).second);
  });

  // One launcher serves all three launches, so the changed setting takes effect only if it is
  // asked for at each launch and not kept from the first read.
  const LinkLauncher& launch = container.read(launcherProvider);
  launch("https://twitter.com/ada");  // the preference is on by default
  container.read(mediaPreferencesProvider.notifier()).setOpenLinksExternally(false);
  launch("https://twitter.com/ada");
  // The second argument overrides the setting, which is off by now. So the first and third
  // launches go out, and the second alone reaches the route, with its host unchanged.
  launch("https://twitter.com/ada", true);
  // The function set above refers to the local list pushed, so it is taken out before that list
  // goes.
  rootViewHandle().setPushNamed({});

  EXPECT_EQ(platform->urls,
            (std::vector<std::string>{"https://mobile.x.com/ada", "https://mobile.x.com/ada"}));
  EXPECT_EQ(pushed, std::vector<std::string>{"webview initialUrl=https://twitter.com/ada"});
}

}  // namespace
}  // namespace murmel
