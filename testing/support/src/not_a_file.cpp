/*
 * Puts something other than a regular file at a path and checks that code given such a path does
 * not hang. The call runs on a detached thread, because a blocked open or read could never be
 * joined, and a bounded wait on a future gives the verdict.
 */
#include "murmel/testing/not_a_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

namespace murmel::testing {

std::string_view nameOf(NotAFile kind) {
  switch (kind) {
    case NotAFile::pipe:
      return "a named pipe";
    case NotAFile::linkToZeros:
      return "a link to /dev/zero";
    case NotAFile::linkToFile:
      return "a link to a file";
    case NotAFile::folder:
      return "a folder";
  }
  return "?";
}

void plantNotAFile(NotAFile kind, const std::filesystem::path& path, std::string_view linkedContents) {
  // Clears what an earlier call left, since mkfifo and the create calls do not replace an existing
  // entry; a symlink is removed itself, not its target.
  std::filesystem::remove_all(path);
  switch (kind) {
    case NotAFile::pipe:
      if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::system_error(errno, std::generic_category(), "mkfifo");
      break;
    case NotAFile::linkToZeros:
      std::filesystem::create_symlink("/dev/zero", path);
      break;
    case NotAFile::linkToFile: {
      const std::filesystem::path target = path.string() + ".linked";
      std::ofstream(target, std::ios::binary) << linkedContents;
      std::filesystem::create_symlink(target, path);
      break;
    }
    case NotAFile::folder:
      std::filesystem::create_directory(path);
      break;
  }
}

bool returnsWithoutWaiting(std::function<void()> call, const std::filesystem::path& pipe,
                           std::chrono::seconds bound) {
  // Shared with the thread, which may outlive this function after a timeout; whatever the call
  // captures must live as long.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> returned = done->get_future();
  std::thread([call = std::move(call), done] {
    try {
      call();
    } catch (...) {  // the test sees what the call left undone
    }
    done->set_value();
  }).detach();
  if (returned.wait_for(bound) == std::future_status::ready) return true;
  // Opening the write end releases a thread stuck opening the pipe for reading, and closing it
  // gives that reader end of file. With O_NONBLOCK this open fails at once when nobody is reading.
  const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (writer >= 0) ::close(writer);
  return false;
}

}  // namespace murmel::testing
