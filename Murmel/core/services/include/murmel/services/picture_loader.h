#pragma once
// The pictures of every screen (cards, avatars, the drawer, the media grid, share pictures) come through
// one loader, so one memory cache and one disk cache serve them all.
//
//   auto& loader = *container.read(pictureLoaderProvider);
//   auto* avatar = Gtk::manage(new ulo::BrindleCircleAvatar(loader, url, 20));
//
// The disk cache lies in the data folder, which only the user may enter: pictures the user looked at say
// what the user read, and a folder under the shared temporary folder could be planted by someone else.

#include <filesystem>
#include <memory>

#include "murmel/state/providers.h"
#include "ulo/image/image_loader.h"

namespace murmel {

// "<dataFolder>/image_cache", with the data folder and itself made when missing, mode 0700. Empty when
// either cannot be had as a folder of the user's own (a link, a file, another user's): pictures are then
// kept in memory only.
[[nodiscard]] std::filesystem::path privatePictureCacheFolder(const std::filesystem::path& dataFolder);

// "PictureLoaderProvider": the network loader with its cache under the data folder; tests override it.
extern const state::Provider<std::shared_ptr<ulo::ImageLoader>> pictureLoaderProvider;

}  // namespace murmel
