#include "murmel/startup/data_folder.h"

#include <cstdlib>
#include <iostream>
#include <system_error>

namespace murmel {

void printLine(const std::string& line) { std::cout << line << std::endl; }

std::filesystem::path getUserApplicationDocumentsDirectory(const Printer& print) {
  const char* home = std::getenv("HOME");
  if (home == nullptr) home = std::getenv("USERPROFILE");
  const std::string base = home != nullptr ? home : "";
  if (base.empty()) {
    // Without a home folder there is no place for the data: better a clear stop than a folder made in
    // whatever the current folder happens to be.
    throw DataFolderError("neither HOME nor USERPROFILE names a home folder, so the data folder .murmel has no place");
  }
  const std::filesystem::path folder = base + "/.murmel";
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) {
    print("隐藏目录已存在：" + folder.string());
    return folder;
  }
  if (!std::filesystem::create_directory(folder, error) || error) {
    throw DataFolderError("cannot create the data folder " + folder.string() + ": " +
                          (error ? error.message() : std::string("a file of that name is in the way")));
  }
  print("隐藏目录已创建：" + folder.string());
  return folder;
}

}  // namespace murmel
