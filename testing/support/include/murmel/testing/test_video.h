#pragma once
// A short test video made by the ffmpeg program: a moving test picture with a tone, H.264 + AAC in MP4
// with the index first (so a player can start before the whole file is there).
//
//   auto file = testing::makeTestVideo(dir / "clip.mp4", {.seconds = 3, .width = 320, .height = 180});

#include <filesystem>

namespace murmel::testing {

struct TestVideo {
  TestVideo() = default;
  int seconds = 2;
  int width = 320;
  int height = 180;
};

// Writes the video to `path` and returns it; throws std::runtime_error when ffmpeg fails.
std::filesystem::path makeTestVideo(const std::filesystem::path& path, TestVideo video = TestVideo());

}  // namespace murmel::testing
