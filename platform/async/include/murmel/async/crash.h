#pragma once
// The crash-report hook: every error that nothing else caught ends here (an escaped coroutine error, a
// failing worker job, an exception out of a main-loop callback). The process survives; the default hook
// writes the error to the "crash" logger at level severe.

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace murmel::async {

using CrashHook = std::function<void(std::exception_ptr error, const std::string& stackTrace)>;

// Replaces the hook; an empty function restores the default. Returns the previous hook.
CrashHook setCrashReportHook(CrashHook hook);

// Hands an uncaught error to the hook. Never throws.
void reportUncaught(std::exception_ptr error, std::string_view stackTrace = {}) noexcept;

// The text of an error for log lines: what() of a std::exception, else "unknown error".
[[nodiscard]] std::string describe(const std::exception_ptr& error);

}  // namespace murmel::async
