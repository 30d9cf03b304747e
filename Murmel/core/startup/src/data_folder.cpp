#include "murmel/startup/data_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>
#include <set>
#include <system_error>

#include "murmel/log/logger.h"
#include "murmel/prefs/atomic_file.h"
#include "murmel/services/data_folder_path.h"

namespace murmel {

void printLine(const std::string& line) { std::cout << line << std::endl; }

void restrictDataFolder(const std::filesystem::path& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
  if ((info.st_mode & 077) != 0) ::chmod(folder.c_str(), info.st_mode & 0700);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    // Links are left alone: they point outside, where this program has no say.
    if (::lstat(entry.path().c_str(), &info) != 0 || S_ISLNK(info.st_mode)) continue;
    if ((info.st_mode & 077) != 0) ::chmod(entry.path().c_str(), info.st_mode & 0700);
  }
}

void setAsideFromDataFolder(const std::filesystem::path& path, const char* what) {
  const auto aside = prefs::setAside(path);
  if (!aside) return;  // what then meets it fails as before
  log::Logger::get("DataFolder").severe(path.string() + " is not " + what + " of ours; it was kept as " + aside->string());
}

void lockDataFolder(const std::filesystem::path& folder) {
  static std::mutex mutex;
  static std::set<std::filesystem::path> held;
  std::error_code error;
  std::filesystem::path key = std::filesystem::weakly_canonical(folder, error);
  if (error) key = folder;
  const std::lock_guard lock(mutex);
  if (held.contains(key)) return;
  const std::filesystem::path file = folder / kDataFolderLockName;
  // A link, a folder or a pipe under the name would end the start.
  struct stat named {};
  if (::lstat(file.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) setAsideFromDataFolder(file, "a file");
  // Closed on exec: a program started from here (a video converter) must not keep the folder taken.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd < 0) throw DataFolderError("cannot open " + file.string() + ": " + std::strerror(errno));
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    throw DataFolderError("cannot open " + file.string() + ": it is not a regular file");
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    ::close(fd);
    if (why == EWOULDBLOCK) {
      throw DataFolderInUse("Murmel is already running with the data folder " + folder.string() +
                            ". Use its window: two at once would overwrite each other's settings.");
    }
    // A file system without locks: the folder is used as before.
    return;
  }
  // The descriptor stays open, and the lock with it, until the process ends.
  held.insert(key);
}

std::filesystem::path getUserApplicationDocumentsDirectory(const Printer& print) {
  const std::filesystem::path folder = dataFolderPath();
  if (folder.empty()) {
    // Without a home folder there is no place for the data: better a clear stop than a folder made in
    // whatever the current folder happens to be.
    throw DataFolderError("neither HOME nor USERPROFILE names a home folder, so the data folder .murmel has no place");
  }
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) {
    print("隐藏目录已存在：" + folder.string());
    restrictDataFolder(folder);
    return folder;
  }
  // Only the user may look inside: it holds the accounts and the offline tweets.
  if (::mkdir(folder.c_str(), 0700) != 0) {
    const int why = errno;
    throw DataFolderError("cannot create the data folder " + folder.string() + ": " +
                          (why == EEXIST ? std::string("a file of that name is in the way") : std::strerror(why)));
  }
  print("隐藏目录已创建：" + folder.string());
  return folder;
}

}  // namespace murmel
