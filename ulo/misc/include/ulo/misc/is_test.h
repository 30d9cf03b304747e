#pragma once
// isTest: true when the process runs under the test runner, i.e. the environment variable MURMEL_TEST is
// set (to anything). Read once, at the first call. Timeline notifiers skip their initial load then.

namespace ulo {

inline constexpr const char* kTestEnvironmentVariable = "MURMEL_TEST";

[[nodiscard]] bool isTest();

}  // namespace ulo
