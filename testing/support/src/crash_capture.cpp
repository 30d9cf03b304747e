/*
 * Puts its own hook in place of the crash-report hook and restores the previous one when
 * destroyed, so nested captures must end in reverse order. The mutex lets errors arrive on one
 * thread while another reads them.
 */
#include "murmel/testing/crash_capture.h"

namespace murmel::testing {

CrashCapture::CrashCapture() {
  previous_ = async::setCrashReportHook([this](std::exception_ptr error, const std::string&) {
    std::lock_guard lock(mutex_);
    errors_.push_back(std::move(error));
  });
}

CrashCapture::~CrashCapture() { async::setCrashReportHook(std::move(previous_)); }

std::vector<std::exception_ptr> CrashCapture::errors() const {
  std::lock_guard lock(mutex_);
  return errors_;
}

std::vector<std::string> CrashCapture::messages() const {
  std::vector<std::string> out;
  // errors() hands back a copy, so the lock is not held while the texts are made.
  for (const auto& error : errors()) out.push_back(async::describe(error));
  return out;
}

std::size_t CrashCapture::count() const {
  std::lock_guard lock(mutex_);
  return errors_.size();
}

void CrashCapture::clear() {
  std::lock_guard lock(mutex_);
  errors_.clear();
}

}  // namespace murmel::testing
