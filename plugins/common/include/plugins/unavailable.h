#pragma once
// Thrown by a plug-in whose facility this build or this system does not offer. Such a plug-in also
// answers available() with false, so callers can check first instead of catching.

#include <stdexcept>
#include <string>

namespace plugins {

class UnavailableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace plugins
