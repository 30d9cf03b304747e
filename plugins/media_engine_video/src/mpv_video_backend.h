#pragma once
// Between the media-engine video plug-in and the media engine's backend library, lib/libmurmel_mpv.so
// (libmpv's OpenGL renderer in a GTK GL area, beside the players it draws).

#include "plugins/backend_library.h"

namespace plugins {

inline constexpr const char* kMpvVideoBackendLibrary = "libmurmel_mpv.so";
// void murmel_mpv_video_backend(std::shared_ptr<MediaVideoOutput>& out)
inline constexpr const char* kMpvVideoBackendFactory = "murmel_mpv_video_backend";

}  // namespace plugins
