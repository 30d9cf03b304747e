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

[[nodiscard]] std::filesystem::path getUserApplicationDocumentsDirectory(const Printer& print = printLine);

// Removes group and other permissions from `folder` and the entries directly in it (links excepted).
void restrictDataFolder(const std::filesystem::path& folder);

}  // namespace murmel
