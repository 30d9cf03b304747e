/*
 * Opens a library that sits beside the one containing this code and looks up a function in it.
 */
#include "plugins/backend_library.h"

#include <dlfcn.h>

#include <filesystem>

namespace plugins {

void* backendSymbol(const char* file, const char* symbol, std::string& error) {
  // Beside the library this function is part of (lib/libmurmel_runtime.so), whatever the program's path.
  std::string path = file;
  // If dladdr() fails, the bare file name remains and dlopen() searches its usual places.
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&backendSymbol), &self) != 0 && self.dli_fname != nullptr) {
    path = (std::filesystem::path(self.dli_fname).parent_path() / file).string();
  }
  // RTLD_NOW reports unresolved functions here instead of at their first call.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    error = "cannot load " + std::string(file) + (why != nullptr ? ": " + std::string(why) : std::string());
    return nullptr;
  }
  void* found = dlsym(library, symbol);
  if (found == nullptr) error = std::string(file) + " has no " + symbol;
  return found;
}

}  // namespace plugins
