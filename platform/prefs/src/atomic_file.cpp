/*
 * Replaces a file as a whole, reads one back within a byte limit, and deals with what an
 * interrupted write or an unreadable file leaves behind. New content goes to a temporary file
 * beside the target, is flushed and closed, and then takes the target's name by a rename, so a
 * reader finds the old content or the new. Writing and reading report failure by throwing
 * std::system_error built from errno, while creating a private file and setting one aside report
 * it through their result.
 */
#include "murmel/prefs/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

namespace murmel::prefs {
namespace {

// Takes the error code from errno, so nothing that may change errno can come between the failed
// call and this one. Where no system call failed, the caller sets errno first.
[[noreturn]] void fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  [[nodiscard]] int get() const { return fd_; }
  // Gives up ownership, so that the destructor does not close the descriptor a second time.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

void writeAll(int fd, std::string_view data, const std::string& name) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write " + name);
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string temporaryPrefix(const std::filesystem::path& path) {
  return path.filename().string() + ".tmp-";
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view contents, mode_t mode,
                         const AtomicWriteHooks* hooks) {
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  // The temporary shares the target's folder because rename cannot cross file systems. mkstemp
  // then overwrites the six X's in place, so from there on temp holds the real name.
  std::string temp = (folder / (temporaryPrefix(path) + "XXXXXX")).string();
  Fd fd(::mkstemp(temp.data()));
  if (fd.get() < 0) fail("cannot create a temporary file in " + folder.string());
  try {
    if (::fchmod(fd.get(), mode) != 0) fail("cannot set the mode of " + temp);
    const std::size_t half = contents.size() / 2;
    writeAll(fd.get(), contents.substr(0, half), temp);
    if (hooks && hooks->afterPartialWrite) hooks->afterPartialWrite();
    writeAll(fd.get(), contents.substr(half), temp);
    // Without this flush before the rename, a crash could leave the new name on content that did
    // not reach the disk.
    if (::fsync(fd.get()) != 0) fail("cannot flush " + temp);
    if (::close(fd.release()) != 0) fail("cannot close " + temp);
    if (::rename(temp.c_str(), path.c_str()) != 0) fail("cannot replace " + path.string());
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  // Make the rename itself durable.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

int createPrivateFile(const std::filesystem::path& path) noexcept {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

std::optional<std::string> readFileIfExists(const std::filesystem::path& path, std::size_t maxBytes) {
  // O_NONBLOCK lets the open of a pipe without a writer return at once; the type is then checked
  // on the open descriptor.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    fail("cannot open " + path.string());
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) fail("cannot read " + path.string());
  if (!S_ISREG(info.st_mode)) {
    errno = EINVAL;
    fail(path.string() + " is not a regular file");
  }
  const auto tooLong = [&] {
    errno = EFBIG;
    fail(path.string() + " holds more than " + std::to_string(maxBytes) + " bytes");
  };
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) tooLong();
  std::string out;
  out.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  // out does not grow past maxBytes, so the subtraction below cannot wrap: with a limit of 10 and
  // 8 bytes held, a chunk of 3 is more than the 2 left and throws.
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot read " + path.string());
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (static_cast<std::size_t>(n) > maxBytes - out.size()) tooLong();
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

void removeStaleTemporaries(const std::filesystem::path& path) {
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const std::string prefix = temporaryPrefix(path);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    // mkstemp filled in six characters: for f.json the prefix has 11, so a leftover name has 17.
    if (name.size() == prefix.size() + 6 && name.starts_with(prefix))
      std::filesystem::remove(entry.path(), ec);
  }
}

std::optional<std::filesystem::path> setAside(const std::filesystem::path& path) noexcept {
  try {
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::filesystem::path target = path;
    target += ".corrupt-" + std::to_string(stamp);
    std::error_code error;
    std::filesystem::rename(path, target, error);
    if (error) return std::nullopt;
    return target;
  } catch (...) {
    return std::nullopt;  // out of memory for the name: the file stays where it is
  }
}

void restrictToOwner(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return;
  // 0644 has bits in 077 and becomes 0600; a mode such as 0600 is left alone.
  if ((info.st_mode & 077) != 0) ::chmod(path.c_str(), info.st_mode & 0700);
}

}  // namespace murmel::prefs
