#pragma once
// Media libraries report from their own threads; the players hand every report to the main context of
// the thread that made them. A report for a player that is gone by then is dropped (the weak pointer).

#include <glib.h>

#include <functional>
#include <memory>
#include <utility>

namespace plugins {

template <typename T>
void postTo(GMainContext* context, std::weak_ptr<T> target, std::function<void(T&)> work) {
  struct Call {
    std::weak_ptr<T> target;
    std::function<void(T&)> work;
  };
  auto* call = new Call{std::move(target), std::move(work)};
  // Always a later turn, even from the main thread itself: a library must not be re-entered from inside
  // its own callback.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      +[](gpointer data) -> gboolean {
        auto* c = static_cast<Call*>(data);
        if (auto alive = c->target.lock()) c->work(*alive);
        return G_SOURCE_REMOVE;
      },
      call, +[](gpointer data) { delete static_cast<Call*>(data); });
  g_source_attach(source, context);
  g_source_unref(source);
}

}  // namespace plugins
