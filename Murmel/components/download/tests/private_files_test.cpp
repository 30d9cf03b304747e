// Files made from outside bytes never go through a link, never replace a file of the user's, and live in
// a folder only the user may enter: another local user who plants a link under the name a download or a
// share picture is about to get cannot make the program write over the user's files.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "murmel/download/download_task.h"
#include "murmel/download/file_names.h"
#include "murmel/download/private_files.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"

namespace murmel {
namespace {

namespace fs = std::filesystem;

// Opening follows links, so matching bytes alone do not prove that a path is a plain file; tests
// that depend on it also check the victim, the mode or is_symlink.
std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}
// The temporary stream is closed at the end of the statement, so the text is in the file before
// the next line runs.
void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
// lstat describes a link itself and not its target. If it fails, the zeroed struct gives mode 0,
// which matches none of the modes expected here.
unsigned mode(const fs::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 0777;
}

TEST(PrivateFiles, ANewFileNeverGoesThroughALinkNorOverAnotherFile) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& folder, const fs::path& victim)> prepare;
    const char* expectedName;
  };
  // Numbering starts at 2, as "1_screenshot (2).png". The dangling link is a case of its own
  // because a check that follows links would call the name free, and a plain open for writing
  // would then create "nowhere" through it.
  const std::vector<Case> cases = {
      {"free name", [](const fs::path&, const fs::path&) {}, "1_screenshot.png"},
      {"a link to the user's file under the name",
       [](const fs::path& folder, const fs::path& victim) { fs::create_symlink(victim, folder / "1_screenshot.png"); },
       "1_screenshot (2).png"},
      {"a dangling link under the name",
       [](const fs::path& folder, const fs::path&) { fs::create_symlink(folder / "nowhere", folder / "1_screenshot.png"); },
       "1_screenshot (2).png"},
      {"the user's own file under the name",
       [](const fs::path& folder, const fs::path&) { write(folder / "1_screenshot.png", "mine"); },
       "1_screenshot (2).png"},
      {"the folder is missing", [](const fs::path& folder, const fs::path&) { fs::remove_all(folder); }, "1_screenshot.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const fs::path folder = dir / "data";
    // The mode is set separately since create_directory's result depends on the umask. When
    // `prepare` removes the folder, the 0700 expected below has to come from writeNewFile making
    // it anew.
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0700);
    const fs::path victim = dir / "bashrc";
    write(victim, "the user's file");
    c.prepare(folder, victim);
    // Has to be taken before the write, after which the name is a regular file in the free cases
    // too. symlink_status does not follow links, so the planted link to the victim does not count
    // as the user's own file.
    const bool hadOwnFile = fs::is_regular_file(fs::symlink_status(folder / "1_screenshot.png"));

    const fs::path made = writeNewFile(folder, "1_screenshot.png", "picture");
    EXPECT_EQ(made, folder / c.expectedName);
    EXPECT_EQ(read(made), "picture");
    EXPECT_EQ(mode(made), 0600u);
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(read(victim), "the user's file");
    if (hadOwnFile) {
      EXPECT_EQ(read(folder / "1_screenshot.png"), "mine");
    }
  }
}

