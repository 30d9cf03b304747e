// The desktop portal's colour scheme, read from a fake portal on a private session bus.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "murmel/services/platform_brightness.h"
#include "murmel/testing/main_loop.h"

namespace murmel {
namespace {

constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
  </interface>
</node>)";

// A portal answering on its own thread (the code under test calls it synchronously from this one).
// `oldStyle` portals only know Read, which wraps the value in one more variant.
class FakePortal {
 public:
  FakePortal(std::uint32_t scheme, bool oldStyle) : scheme_(scheme), oldStyle_(oldStyle) {
    thread_ = std::thread([this] { run(); });
    while (!ready_) std::this_thread::yield();
  }
  ~FakePortal() {
    g_main_context_invoke(
        context_,
        +[](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    thread_.join();
  }

  void change(const char* nameSpace, const char* key, std::uint32_t scheme) {
    g_dbus_connection_emit_signal(
        bus_, nullptr, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged",
        g_variant_new("(ssv)", nameSpace, key, g_variant_new_uint32(scheme)), nullptr);
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
  }

 private:
  void run() {
    context_ = g_main_context_new();
    g_main_context_push_thread_default(context_);
    loop_ = g_main_loop_new(context_, false);
    bus_ = g_dbus_connection_new_for_address_sync(
        g_getenv("DBUS_SESSION_BUS_ADDRESS"),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable{&FakePortal::onCall, nullptr, nullptr, {}};
    g_dbus_connection_register_object(bus_, "/org/freedesktop/portal/desktop", node->interfaces[0], &vtable,
                                      this, nullptr, nullptr);
    GVariant* owned = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u),
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (owned != nullptr) g_variant_unref(owned);
    ready_ = true;
    g_main_loop_run(loop_);
    g_dbus_node_info_unref(node);
    g_object_unref(bus_);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakePortal*>(data);
    const gchar* nameSpace = nullptr;
    const gchar* key = nullptr;
    g_variant_get(parameters, "(&s&s)", &nameSpace, &key);
    if (self->oldStyle_ && std::string_view(method) == "ReadOne") {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                                 "old portal");
      return;
    }
    if (std::string_view(nameSpace) != "org.freedesktop.appearance" ||
        std::string_view(key) != "color-scheme") {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                                 "no such key");
      return;
    }
    GVariant* value = g_variant_new_uint32(self->scheme_);
    if (self->oldStyle_) value = g_variant_new_variant(value);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
  }

  std::uint32_t scheme_;
  bool oldStyle_;
  std::thread thread_;
  std::atomic<bool> ready_{false};
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;
};

class PortalBrightness : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);  // DBUS_SESSION_BUS_ADDRESS now names the private bus
  }
  static void TearDownTestSuite() {
    g_test_dbus_stop(bus_);
    g_object_unref(bus_);
  }
  static GTestDBus* bus_;
};
GTestDBus* PortalBrightness::bus_ = nullptr;

TEST_F(PortalBrightness, WithoutAPortalTheDesktopIsLight) {
  EXPECT_EQ(makePortalBrightnessSource()->current(), ulo::Brightness::light);
}

TEST_F(PortalBrightness, ReadsTheSchemeAndFollowsItsChanges) {
  FakePortal portal(1, false);
  auto source = makePortalBrightnessSource();
  EXPECT_EQ(source->current(), ulo::Brightness::dark);

  std::vector<ulo::Brightness> heard;
  int witnessed = 0;
  auto sub = source->subscribe([&heard](ulo::Brightness b) { heard.push_back(b); });
  auto witness = source->subscribe([&witnessed](ulo::Brightness) { ++witnessed; });
  portal.change("org.freedesktop.appearance", "accent-color", 1);  // another setting: ignored
  portal.change("org.freedesktop.appearance", "color-scheme", 2);
  ASSERT_TRUE(testing::runUntil([&] { return witnessed == 1; }));
  EXPECT_EQ(heard, std::vector<ulo::Brightness>{ulo::Brightness::light});
  sub.close();
  portal.change("org.freedesktop.appearance", "color-scheme", 1);
  ASSERT_TRUE(testing::runUntil([&] { return witnessed == 2; }));
  EXPECT_EQ(heard.size(), 1u) << "a closed subscription hears nothing more";
}

TEST_F(PortalBrightness, AnOlderPortalIsReadThroughRead) {
  FakePortal portal(1, true);
  EXPECT_EQ(makePortalBrightnessSource()->current(), ulo::Brightness::dark);
}

}  // namespace
}  // namespace murmel
