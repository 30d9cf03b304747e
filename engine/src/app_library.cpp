#include "engine/app_library.h"

#include <dlfcn.h>
#include <gmodule.h>

#include <exception>
#include <thread>

#include "murmel/async/crash.h"

namespace engine {

AppLibrary loadAppLibrary(const std::filesystem::path& path) {
  AppLibrary result;
  // Lazy, like the head start below (an object is bound once, by whichever open comes first).
  void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    result.error = why != nullptr ? why : "cannot open " + path.string();
    return result;
  }
  dlerror();
  void* symbol = dlsym(handle, kEntryPointSymbol);
  if (symbol == nullptr) {
    result.error = path.string() + " does not export " + kEntryPointSymbol;
    dlclose(handle);
    return result;
  }
  result.entry = reinterpret_cast<MurmelAppEntry*>(symbol);
  return result;
}

void preloadAppLibrary(const std::filesystem::path& path) {
  // Through GModule, not dlopen: GModule holds its lock around the loader's, and a constructor of a
  // library we bring in (libsoup's) asks GModule again. Opened bare, the loader lock would be taken
  // first here while the toolkit's thread holds GModule's lock and waits for the loader: a deadlock.
  // The handle is never closed: the library stays for the life of the process anyway.
  // Lazy binding: the loader holds its lock while it binds, and every load of the toolkit (GL, pixbuf
  // loaders, GIO modules) waits for it. Bound now, each function the library and the libraries it brings
  // call would be looked up across the whole process first (about a quarter of the loader's work); bound
  // lazily, each is looked up on its first call, most of them never at start. Every symbol it needs was
  // found when it was linked (--no-undefined).
  constexpr auto flags = static_cast<GModuleFlags>(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL);
  std::thread([path] { (void)g_module_open(path.c_str(), flags); }).detach();
}

bool runEntryPoint(MurmelAppEntry* entry, Context& context) noexcept {
  try {
    entry(context);
    return true;
  } catch (...) {
    murmel::async::reportUncaught(std::current_exception());
    return false;
  }
}

}  // namespace engine
