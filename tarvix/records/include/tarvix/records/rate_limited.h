#pragma once
// RateLimitedError: the service answered a timeline request with a notice that the account's rate limit
// is reached (a page of cursors and one message prompt) in place of its tweets. The request failed as a
// 429 would have; the notice's own words travel beside the error's text (which, as every request
// error's, quotes nothing of the reply).
//
//   catch (const tarvix::RateLimitedError& e) { show("rate limit reached\n" + e.serviceText()); }

#include <memory>
#include <string>

#include "murmel/http/error.h"

namespace tarvix {

class RateLimitedError : public murmel::http::RequestError {
 public:
  RateLimitedError(std::shared_ptr<const murmel::http::Response> reply, std::string serviceText);

  // The notice as the service worded it.
  [[nodiscard]] const std::string& serviceText() const noexcept { return serviceText_; }

 private:
  std::string serviceText_;
};

}  // namespace tarvix
