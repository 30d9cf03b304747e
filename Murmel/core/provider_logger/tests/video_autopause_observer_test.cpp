/*
 * Pushes routes on a real navigator with the observer attached and records which players are told
 * to pause. Since pausing waits for an idle callback, the tests run the main loop before they look
 * at the result.
 */
#include "murmel/provider_logger/video_autopause_observer.h"

#include <glibmm/init.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "murmel/state/state.h"
#include "murmel/testing/main_loop.h"

namespace murmel {
namespace {

// Writes its name to a list shared by all players, so the order of the pauses can be checked too.
class Player : public PausableVideoPlayer {
 public:
  Player(std::string name, std::vector<std::string>& paused) : name_(std::move(name)), paused_(paused) {}
  void pause() override { paused_.push_back(name_); }

 private:
  std::string name_;
  std::vector<std::string>& paused_;
};

class VideoAutopauseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Glib::init();
    // The same handler that the observer reads from this container, so players added here are the
    // ones it pauses.
    handler = container.read(videoPlayerHandlerProvider);
    handler->add(first);
    handler->add(second);
    navigator.setPages({router::Page{.key = "shell"}});
    testing::runUntilIdle();  // the first page is a push too
    // Clears the pauses caused by that first page, so each test sees only its own push.
    paused.clear();
  }
  void push(router::RouteKind kind) { (void)navigator.push(std::make_shared<router::ModalRoute>(kind, nullptr)); }

  // Declared before the players, which keep a reference to it; likewise the container comes before
  // the observer made from it.
  std::vector<std::string> paused;
  std::shared_ptr<Player> first = std::make_shared<Player>("first", paused);
  std::shared_ptr<Player> second = std::make_shared<Player>("second", paused);
  state::ProviderContainer container;
  std::shared_ptr<VideoPlayerHandler> handler;
  std::shared_ptr<VideoAutopauseObserver> observer = container.read(videoAutoPauseObserver);
  router::Navigator navigator{router::NavigatorKey(), {observer}};
};

TEST_F(VideoAutopauseTest, ADialogPausesEveryPlayerAfterTheFrame) {
  push(router::RouteKind::dialog);
  EXPECT_TRUE(paused.empty()) << "not before the frame is drawn";
  testing::runUntilIdle();
  EXPECT_EQ(paused, (std::vector<std::string>{"first", "second"}));
}

TEST_F(VideoAutopauseTest, FullScreenMediaAndSheetsLeaveVideosPlaying) {
  push(router::RouteKind::heroDialog);
  // Both kinds are pushed before the loop runs, so a pause scheduled by either would show up.
  push(router::RouteKind::modalSheet);
  testing::runUntilIdle();
  EXPECT_TRUE(paused.empty());
}

TEST_F(VideoAutopauseTest, PlayersThatAreGoneAreSkipped) {
  // The handler holds players weakly, so this drops the last owner. The page route then shows that
  // ordinary pages pause videos as well.
  second.reset();
  push(router::RouteKind::page);
  testing::runUntilIdle();
  EXPECT_EQ(paused, std::vector<std::string>{"first"});
  EXPECT_EQ(handler->players().size(), 1u);
}

// Uses a hero dialog, which pauses nothing, to show that subscribers are told even when the
// observer leaves the videos alone.
TEST_F(VideoAutopauseTest, SubscribersStillHearTheirRouteCovered) {
  struct Aware : router::RouteAware {
    int covered = 0;
    void didPushNext() override { ++covered; }
  } aware;
  observer->subscribe(&aware, navigator.top());
  push(router::RouteKind::heroDialog);
  // Checked without running the loop: subscribers hear of the push at once, unlike the players.
  EXPECT_EQ(aware.covered, 1);
  observer->unsubscribe(&aware);
}

}  // namespace
}  // namespace murmel
