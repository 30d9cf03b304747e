// Where the program-wide picture loader keeps its files: in the data folder, for the user's eyes only.

#include "murmel/services/picture_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "murmel/state/container.h"
#include "murmel/testing/env_guard.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"

namespace murmel {
namespace {

namespace fs = std::filesystem;

// lstat looks at the entry itself, so a symlink reports its own mode and not that of its target.
// The mask 07777 drops the file-type bits and keeps the permission, set-id and sticky bits. A path
// that can't be read gives nullopt, which equals no expected mode, so a missing folder fails the
// check.
std::optional<unsigned> modeOf(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  return info.st_mode & 07777;
}

TEST(PictureLoader, TheCacheLiesInTheDataFolderAndOnlyTheUserMayEnterIt) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& home)> before;  // what the home folder holds at start
    bool disk;                                         // pictures are kept on disk
    bool dataFolderMade = false;                       // the data folder is made here, so 0700 too
  };
  const std::vector<Case> cases = {
      {"nothing made yet", [](const fs::path&) {}, true, true},
      {"folders an older version left open to all",
       [](const fs::path& home) {
         // The cache folder is forced to 0774 whatever the umask, and the loader has to bring it
         // down to 0700. The mode of the data folder around it depends on the umask, so this row
         // leaves dataFolderMade false.
         fs::create_directories(home / ".murmel" / "image_cache");
         fs::permissions(home / ".murmel" / "image_cache", fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read);
       },
       true},
      {"a link in the cache's place",
       [](const fs::path& home) {
         fs::create_directories(home / ".murmel");
         fs::create_directories(home / "elsewhere");
         // Set to 0777 outright, past the umask, so that a chmod which followed the link would
         // show as a changed mode.
         fs::permissions(home / "elsewhere", fs::perms::all);
         fs::create_directory_symlink(home / "elsewhere", home / ".murmel" / "image_cache");
       },
       false},
      {"a file in the data folder's place", [](const fs::path& home) { std::ofstream(home / ".murmel") << "x"; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const fs::path home = dir / "home";
    fs::create_directories(home);
    c.before(home);
    // HOME has to be set before the provider is read, because the loader's folder is derived from
    // it. Each row has its own home and container, so it starts without another row's files or
    // loader.
    test::EnvGuard env;
    env.set("HOME", home.string());
    env.set("XDG_CACHE_HOME", (dir / "cache").string());

    state::ProviderContainer container;
    const auto& loader = container.read(pictureLoaderProvider);
    const fs::path folder = loader->disk()->folder();
    // An empty folder path stands for no disk cache. disk() still returns an object that can be
    // called, so callers need no check of their own.
    if (!c.disk) {
      EXPECT_TRUE(folder.empty()) << folder;
      if (fs::exists(home / "elsewhere")) {
        EXPECT_EQ(modeOf(home / "elsewhere"), 0777U) << "a link's target is left alone";
      }
    } else {
      EXPECT_EQ(folder, home / ".murmel" / "image_cache");
      EXPECT_EQ(modeOf(folder), 0700U);
    }
    if (c.dataFolderMade) {
      EXPECT_EQ(modeOf(home / ".murmel"), 0700U);
    }
    // Not the user's shared cache folder.
    EXPECT_FALSE(fs::exists(dir / "cache"));
    // Without a disk cache the write must pass quietly and the read find nothing; with one, the
    // same bytes come back.
    loader->disk()->write("https://pbs.twimg.com/media/a.jpg", "bytes");
    EXPECT_EQ(loader->disk()->read("https://pbs.twimg.com/media/a.jpg"),
              c.disk ? std::optional<std::string>("bytes") : std::nullopt);
  }
}

TEST(PictureLoader, WithoutAHomeFolderPicturesStayInMemory) {
  test::EnvGuard env;
  // Both variables are removed, so that neither can supply a home folder.
  env.set("HOME", std::nullopt);
  env.set("USERPROFILE", std::nullopt);
  state::ProviderContainer container;
  const auto& loader = container.read(pictureLoaderProvider);
  EXPECT_TRUE(loader->disk()->folder().empty());
  loader->disk()->write("https://pbs.twimg.com/media/a.jpg", "bytes");
  EXPECT_EQ(loader->disk()->read("https://pbs.twimg.com/media/a.jpg"), std::nullopt);
}

// Pictures reach this machine only from the service pointed at a local server, as tests and local runs do.
TEST(PictureLoader, ReachesThisMachineOnlyForTheServicePointedAtIt) {
  testing::TempDir dir;
  testing::FakeService service;
  service.on("GET", "/media/a.png", testing::Reply::media("picture bytes", "image/png"));
  test::EnvGuard env;
  env.set("HOME", (dir / "home").string());
  for (const bool pointed : {false, true}) {
    SCOPED_TRACE(pointed ? "pointed at the service" : "not pointed");
    env.set("MURMEL_SERVICE_URL", pointed ? std::optional<std::string>(service.url()) : std::nullopt);
    state::ProviderContainer container;
    const auto& loader = container.read(pictureLoaderProvider);
    if (pointed) {
      EXPECT_EQ(testing::runSync(loader->bytes(service.url("/media/a.png"))), "picture bytes");
    } else {
      EXPECT_THROW((void)testing::runSync(loader->bytes(service.url("/media/a.png"))), ulo::ImageLoadError);
    }
  }
  // Counted over both passes: the refused load failed before a request was sent, not after a
  // reply.
  EXPECT_EQ(service.requestCount(), 1U);
}

}  // namespace
}  // namespace murmel
