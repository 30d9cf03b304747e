#pragma once
// A signed-in session against the fake service, which answers the conversation of a real captured
// tweet (twscrape/raw_tweet_details.json): its root 1649191520250245121, a thread of replies under it and
// direct replies. The capture is cut in two pages at its own bottom cursor, so that paging runs as it
// does against the service: page one ends with the cursor, page two holds the rest and ends the
// conversation.

#include <boost/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "murmel/api/twitter_api_v3.h"
#include "murmel/data_test/captures.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/timeline/local_database_provider.h"

namespace murmel::detail::test {

inline constexpr const char* kRootId = "1649191520250245121";
inline constexpr const char* kThreadReplyId = "1649191521323995138";  // replies to the root
inline constexpr const char* kDeepReplyId = "1649191523697979392";    // third in that thread
inline constexpr const char* kDetailPath = "/i/api/graphql/qTweetDetail/TweetDetail";

struct ConversationPages {
  std::string first, second;
  std::string cursor;               // page one's bottom cursor
  std::size_t firstThreads = 0;     // conversation entries on page one
  std::size_t secondThreads = 0;
};

// Page one: the root and the first `split` conversation entries, then the bottom cursor; page two: the
// other conversation entries and no cursor.
inline ConversationPages splitConversation(std::size_t split) {
  const boost::json::value capture = boost::json::parse(data_test::readCapture("twscrape/raw_tweet_details.json"));
  ConversationPages pages;
  auto build = [&](bool firstPage) {
    boost::json::value copy = capture;
    auto& instructions =
        copy.at("data").at("threaded_conversation_with_injections_v2").at("instructions").as_array();
    for (auto& instruction : instructions) {
      auto* entries = instruction.as_object().if_contains("entries");
      if (entries == nullptr) continue;
      boost::json::array kept;
      std::size_t threads = 0;
      std::size_t& shown = firstPage ? pages.firstThreads : pages.secondThreads;
      for (auto& entry : entries->as_array()) {
        const std::string id(entry.at("entryId").as_string());
        if (id.rfind("conversationthread-", 0) == 0) {
          const bool onFirst = threads++ < split;
          if (onFirst == firstPage) {
            kept.push_back(entry);
            ++shown;
          }
        } else if (id.rfind("cursor-bottom-", 0) == 0) {
          pages.cursor = std::string(entry.at("content").at("value").as_string());
          if (firstPage) kept.push_back(entry);
        } else if (firstPage) {
          kept.push_back(entry);  // the root
        }
      }
      *entries = std::move(kept);
    }
    return boost::json::serialize(copy);
  };
  pages.first = build(true);
  pages.second = build(false);
  return pages;
}

// The operation table of the fake service, with the conversation's operation.
inline std::string operationTable() {
  return R"({"TweetDetail":{"queryId":"qTweetDetail","variables":{"with_rux_injections":false},
             "features":{"responsive_web_graphql_timeline_navigation_enabled":true}}})";
}

class SignedInSession {
 public:
  explicit SignedInSession(std::vector<state::Override> more = {}) {
    std::vector<state::Override> overrides{
        sharedPreferencesProvider.overrideWithValue(store),
        secretStoreProvider.overrideWithValue(std::static_pointer_cast<secrets::SecretStore>(secrets)),
        api::serviceSettingsProvider.overrideWithValue(tarvix::ServiceSettings::pointedAt(service.url())),
        api::operationTableProvider.overrideWithValue(operationTable()),
        api::sharedHttpClientProvider.overrideWithValue(http::HttpClient::create()),
        timeline::localDatabaseProvider.overrideWithValue(database),
    };
    for (auto& o : more) overrides.push_back(std::move(o));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    container->read(authPreferencesProvider.notifier()).setAuth("auth_token=secret; ct0=csrf", "42", "Ada");
    testing::runUntilIdle();
  }
  ~SignedInSession() {
    container.reset();
    testing::runUntilIdle();
  }

  // The variables of each conversation request, parsed.
  [[nodiscard]] std::vector<boost::json::object> detailRequests() const {
    std::vector<boost::json::object> out;
    for (const auto& r : service.requests()) {
      if (r.path == kDetailPath) out.push_back(boost::json::parse(r.queryValue("variables").value_or("{}")).as_object());
    }
    return out;
  }

  testing::FakeService service;
  testing::TempDir dir;
  std::shared_ptr<prefs::PreferenceStore> store = prefs::PreferenceStore::load(dir / "prefs.json");
  std::shared_ptr<secrets::MemorySecretStore> secrets = std::make_shared<secrets::MemorySecretStore>();
  db::LocalDatabase database = db::openLocalDatabase(dir.path());
  std::unique_ptr<state::ProviderContainer> container;
};

}  // namespace murmel::detail::test
