#pragma once
// Replaces the crash-report hook while it lives and keeps what reaches it.
//
//   testing::CrashCapture crashes;
//   ... code that lets an error escape ...
//   EXPECT_EQ(crashes.messages(), std::vector<std::string>{"boom"});

#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "murmel/async/crash.h"

namespace murmel::testing {

class CrashCapture {
 public:
  CrashCapture();
  ~CrashCapture();
  CrashCapture(const CrashCapture&) = delete;
  CrashCapture& operator=(const CrashCapture&) = delete;

  [[nodiscard]] std::vector<std::exception_ptr> errors() const;
  // The text of each error (async::describe), in arrival order.
  [[nodiscard]] std::vector<std::string> messages() const;
  [[nodiscard]] std::size_t count() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::exception_ptr> errors_;
  async::CrashHook previous_;
};

}  // namespace murmel::testing
