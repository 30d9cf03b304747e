/*
 * Fetches search timelines for a fixed query and product, one page per cursor, and exposes them as
 * provider families keyed by the query text. A family builds the notifier, starts its first load
 * and returns it without waiting for the result.
 */
#include "murmel/search/search_timelines.h"

#include <chrono>

#include "murmel/api/twitter_api_v3.h"
#include "murmel/misc/cache_for.h"

namespace murmel::search {

// start() is called in the body, when query_ and product_ are already set; while the base
// constructor runs they do not exist yet.
SearchTimelineNotifier::SearchTimelineNotifier(state::Ref& ref, std::string query, std::string product)
    : TimelineNotifier(ref), query_(std::move(query)), product_(std::move(product)) {
  start();
}

async::Task<timeline::TimelinePage> SearchTimelineNotifier::request(std::optional<std::string> cursor,
                                                                    timeline::VisibleTweetIds) {
  // An empty query ends as an empty page, before a client is built or a request is made.
  if (query_.empty()) co_return timeline::TimelinePage{};
  tarvix::TarvixClient client = co_await api::twitterApiV3(ref().container());
  auto searching = client.getTweetApi().getSearchTimeline(query_, product_, cursor.value_or(""));
  timeline::TimelinePage page = timeline::pageOf(co_await std::move(searching));
  // Promoted entries are removed after the page is built, so it can hold fewer tweets than the
  // reply did, even none.
  std::erase_if(page.tweets, [](const tarvix::TweetApiUtils& entry) { return entry.promotedMetadata.has_value(); });
  co_return page;
}

namespace {

using namespace std::chrono_literals;

state::Family<state::StateNotifierProvider<SearchTimelineNotifier>, std::string> searchTimelineFamily(
    std::string product, std::string name) {
  // The builder captures product by value because it outlives this call.
  return state::Family<state::StateNotifierProvider<SearchTimelineNotifier>, std::string>(
      [product](state::Ref& ref, const std::string& query) {
        cacheFor(ref, 300s);
        auto notifier = std::make_unique<SearchTimelineNotifier>(ref, query, product);
        notifier->tasks().fireAndForget(notifier->loadInitial());
        return notifier;
      },
      {.name = std::move(name), .autoDispose = true});
}

}  // namespace

const state::Family<state::StateNotifierProvider<SearchTimelineNotifier>, std::string> latestTimelineProvider =
    searchTimelineFamily("Latest", "LatestTimelineProvider");
const state::Family<state::StateNotifierProvider<SearchTimelineNotifier>, std::string> photosTimelineProvider =
    searchTimelineFamily("Photos", "PhotosTimelineProvider");
const state::Family<state::StateNotifierProvider<SearchTimelineNotifier>, std::string> videosTimelineProvider =
    searchTimelineFamily("Videos", "VideosTimelineProvider");

}  // namespace murmel::search
