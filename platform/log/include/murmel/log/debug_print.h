#pragma once
// The program's own console lines for its developer: each line as given, on standard output, flushed at
// once, whether or not a log sink is attached (MURMEL_LOG). They never carry credentials.

#include <string_view>

namespace murmel::log {

void debugPrint(std::string_view line);

}  // namespace murmel::log
