/*
 * Runs ffmpeg synchronously to generate a test pattern with a sine tone as H.264 and AAC,
 * overwriting the given path. Failure to start and failure while encoding both surface as
 * std::runtime_error.
 */
#include "murmel/testing/test_video.h"

#include <glib.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace murmel::testing {

std::filesystem::path makeTestVideo(const std::filesystem::path& path, TestVideo video) {
  // Width 320 and height 240 give "320x240", the form the testsrc filter takes.
  const std::string size = std::to_string(video.width) + "x" + std::to_string(video.height);
  const std::string seconds = std::to_string(video.seconds);
  std::vector<std::string> args{"ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
                                "-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=25",
                                "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100",
                                "-t", seconds, "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                "-c:a", "aac", "-movflags", "+faststart", path.string()};
  // Borrows the buffers of the strings in args, so args must not change until the spawn returns.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  gchar* errors = nullptr;
  gint status = 0;
  GError* error = nullptr;
  const bool ran = g_spawn_sync(nullptr, argv.data(), nullptr, static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL),
                                nullptr, nullptr, nullptr, &errors, &status, &error);
  // Copied before the buffer is freed; errors is still null if the program never started.
  std::string message = errors != nullptr ? errors : "";
  g_free(errors);
  // error is set only on this path, so it may be read and freed only here.
  if (!ran) {
    message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot run ffmpeg: " + message);
  }
  // A successful spawn says nothing about the exit status, so it is checked separately and
  // reported with ffmpeg's own error output.
  if (!g_spawn_check_wait_status(status, nullptr)) throw std::runtime_error("ffmpeg failed: " + message);
  return path;
}

}  // namespace murmel::testing
