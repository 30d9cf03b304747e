/*
 * Sends requests over one libsoup session that the client owns, and follows redirects itself. get
 * and post compose the options and hand them to fetch; run takes them through the request
 * interceptors, send and the response interceptors. A failure in any of these lands in the error
 * pass at the end of run, which either yields a reply or throws the final error.
 */
#include "murmel/http/client.h"

#include <libsoup/soup.h>

#include "murmel/ascii/ascii.h"
#include "murmel/http/url.h"
#include "transport.h"

namespace murmel::http {

namespace {

bool isRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The request that follows a redirect reply, or nothing when the reply is not one to follow: GET and HEAD
// follow every redirect status; POST follows only 303, as a GET.
std::optional<RequestOptions> redirectTarget(const transport::RawReply& reply, const RequestOptions& hop,
                                             std::string& location) {
  if (!isRedirectStatus(reply.status)) return std::nullopt;
  bool readOnly = hop.method == "GET" || hop.method == "HEAD";
  // A POST answered with 303 goes on as a GET; answered with 302 it yields nothing, and send
  // treats the 302 as the final reply.
  if (!readOnly && !(reply.status == 303 && hop.method == "POST")) return std::nullopt;
  auto header = reply.headers.get("location");
  if (!header) return std::nullopt;
  auto target = resolveUrl(hop.uri(), *header);
  if (!target) return std::nullopt;
  location = *target;

  RequestOptions next = hop;
  // The target is absolute and carries its own query, so the old base URL and parameters must go,
  // or uri() would append those parameters to the new address.
  next.baseUrl.clear();
  next.path = *target;
  next.queryParameters.clear();
  if (!readOnly) {
    next.method = "GET";
    next.body = Body();
    next.headers.remove("content-type");
    next.headers.remove("content-length");
  }
  auto from = Url::parse(hop.uri());
  auto to = Url::parse(*target);
  // An address that cannot be parsed counts as another origin, so the credentials are dropped in
  // doubt.
  if (!from || !to || !from->sameOrigin(*to)) {
    // Credentials stay with the origin they were meant for.
    std::vector<std::string> credentials;
    // Names are collected first because removing a header while iterating would disturb the loop.
    for (const auto& [name, value] : next.headers) {
      if (isCredentialHeader(name)) credentials.push_back(name);
    }
    for (const auto& name : credentials) next.headers.remove(name);
  }
  return next;
}

}  // namespace

// Decides which headers redirectTarget drops when the origin changes. The name is lower-cased,
// then compared whole and by parts, so "X-Csrf-Token" matches through "token". The parts match
// anywhere in a name: "X-Author" counts too, through "auth".
bool isCredentialHeader(std::string_view name) {
  static constexpr std::string_view kExact[] = {"authorization", "proxy-authorization", "cookie", "cookie2",
                                                "x-twitter-auth-type"};
  static constexpr std::string_view kParts[] = {"token", "auth", "csrf", "session", "secret", "cookie", "api-key",
                                                "apikey", "password"};
  const std::string lower = ascii::toLower(name);
  for (auto exact : kExact) {
    if (lower == exact) return true;
  }
  for (auto part : kParts) {
    if (lower.find(part) != std::string::npos) return true;
  }
  return false;
}

std::shared_ptr<HttpClient> HttpClient::create(BaseOptions options) {
  // fetch calls shared_from_this, which works only on an object owned by a shared_ptr.
  return std::shared_ptr<HttpClient>(new HttpClient(std::move(options)));
}

HttpClient::HttpClient(BaseOptions options) : options_(std::move(options)), session_(transport::newSession()) {}

HttpClient::~HttpClient() {
  if (session_) {
    // Ends what is still pending on the session before the client gives up its reference.
    soup_session_abort(session_);
    g_object_unref(session_);
  }
}

void HttpClient::addInterceptor(std::shared_ptr<Interceptor> interceptor) {
  interceptors_.push_back(std::move(interceptor));
}

RequestOptions HttpClient::prepare(std::string path, const Options& options) const {
  return compose(options_, std::move(path), options);
}

async::Task<Response> HttpClient::get(std::string path, Options options, QueryParameters query,
                                      std::shared_ptr<CancelToken> cancelToken) {
  // Overrides any method the caller put in the options.
  options.method = "GET";
  RequestOptions request = prepare(std::move(path), options);
  request.queryParameters = std::move(query);
  request.cancelToken = std::move(cancelToken);
  return fetch(std::move(request));
}

async::Task<Response> HttpClient::post(std::string path, Body body, Options options, QueryParameters query,
                                       std::shared_ptr<CancelToken> cancelToken) {
  options.method = "POST";
  RequestOptions request = prepare(std::move(path), options);
  request.queryParameters = std::move(query);
  request.body = std::move(body);
  request.cancelToken = std::move(cancelToken);
  return fetch(std::move(request));
}

async::Task<Response> HttpClient::fetch(RequestOptions options) {
  // Tasks start when awaited: the client is held from now on, not from then.
  return run(shared_from_this(), std::move(options));
}

// `self` lives in the coroutine frame and keeps the client, and with it the session, alive until
// the request ends.
async::Task<Response> HttpClient::run(std::shared_ptr<HttpClient> self, RequestOptions options) {
  // Interceptors added while this request is under way do not join it.
  auto chain = self->interceptors_;
  // Kept in a variable because co_await is not allowed inside a catch handler, and the error steps
  // must be awaited.
  std::exception_ptr failure;
  std::shared_ptr<const Response> replied;
  try {
    for (const auto& interceptor : chain) {
      // The interceptor gets a copy, so if it throws, `options` still holds the last good set for
      // the error.
      RequestOptions next = co_await interceptor->onRequest(options);
      options = std::move(next);
    }
    Response response = co_await self->send(options, chain);
    // Copied before the response steps take the reply over: if one of them throws, the error can
    // still carry the reply as it arrived.
    replied = std::make_shared<const Response>(response);
    for (const auto& interceptor : chain) {
      Response next = co_await interceptor->onResponse(std::move(response));
      response = std::move(next);
    }
    co_return response;
  } catch (...) {
    failure = std::current_exception();
  }

  RequestError error = asRequestError(failure, options, replied);
  for (const auto& interceptor : chain) {
    std::optional<Response> resolved;
    std::exception_ptr replaced;
    try {
      resolved = co_await interceptor->onError(error);
    } catch (...) {
      replaced = std::current_exception();
    }
    if (replaced) {
      // A step that throws replaces the error, and the remaining steps see the new one; the reply
      // of the old error is passed along.
      error = asRequestError(replaced, options, error.response());
      continue;
    }
    // This reply goes straight to the caller, without passing the onResponse steps.
    if (resolved) co_return std::move(*resolved);
  }
  throw error;
}

// Each turn of the loop sends one hop. `hop` changes with every redirect while `options` stays as
// given, so the final reply reports the original request in requestOptions and the last address in
// realUri.
async::Task<Response> HttpClient::send(RequestOptions options, std::vector<std::shared_ptr<Interceptor>> chain) {
  RequestOptions hop = options;
  std::vector<RedirectRecord> redirects;
  for (;;) {
    transport::RawReply raw = co_await transport::send(session_, hop, clock());
    Response response;
    response.statusCode = raw.status;
    response.statusMessage = raw.reason;
    response.headers = std::make_shared<const Headers>(raw.headers);
    response.body = std::move(raw.body);
    response.requestOptions = options;
    response.redirects = redirects;
    response.isRedirect = !redirects.empty();
    response.realUri = hop.uri();

    std::string location;
    if (hop.followRedirects) {
      if (auto next = redirectTarget(raw, hop, location)) {
        // Checked before the new hop is recorded: with a limit of 5, five redirects are followed
        // and the sixth throws, carrying that redirect reply. With a limit of 0 the first one
        // throws.
        if (static_cast<int>(redirects.size()) >= hop.maxRedirects) {
          throw RequestError(ErrorKind::unknown, options,
                             "redirect limit exceeded (" + std::to_string(hop.maxRedirects) + ")",
                             std::make_shared<const Response>(std::move(response)));
        }
        redirects.push_back(RedirectRecord{raw.status, next->method, location});
        // Runs after redirectTarget has removed the credentials, so headers an interceptor sets
        // here for the new address stay in place.
        for (const auto& interceptor : chain) interceptor->onRedirect(response, *next);
        hop = std::move(*next);
        continue;
      }
    }

    // Redirects that were not followed are judged here too: a 302 fails under a 200 to 299 rule
    // and passes under 200 to 399. Status 0 fails whatever the rule says, and with no rule at all
    // every other status passes.
    const ValidateStatus& check = options.validateStatus ? options.validateStatus : options_.validateStatus;
    if (response.statusCode == 0 || (check && !check(response.statusCode))) {
      // Built before the response is moved into the error below, since it reads the status and
      // address from it.
      std::string text = "status " + std::to_string(response.statusCode) +
                         (response.statusMessage.empty() ? "" : " " + response.statusMessage) + " for " +
                         options.method + " " + withoutQuery(response.realUri);
      throw RequestError(ErrorKind::status, options, std::move(text),
                         std::make_shared<const Response>(std::move(response)));
    }
    co_return response;
  }
}

}  // namespace murmel::http
