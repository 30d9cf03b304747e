/*
 * Keeps the lookup in a function-local static, whose initialisation C++ makes thread-safe.
 */
#include "ulo/misc/is_test.h"

#include <cstdlib>

namespace ulo {

bool isTest() {
  static const bool value = std::getenv(kTestEnvironmentVariable) != nullptr;
  return value;
}

}  // namespace ulo
