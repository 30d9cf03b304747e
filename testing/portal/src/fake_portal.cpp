/*
 * Answers the portal's Settings calls over D-Bus from a thread that runs its own GLib main
 * context. The FakePortal constructor starts run(), which connects, exports the object, asks for
 * the bus name and then sets ready_; only after that does the constructor return. Calls arrive in
 * onCall on that thread and are answered from settings_, which stays as constructed. The
 * destructor stops the loop and joins the thread. A PrivateSessionBus has to exist first, since
 * run() takes the address from the environment.
 */
#include "murmel/testing/fake_portal.h"

#include <gio/gio.h>

#include <string_view>

namespace murmel::testing {
namespace {

// GDBus turns away calls whose arguments do not match this description, so onCall can unpack two
// strings without checking their types.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
  </interface>
</node>)";

void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
            GDBusMethodInvocation* invocation, gpointer data) {
  const auto& settings = *static_cast<const PortalSettings*>(data);
  if (settings.silent) {
    // Kept, never answered: the caller waits until its own time-out.
    g_object_set_data_full(G_OBJECT(invocation), "kept", g_object_ref(invocation), g_object_unref);
    return;
  }
  const gchar* nameSpace = nullptr;
  const gchar* key = nullptr;
  // "&s" borrows the strings from parameters: they are not freed here and last only as long as
  // parameters does.
  g_variant_get(parameters, "(&s&s)", &nameSpace, &key);
  // Only ReadOne is refused, so a caller can fall back to Read, which goes on below.
  if (settings.oldStyle && std::string_view(method) == "ReadOne") {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                               "old portal");
    return;
  }
  GVariant* value = nullptr;
  if (std::string_view(nameSpace) == "org.freedesktop.appearance") {
    // A setting left empty leaves value null and ends in the NotFound error, as does another
    // namespace or key.
    if (std::string_view(key) == "color-scheme" && settings.colorScheme) {
      value = g_variant_new_uint32(*settings.colorScheme);
    } else if (std::string_view(key) == "accent-color" && settings.accentRed) {
      // Red alone decides whether there is an accent colour; a missing green or blue counts as 0,
      // so red 0.5 by itself gives (0.5, 0, 0).
      value = g_variant_new("(ddd)", *settings.accentRed, settings.accentGreen.value_or(0),
                            settings.accentBlue.value_or(0));
    }
  }
  if (value == nullptr) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                               "no such key");
    return;
  }
  // "(v)" below already wraps the value once. With colorScheme 1 the answer holds a variant of
  // uint32 1; in the old style it holds a variant of a variant of uint32 1.
  if (settings.oldStyle) value = g_variant_new_variant(value);
  // Sinking the floating reference makes the reply ours, so it can wait in an Answer for another
  // thread; both paths release it after answering.
  GVariant* reply = g_variant_ref_sink(g_variant_new("(v)", value));
  if (!settings.answerFromCallersLoop) {
    g_dbus_method_invocation_return_value(invocation, reply);
    g_variant_unref(reply);
    return;
  }
  struct Answer {
    GDBusMethodInvocation* invocation;
    GVariant* reply;
  };
  // The null context is the global default one. This thread has context_ as its default, so the
  // callback is queued for the caller's loop and does not run here; the Answer is on the heap
  // because onCall returns first.
  g_main_context_invoke(
      nullptr,
      +[](gpointer pending) -> gboolean {
        auto* answer = static_cast<Answer*>(pending);
        g_dbus_method_invocation_return_value(answer->invocation, answer->reply);  // takes the invocation
        g_variant_unref(answer->reply);
        delete answer;
        return G_SOURCE_REMOVE;
      },
      new Answer{invocation, reply});
}

}  // namespace

PrivateSessionBus::PrivateSessionBus() : bus_(g_test_dbus_new(G_TEST_DBUS_NONE)) {
  g_test_dbus_up(bus_);  // DBUS_SESSION_BUS_ADDRESS now names the private bus
}

PrivateSessionBus::~PrivateSessionBus() {
  g_test_dbus_stop(bus_);  // not down(): that waits for every connection to the bus to go
  g_object_unref(bus_);
}

FakePortal::FakePortal(PortalSettings settings) : settings_(settings) {
  // Started in the body, when the members run() writes to already have their initial values.
  // Waiting for the atomic ready_ also makes context_, loop_ and bus_ visible to this thread.
  thread_ = std::thread([this] { run(); });
  while (!ready_) std::this_thread::yield();
}

FakePortal::~FakePortal() {
  // ready_ is set before the loop starts, so a direct quit could come too early and be lost.
  // Queued on context_, it runs inside the loop.
  g_main_context_invoke(
      context_,
      +[](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      loop_);
  thread_.join();
}

// Only the signal carries the new value; settings_ is untouched. A portal built with colorScheme 1
// still answers 1 to a read after change("color-scheme", 2).
void FakePortal::change(const char* key, std::uint32_t value) {
  g_dbus_connection_emit_signal(bus_, nullptr, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                "SettingChanged",
                                g_variant_new("(ssv)", "org.freedesktop.appearance", key, g_variant_new_uint32(value)),
                                nullptr);
  // Emitting only queues the message; the flush sends it out before this returns, though the
  // listener still has to turn its own loop to see it.
  g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
}

void FakePortal::run() {
  context_ = g_main_context_new();
  // Must come before the object is registered: GDBus delivers method calls to the context that is
  // the thread's default at that moment.
  g_main_context_push_thread_default(context_);
  loop_ = g_main_loop_new(context_, false);
  // A separate connection, not GIO's shared session one, so closing it at the end leaves the
  // caller's connection open.
  bus_ = g_dbus_connection_new_for_address_sync(g_getenv("DBUS_SESSION_BUS_ADDRESS"),
                                                GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                     G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                nullptr, nullptr, nullptr);
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  static const GDBusInterfaceVTable vtable{&onCall, nullptr, nullptr, {}};
  g_dbus_connection_register_object(bus_, "/org/freedesktop/portal/desktop", node->interfaces[0], &vtable,
                                    &settings_, nullptr, nullptr);
  // Asked for after the object is registered, so whoever finds the name also finds the object
  // behind it.
  GVariant* owned = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (owned != nullptr) g_variant_unref(owned);
  ready_ = true;
  g_main_loop_run(loop_);
  // Closing the connection also gives up the bus name, which lets a later portal on the same bus
  // take it.
  g_dbus_connection_close_sync(bus_, nullptr, nullptr);
  g_dbus_node_info_unref(node);
  g_object_unref(bus_);
  g_main_loop_unref(loop_);
  g_main_context_pop_thread_default(context_);
  g_main_context_unref(context_);
}

}  // namespace murmel::testing
