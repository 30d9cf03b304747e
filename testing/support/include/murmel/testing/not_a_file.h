#pragma once
// What can stand at the name of a file the program reads without being a file it wrote: a named pipe
// (opening it waits for a writer), a link to /dev/zero (which never ends), a link to another file, a
// folder. Readers of outside files refuse each at once, without waiting on it or reading it to its end.
//
//   for (NotAFile kind : kNotAFile) {
//     plantNotAFile(kind, file);
//     EXPECT_TRUE(returnsWithoutWaiting([&] { result = read(file); }, file)) << nameOf(kind);
//   }

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>

namespace murmel::testing {

enum class NotAFile { pipe, linkToZeros, linkToFile, folder };
inline constexpr std::array kNotAFile = {NotAFile::pipe, NotAFile::linkToZeros, NotAFile::linkToFile,
                                         NotAFile::folder};

[[nodiscard]] std::string_view nameOf(NotAFile kind);

// Puts `kind` at `path` (whatever had the name is removed first); a link to a file names a file beside
// `path` that holds `linkedContents`.
void plantNotAFile(NotAFile kind, const std::filesystem::path& path, std::string_view linkedContents = "{}");

// Runs `call` on a thread of its own and tells whether it returned within `bound`. A call still running
// then is taken to wait on the pipe at `pipe`: a writer opens and closes it so that the call ends; the
// call's captures must outlive it (it is not waited for).
[[nodiscard]] bool returnsWithoutWaiting(std::function<void()> call, const std::filesystem::path& pipe,
                                         std::chrono::seconds bound = std::chrono::seconds(10));

}  // namespace murmel::testing
