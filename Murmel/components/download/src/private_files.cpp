/*
 * Creates, copies and renames files without following links or overwriting a file by accident.
 * Every new file starts in a folder checked by ensurePrivateFolder or under a fresh hidden name
 * beside its target, and is synced and closed before it counts as written. A step that fails
 * removes the unfinished file and throws PrivateFileError.
 */
#include "murmel/download/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "murmel/download/file_names.h"
#include "murmel/prefs/atomic_file.h"

namespace murmel {
namespace fs = std::filesystem;

namespace {

// Takes the error as a value, because building the text or cleaning up may change errno.
std::string why(const std::string& what, int error) { return what + ": " + std::strerror(error); }

}  // namespace

void ensurePrivateFolder(const fs::path& folder) {
  struct stat info {};
  // lstat looks at the name itself, so a link to a folder is seen as a link and refused below.
  if (::lstat(folder.c_str(), &info) != 0) {
    if (errno != ENOENT) throw PrivateFileError(why("cannot look at " + folder.string(), errno));
    std::error_code ec;
    // An error here is ignored because the mkdir that follows fails too and reports it.
    if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
    // EEXIST means someone made the name since the first look; the second lstat then decides
    // whether it is acceptable.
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

// The test for a free name creates the file, so nobody can take the name between test and use. The
// callback returns true for "taken": with short.mp4 present, the next try is "short (2).mp4". The
// caller owns the descriptor and must close it.
NewFile createNewFile(const fs::path& folder, const std::string& name) {
  ensurePrivateFolder(folder);
  NewFile made;
  int attempts = 0;
  const std::string chosen = uniqueFileName(name, [&](const std::string& candidate) {
    if (++attempts > 10000) throw PrivateFileError("no free name for " + name + " in " + folder.string());
    const fs::path path = folder / candidate;
    const int fd = prefs::createPrivateFile(path);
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
      // A write of 0 bytes sets no errno; counting it as EIO avoids an endless loop.
      error = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (error == 0 && ::fsync(file.fd) != 0) error = errno;
  // close() runs in any case, but its error counts only if nothing failed earlier, so the first
  // cause is reported.
  if (::close(file.fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(file.path.c_str());
    throw PrivateFileError(why("cannot write " + file.path.string(), error));
  }
  return file.path;
}

void saveCopy(const fs::path& from, const fs::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw PrivateFileError(why("cannot read " + from.string(), errno));
  const fs::path folder = to.has_parent_path() ? to.parent_path() : fs::path(".");
  // A hidden name of its own beside the target, so the last step is a rename within one file system.
  fs::path part;
  int out = -1;
  for (int attempt = 0; out < 0; ++attempt) {
    if (attempt == 100) {
      ::close(in);
      throw PrivateFileError("no free name beside " + to.string());
    }
    // For F1.jpg, process 4321 first tries ".F1.jpg.4321-0.part"; a taken name raises the last
    // number, up to 99.
    part = folder / ("." + to.filename().string() + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".part");
    out = prefs::createPrivateFile(part);
    if (out < 0 && errno != EEXIST && errno != ELOOP) {
      const int error = errno;
      ::close(in);
      throw PrivateFileError(why("cannot save " + to.string(), error));
    }
  }
  int error = 0;
  char buffer[1 << 16];
  while (error == 0) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    // 0 is the end of the file and leaves error at 0, so the copy goes on to the sync and rename.
    if (n <= 0) break;
    for (ssize_t done = 0; done < n && error == 0;) {
      const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) error = w < 0 ? errno : EIO;
      if (w > 0) done += w;
    }
  }
  ::close(in);
  if (error == 0 && ::fsync(out) != 0) error = errno;
  if (::close(out) != 0 && error == 0) error = errno;
  // rename() replaces the name itself: a link planted under it is replaced, never followed.
  if (error == 0 && ::rename(part.c_str(), to.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(part.c_str());
    throw PrivateFileError(why("cannot save " + to.string(), error));
  }
}

// Throws if the target exists, and the source then keeps its name.
void renameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  // Only these two errors mean that the flag or the call is not supported; others, such as EEXIST,
  // are final.
  if (errno != EINVAL && errno != ENOSYS) throw PrivateFileError(why("cannot name " + to.string(), errno));
  // A file system without the flag: a hard link fails the same way on an existing name.
  if (::link(from.c_str(), to.c_str()) != 0) throw PrivateFileError(why("cannot name " + to.string(), errno));
  ::unlink(from.c_str());
}

}  // namespace murmel
