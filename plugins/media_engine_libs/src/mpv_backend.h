#pragma once
// Between the media-engine plug-in and its backend library, lib/libmurmel_mpv.so (which links libmpv).

#include "plugins/backend_library.h"

namespace plugins {

inline constexpr const char* kMpvBackendLibrary = "libmurmel_mpv.so";
// void murmel_mpv_backend(std::shared_ptr<MediaEngine>& out)
inline constexpr const char* kMpvBackendFactory = "murmel_mpv_backend";

}  // namespace plugins
