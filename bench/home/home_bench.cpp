// Start of the client with a stored session to the first frame of its home timeline (a real captured
// page served by the fake service), beside the bare gtkmm + libhandy window in the same run. Needs a
// display:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/home_bench [runs, default 5]
//
// Prints the medians: start_to_home_ms=, bare_first_frame_ms=, ratio= (target ≤ 3) and rss_mb= (the
// client's resident memory at that frame); then, on standard error, the median of each start-up milestone
// the client reached, in time order, to see where the time goes.

#include <boost/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "murmel/bench/captures.h"
#include "murmel/bench/home_reply.h"
#include "murmel/bench/process_start.h"
#include "murmel/testing/fake_service.h"

namespace {

namespace json = boost::json;
using murmel::testing::FakeService;
using murmel::testing::Reply;

std::string homeReply() {
  std::ifstream in(murmel::bench::capturesDir() / "raw_list_timeline.json");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return murmel::bench::homeTimelineReply(text);
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const char* launcher = std::getenv("MURMEL_LAUNCHER");
  const std::string program = launcher != nullptr ? launcher : MURMEL_LAUNCHER_PATH;

  FakeService service;
  service.on("GET", "/", Reply::html(FakeService::fixture("web_root.html")));
  service.on("GET", "/home", Reply::html(FakeService::fixture("home.html")));
  service.setFallback(Reply::json(R"({"data":{}})"));
  const std::string page = homeReply();
  for (const char* method : {"GET", "POST"}) service.on(method, "/i/api/graphql/HCosKfLNW1AcOo3la3mMgg/HomeTimeline", Reply::json(page));

  const auto storedSession = [](const std::filesystem::path& home) {
    std::filesystem::create_directories(home / ".murmel");
    std::ofstream(home / ".murmel" / "preferences.json")
        << R"({"cookie":"auth_token=bench; ct0=bench","userId":"1500000000000000001","userName":"Bench"})";
  };

  std::vector<double> home, bare, rss;
  std::map<std::string, std::vector<double>> timeline;
  for (int i = 0; i < runs; ++i) {
    const auto client = murmel::bench::startUntil({program}, {{"MURMEL_SERVICE_URL", service.url()}},
                                                  "home timeline first frame", std::chrono::seconds(30), storedSession);
    const auto found = client.milestones.find("home timeline first frame");
    if (found == client.milestones.end()) {
      std::fprintf(stderr, "the client drew no home timeline (is there a display?)\n");
      return 1;
    }
    home.push_back(found->second);
    for (const auto& [name, ms] : client.milestones) timeline[name].push_back(ms);
    rss.push_back(client.rssMb);
    const auto window = murmel::bench::startUntil({MURMEL_BARE_WINDOW_PATH}, {}, "bare first frame");
    if (const auto frame = window.milestones.find("bare first frame"); frame != window.milestones.end()) {
      bare.push_back(frame->second);
    }
  }
  const double homeMs = median(home);
  const double bareMs = median(bare);
  std::printf("start_to_home_ms=%.0f\n", homeMs);
  std::printf("bare_first_frame_ms=%.0f\n", bareMs);
  std::printf("ratio=%.2f\n", bareMs > 0 ? homeMs / bareMs : 0.0);
  std::printf("rss_mb=%.1f\n", median(rss));
  std::fflush(stdout);
  std::vector<std::pair<double, std::string>> ordered;
  for (const auto& [name, values] : timeline) ordered.emplace_back(median(values), name);
  std::sort(ordered.begin(), ordered.end());
  for (const auto& [ms, name] : ordered) std::fprintf(stderr, "%8.1f  %s\n", ms, name.c_str());
  return 0;
}
