#pragma once
// The data folder ".murmel" in the user's home folder (HOME, else USERPROFILE), created when missing
// (its parent must exist). Each call prints one line saying whether the folder was there or was made.
// It holds the accounts and the offline tweets, so only the user may read it: it is made with mode 0700,
// and an existing one is tightened at start (group and other lose every right on the folder and on what
// lies directly in it; the files this program makes are 0600 from the start).

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace murmel {

// Where start-up writes its console lines; standard output unless a test listens.
using Printer = std::function<void(const std::string& line)>;
void printLine(const std::string& line);

// The folder cannot be had: no home folder is named, or it cannot be created.
class DataFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Another process runs on the same data folder.
class DataFolderInUse : public DataFolderError {
 public:
  using DataFolderError::DataFolderError;
};

// The file in the data folder whose lock marks the folder as taken.
inline constexpr const char* kDataFolderLockName = "instance.lock";

// Moves what has the name `path` in the data folder aside, as a damaged store is (see prefs::setAside),
// when it is not `what` ("a file", "a folder") of ours, so that the start goes on; logged. Left as it is
// when it cannot be moved.
void setAsideFromDataFolder(const std::filesystem::path& path, const char* what);

// Takes the data folder for this process until it ends: two processes on one folder would each write
// whole files (the preferences, the secrets) over the other's changes. The system lets the lock go when
// the process ends, however it ends. Taking it again in the same process does nothing. Throws
// DataFolderInUse when another process holds it, DataFolderError when its lock file cannot be opened.
// What is not a file of ours under the lock file's name (a link, a folder, a pipe) is set aside first.
void lockDataFolder(const std::filesystem::path& folder);

[[nodiscard]] std::filesystem::path getUserApplicationDocumentsDirectory(const Printer& print = printLine);

// Removes group and other permissions from `folder` and the entries directly in it (links excepted).
void restrictDataFolder(const std::filesystem::path& folder);

}  // namespace murmel
