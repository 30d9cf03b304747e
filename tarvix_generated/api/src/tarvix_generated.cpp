/*
 * Assembles the generated client: base options first, then the auth interceptors, whose credential
 * maps start empty. setBearerAuth and setApiKey fill those maps afterwards, and until then the
 * interceptors add nothing to a request.
 */
#include "tarvix/generated/api/tarvix_generated.h"

#include "tarvix/generated/auth/interceptors.h"
#include "tarvix/serializers/standard_serializers.h"

namespace tarvix {

TarvixGenerated::TarvixGenerated(const ServiceSettings& settings) : TarvixGenerated(settings, standardSerializers()) {}

TarvixGenerated::TarvixGenerated(const ServiceSettings& settings, const Serializers& serializers)
    : dio_(murmel::http::HttpClient::create({
          .baseUrl = settings.apiBase(),
          .connectTimeout = std::chrono::seconds(5),
          .receiveTimeout = std::chrono::seconds(3),
          .validateStatus = murmel::http::statusRange(200, 299),
          .followRedirects = true,
          .maxRedirects = 5,
      })),
      serializers_(&serializers) {
  // The setters find their interceptor by type in this chain, so leaving one out here turns its
  // setter into a silent no-op.
  dio_->addInterceptor(std::make_shared<OAuthInterceptor>());
  dio_->addInterceptor(std::make_shared<BasicAuthInterceptor>());
  dio_->addInterceptor(std::make_shared<BearerAuthInterceptor>());
  dio_->addInterceptor(std::make_shared<ApiKeyAuthInterceptor>());
}

void TarvixGenerated::setBearerAuth(const std::string& name, std::string token) {
  // A second call with the same name replaces the token. The name has to equal the "name" of a
  // request's descriptor, such as "BearerAuth", or the token is stored but never used.
  if (auto bearer = dio_->find<BearerAuthInterceptor>()) bearer->tokens[name] = std::move(token);
}

void TarvixGenerated::setApiKey(const std::string& name, std::string value) {
  if (auto apiKey = dio_->find<ApiKeyAuthInterceptor>()) apiKey->apiKeys[name] = std::move(value);
}

}  // namespace tarvix
