/*
 * Signs a user in with the cookies of an existing web session and builds the HTTP client that
 * sends the session's API requests. Tarvix::getClient2 parses the cookie string, clientFromCookies
 * fills a cookie jar from the web root and puts the user's ct0 and auth_token over it, and
 * getTarvixClient wires that jar, the credentials and the operation table into a TarvixClient. The
 * order matters: the bootstrap leaves a random ct0 in the jar, which the user's own must replace
 * afterwards. The TarvixClient then hands out API wrappers that work on one shared generated
 * client.
 */
#include "tarvix/client/tarvix.h"

#include <boost/json/parse.hpp>

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "murmel/http/cookie_manager.h"
#include "murmel/http/request_logger.h"
#include "murmel/log/debug_print.h"
#include "murmel/log/logger.h"
#include "tarvix/client/header_auth.h"

namespace tarvix {

namespace http = murmel::http;
namespace async = murmel::async;

namespace {

murmel::log::Logger& logger() { return murmel::log::Logger::get("Tarvix"); }

// Parameters are taken by value so that the coroutine frame owns them across each co_await.
async::Task<std::shared_ptr<http::CookieJar>> bootstrapJar(std::shared_ptr<http::HttpClient> bootstrap,
                                                          ServiceSettings settings) {
  auto jar = std::make_shared<http::CookieJar>();
  const std::string base = settings.webRoot();

  http::Options first;
  first.headers.set("User-Agent", settings.userAgent);
  // The redirect itself is the answer wanted here, so a 302 passes both this and the status check
  // below. A 404 fails the check and ends the bootstrap before the second fetch.
  first.followRedirects = false;
  first.validateStatus = [](int status) { return status < 400; };
  (void)co_await bootstrap->get(base, first);

  // Saved before the scrape so that ct0 is among the known names and the page's own ct0 is passed
  // over.
  jar->saveFromResponse(base, {Tarvix::sessionCookie("ct0", Tarvix::randomCt0(), settings)});

  http::Options second;
  second.headers.set("User-Agent", settings.userAgent);
  // No status or redirect override this time. Cookies set by the first reply come back through the
  // bootstrap client's own jar, not through the jar built here.
  http::Response page = co_await bootstrap->get(base, second);

  std::vector<std::string> known;
  for (const auto& cookie : jar->loadForRequest(base)) known.push_back(cookie.name);
  // Only the scrape is guarded. If it throws, nothing of the page is saved and the jar goes back
  // holding just the random ct0; a failed fetch above still leaves the coroutine as an exception.
  try {
    jar->saveFromResponse(base, scrapeCookieScript(page.body, known));
  } catch (const std::exception& error) {
    logger().warning("getCookie by html  error !!!!!!!!!!!!!!!!!!!!!!!!", error.what());
    murmel::log::debugPrint("getCookie by html  error !!!!!!!!!!!!!!!!!!!!!!!!");
    murmel::log::debugPrint(error.what());
  }
  co_return jar;
}

async::Task<TarvixClient> clientFromCookies(Tarvix factory, ServiceSettings settings, std::string placeholder,
                                            std::string authToken, std::string ct0) {
  std::shared_ptr<http::CookieJar> jar;
  std::exception_ptr failure;
  try {
    jar = co_await factory.getCookieJar();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The session still works without the page's cookies: go on with the user's own two.
    logger().warning("preparing the cookie jar failed", async::describe(failure));
    murmel::log::debugPrint(async::describe(failure));
    // The failed await left jar null, and the save below dereferences it.
    jar = std::make_shared<http::CookieJar>();
  }
  // Runs after the bootstrap so that the user's ct0 replaces the random one of the same name and
  // domain. It stands outside the try: a malformed value such as a"b fails the sign-in instead of
  // being logged and passed over.
  jar->saveFromResponse(settings.webRoot(), {Tarvix::sessionCookie("ct0", std::move(ct0), settings),
                                             Tarvix::sessionCookie("auth_token", std::move(authToken), settings)});
  co_return factory.getTarvixClient(placeholder, {std::make_shared<http::CookieManager>(jar)});
}

}  // namespace

TarvixClient::TarvixClient(std::shared_ptr<TarvixGenerated> generated, std::shared_ptr<const OperationTable> placeholder,
                           ServiceSettings settings)
    : generated_(std::move(generated)), placeholder_(std::move(placeholder)), settings_(std::move(settings)) {}

InitialStateApi TarvixClient::getInitialStateApi() const {
  return InitialStateApi(generated_->dio(), generated_->serializers(), settings_.home());
}

// Each call makes a new wrapper; those given placeholder_ share the one operation table.
api::TweetApiUtils TarvixClient::getTweetApi() const { return {TweetApi(*generated_), placeholder_}; }
api::PostApiUtils TarvixClient::getPostApi() const { return {PostApi(*generated_), placeholder_}; }
api::UserApiUtils TarvixClient::getUserApi() const { return {UserApi(*generated_), placeholder_}; }
api::UserListApiUtils TarvixClient::getUserListApi() const { return {UserListApi(*generated_), placeholder_}; }
api::SpaceApiUtils TarvixClient::getSpaceApi() const { return {SpaceApi(*generated_), placeholder_}; }
api::V11GetApiUtils TarvixClient::getV11GetApi() const { return api::V11GetApiUtils(V11GetApi(*generated_)); }
api::V11PostApiUtils TarvixClient::getV11PostApi() const { return api::V11PostApiUtils(V11PostApi(*generated_)); }
api::V20GetApiUtils TarvixClient::getV20GetApi() const { return api::V20GetApiUtils(V20GetApi(*generated_)); }
api::FleetsGetApiUtils TarvixClient::getV1FleetsGetApi() const {
  return api::FleetsGetApiUtils(FleetsGetApi(*generated_));
}
api::MediaApiUtils TarvixClient::getMediaApi() const {
  return api::MediaApiUtils(PostApiExtends(generated_->dio(), generated_->serializers(), settings_.uploadOrigin(),
                                           settings_.webOrigin()));
}

// Gives only the size of the table, for example "TarvixClient {operations=3}", so no cookie or
// token gets into the text. A null table counts as 0.
std::string TarvixClient::toString() const {
  return "TarvixClient {operations=" + std::to_string(placeholder_ ? placeholder_->size() : 0) + "}";
}

Tarvix::Tarvix(std::shared_ptr<http::HttpClient> bootstrap, ServiceSettings settings)
    : bootstrap_(std::move(bootstrap)), settings_(std::move(settings)) {}

async::Task<TarvixClient> Tarvix::getClient2(std::shared_ptr<http::HttpClient> bootstrap, std::string cookie,
                                             std::string placeholder, ServiceSettings settings) {
  auto pairs = parseCookieString(cookie);
  auto authToken = pairs.find("auth_token");
  auto ct0 = pairs.find("ct0");
  // Both checks come before the factory exists, so an incomplete cookie string costs no request.
  // With both missing, the exception names auth_token.
  if (authToken == pairs.end()) throw MissingSessionCookie("auth_token");
  if (ct0 == pairs.end()) throw MissingSessionCookie("ct0");
  Tarvix factory(std::move(bootstrap), settings);
  co_return co_await factory.getClientFromCookies(std::move(placeholder), authToken->second, ct0->second);
}

async::Task<TarvixClient> Tarvix::getClientFromCookies(std::string placeholder, std::string authToken,
                                                       std::string ct0) const {
  // Copies the factory into the coroutine, so the returned task does not need this object to stay
  // alive.
  return clientFromCookies(*this, settings_, std::move(placeholder), std::move(authToken), std::move(ct0));
}

http::Cookie Tarvix::sessionCookie(std::string name, std::string value, const ServiceSettings& settings) {
  http::Cookie cookie(std::move(name), std::move(value));
  // The same domain as the service uses for its own ct0 lets a renewed cookie replace this one
  // rather than sit beside it.
  cookie.domain = settings.cookieDomain;
  // The session's credentials never travel in the clear, whatever sends them.
  cookie.secure = true;
  return cookie;
}

async::Task<std::shared_ptr<http::CookieJar>> Tarvix::getCookieJar() const { return bootstrapJar(bootstrap_, settings_); }

TarvixClient Tarvix::getTarvixClient(std::string_view placeholder,
                                     std::vector<std::shared_ptr<http::Interceptor>> interceptors) const {
  auto generated = std::make_shared<TarvixGenerated>(settings_);
  const auto& dio = generated->dio();
  // The caller's interceptors go in first: HeaderAuth derives its headers from the cookie header,
  // which the cookie manager has to have set by then.
  for (auto& interceptor : interceptors) dio->addInterceptor(std::move(interceptor));
  dio->addInterceptor(std::make_shared<HeaderAuth>());
  dio->addInterceptor(std::make_shared<http::RequestLogger>("TarvixClient"));
  dio->options().connectTimeout = std::chrono::seconds(20);
  dio->options().receiveTimeout = std::chrono::seconds(20);
  // Credentials are registered under scheme names, not as default headers, so a request that names
  // no scheme, such as the one for the home page, goes out without them.
  generated->setApiKey("UserAgent", settings_.userAgent);
  generated->setBearerAuth("BearerAuth", settings_.bearerToken);
  generated->setApiKey("ClientLanguage", kClientLanguage);
  generated->setApiKey("ActiveUser", "yes");
  return TarvixClient(std::move(generated), getPlaceholder(placeholder), settings_);
}

// Malformed JSON throws the parser's own error, valid JSON of another kind std::invalid_argument;
// "{}" gives an empty table.
std::shared_ptr<const OperationTable> Tarvix::getPlaceholder(std::string_view text) {
  boost::json::value value = boost::json::parse(text);
  if (!value.is_object()) throw std::invalid_argument("the operation table is not a JSON object");
  return std::make_shared<const OperationTable>(std::move(value.as_object()));
}

void Tarvix::systemRandomBytes(std::span<unsigned char> out) {
  std::size_t filled = 0;
  // getrandom may deliver fewer bytes than asked for. If 40 of 64 arrive, the next call asks for
  // 24 at offset 40. An empty span makes no call.
  while (filled < out.size()) {
    const ssize_t n = ::getrandom(out.data() + filled, out.size() - filled, 0);
    if (n < 0) {
      // A signal interrupted the call before it wrote anything, so the same range is asked for
      // again.
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    filled += static_cast<std::size_t>(n);
  }
}

std::string Tarvix::randomCt0(const RandomBytes& random) {
  static_assert(kCharset.size() == 16, "each byte gives two digits");
  std::array<unsigned char, 16> bytes{};
  random(bytes);
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    // High half first: 0x1f becomes "1" and then "f". Both indexes stay within 0 to 15, which the
    // assertion on the charset's size covers.
    out.push_back(kCharset[b >> 4]);
    out.push_back(kCharset[b & 0x0f]);
  }
  return out;
}

}  // namespace tarvix
