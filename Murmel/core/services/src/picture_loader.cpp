#include "murmel/services/picture_loader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "murmel/log/logger.h"
#include "murmel/services/data_folder_path.h"
#include "tarvix/generated/api/service_settings.h"

namespace murmel {
namespace fs = std::filesystem;

namespace {

// Makes `folder` (mode 0700) when missing; true when it is then a folder of the user's own, not a link.
bool ownPrivateFolder(const fs::path& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) {
    if (errno != ENOENT || (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)) return false;
    if (::lstat(folder.c_str(), &info) != 0) return false;
  }
  return S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode) && info.st_uid == ::geteuid();
}

}  // namespace

fs::path privatePictureCacheFolder(const fs::path& dataFolder) {
  if (dataFolder.empty()) return {};
  const fs::path folder = dataFolder / "image_cache";
  if (!ownPrivateFolder(dataFolder) || !ownPrivateFolder(folder)) return {};
  // One made by an older version may be open to all.
  ::chmod(folder.c_str(), 0700);
  return folder;
}

const state::Provider<std::shared_ptr<ulo::ImageLoader>> pictureLoaderProvider(
    [](state::Ref&) {
      ulo::ImageLoader::Options options;
      options.cacheFolder = privatePictureCacheFolder(dataFolderPath());
      // Pictures reach public hosts only, but for the service pointed at a local server (tests, local runs).
      if (const char* service = std::getenv(tarvix::ServiceSettings::kEnvironmentVariable)) options.localService = service;
      if (options.cacheFolder.empty()) {
        log::Logger::get("PictureLoader").warning("no picture cache of the user's own in the data folder; pictures are kept in memory only");
      }
      return std::make_shared<ulo::ImageLoader>(std::move(options));
    },
    {.name = "PictureLoaderProvider"});

}  // namespace murmel
