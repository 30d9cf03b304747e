#pragma once
// Small file helpers for stores that keep one file in the data folder.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace murmel::prefs {

// Test seam: called after half of the content reached the temporary file.
struct AtomicWriteHooks {
  std::function<void()> afterPartialWrite;
};

// Replaces `path` with `contents` so that any reader, even after a crash or power loss, finds either
// the old or the new content: a temporary file beside it (created with `mode`), fsync, rename over the
// target, fsync of the folder. Throws std::system_error; the old file is then untouched.
void writeFileAtomically(const std::filesystem::path& path, std::string_view contents, mode_t mode = 0600,
                         const AtomicWriteHooks* hooks = nullptr);

// The most a store file may hold: far past what the program writes, far short of what hurts to read.
inline constexpr std::size_t kMaxStoreFileBytes = 16u << 20;

// The whole file, or none when nothing has the name. Only a regular file of at most `maxBytes` is read:
// it is opened without waiting (a named pipe never blocks the caller), without following a link (one
// to /dev/zero would never end) and without taking a terminal as the controlling one, and a folder,
// pipe, device, link or longer file throws
// std::system_error, as do other failures.
[[nodiscard]] std::optional<std::string> readFileIfExists(const std::filesystem::path& path,
                                                          std::size_t maxBytes = kMaxStoreFileBytes);

// Temporary files an interrupted write left beside `path`; removed, since they were never complete.
void removeStaleTemporaries(const std::filesystem::path& path);

// Moves an unreadable file aside (same folder, ".corrupt-" and a time stamp appended) so that nothing
// is lost and a fresh file can take its place. Returns the new path, or none when the file cannot be
// moved (a folder that cannot be written): the caller goes on without it, and the file stays as it is.
[[nodiscard]] std::optional<std::filesystem::path> setAside(const std::filesystem::path& path) noexcept;

// A file made new at `path` to write: exclusively (never an existing file), never through a symbolic link
// planted under the name (another user's, in a folder others may write), mode 0600. Every file the
// program makes from outside bytes is made here. The descriptor, or -1 with errno set (EEXIST or ELOOP
// when something has the name).
[[nodiscard]] int createPrivateFile(const std::filesystem::path& path) noexcept;

// Removes group and other permissions from an existing file.
void restrictToOwner(const std::filesystem::path& path);

}  // namespace murmel::prefs
