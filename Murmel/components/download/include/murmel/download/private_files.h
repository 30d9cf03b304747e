#pragma once
// Files the program makes from outside bytes (downloaded media, share pictures) in the user's own
// folders. A folder shared with others (/tmp) lets another user plant a link under the name a file is
// about to get and have the program overwrite any file of the user's: files here are created
// exclusively, never through a link, in a folder of the user's own that only the user may enter.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace murmel {

struct PrivateFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Makes `folder` when it is missing (mode 0700, parents as needed). Throws PrivateFileError when it is a
// symbolic link, not a folder, or another user's.
void ensurePrivateFolder(const std::filesystem::path& folder);

// A file created new in `folder` (see ensurePrivateFolder) under `name` (a plain, safe name), or under
// "stem (2).ext" and so on when the name is taken: never an existing file, never through a link. Mode
// 0600. The caller owns `fd`.
struct NewFile {
  int fd = -1;
  std::filesystem::path path;
};
[[nodiscard]] NewFile createNewFile(const std::filesystem::path& folder, const std::string& name);

// createNewFile, then `bytes` written and synced; the path it got. A failed write removes the file.
std::filesystem::path writeNewFile(const std::filesystem::path& folder, const std::string& name, std::string_view bytes);

// Saves a copy of `from` as `to`, a place the user chose in the save dialog (which asked before replacing
// a file): the bytes go into a new file beside `to` (created exclusively, never through a link, 0600),
// which then takes the name `to`. So `to` ends up the whole copy or stays as it was, and a failed save
// leaves nothing behind. A copy of a video takes a while: run it on a worker. Throws PrivateFileError.
void saveCopy(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves `from` to `to` unless `to` exists (no file of the user's is replaced). Throws PrivateFileError.
void renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace murmel
