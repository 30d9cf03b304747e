#pragma once
// Between the web-view plug-in and its backend library, lib/libmurmel_webkit.so (which links WebKitGTK).

#include "plugins/backend_library.h"

namespace plugins {

inline constexpr const char* kWebkitBackendLibrary = "libmurmel_webkit.so";
// void murmel_webkit_backend(std::shared_ptr<WebviewWindow>& out)
inline constexpr const char* kWebkitBackendFactory = "murmel_webkit_backend";

}  // namespace plugins
