/*
 * Moves cookies between a jar and HTTP messages. attach builds a request's cookie header from the
 * jar, and keep stores what a reply's Set-Cookie headers bring. The hooks call these two at each
 * stage: request, reply, error with a reply, and redirect hop. The jar behind jar_ is what they
 * share, so a cookie stored from one reply can go out with a later request.
 */
#include "murmel/http/cookie_manager.h"

#include <algorithm>

#include "murmel/log/logger.h"

namespace murmel::http {

namespace {

// The name=value pairs of a cookie header.
std::vector<std::pair<std::string, std::string>> splitCookieHeader(const std::string& header) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::size_t start = 0;
  while (start <= header.size()) {
    auto end = header.find(';', start);
    std::string piece = header.substr(start, end == std::string::npos ? std::string::npos : end - start);
    auto first = piece.find_first_not_of(' ');
    if (first != std::string::npos) {
      piece.erase(0, first);
      auto eq = piece.find('=');
      // Splits at the first '=', so "t=a=b" gives t and "a=b". A piece without '=' is dropped.
      if (eq != std::string::npos) pairs.emplace_back(piece.substr(0, eq), piece.substr(eq + 1));
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return pairs;
}

}  // namespace

// Keeps the cookies the request already names unless the jar has one of the same name, then
// appends the jar's. With "a=1; b=2" in the header and an a in the jar, "b=2" stays and the jar's
// a follows. Running it again on the same options therefore doesn't repeat the jar's cookies.
void CookieManager::attach(RequestOptions& options) const {
  auto cookies = jar_->loadForRequest(options.uri());
  std::string header;
  if (auto existing = options.headers.get("cookie")) {
    for (auto& [name, value] : splitCookieHeader(*existing)) {
      const std::string& pairName = name;  // clang 14 cannot capture a structured binding
      bool inJar =
          std::any_of(cookies.begin(), cookies.end(), [&](const Cookie& c) { return c.name == pairName; });
      if (inJar) continue;
      if (!header.empty()) header += "; ";
      header += name + "=" + value;
    }
  }
  std::string fromJar = cookieHeader(cookies);
  if (!fromJar.empty()) header += (header.empty() ? "" : "; ") + fromJar;
  if (header.empty()) {
    options.headers.remove("cookie");
  } else {
    options.headers.set("cookie", std::move(header));
  }
}

void CookieManager::keep(const Response& response, const std::string& url) const {
  std::vector<Cookie> cookies;
  for (const auto& header : response.headers->values("set-cookie")) {
    try {
      // The try sits inside the loop so that one bad header costs just its own cookie and the
      // others are still stored.
      cookies.push_back(Cookie::parseSetCookie(header, async::defaultClock()));
    } catch (const CookieFormatError& error) {
      // A malformed cookie is ignored, as browsers do; the reply itself stands.
      log::Logger::get("CookieManager").fine("ignoring a cookie the reply set", error.what());
    }
  }
  if (!cookies.empty()) jar_->saveFromResponse(url, cookies);
}

async::Task<RequestOptions> CookieManager::onRequest(RequestOptions options) {
  attach(options);
  co_return options;
}

async::Task<Response> CookieManager::onResponse(Response response) {
  keep(response, response.realUri);
  co_return response;
}

async::Task<std::optional<Response>> CookieManager::onError(RequestError error) {
  if (error.response()) keep(*error.response(), error.response()->realUri);
  co_return std::nullopt;
}

void CookieManager::onRedirect(const Response& hop, RequestOptions& next) {
  // Storing comes before attaching, so a cookie set by the redirect itself can already go out with
  // the next hop.
  keep(hop, hop.realUri);
  attach(next);
}

}  // namespace murmel::http
