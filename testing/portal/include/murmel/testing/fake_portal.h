#pragma once
// A desktop portal's Settings interface ("org.freedesktop.portal.Desktop") on a private session bus,
// answering on its own thread, so that the code under test can call it like the real one.
//
//   testing::PrivateSessionBus bus;                    // DBUS_SESSION_BUS_ADDRESS names it; one per test
//                                                      // program (GIO keeps its session connection)
//   testing::FakePortal portal({.colorScheme = 1});
//   ... read "org.freedesktop.appearance" "color-scheme" ...
//   portal.changeColorScheme(2);                       // emits SettingChanged
//
// A `silent` portal takes every call and never answers (a hung desktop service); one that answers from
// the caller's loop shows whether the caller keeps its main loop turning while it waits.

#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>

typedef struct _GTestDBus GTestDBus;
typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GDBusConnection GDBusConnection;

namespace murmel::testing {

// A dbus-daemon of the test's own, named by DBUS_SESSION_BUS_ADDRESS while it lives.
class PrivateSessionBus {
 public:
  PrivateSessionBus();
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

 private:
  GTestDBus* bus_;
};

struct PortalSettings {
  PortalSettings() = default;
  std::optional<std::uint32_t> colorScheme;  // "color-scheme"; none: the key is not found
  std::optional<double> accentRed, accentGreen, accentBlue;  // "accent-color"; none: not found
  bool oldStyle = false;  // only Read, which wraps the value in one more variant
  bool silent = false;    // never answers
  // Sends each answer from the default main context (the caller's loop): a caller that blocks its loop
  // while it waits never gets one.
  bool answerFromCallersLoop = false;
};

class FakePortal {
 public:
  explicit FakePortal(PortalSettings settings);
  ~FakePortal();
  FakePortal(const FakePortal&) = delete;
  FakePortal& operator=(const FakePortal&) = delete;

  // Emits SettingChanged for `key` in "org.freedesktop.appearance" with a uint32 value.
  void change(const char* key, std::uint32_t value);

 private:
  void run();
  PortalSettings settings_;
  std::thread thread_;
  std::atomic<bool> ready_{false};
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;
};

}  // namespace murmel::testing
