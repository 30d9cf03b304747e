#pragma once
// Where the data folder lies; start-up makes it (murmel/startup/data_folder.h), the picture cache keeps
// its files in it.

#include <filesystem>

namespace murmel {

// The data folder ".murmel" in the home folder (HOME, else USERPROFILE); empty when neither names one.
[[nodiscard]] std::filesystem::path dataFolderPath();

}  // namespace murmel
