#pragma once
// The generated client: its own session HTTP client (base URL the web host followed by "/i/api",
// 5 s / 3 s time-outs until the wrapper sets its own, redirects followed up to 5, statuses 200 to 299) with
// the four auth interceptors, and the process-wide model registry. API groups are made over both.

#include <memory>
#include <string>

#include "murmel/http/client.h"
#include "tarvix/generated/api/service_settings.h"
#include "tarvix/runtime/serializers.h"

namespace tarvix {

class TarvixGenerated {
 public:
  // `serializers` must outlive the client (the standard registry lives for the whole process).
  explicit TarvixGenerated(const ServiceSettings& settings = ServiceSettings::fromEnvironment());
  TarvixGenerated(const ServiceSettings& settings, const Serializers& serializers);

  [[nodiscard]] const std::shared_ptr<murmel::http::HttpClient>& dio() const noexcept { return dio_; }
  [[nodiscard]] const Serializers& serializers() const noexcept { return *serializers_; }

  // Stores `token` under `name` in the first BearerAuthInterceptor of the chain (none: nothing happens).
  void setBearerAuth(const std::string& name, std::string token);
  // Stores `value` under `name` in the first ApiKeyAuthInterceptor of the chain (none: nothing happens).
  void setApiKey(const std::string& name, std::string value);

 private:
  std::shared_ptr<murmel::http::HttpClient> dio_;
  const Serializers* serializers_;
};

}  // namespace tarvix
