/*
 * Holds a counted reference to a GMainContext and queues functions on it as one-shot sources. A
 * posted function moves to the heap, runs once under runGuarded(), and is deleted when GLib
 * releases the source's callback data.
 */
#include "murmel/async/main_context.h"

#include <glib.h>

#include <utility>

#include "murmel/async/crash.h"

namespace murmel::async {

ContextRef::ContextRef(GMainContext* context) : context_(context ? g_main_context_ref(context) : nullptr) {}

ContextRef::ContextRef(const ContextRef& other) : ContextRef(other.context_) {}

ContextRef::ContextRef(ContextRef&& other) noexcept : context_(std::exchange(other.context_, nullptr)) {}

ContextRef& ContextRef::operator=(ContextRef other) noexcept {
  std::swap(context_, other.context_);
  return *this;
}

ContextRef::~ContextRef() {
  if (context_ != nullptr) g_main_context_unref(context_);
}

ContextRef ContextRef::current() {
  ContextRef ref;
  // The returned reference is already ours, so it is stored directly; passing it to the
  // constructor would add one that nobody releases.
  ref.context_ = g_main_context_ref_thread_default();
  return ref;
}

ContextRef ContextRef::main() { return ContextRef(g_main_context_default()); }

namespace {

gboolean dispatchOnce(gpointer data) {
  const auto* fn = static_cast<std::function<void()>*>(data);
  runGuarded(*fn);
  return G_SOURCE_REMOVE;
}

void destroyFunction(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void ContextRef::post(std::function<void()> fn) const {
  GSource* source = g_idle_source_new();
  // Idle sources start at a lower priority and could wait as long as default-priority sources,
  // such as timeouts, stay ready.
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, dispatchOnce, new std::function<void()>(std::move(fn)), destroyFunction);
  g_source_attach(source, context_ != nullptr ? context_ : g_main_context_default());
  g_source_unref(source);
}

void invokeOnMain(std::function<void()> fn) { ContextRef::main().post(std::move(fn)); }

// Stops exceptions here, since they must not unwind through GLib's C frames.
void runGuarded(const std::function<void()>& fn) noexcept {
  try {
    fn();
  } catch (...) {
    reportUncaught(std::current_exception());
  }
}

}  // namespace murmel::async
