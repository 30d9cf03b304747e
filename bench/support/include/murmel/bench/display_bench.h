#pragma once
// Pieces the display benchmarks share: the captured tweets as the program's records, and GTK started once
// on a fresh display by a child process (a desktop session's display has had its OpenGL probe and kept
// its visuals; a fresh Xvfb display has not, which would count that probe against the first window).
// Header-only; link murmel_data and murmel_data_test_support.

#include <gio/gio.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "murmel/data/legacy_tweet_data.h"
#include "murmel/data_test/captures.h"

namespace murmel::bench {

// Every tweet of the captures this build can read, each once.
inline std::vector<data::LegacyTweetData> capturedTweets() {
  std::vector<data::LegacyTweetData> out;
  std::set<std::string> seen;
  for (const auto& capture : murmel::data_test::tweetCaptures()) {
    try {
      for (const auto& record : murmel::data_test::captureRecords(capture)) {
        if (!record.tweet) continue;
        data::LegacyTweetData t = data::LegacyTweetData::fromV3(*record.tweet);
        if (seen.insert(t.originalId).second) out.push_back(std::move(t));
      }
    } catch (const std::exception&) {
      // a capture this build cannot read is left out
    }
  }
  return out;
}

// Pass kFirstOnDisplay as the first argument of main() to the child: it only starts GTK.
inline constexpr const char* kFirstOnDisplay = "--first-on-display";

// A desktop session has a message bus; xvfb-run starts none, and GIO then starts one the first time
// something asks for it (here the profile pictures' first connection: the proxy settings' reader asks),
// with dbus-launch forked from the whole process in the middle of a timed frame. After that fork each
// page of memory the process writes first is copied (some 1,400 in the next frame, 15-55 us each on a
// virtual machine), a cost no user in a session pays. Joining the bus first gets any start over before
// the window exists; in a session it only connects. (A bench that runs the program without a bus, so that
// its secrets stay in the data folder, names an address that does not exist instead: nothing starts.)
inline void joinSessionBus() {
  static GDBusConnection* const bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  (void)bus;
}

// GTK run once on the display by a child (see the top of the file).
inline void startGtkOnDisplayOnce() {
  gchar* argv[] = {const_cast<gchar*>("/proc/self/exe"), const_cast<gchar*>(kFirstOnDisplay), nullptr};
  gint status = 0;
  if (!g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr, &status, nullptr)) {
    std::fprintf(stderr, "could not start GTK on the display first\n");
  }
}

}  // namespace murmel::bench
