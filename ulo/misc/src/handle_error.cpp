/*
 * Passes the dropped error on to the async library's own logging of ignored errors.
 */
#include "ulo/misc/handle_error.h"

namespace ulo {

void logErrorHandler(std::exception_ptr error, const std::string& /*stackTrace*/) noexcept {
  murmel::async::logIgnoredError(error);
}

}  // namespace ulo
