#pragma once
// The HTTP client: base options, an ordered interceptor chain, and libsoup underneath on the GLib main
// context of the thread that made it (the UI thread). Always held by a shared_ptr: requests in flight keep
// their client alive.
//
//   auto client = http::HttpClient::create({.baseUrl = "https://example.org/api"});
//   client->addInterceptor(std::make_shared<http::RequestLogger>());
//   http::QueryParameters page{{"page", "2"}};
//   http::Response reply = co_await client->get("/items", http::Options(), std::move(page));
//
// Redirects are followed by the client itself (up to maxRedirects), so interceptors see each hop; a
// redirect to another origin carries no credential header along (see isCredentialHeader).
// Time-outs run on the injectable clock (async::defaultClock() unless setClock is called).

#include <memory>
#include <string_view>
#include <vector>

#include "murmel/async/clock.h"
#include "murmel/async/task.h"
#include "murmel/http/error.h"
#include "murmel/http/interceptor.h"
#include "murmel/http/options.h"
#include "murmel/http/response.h"

typedef struct _SoupSession SoupSession;

namespace murmel::http {

// Whether a request header carries a credential: authorization, cookies, the csrf and guest tokens, and
// any header whose name speaks of a token, auth, session, secret, key or password.
[[nodiscard]] bool isCredentialHeader(std::string_view name);

class HttpClient : public std::enable_shared_from_this<HttpClient> {
 public:
  [[nodiscard]] static std::shared_ptr<HttpClient> create(BaseOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  [[nodiscard]] BaseOptions& options() noexcept { return options_; }
  [[nodiscard]] const BaseOptions& options() const noexcept { return options_; }

  [[nodiscard]] const std::vector<std::shared_ptr<Interceptor>>& interceptors() const noexcept { return interceptors_; }
  void addInterceptor(std::shared_ptr<Interceptor> interceptor);
  // The first interceptor of type T, or null.
  template <typename T>
  [[nodiscard]] std::shared_ptr<T> find() const {
    for (const auto& interceptor : interceptors_) {
      if (auto typed = std::dynamic_pointer_cast<T>(interceptor)) return typed;
    }
    return nullptr;
  }

  // The clock for time-outs and elapsed times; null: the default clock. It must outlive the client.
  void setClock(async::Clock* clock) noexcept { clock_ = clock; }
  [[nodiscard]] async::Clock& clock() const noexcept { return clock_ ? *clock_ : async::defaultClock(); }

  // Runs `options` through the chain and sends it. Fails with RequestError.
  [[nodiscard]] async::Task<Response> fetch(RequestOptions options);

  [[nodiscard]] RequestOptions prepare(std::string path, const Options& options = {}) const;
  [[nodiscard]] async::Task<Response> get(std::string path, Options options = {}, QueryParameters query = {},
                                          std::shared_ptr<CancelToken> cancelToken = nullptr);
  [[nodiscard]] async::Task<Response> post(std::string path, Body body, Options options = {},
                                           QueryParameters query = {},
                                           std::shared_ptr<CancelToken> cancelToken = nullptr);

 private:
  explicit HttpClient(BaseOptions options);
  static async::Task<Response> run(std::shared_ptr<HttpClient> self, RequestOptions options);
  // Sends and follows redirects; `self` is kept alive by run().
  async::Task<Response> send(RequestOptions options, std::vector<std::shared_ptr<Interceptor>> chain);

  BaseOptions options_;
  std::vector<std::shared_ptr<Interceptor>> interceptors_;
  async::Clock* clock_ = nullptr;
  SoupSession* session_ = nullptr;
};

}  // namespace murmel::http
