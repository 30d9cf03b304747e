#include "engine/app_library.h"

#include <dlfcn.h>

#include <exception>

#include "murmel/async/crash.h"

namespace engine {

AppLibrary loadAppLibrary(const std::filesystem::path& path) {
  AppLibrary result;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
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
