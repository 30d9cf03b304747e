/*
 * Checks the order in which runStartupBody calls its host and the window, and the options it
 * chooses for the window. RecordingHost and RecordingWindow write into one shared list, so calls
 * to the two can be compared in sequence. A promise holds the global set-up open until the test
 * completes it, and the window's ready callback is kept for the test to call, which makes both
 * waits visible.
 */
#include "murmel/startup/startup_body.h"

#include <gtest/gtest.h>

#include "murmel/async/promise.h"
#include "murmel/testing/main_loop.h"

namespace murmel {
namespace {

// Records what the start-up asks of the window.
class RecordingWindow : public plugins::WindowManager {
 public:
  // Holds a reference to the host's list, which has to outlive this window.
  explicit RecordingWindow(std::vector<std::string>& steps, plugins::WindowSize size) : steps_(steps), size_(size) {}
  void ensureInitialized() override { steps_.push_back("window initialised"); }
  plugins::WindowSize getSize() override {
    steps_.push_back("window size read");
    return size_;
  }
  void setSize(plugins::WindowSize) override {}
  void center() override {}
  std::string getTitle() override { return {}; }
  void setTitle(const std::string&) override {}
  bool isMinimized() override { return false; }
  void restore() override {}
  void show() override { steps_.push_back("window shown"); }
  void focus() override { steps_.push_back("window focused"); }
  // Keeps the callback without running it, as if the window were not ready yet; the test calls it
  // later.
  void waitUntilReadyToShow(plugins::WindowOptions options, std::function<void()> ready) override {
    steps_.push_back("window options");
    options_ = std::move(options);
    ready_ = std::move(ready);
  }
  plugins::WindowOptions options_;
  std::function<void()> ready_;

 private:
  std::vector<std::string>& steps_;
  plugins::WindowSize size_;
};

class RecordingHost : public StartupHost {
 public:
  std::vector<std::string> steps;
  // Declared after steps, so it is built later and destroyed earlier than the list it refers to.
  // The size is wider than tall, which leads to the replaced size checked in the first test.
  RecordingWindow window{steps, {1280, 720}};
  async::Promise<void> globalDone;

  void bindUi() override { steps.push_back("bind UI"); }
  void initMediaEngine() override { steps.push_back("media engine"); }
  // Records an entry on each side of the wait, so a start-up that went on without awaiting this
  // task would put "locales" ahead of "global set-up done".
  async::Task<void> initGlobal() override {
    steps.push_back("global set-up");
    co_await globalDone.future();
    steps.push_back("global set-up done");
  }
  void setupLocales() override { steps.push_back("locales"); }
  plugins::WindowManager& windowManager() override { return window; }
  void registerVideoPlayerBackend() override { steps.push_back("video player backend"); }
  async::Task<std::shared_ptr<prefs::PreferenceStore>> preferenceStore() override {
    steps.push_back("preference store");
    co_return nullptr;
  }
  void enablePointerResampling() override { steps.push_back("pointer resampling"); }
  void runApp(std::shared_ptr<prefs::PreferenceStore>) override { steps.push_back("run app"); }
};

TEST(StartupBody, RunsItsStepsInOrderWithoutWaitingForTheWindow) {
  RecordingHost host;
  bool finished = false;
  async::start(runStartupBody(host), [&](async::Outcome<void> outcome) {
    EXPECT_TRUE(outcome.ok());
    finished = true;
  });
  // Nothing has completed the promise yet, so the start-up runs up to the global set-up and stays
  // there.
  testing::runUntilIdle();
  EXPECT_EQ(host.steps, (std::vector<std::string>{"bind UI", "media engine", "global set-up"}))
      << "each step that waits finishes before the next";
  host.globalDone.setValue();
  ASSERT_TRUE(testing::runUntil([&] { return finished; }));
  EXPECT_EQ(host.steps,
            (std::vector<std::string>{"bind UI", "media engine", "global set-up", "global set-up done", "locales",
                                      "window initialised", "window size read", "window options",
                                      "video player backend", "preference store", "pointer resampling", "run app"}));
  // The app is already running at this point although the window never reported ready; showing and
  // focusing it come from this callback.
  host.window.ready_();
  EXPECT_EQ(std::vector<std::string>(host.steps.end() - 2, host.steps.end()),
            (std::vector<std::string>{"window shown", "window focused"}));
  EXPECT_EQ(host.window.options_.size, (plugins::WindowSize{800, 980}));
}

TEST(StartupBody, WindowsAtLeastAsWideAsTallBecome800By980AndAllAreCentred) {
  // Width is compared with height: 1280x720 and the square 1000x1000 are replaced, while 700x900
  // is taller than wide and stays. A size of 0x0 counts as square and is replaced too.
  const std::vector<std::pair<plugins::WindowSize, plugins::WindowSize>> cases{
      {{1280, 720}, {800, 980}}, {{1000, 1000}, {800, 980}}, {{700, 900}, {700, 900}}, {{0, 0}, {800, 980}}};
  for (const auto& [current, expected] : cases) {
    const plugins::WindowOptions options = startupWindowOptions(current);
    EXPECT_EQ(options.size, expected) << current.width << "x" << current.height;
    EXPECT_TRUE(options.center);
    EXPECT_EQ(options.title, "Murmel");
    EXPECT_EQ(options.titleBarStyle, plugins::TitleBarStyle::normal);
    EXPECT_FALSE(options.skipTaskbar);
    EXPECT_TRUE(options.windowButtonVisibility);
  }
}

}  // namespace
}  // namespace murmel
