#pragma once
// The catalogue's text, or the English one before any catalogue is loaded (headless callers).

#include <stdexcept>
#include <string>

#include "murmel/l10n/s.h"

namespace murmel::tweet {

inline std::string catalogueText(std::string (S::*message)() const, const char* english) {
  try {
    return (S::current().*message)();
  } catch (const std::logic_error&) {
    return english;
  }
}

}  // namespace murmel::tweet
