#pragma once
// The data folder ".murmel" in the user's home folder (HOME, else USERPROFILE), created when missing
// (its parent must exist). Each call prints one line saying whether the folder was there or was made.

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

}  // namespace murmel
