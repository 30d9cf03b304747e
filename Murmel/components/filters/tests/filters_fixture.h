#pragma once
// A home timeline over a captured page from the fake service, with the stores of a test: what the
// mute keywords and the block lists do to it shows on its next load.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "murmel/data_test/captures.h"
#include "murmel/testing/main_loop.h"
#include "murmel/timeline/timelines.h"
#include "murmel/timeline_view_test/service_screens.h"

namespace murmel::filters {

class HomeOverCapture : public ::testing::Test, protected timeline_view_test::ServiceScreens {
 protected:
  static constexpr const char* kOperations = R"({"HomeTimeline": {"queryId": "qHomeTimeline"}})";

  static void SetUpTestSuite() { S::load(l10n::Locale{"en", std::nullopt, std::nullopt}); }

  HomeOverCapture() {
    for (const char* method : {"GET", "POST"}) {
      service.on(method, "/i/api/graphql/qHomeTimeline/HomeTimeline",
                 testing::Reply::json(data_test::homeTimelineReply("twscrape/raw_list_timeline.json")));
    }
    start(kOperations, UserData{"1500000000000000042", "Ada Murmel", "ada_murmel", std::nullopt});
  }
  ~HomeOverCapture() override {
    container.reset();
    testing::runUntilIdle();
  }

  // New providers (the ones before go) with `extra` overrides besides the service's, the user signed in.
  void startWith(std::vector<state::Override> extra) {
    container.reset();
    auto overrides =
        timeline_view_test::serviceScreenOverrides(service.url(), kOperations, store, secrets, database, dir / "images");
    for (auto& o : extra) overrides.push_back(std::move(o));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    timeline_view_test::signIn(*container, UserData{"1500000000000000042", "Ada Murmel", "ada_murmel", std::nullopt});
  }
  // The shipped members file of the built-in block list, read from the tree.
  static std::filesystem::path shippedAssets() {
    const char* source = std::getenv("MURMEL_SOURCE_DIR");
    return std::filesystem::path(source != nullptr ? source : ".") / "Murmel/components/filters/assets";
  }

  // The ids the home timeline shows after a fresh load.
  std::vector<std::string> reload() {
    auto& home = container->read(timeline::homeTimelineProvider.notifier());
    home.tasks().fireAndForget(home.load(true));
    EXPECT_TRUE(testing::runUntil([&] {
      const auto& s = container->read(timeline::homeTimelineProvider);
      return s.data() != nullptr || s.isNoData() || s.isError();
    }));
    const auto& state = container->read(timeline::homeTimelineProvider);
    EXPECT_FALSE(state.isError()) << state.errorMessage();
    std::vector<std::string> ids;
    for (const auto& t : container->read(timeline::homeTimelineProvider).tweets()) ids.push_back(t.originalId);
    return ids;
  }
  static bool holds(const std::vector<std::string>& ids, const std::string& id) {
    return std::ranges::find(ids, id) != ids.end();
  }
};

}  // namespace murmel::filters
