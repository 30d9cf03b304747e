#pragma once
// The interceptor that sends a jar's cookies and keeps the cookies that replies set. It puts the cookies
// that match the request's URL into its "cookie" header (pairs the caller put there already stay, unless
// the jar has a cookie of the same name), and saves every Set-Cookie of a reply, a failed one and each
// redirect hop included. Interceptors after it see the cookie header that will be sent.

#include <memory>

#include "murmel/http/cookie_jar.h"
#include "murmel/http/interceptor.h"

namespace murmel::http {

class CookieManager : public Interceptor {
 public:
  explicit CookieManager(std::shared_ptr<CookieJar> jar) : jar_(std::move(jar)) {}

  [[nodiscard]] const std::shared_ptr<CookieJar>& jar() const noexcept { return jar_; }

  async::Task<RequestOptions> onRequest(RequestOptions options) override;
  async::Task<Response> onResponse(Response response) override;
  async::Task<std::optional<Response>> onError(RequestError error) override;
  void onRedirect(const Response& hop, RequestOptions& next) override;

 private:
  void attach(RequestOptions& options) const;
  void keep(const Response& response, const std::string& url) const;

  std::shared_ptr<CookieJar> jar_;
};

}  // namespace murmel::http
