#include "murmel/download/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "murmel/download/file_names.h"

namespace murmel {
namespace fs = std::filesystem;

namespace {

std::string why(const std::string& what, int error) { return what + ": " + std::strerror(error); }

}  // namespace

void ensurePrivateFolder(const fs::path& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) {
    if (errno != ENOENT) throw PrivateFileError(why("cannot look at " + folder.string(), errno));
    std::error_code ec;
    if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      throw PrivateFileError(why("cannot make " + folder.string(), errno));
    }
    if (::lstat(folder.c_str(), &info) != 0) throw PrivateFileError(why("cannot look at " + folder.string(), errno));
  }
  if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode)) {
    throw PrivateFileError(folder.string() + " is not a folder of its own");
  }
  if (info.st_uid != ::geteuid()) throw PrivateFileError(folder.string() + " belongs to another user");
}

NewFile createNewFile(const fs::path& folder, const std::string& name) {
  ensurePrivateFolder(folder);
  NewFile made;
  int attempts = 0;
  const std::string chosen = uniqueFileName(name, [&](const std::string& candidate) {
    if (++attempts > 10000) throw PrivateFileError("no free name for " + name + " in " + folder.string());
    const fs::path path = folder / candidate;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      made.fd = fd;
      return false;
    }
    if (errno == EEXIST || errno == ELOOP) return true;  // a file or a link has the name: the next one
    throw PrivateFileError(why("cannot create " + path.string(), errno));
  });
  made.path = folder / chosen;
  return made;
}

fs::path writeNewFile(const fs::path& folder, const std::string& name, std::string_view bytes) {
  NewFile file = createNewFile(folder, name);
  std::size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(file.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (error == 0 && ::fsync(file.fd) != 0) error = errno;
  if (::close(file.fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(file.path.c_str());
    throw PrivateFileError(why("cannot write " + file.path.string(), error));
  }
  return file.path;
}

void renameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno != EINVAL && errno != ENOSYS) throw PrivateFileError(why("cannot name " + to.string(), errno));
  // A file system without the flag: a hard link fails the same way on an existing name.
  if (::link(from.c_str(), to.c_str()) != 0) throw PrivateFileError(why("cannot name " + to.string(), errno));
  ::unlink(from.c_str());
}

}  // namespace murmel
