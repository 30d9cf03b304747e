#pragma once
// Posting work to a GLib main context. All application logic runs on the UI thread's default main context;
// worker threads and callback APIs hand their results back with `invokeOnMain` (or a captured ContextRef).
//
//   auto context = async::ContextRef::current();      // on the UI thread
//   ... later, on any thread:  context.post([] { /* runs on the UI thread */ });
//
// Everything posted runs guarded: an exception escaping the callback goes to `reportUncaught` (crash.h) and
// the main loop goes on.

#include <functional>

// Same declaration as GLib's, so this header does not pull in glib.h.
typedef struct _GMainContext GMainContext;

namespace murmel::async {

class ContextRef {
 public:
  ContextRef() = default;                            // refers to nothing; post() falls back to the default context
  explicit ContextRef(GMainContext* context);        // takes a reference
  ContextRef(const ContextRef& other);
  ContextRef(ContextRef&& other) noexcept;
  ContextRef& operator=(ContextRef other) noexcept;
  ~ContextRef();

  // The calling thread's default context (g_main_context_ref_thread_default: the global default context on
  // the UI thread).
  [[nodiscard]] static ContextRef current();
  // The process's default context (the UI thread's).
  [[nodiscard]] static ContextRef main();

  [[nodiscard]] GMainContext* get() const noexcept { return context_; }

  // Runs `fn` on a later iteration of this context, at default priority. Safe from any thread.
  void post(std::function<void()> fn) const;

 private:
  GMainContext* context_ = nullptr;
};

// Posts `fn` to the process's default main context (the UI thread). Safe from any thread.
void invokeOnMain(std::function<void()> fn);

// Calls `fn`; anything it throws goes to the crash-report hook instead of further up.
void runGuarded(const std::function<void()>& fn) noexcept;

}  // namespace murmel::async
