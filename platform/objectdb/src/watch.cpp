/*
 * Tells listeners through the GLib main loop that a collection has changed. For each collection
 * marked in `touched`, notifyTouched queues an idle source per live watcher, and dispatch later
 * runs the listener on the context that was the thread default when watch was called. A dispatch
 * that falls inside a transaction parks its state in `deferred`, from where scheduleDeferred
 * queues it again. The `pending` flag merges changes that arrive before the delivery into one
 * call.
 */
#include <glib.h>

#include "impl.h"
#include "murmel/async/crash.h"

namespace murmel::objectdb {

namespace detail {

struct WatchState {
  Database::Impl* impl = nullptr;  // valid while `alive` says so
  std::shared_ptr<bool> alive;     // false once the database is gone
  std::function<void()> deliver;
  GMainContext* context = nullptr;
  bool pending = false;
  bool cancelled = false;

  ~WatchState() {
    if (context) g_main_context_unref(context);
  }
};

}  // namespace detail

namespace {

using detail::WatchState;

gboolean dispatch(gpointer data) {
  auto state = *static_cast<std::shared_ptr<WatchState>*>(data);
  // `alive` must be tested before `impl` is used: a queued state can outlive the database, and
  // `impl` then dangles.
  if (state->cancelled || !*state->alive) return G_SOURCE_REMOVE;
  if (state->impl->inWrite) {
    // A listener must never see uncommitted data: wait for the transaction to end.
    state->impl->deferred.push_back(state);
    // `pending` stays set, so further changes do not queue a second source while this one waits.
    return G_SOURCE_REMOVE;
  }
  // Cleared before the call, so a change made by the listener itself can queue a new delivery.
  state->pending = false;
  try {
    state->deliver();
  } catch (...) {
    async::reportUncaught(std::current_exception());
  }
  return G_SOURCE_REMOVE;
}

void destroyHandle(gpointer data) {
  delete static_cast<std::shared_ptr<WatchState>*>(data);
}

void schedule(const std::shared_ptr<WatchState>& state) {
  if (state->pending || state->cancelled) return;
  state->pending = true;
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  // The source owns this heap copy of the pointer, which keeps the state alive until destroyHandle
  // deletes it.
  g_source_set_callback(source, dispatch, new std::shared_ptr<WatchState>(state), destroyHandle);
  g_source_attach(source, state->context);
  g_source_unref(source);
}

}  // namespace

void Watch::cancel() {
  if (!state_) return;
  state_->cancelled = true;
  state_->deliver = nullptr;  // drop what the listener holds now, not when the idle runs
  state_.reset();
}

void Database::Impl::notifyTouched() {
  for (std::size_t i = 0; i < touched.size(); ++i) {
    if (!touched[i]) continue;
    touched[i] = false;
    auto& list = watchers[i];
    std::erase_if(list, [](const std::weak_ptr<WatchState>& w) {
      auto state = w.lock();
      return !state || state->cancelled;
    });
    for (const auto& w : list) {
      if (auto state = w.lock()) schedule(state);
    }
  }
}

void Database::Impl::scheduleDeferred() {
  auto due = std::move(deferred);
  deferred.clear();
  for (auto& state : due) {
    // Without this, schedule would take the delivery as already queued and return, and the watcher
    // would stay silent from then on.
    state->pending = false;
    schedule(state);
  }
}

Watch Database::watch(std::size_t collection, std::function<void()> deliver) {
  if (collection >= impl_->schemas.size()) throw Error("no collection number " + std::to_string(collection));
  auto state = std::make_shared<WatchState>();
  state->impl = impl_.get();
  state->alive = impl_->alive;
  state->deliver = std::move(deliver);
  state->context = g_main_context_ref_thread_default();
  impl_->watchers[collection].push_back(state);
  // The listener gets a first delivery even if nothing changes.
  schedule(state);
  return Watch(state);
}

}  // namespace murmel::objectdb
