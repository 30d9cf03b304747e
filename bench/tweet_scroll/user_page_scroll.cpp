/*
 * Sets up a signed-in user page whose tweets tab holds as many tweets as asked for, all cloned
 * from one captured reply. The clones are made in the JSON tree, decoded and converted once, and
 * then handed to the page through a provider override. The override has to be in the list before
 * the provider container is built, and the container has to exist before the sign-in and the page
 * widget. The list can still be missing or empty after construction, so a caller asks for it again
 * between frames.
 */
#include "user_page_scroll.h"

#include <boost/json.hpp>

#include <functional>
#include <stdexcept>

#include "murmel/data_test/captures.h"
#include "murmel/l10n/s.h"
#include "murmel/theme/brindle_theme.h"
#include "murmel/theme/default_themes.h"
#include "murmel/timeline/offline_timelines.h"
#include "murmel/timeline_view_test/service_screens.h"
#include "murmel/user/user_page.h"
#include "tarvix/api_util/api_util.h"
#include "tarvix/serializers/standard_serializers.h"

namespace murmel::bench {
namespace {

// Every id of the page made new for copy `k`: tweets, users and entries alike.
void renumber(boost::json::value& v, const std::string& suffix) {
  if (auto* o = v.if_object()) {
    for (auto& [key, member] : *o) {
      // The suffix goes on the end of the text, so with "100" the ids "17" and "tweet-17" become
      // "17100" and "tweet-17100" and still match within one copy. A null reply or quote id is not
      // a string and stays null.
      if (member.is_string() && (key == "id_str" || key == "rest_id" || key == "conversation_id_str" ||
                                 key == "entryId" || key == "in_reply_to_status_id_str" || key == "quoted_status_id_str")) {
        member = std::string(member.as_string()) + suffix;
      } else {
        renumber(member, suffix);
      }
    }
  } else if (auto* a = v.if_array()) {
    for (auto& e : *a) renumber(e, suffix);
  }
}

// The captured user timeline's tweet entries, copied until there are `count` of them.
std::vector<tarvix::TweetApiUtils> tweetRecords(std::size_t count) {
  auto root = boost::json::parse(data_test::readCapture("twscrape/raw_user_tweets.json"));
  boost::json::array* entries = nullptr;
  // The timeline stands under "timeline" or "timeline_v2", as the capture's year had it.
  std::function<void(boost::json::value&)> find = [&](boost::json::value& v) {
    if (auto* o = v.if_object()) {
      if (auto* instructions = o->if_contains("instructions"); instructions && instructions->is_array()) {
        // The pointer leads into the parsed tree, which must keep its shape until the clones are
        // written back through it. If several instructions have entries, the last one wins.
        for (auto& i : instructions->as_array())
          if (auto* e = i.as_object().if_contains("entries")) entries = &e->as_array();
        return;
      }
      for (auto& [key, member] : *o) find(member);
    }
  };
  find(root);
  if (entries == nullptr) throw std::runtime_error("no entries in the captured user timeline");
  boost::json::array tweets;
  // Cursors and other kinds of entries are left out, so only tweets are multiplied.
  for (const auto& e : *entries)
    if (e.at("entryId").as_string().starts_with("tweet-")) tweets.push_back(e);
  boost::json::array all;
  // With 20 tweets and a count of 50, copies 0 and 1 are whole and copy 2 stops after 10, under
  // the suffixes 100, 101 and 102. The emptiness test keeps the loop from running forever when
  // there is nothing to copy.
  for (std::size_t k = 0; all.size() < count && !tweets.empty(); ++k) {
    for (const auto& e : tweets) {
      if (all.size() == count) break;
      boost::json::value copy = e;
      renumber(copy, std::to_string(100 + k));
      all.push_back(std::move(copy));
    }
  }
  *entries = std::move(all);
  auto decoded = tarvix::standardSerializers().decode<tarvix::UserTweetsResponse>(boost::json::serialize(root));
  if (!decoded) throw std::runtime_error(decoded.error().what());
  return tarvix::tweetEntriesConverter(
      tarvix::instructionToEntry(decoded->data->user->result->timelineV2->timeline->instructions));
}

// The account's tweets as one page, then the end of its history.
class LocalUserTimeline : public timeline::UserTimelineNotifier {
 public:
  LocalUserTimeline(state::Ref& ref, std::string userId, std::shared_ptr<const std::vector<tarvix::TweetApiUtils>> page)
      : UserTimelineNotifier(ref, std::move(userId)), page_(std::move(page)) {}

 protected:
  async::Task<timeline::TimelinePage> fetchPage(std::optional<std::string> cursor) override {
    timeline::TimelinePage out;
    // A missing and an empty cursor both mean the first page; any other cursor gets an empty page,
    // so no tweet is delivered twice.
    if (cursor.value_or("").empty()) out.tweets = *page_;
    co_return out;
  }

 private:
  std::shared_ptr<const std::vector<tarvix::TweetApiUtils>> page_;
};

}  // namespace

struct UserPageScroll::Impl {
  timeline_view_test::ServiceScreens screens;
  BrindleTheme theme{freshSkyThemeData(), false, 0, "", ""};
  // Not owned here: it is a managed widget, deleted by the container it is added to.
  user::UserPageContent* content = nullptr;
};

UserPageScroll::UserPageScroll(std::size_t count) : impl_(std::make_unique<Impl>()) {
  auto& s = impl_->screens;
  s.service.on("GET", "/", testing::Reply::html(testing::FakeService::fixture("web_root.html")));
  auto page = std::make_shared<const std::vector<tarvix::TweetApiUtils>>(tweetRecords(count));
  auto overrides = timeline_view_test::serviceScreenOverrides(s.service.url(), "{}", s.store, s.secrets, s.database,
                                                             s.dir / "images");
  // The id does not choose the tweets: each notifier shares the same records.
  overrides.push_back(timeline::userTimelineProvider.overrideWith([page](state::Ref& ref, const std::string& id) {
    return std::make_unique<LocalUserTimeline>(ref, id, page);
  }));
  s.container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  const data::UserData me{"1500000000000000042", "Ada Murmel", "ada_murmel", std::nullopt};
  timeline_view_test::signIn(*s.container, me);
  S::load(l10n::Locale{"en", std::nullopt, std::nullopt});

  auto profile = tarvix::standardSerializers().decode<tarvix::UserResponse>(
      data_test::readCapture("twscrape/raw_user_by_login.json"));
  if (!profile) throw std::runtime_error(profile.error().what());
  const user::UserPageData data = user::userPageDataFromV3(*profile->data->user->result);
  impl_->content = Gtk::manage(new user::UserPageContent(*s.container, impl_->theme.themeData(), data, false));
}

UserPageScroll::~UserPageScroll() = default;

Gtk::Widget& UserPageScroll::page() { return *impl_->content; }

ulo::LazySliverView* UserPageScroll::list() {
  ulo::LazySliverView* list = impl_->content->activeList();
  return list == nullptr || list->count() == 0 ? nullptr : list;
}

}  // namespace murmel::bench
