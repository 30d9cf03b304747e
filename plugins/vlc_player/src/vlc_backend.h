#pragma once
// Between the VLC plug-in and its backend library, lib/libmurmel_vlc.so (the only user of libVLC).

namespace plugins {

inline constexpr const char* kVlcBackendLibrary = "libmurmel_vlc.so";
// void murmel_vlc_backend(std::shared_ptr<VlcPlayer>& out, const std::vector<std::string>& arguments)
inline constexpr const char* kVlcBackendFactory = "murmel_vlc_backend";

}  // namespace plugins