// The empty target shows that the refusal comes before anything is created through the link.
TEST(PrivateFiles, AFolderThatIsALinkIsRefused) {
  testing::TempDir dir;
  fs::create_directory(dir / "elsewhere");
  fs::create_directory_symlink(dir / "elsewhere", dir / "data");
  EXPECT_THROW((void)writeNewFile(dir / "data", "a.png", "x"), PrivateFileError);
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

TEST(PrivateFiles, ADownloadNeverWritesThroughALinkPlantedAtItsPartialFile) {
  testing::FakeService service;
  service.on("GET", "/v/clip.mp4", testing::Reply::media("video bytes"));
  testing::TempDir dir;
  const fs::path folder = dir / "data";
  fs::create_directory(folder);
  const fs::path victim = dir / "victim";
  write(victim, "the user's file");
  // The link has to sit at the very path the download writes to first, so the name comes from
  // partialPath and is not spelled out.
  fs::create_symlink(victim, partialPath(folder / "clip.mp4"));

  async::WorkerPool workers{1};
  auto request = DownloadRequest::start(workers, {service.url("/v/clip.mp4"), folder / "clip.mp4"});
  // A failure ends the wait as well, so a failed download shows up in the checks below and not as
  // a timeout.
  ASSERT_TRUE(testing::runUntil([&] {
    const auto k = request->last().kind;
    return k == DownloadEvent::Kind::finished || k == DownloadEvent::Kind::failed;
  }));
  EXPECT_EQ(read(victim), "the user's file");
  EXPECT_EQ(read(folder / "clip.mp4"), "video bytes");
  // Tells more than the permissions: on Linux a link's own mode reads 0777, so 0600 also shows
  // that the finished name is not the planted link moved into place.
  EXPECT_EQ(mode(folder / "clip.mp4"), 0600u);
}

// A plain POSIX rename silently replaces an existing target, so the refusal has to be asked for
// explicitly.
TEST(PrivateFiles, AFinishedDownloadNeverReplacesAFileThatTookItsName) {
  testing::TempDir dir;
  write(dir / "a.part", "new");
  write(dir / "a", "the user's");
  EXPECT_THROW(renameNoReplace(dir / "a.part", dir / "a"), PrivateFileError);
  EXPECT_EQ(read(dir / "a"), "the user's");
}

}  // namespace
}  // namespace murmel

namespace murmel {
namespace {

// A save to the place the user chose: the whole copy under that name, or nothing at all.
TEST(PrivateFiles, ASaveLeavesTheWholeCopyOrNothing) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& folder, const fs::path& victim)> prepare;
    bool saved;
  };
  // Unlike writeNewFile, saveCopy keeps the exact name and replaces a file or link found there,
  // since the user chose it. It throws for a folder under that name, and does not make a missing
  // folder.
  const std::vector<Case> cases = {
      {"a free name", [](const fs::path&, const fs::path&) {}, true},
      {"a file the user agreed to replace", [](const fs::path& folder, const fs::path&) { write(folder / "F1.jpg", "old"); },
       true},
      {"a link under the name: replaced, what it points to untouched",
       [](const fs::path& folder, const fs::path& victim) { fs::create_symlink(victim, folder / "F1.jpg"); }, true},
      {"a folder under the name", [](const fs::path& folder, const fs::path&) { fs::create_directory(folder / "F1.jpg"); },
       false},
      {"the folder has gone", [](const fs::path& folder, const fs::path&) { fs::remove_all(folder); }, false},
  };
  const std::string bytes(300 * 1024, 'p');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const fs::path source = dir / "fetched.jpg", folder = dir / "chosen", victim = dir / "victim";
    write(source, bytes);
    write(victim, "the user's");
    fs::create_directory(folder);
    c.prepare(folder, victim);
    if (c.saved) {
      saveCopy(source, folder / "F1.jpg");
      EXPECT_EQ(read(folder / "F1.jpg"), bytes);
      // Needed beside the byte check, which would also pass if the copy had been written through
      // the link.
      EXPECT_FALSE(fs::is_symlink(folder / "F1.jpg"));
    } else {
      EXPECT_THROW(saveCopy(source, folder / "F1.jpg"), PrivateFileError);
    }
    EXPECT_EQ(read(victim), "the user's");
    EXPECT_EQ(read(source), bytes) << "the source stays";
    // In the last case the folder is gone and directory_iterator would throw, so its existence is
    // asked first, in the form that reports errors through `ec`.
    std::error_code ec;
    if (fs::exists(folder, ec)) {
      for (const auto& entry : fs::directory_iterator(folder)) {
        // For the case with a folder under the name, the one entry allowed is that folder itself;
        // a temporary file left by the failed save would have another name.
        EXPECT_EQ(entry.path().filename(), "F1.jpg") << "nothing half-written is left beside it";
      }
    }
  }
}

// Source and target share one folder that starts out empty, so a single check rules out an empty
// F1.mp4 as well as a leftover temporary file.
TEST(PrivateFiles, ASaveOfAMissingFileMakesNothing) {
  testing::TempDir dir;
  EXPECT_THROW(saveCopy(dir / "gone.mp4", dir / "F1.mp4"), PrivateFileError);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace murmel
