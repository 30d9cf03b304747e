// Addresses from replies reach a player only when they are https addresses of the service's media hosts
// (or of the local test service); the rest ends in the player's error state without the player seeing it.
// A picked file's player opens that file alone.

#include <gtest/gtest.h>

#include <vector>

#include "murmel/testing/main_loop.h"
#include "murmel/video_player/media_address.h"
#include "murmel/video_player/video_controller.h"

namespace murmel {
namespace {

TEST(MediaAddress, OnlyHttpsAddressesOfTheServiceMediaHostsPass) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"https://video.twimg.com/ext_tw_video/1/pu/vid/avc1/320x710/a.mp4?tag=12", true},
      {"https://video.twimg.com/amplify_video/1/pl/a.m3u8?tag=28&v=cfc", true},
      {"https://pbs.twimg.com/tweet_video/abc.mp4", true},
      {"HTTPS://VIDEO.TWIMG.COM/a.mp4", true},
      {"https://video.twimg.com:443/a.mp4", true},
      {"https://prod-fastly-us-west-2.video.pscp.tv/Transcoding/v1/hls/a/playlist.m3u8", true},
      {"https://prod-ec-us-east-1.video.periscope.tv/a/playlist.m3u8", true},
      {"udp://@:47001", false},
      {"rtp://@239.0.0.1:5004", false},
      {"file:///home/user/.murmel/secrets.json", false},
      {"file:///etc/passwd", false},
      {"v4l2:///dev/video0", false},
      {"alsa://hw:0,0", false},
      {"pulse://", false},
      {"sftp://user@host/file.mp4", false},
      {"nfs://host/share/file.mp4", false},
      {"smb://host/share/file.mp4", false},
      {"screen://", false},
      {"http://video.twimg.com/a.mp4", false},
      {"https://video.twimg.com:8443/a.mp4", false},
      {"https://evil.example/a.mp4", false},
      {"https://twimg.com.evil.example/a.mp4", false},
      {"https://eviltwimg.com/a.mp4", false},
      {"https://video.twimg.com@evil.example/a.mp4", false},
      {"https://user:pw@video.twimg.com/a.mp4", false},
      {"https://evil.example%2f.twimg.com/a.mp4", false},
      {"https://evil.example\\@video.twimg.com/a.mp4", false},
      {"https://video.twimg.com /a.mp4", false},
      {"//video.twimg.com/a.mp4", false},
      {"video.twimg.com/a.mp4", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isServiceMediaAddress(c.url, std::nullopt), c.allowed) << c.url;
  }
}

TEST(MediaAddress, TheTestServiceStandsInOnlyForItsOwnOrigin) {
  const std::optional<std::string> service = "http://127.0.0.1:8080/";
  struct Case {
    const char* url;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:8080/vid/avc1/640x360/clip.mp4", true},
      {"http://127.0.0.1:8081/clip.mp4", false},
      {"http://127.0.0.1/clip.mp4", false},
      {"https://127.0.0.1:8080/clip.mp4", false},
      {"http://localhost:8080/clip.mp4", false},
      {"udp://127.0.0.1:8080", false},
      {"https://video.twimg.com/a.mp4", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isServiceMediaAddress(c.url, service), c.allowed) << c.url;
  }
}

// A backend that records what it was asked to open.
struct RecordingPlayer : plugins::Player {
  std::vector<std::string>* opened;
  explicit RecordingPlayer(std::vector<std::string>* o) : opened(o) {}
  void open(const plugins::MediaSource& source, bool) override { opened->push_back(source.uri); }
  void play() override {}
  void pause() override {}
  void stop() override {}
  void setVolume(double) override {}
  void setLooping(bool) override {}
  void seek(std::chrono::milliseconds) override {}
  void setEventListener(std::function<void(const plugins::PlayerEvent&)>) override {}
};
struct RecordingBackend : plugins::PlayerBackend {
  std::vector<std::string> opened;
  bool available() const override { return true; }
  std::shared_ptr<plugins::Player> createPlayer() override { return std::make_shared<RecordingPlayer>(&opened); }
};

TEST(MediaAddress, ARefusedAddressIsThePlayersErrorAndNeverReachesIt) {
  auto backend = std::make_shared<RecordingBackend>();
  for (const char* url : {"udp://@:47001", "file:///etc/passwd", "https://evil.example/a.mp4"}) {
    auto controller = createPluginVideoController(backend, url, {});
    EXPECT_THROW(testing::runSync(controller->initialize()), std::exception) << url;
    ASSERT_TRUE(controller->value().errorDescription.has_value()) << url;
    EXPECT_EQ(*controller->value().errorDescription, kNotAServiceMediaAddress);
  }
  EXPECT_TRUE(backend->opened.empty());
}

// The player of a file the user picked opens that file's address and nothing else: no address from a
// path that is not absolute, and no text that is an address already.
TEST(MediaAddress, APickedFilesPlayerOpensOnlyThatFile) {
  auto backend = std::make_shared<RecordingBackend>();
  {
    async::TaskScope tasks;  // the recording player never answers: the open is left pending and dropped
    auto controller = createLocalFileVideoController(backend, "/tmp/my clip #1.mp4");
    tasks.fireAndForget(controller->initialize());
    testing::runUntilIdle();
    ASSERT_EQ(backend->opened, std::vector<std::string>{"file:///tmp/my%20clip%20%231.mp4"});
  }
  for (const char* path : {"clip.mp4", "udp://@:47001", "https://evil.example/a.mp4", ""}) {
    auto controller = createLocalFileVideoController(backend, path);
    EXPECT_THROW(testing::runSync(controller->initialize()), std::exception) << path;
  }
  EXPECT_EQ(backend->opened.size(), 1u);
}

}  // namespace
}  // namespace murmel
