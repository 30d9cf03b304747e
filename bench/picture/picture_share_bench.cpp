// Many cards waiting for one large picture (an avatar down a thread): the most memory the program held
// (peak_MB, the process's high-water mark, with the picture's own bytes that stand for the network
// already counted in start_MB), the bytes written while they loaded (written_MB: every write call, the
// disk cache's included), and how many fetches and distinct decodes they took. The picture is a PNG of
// noise (it does not compress) of about `MB` megabytes, shown by `cards` cards of 48 × 48.
//
//   build/bench/picture_share_bench [cards=8] [MB=60]
//
// Target: peak_MB - start_MB stays near one copy of the bytes whatever the number of cards, one fetch,
// one decode, and at most one copy written (none for a picture over the picture limit, 32 MiB).

#include <gdkmm/wrap_init.h>
#include <glibmm/init.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../../ulo/image/tests/picture_fixtures.h"
#include "murmel/async/delay.h"
#include "murmel/async/task.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "ulo/image/image_loader.h"

namespace {

// A field of /proc/self/status or /proc/self/io.
std::uintmax_t procField(const char* file, const std::string& name) {
  std::ifstream in(file);
  std::string key;
  std::uintmax_t value = 0;
  while (in >> key) {
    if (key == name) {
      in >> value;
      return value;
    }
    in.ignore(4096, '\n');
  }
  return 0;
}

double megabytes(std::uintmax_t bytes) { return static_cast<double>(bytes) / 1e6; }

// An RGB PNG of noise of about `bytes` bytes.
std::string noisePng(std::size_t bytes) {
  const auto side = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(bytes) / 3.0));
  std::uint32_t seed = 7;
  return ulo::test::png({.width = side, .height = side, .colourType = PNG_COLOR_TYPE_RGB,
                         .pixel = [&seed](std::uint32_t, std::uint32_t) {
                           std::array<std::uint8_t, 4> p{};
                           for (std::uint8_t& c : p) {
                             seed = seed * 1664525u + 1013904223u;
                             c = static_cast<std::uint8_t>(seed >> 24);
                           }
                           return p;
                         }});
}

}  // namespace

int main(int argc, char** argv) {
  Glib::init();
  Gdk::wrap_init();
  const int cards = argc > 1 ? std::atoi(argv[1]) : 8;
  const std::size_t size = static_cast<std::size_t>(argc > 2 ? std::atof(argv[2]) : 60.0) * 1000000u;
  const std::string picture = noisePng(size);
  const std::string url = "https://pbs.example/profile_images/large.png";

  murmel::testing::TempDir dir;
  int fetches = 0;
  ulo::ImageLoader::Options options;
  options.cacheFolder = dir / "image_cache";
  options.fetch = [&](std::string) -> murmel::async::Task<std::string> {
    ++fetches;
    co_await murmel::async::delay(std::chrono::milliseconds(0));  // the reply comes on a later turn
    co_return picture;  // a fresh copy, as the network gives
  };
  ulo::ImageLoader loader(options);

  const std::uintmax_t startKb = procField("/proc/self/status", "VmHWM:");
  const std::uintmax_t writtenBefore = procField("/proc/self/io", "wchar:");
  murmel::async::TaskScope views;
  std::set<const void*> decodes;
  int done = 0;
  int failed = 0;
  for (int card = 0; card < cards; ++card) {
    views.start(loader.load(url, 48, 48), [&](murmel::async::Outcome<Glib::RefPtr<Gdk::Pixbuf>> got) {
      ++done;
      if (got.ok()) {
        decodes.insert(got.value().get());
      } else {
        ++failed;
      }
    });
  }
  // A load ends after its write to the disk cache.
  while (done < cards) (void)murmel::testing::runUntil([&] { return done == cards; });
  const std::uintmax_t written = procField("/proc/self/io", "wchar:") - writtenBefore;
  const std::uintmax_t peakKb = procField("/proc/self/status", "VmHWM:");
  std::printf("picture_MB=%.1f cards=%d fetches=%d decodes=%zu failed=%d start_MB=%.0f peak_MB=%.0f written_MB=%.1f\n",
              megabytes(picture.size()), cards, fetches, decodes.size(), failed, megabytes(startKb * 1000),
              megabytes(peakKb * 1000), megabytes(written));
  return 0;
}
