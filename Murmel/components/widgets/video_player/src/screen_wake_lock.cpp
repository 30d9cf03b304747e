/*
 * Keeps the screen from going idle by asking the desktop portal over the session bus. enable()
 * starts a chain of two asynchronous calls, onBus() and then onInhibit(), which stores the
 * returned handle; release() closes it. wanted_ holds what the caller last asked for and pending_
 * marks a chain under way, so a quick off and on starts no second request.
 */
#include "murmel/video_player/screen_wake_lock.h"

#include <gio/gio.h>

#include <string>

namespace murmel {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr guint kInhibitIdle = 8;

// One inhibition at a time. The portal answers with a request handle; closing that handle ends it.
class PortalWakeLock final : public ScreenWakeLock, public std::enable_shared_from_this<PortalWakeLock> {
 public:
  // Callbacks of cancelled calls still run later; they find their weak pointer expired and touch
  // nothing of this object.
  ~PortalWakeLock() override {
    g_cancellable_cancel(cancellable_);
    release();
    g_object_unref(cancellable_);
    if (bus_ != nullptr) g_object_unref(bus_);
  }

  void enable() override {
    if (wanted_) return;
    wanted_ = true;
    // A second request would overwrite handle_, and the first inhibition could then no longer be
    // closed.
    if (!handle_.empty() || pending_) return;
    pending_ = true;
    // Travels through the C callback as a heap object, which onBus() takes into a unique_ptr and
    // so frees on every path. Being weak, it does not keep the lock alive while the call is out.
    auto* weak = new std::weak_ptr<PortalWakeLock>(weak_from_this());
    g_bus_get(G_BUS_TYPE_SESSION, cancellable_, &PortalWakeLock::onBus, weak);
  }

  void disable() override {
    wanted_ = false;
    release();
  }

  [[nodiscard]] bool enabled() const override { return wanted_; }

 private:
  void release() {
    if (handle_.empty() || bus_ == nullptr) return;
    // Sent without the cancellable, because the destructor has already cancelled that one when it
    // calls release().
    g_dbus_connection_call(bus_, kPortal, handle_.c_str(), "org.freedesktop.portal.Request", "Close", nullptr,
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    handle_.clear();
  }

  static void onBus(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::weak_ptr<PortalWakeLock>> weak(static_cast<std::weak_ptr<PortalWakeLock>*>(data));
    GDBusConnection* bus = g_bus_get_finish(result, nullptr);
    auto self = weak->lock();
    if (!self || bus == nullptr) {
      // Lets an enable() that follows a disable() try again.
      if (self) self->pending_ = false;
      if (bus != nullptr) g_object_unref(bus);
      return;
    }
    // The first bus reference is kept for the destructor to drop; later ones are given back at
    // once.
    if (self->bus_ == nullptr) {
      self->bus_ = bus;
    } else {
      g_object_unref(bus);
    }
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "reason", g_variant_new_string("Playing a video"));
    // The call takes over the floating parameters, and building them uses up the options, so
    // neither is freed here.
    g_dbus_connection_call(self->bus_, kPortal, kPath, "org.freedesktop.portal.Inhibit", "Inhibit",
                           g_variant_new("(sua{sv})", "", kInhibitIdle, &options), G_VARIANT_TYPE("(o)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, self->cancellable_, &PortalWakeLock::onInhibit,
                           new std::weak_ptr<PortalWakeLock>(self));
  }

  static void onInhibit(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::weak_ptr<PortalWakeLock>> weak(static_cast<std::weak_ptr<PortalWakeLock>*>(data));
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    auto self = weak->lock();
    if (self) self->pending_ = false;
    if (reply == nullptr) return;  // no portal: nothing to hold
    const gchar* handle = nullptr;
    // "&o" borrows the string from the reply, so it has to be copied into handle_ before the reply
    // is released.
    g_variant_get(reply, "(&o)", &handle);
    if (self) {
      self->handle_ = handle;
      if (!self->wanted_) self->release();  // turned off while the call was on its way
    }
    g_variant_unref(reply);
  }

  GCancellable* cancellable_ = g_cancellable_new();
  GDBusConnection* bus_ = nullptr;
  std::string handle_;
  bool wanted_ = false;
  bool pending_ = false;
};

}  // namespace

std::shared_ptr<ScreenWakeLock> createPortalWakeLock() { return std::make_shared<PortalWakeLock>(); }

}  // namespace murmel
