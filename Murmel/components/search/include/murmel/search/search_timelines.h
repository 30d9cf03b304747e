#pragma once
// The tweet tabs of the search results: one timeline per query and product ("Latest", "Photos",
// "Videos"), each a TimelineNotifier whose only own work is asking the search for a page. Paging, the
// block lists and mute keywords, and the data, empty and error states are the timeline engine's.
//
//   auto source = timeline_view::timelineSource(container, search::latestTimelineProvider("#gtk"));
//
// An empty query asks for nothing: the tab shows the engine's "no tweets found".

#include <string>

#include "murmel/state/providers.h"
#include "murmel/timeline/timeline_notifier.h"

namespace murmel::search {

class SearchTimelineNotifier : public timeline::TimelineNotifier {
 public:
  // `product`: the service's name of the kind of results.
  SearchTimelineNotifier(state::Ref& ref, std::string query, std::string product);

  [[nodiscard]] const std::string& query() const noexcept { return query_; }
  [[nodiscard]] const std::string& product() const noexcept { return product_; }

 protected:
  async::Task<timeline::TimelinePage> request(std::optional<std::string> cursor,
                                              timeline::VisibleTweetIds visibleTweetIds) override;

 private:
  std::string query_;
  std::string product_;
};

// Keyed by the query; each loads when it is created and stays 300 s from then, afterwards while watched.
extern const state::Family<state::StateNotifierProvider<SearchTimelineNotifier>, std::string> latestTimelineProvider;
extern const state::Family<state::StateNotifierProvider<SearchTimelineNotifier>, std::string> photosTimelineProvider;
extern const state::Family<state::StateNotifierProvider<SearchTimelineNotifier>, std::string> videosTimelineProvider;

}  // namespace murmel::search
