#pragma once
// The code of a plug-in that needs a heavy library (libVLC, libmpv, WebKitGTK) lives in a shared object
// of its own beside lib/libmurmel_runtime.so (cmake: murmel_plugin_backend), which the plug-in opens on
// first use: the program's start never loads those libraries and everything they pull in. The plug-in
// registers a stand-in of its interface that loads the backend when a caller first needs it.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "plugins/unavailable.h"

// Marks a backend library's factory, the one thing such a library exports.
#define MURMEL_BACKEND_EXPORT __attribute__((visibility("default")))

namespace plugins {

// The function `symbol` of the backend library `file` (a file name: found beside the runtime library).
// The library is opened once and stays loaded (the media libraries' threads may outlive any caller).
// Null, with `error` saying why, when the library or the function cannot be found.
[[nodiscard]] void* backendSymbol(const char* file, const char* symbol, std::string& error);

// The backend a stand-in forwards to, made by the factory `Factory` (void(std::shared_ptr<T>&, Args...))
// of a backend library on the first get(); thread-safe.
template <class T>
class LazyBackend {
 public:
  LazyBackend(const char* file, const char* factory) : file_(file), factory_(factory) {}

  // The backend, null when its library could not be loaded (reason() tells why).
  template <class... Args>
  T* get(const Args&... arguments) {
    std::call_once(once_, [&] {
      using Factory = void (*)(std::shared_ptr<T>&, const Args&...);
      if (auto* make = reinterpret_cast<Factory>(backendSymbol(file_, factory_, reason_))) make(backend_, arguments...);
      if (!backend_ && reason_.empty()) reason_ = std::string(file_) + " made no backend";
      tried_ = true;
    });
    return backend_.get();
  }
  // Whether the backend loaded and says that it is available.
  template <class... Args>
  bool available(const Args&... arguments) {
    T* real = get(arguments...);
    return real != nullptr && real->available();
  }
  // The backend; UnavailableError, with the reason, when its library could not be loaded.
  template <class... Args>
  T& loaded(const Args&... arguments) {
    T* real = get(arguments...);
    if (real == nullptr) throw UnavailableError(reason_);
    return *real;
  }
  // Whether get() was called (and the library loaded or refused).
  [[nodiscard]] bool tried() const { return tried_; }
  [[nodiscard]] const std::string& reason() const { return reason_; }

 private:
  const char* file_;
  const char* factory_;
  std::once_flag once_;
  std::atomic<bool> tried_{false};
  std::shared_ptr<T> backend_;
  std::string reason_;
};

}  // namespace plugins
