/*
 * Answers HTTP requests on a loopback libsoup server from replies that a test has scripted. A
 * request enters through Impl::handle(), which records it, lets pick() choose a reply and then
 * either parks the message or hands it to answer(). The Reply factories only set fields, often by
 * building on one another; answer() gives those fields their effect, looking at a cut first, then
 * at byte ranges, then sending an ordinary response. The public methods change the same Impl that
 * the server callback reads, with no lock, so both must run on one thread. Messages and
 * connections that outlive their callback are kept with a reference, which releaseHeld() or the
 * destructor gives back.
 */
#include "murmel/testing/fake_service.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace murmel::testing {

namespace {

// Plus signs become spaces before the escapes are undone, so that an escaped plus survives:
// "a+b%2Bc" gives "a b+c". GLib returns null for a malformed escape; the text then comes back with
// only its plus signs replaced.
std::string decodeComponent(std::string_view text) {
  std::string plus(text);
  for (char& c : plus) {
    if (c == '+') c = ' ';
  }
  char* decoded = g_uri_unescape_string(plus.c_str(), nullptr);
  std::string out = decoded ? decoded : plus;
  g_free(decoded);
  return out;
}

// Keeps the order and any repeated names. Empty pieces are skipped and a piece splits at its first
// "=": "a=1&&b&c=x=y" gives a="1", b="" and c="x=y".
http::QueryParameters decodeQuery(std::string_view query) {
  http::QueryParameters out;
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view piece = query.substr(0, amp);
    if (!piece.empty()) {
      auto eq = piece.find('=');
      out.emplace_back(decodeComponent(piece.substr(0, eq)),
                       eq == std::string_view::npos ? std::string() : decodeComponent(piece.substr(eq + 1)));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return out;
}

void collectHeader(const char* name, const char* value, gpointer data) {
  static_cast<http::Headers*>(data)->add(name, value);
}

}  // namespace

// The first parameter of exactly this name wins. A name sent without a value gives an empty
// string, an absent one gives nullopt.
std::optional<std::string> RecordedRequest::queryValue(std::string_view name) const {
  for (const auto& [n, v] : queryParameters) {
    if (n == name) return v;
  }
  return std::nullopt;
}

Reply Reply::json(std::string body, int status) {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

Reply Reply::html(std::string body, int status) {
  Reply reply = json(std::move(body), status);
  reply.contentType = "text/html; charset=utf-8";
  return reply;
}

// Clearing the content type matters: answer() leaves the header out only when both body and type
// are empty.
Reply Reply::empty(int status) {
  Reply reply;
  reply.status = status;
  reply.contentType.clear();
  return reply;
}

// The message is spliced into the JSON as it stands, so it must already be escaped for a JSON
// string.
Reply Reply::errors(int code, std::string message, int status) {
  return json(R"({"errors":[{"message":")" + message + R"(","code":)" + std::to_string(code) + "}]}", status);
}

// Both headers are set on the reply itself, which makes answer() skip the service-wide values of
// the same name; x-rate-limit-limit still comes from setRateLimit().
Reply Reply::rateLimited(std::int64_t resetEpochSeconds) {
  Reply reply = errors(88, "Rate limit exceeded", 429);
  reply.headers.set("x-rate-limit-remaining", "0");
  reply.headers.set("x-rate-limit-reset", std::to_string(resetEpochSeconds));
  return reply;
}

Reply Reply::redirect(std::string location, int status) {
  Reply reply = empty(status);
  reply.headers.set("location", std::move(location));
  return reply;
}

Reply Reply::code(int status) { return json("{}", status); }

Reply Reply::held(Reply reply) {
  reply.hold = true;
  return reply;
}

// Callable only on a temporary or a moved reply. It returns a reference to that same object, so
// the chain must be consumed within the one expression, as by passing it to on().
Reply&& Reply::withCookie(std::string setCookie) && {
  setCookies.push_back(std::move(setCookie));
  return std::move(*this);
}

Reply&& Reply::withHeader(std::string name, std::string value) && {
  headers.set(name, std::move(value));
  return std::move(*this);
}

Reply Reply::media(std::string body, std::string contentType) {
  Reply reply;
  reply.contentType = std::move(contentType);
  reply.body = std::move(body);
  reply.diagnosticHeaders = false;
  reply.acceptRanges = true;
  return reply;
}

// Starts from media() for its type and body but turns ranges off. The count is clamped to the
// body, so cutting a 10-byte body at 50 sends all 10 bytes.
Reply Reply::cut(std::string body, std::size_t bytes, std::string contentType) {
  Reply reply = media(std::move(body), std::move(contentType));
  reply.acceptRanges = false;
  reply.cutAfter = std::min(bytes, reply.body.size());
  return reply;
}

Reply Reply::stalled(std::string body, std::size_t bytes, std::string contentType) {
  Reply reply = cut(std::move(body), bytes, std::move(contentType));
  reply.stallAfterCut = true;
  return reply;
}

namespace {

// "bytes=a-b" or "bytes=a-" within a body of `size` bytes: the first and last byte; none otherwise.
std::optional<std::pair<std::size_t, std::size_t>> byteRange(const std::string& header, std::size_t size) {
  unsigned long long first = 0;
  unsigned long long last = 0;
  char dash = 0;
  // The three-part form must be tried first, because "bytes=0-99" also fits the shorter pattern
  // and would then run to the end of the body. The dash is read as a character so that it counts
  // as a conversion: "bytes=100" yields one and is refused, "bytes=100-" yields two.
  if (std::sscanf(header.c_str(), "bytes=%llu%c%llu", &first, &dash, &last) == 3 && dash == '-') {
  } else if (std::sscanf(header.c_str(), "bytes=%llu%c", &first, &dash) == 2 && dash == '-') {
    last = size == 0 ? 0 : size - 1;
  } else {
    return std::nullopt;
  }
  // This also refuses an empty body, so size - 1 below cannot wrap. With 1000 bytes,
  // "bytes=900-2000" becomes 900 to 999.
  if (first >= size) return std::nullopt;
  return std::pair<std::size_t, std::size_t>{first, std::min<std::size_t>(last, size - 1)};
}

// Writes a bare reply that announces the whole body and sends only part of it, then closes; or, with
// `stalled`, keeps the connection there, open.
void answerCut(SoupServerMessage* msg, const Reply& reply, std::vector<GIOStream*>& stalled) {
  // The stolen connection belongs to this function and libsoup sends nothing more on it, so the
  // status line and headers are written by hand. The reply's own headers and cookies are not sent
  // on this path.
  GIOStream* stream = soup_server_message_steal_connection(msg);
  // Content-Length gives the full size, which is how the client can tell that the body fell short:
  // 1000 announced, say, and 300 received.
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " OK\r\nContent-Type: " + reply.contentType +
                     "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
  head.append(reply.body, 0, *reply.cutAfter);
  GOutputStream* out = g_io_stream_get_output_stream(stream);
  g_output_stream_write_all(out, head.data(), head.size(), nullptr, nullptr, nullptr);
  if (reply.stallAfterCut) {
    g_output_stream_flush(out, nullptr, nullptr);
    // The reference passes to the list; the destructor closes and releases it.
    stalled.push_back(stream);
    return;
  }
  g_io_stream_close(stream, nullptr, nullptr);
  g_object_unref(stream);
}

}  // namespace

// libsoup holds this object's address as the handler's user data, so it must stay in place until
// the server is disconnected.
struct FakeService::Impl {
  SoupServer* server = nullptr;
  int port = 0;
  // What is scripted for one method and path. pick() tries byCookie, then queued, then standing;
  // only queued replies are used up.
  struct Route {
    std::deque<Reply> queued;
    std::optional<Reply> standing;
    std::vector<std::pair<std::string, Reply>> byCookie;  // cookie text, reply
  };
  std::map<std::pair<std::string, std::string>, Route> routes;
  std::vector<std::tuple<std::string, std::string, Reply>> prefixRoutes;  // method, prefix, reply
  Reply fallback = Reply::errors(34, "Sorry, that page does not exist", 404);
  std::vector<RecordedRequest> recorded;
  // Each entry owns one reference to its paused message.
  std::vector<std::pair<SoupServerMessage*, Reply>> held;
  std::vector<GIOStream*> stalled;  // connections of stalled replies, open until the service goes
  std::int64_t rateLimit = 500;
  std::int64_t rateRemaining = 499;
  std::int64_t rateReset = 1704067200 + 900;
  // Counts the replies sent with diagnostic headers, so that each gets its own hash and
  // transaction id.
  std::uint64_t serial = 0;

  // A route for the exact method hides the "*" route of the same path altogether, even once its
  // queue is empty and it has no standing reply.
  Route* route(const std::string& method, const std::string& path) {
    for (const auto& key : {std::pair{method, path}, std::pair{std::string("*"), path}}) {
      auto found = routes.find(key);
      if (found != routes.end()) return &found->second;
    }
    return nullptr;
  }

  // Returns a copy, since a queued reply leaves its route here and a held one must outlive later
  // changes to the script.
  Reply pick(const RecordedRequest& request) {
    Route* r = route(request.method, request.path);
    if (!r) {
      // Prefixes are tried in the order they were added and the first match wins, not the longest.
      // A path that has a route of its own never gets here, even when that route has run dry.
      for (const auto& [m, prefix, reply] : prefixRoutes) {
        if ((m == request.method || m == "*") && request.path.starts_with(prefix)) return reply;
      }
      return fallback;
    }
    const std::string cookie = request.header("cookie").value_or("");
    // A plain substring test, first registered first: the text "id=1" also matches a request
    // carrying "id=12".
    for (const auto& [text, reply] : r->byCookie) {
      if (cookie.find(text) != std::string::npos) return reply;
    }
    if (!r->queued.empty()) {
      Reply reply = std::move(r->queued.front());
      r->queued.pop_front();
      return reply;
    }
    return r->standing ? *r->standing : fallback;
  }

  // Fills in the response, or for a cut reply writes it directly. It reads the rate-limit values
  // at this moment, so a held reply carries those in force when it is released.
  void answer(SoupServerMessage* msg, const Reply& reply) {
    if (reply.cutAfter) {
      answerCut(msg, reply, stalled);
      return;
    }
    if (reply.acceptRanges && reply.status == 200) {
      SoupMessageHeaders* request = soup_server_message_get_request_headers(msg);
      const char* rangeHeader = soup_message_headers_get_one(request, "Range");
      SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
      soup_message_headers_append(headers, "Accept-Ranges", "bytes");
      // A request with a Range header is finished within this block, so the reply's own headers,
      // cookies and diagnostics are not added to a 206 or 416.
      if (rangeHeader != nullptr) {
        if (auto range = byteRange(rangeHeader, reply.body.size())) {
          soup_server_message_set_status(msg, 206, nullptr);
          const std::string contentRange = "bytes " + std::to_string(range->first) + "-" +
                                           std::to_string(range->second) + "/" + std::to_string(reply.body.size());
          soup_message_headers_append(headers, "Content-Range", contentRange.c_str());
          // Both ends are inclusive, hence the + 1: "bytes=0-99" of a 1000-byte body sends 100
          // bytes under "bytes 0-99/1000".
          soup_server_message_set_response(msg, reply.contentType.c_str(), SOUP_MEMORY_COPY,
                                           reply.body.data() + range->first, range->second - range->first + 1);
          return;
        }
        soup_server_message_set_status(msg, 416, nullptr);
        soup_server_message_set_response(msg, nullptr, SOUP_MEMORY_COPY, nullptr, 0);
        return;
      }
    }
    soup_server_message_set_status(msg, static_cast<guint>(reply.status), nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
    if (reply.diagnosticHeaders) {
      ++serial;
      char hash[33];
      // 32 hex digits, zero-padded, plus the terminator fill the buffer exactly. Multiplying by an
      // odd number modulo 2^64 keeps the hashes of different serials different.
      g_snprintf(hash, sizeof hash, "%032" G_GINT64_MODIFIER "x", static_cast<gint64>(serial * 2654435761u));
      const std::pair<const char*, std::string> diagnostic[] = {
          {"x-connection-hash", hash},
          {"x-content-type-options", "nosniff"},
          {"x-frame-options", "SAMEORIGIN"},
          {"x-rate-limit-limit", std::to_string(rateLimit)},
          {"x-rate-limit-remaining", std::to_string(rateRemaining)},
          {"x-rate-limit-reset", std::to_string(rateReset)},
          {"x-response-time", "12"},
          {"x-tfe-preserve-body", "true"},
          {"x-transaction-id", std::string("fa") + std::to_string(serial)},
          {"x-twitter-response-tags", "BouncerCompliant"},
          {"x-xss-protection", "0"},
      };
      for (const auto& [name, value] : diagnostic) {
        // Appending does not replace, so without this test a name set by the reply would go out
        // twice.
        if (!reply.headers.contains(name)) soup_message_headers_append(headers, name, value.c_str());
      }
    }
    for (const auto& [name, value] : reply.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    for (const auto& cookie : reply.setCookies) soup_message_headers_append(headers, "Set-Cookie", cookie.c_str());
    if (reply.body.empty() && reply.contentType.empty()) {
      soup_server_message_set_response(msg, nullptr, SOUP_MEMORY_COPY, nullptr, 0);
    } else {
      // libsoup must copy the body: it is sent after this returns, when the caller's reply may be
      // gone.
      soup_server_message_set_response(msg, reply.contentType.empty() ? "application/octet-stream" : reply.contentType.c_str(),
                                       SOUP_MEMORY_COPY, reply.body.data(), reply.body.size());
    }
  }

  // Static because libsoup takes a plain function pointer; the Impl arrives through data.
  static void handle(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    RecordedRequest request;
    request.method = soup_server_message_get_method(msg);
    GUri* uri = soup_server_message_get_uri(msg);
    request.path = g_uri_get_path(uri);
    if (const char* query = g_uri_get_query(uri)) request.query = query;
    request.queryParameters = decodeQuery(request.query);
    soup_message_headers_foreach(soup_server_message_get_request_headers(msg), collectHeader, &request.headers);
    SoupMessageBody* body = soup_server_message_get_request_body(msg);
    if (GBytes* bytes = soup_message_body_flatten(body)) {
      gsize size = 0;
      const auto* bytesData = static_cast<const char*>(g_bytes_get_data(bytes, &size));
      // GLib may return null data for an empty body, which must not reach assign().
      request.body.assign(bytesData ? bytesData : "", size);
      g_bytes_unref(bytes);
    }
    // Recorded before a reply is chosen, so requests that are held, cut or unmatched count as
    // well.
    self->recorded.push_back(request);
    Reply reply = self->pick(request);
    if (reply.hold) {
      // Without the pause libsoup would send the response as soon as this handler returns. The
      // extra reference keeps the message alive while it waits in the list.
      soup_server_message_pause(msg);
      g_object_ref(msg);
      self->held.emplace_back(msg, std::move(reply));
      return;
    }
    self->answer(msg, reply);
  }
};

FakeService::FakeService() : impl_(std::make_unique<Impl>()) {
  // Raw paths: tests see the percent-escapes exactly as the client sent them.
  impl_->server = soup_server_new("raw-paths", TRUE, nullptr);
  // A null path registers the handler for all paths.
  soup_server_add_handler(impl_->server, nullptr, &Impl::handle, impl_.get(), nullptr);
  GError* error = nullptr;
  // Port 0 lets the system pick a free one, which is read back below. On failure the server is
  // released here, since the destructor does not run for an object whose constructor throws.
  if (!soup_server_listen_local(impl_->server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::string text = error ? error->message : "listen failed";
    g_clear_error(&error);
    g_object_unref(impl_->server);
    throw std::runtime_error("fake service: " + text);
  }
  GSList* uris = soup_server_get_uris(impl_->server);
  impl_->port = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

// Messages still held are released unanswered. The server is disconnected before impl_ goes,
// because its handler points into it.
FakeService::~FakeService() {
  for (auto& [msg, reply] : impl_->held) g_object_unref(msg);
  for (GIOStream* stream : impl_->stalled) {
    g_io_stream_close(stream, nullptr, nullptr);
    g_object_unref(stream);
  }
  soup_server_disconnect(impl_->server);
  g_object_unref(impl_->server);
}

int FakeService::port() const noexcept { return impl_->port; }

std::string FakeService::url() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

// Replaces an earlier standing reply but leaves the route's queued and cookie replies alone.
void FakeService::on(std::string method, std::string path, Reply reply) {
  impl_->routes[{std::move(method), std::move(path)}].standing = std::move(reply);
}

// Creates the route if needed. Without a standing reply, requests after the last queued one get
// the fallback.
void FakeService::enqueue(std::string method, std::string path, Reply reply) {
  impl_->routes[{std::move(method), std::move(path)}].queued.push_back(std::move(reply));
}

// Adding the same method and prefix again has no effect on requests, as the earlier entry keeps
// winning.
void FakeService::onPrefix(std::string method, std::string prefix, Reply reply) {
  impl_->prefixRoutes.emplace_back(std::move(method), std::move(prefix), std::move(reply));
}

void FakeService::onCookie(std::string method, std::string path, std::string cookie, Reply reply) {
  impl_->routes[{std::move(method), std::move(path)}].byCookie.emplace_back(std::move(cookie), std::move(reply));
}

void FakeService::setFallback(Reply reply) { impl_->fallback = std::move(reply); }

void FakeService::setRateLimit(std::int64_t limit, std::int64_t remaining, std::int64_t resetEpochSeconds) {
  impl_->rateLimit = limit;
  impl_->rateRemaining = remaining;
  impl_->rateReset = resetEpochSeconds;
}

std::vector<RecordedRequest> FakeService::requests() const { return impl_->recorded; }

std::size_t FakeService::requestCount() const { return impl_->recorded.size(); }

RecordedRequest FakeService::lastRequest() const {
  if (impl_->recorded.empty()) throw std::logic_error("fake service: no request yet");
  return impl_->recorded.back();
}

// Forgets only the record; routes, queues and held replies stay.
void FakeService::clearRequests() { impl_->recorded.clear(); }

std::size_t FakeService::heldCount() const { return impl_->held.size(); }

void FakeService::releaseHeld() {
  // The list is taken out first, so a reply held from now on joins a fresh list and waits for the
  // next release.
  auto held = std::move(impl_->held);
  impl_->held.clear();
  for (auto& [msg, reply] : held) {
    reply.hold = false;
    // The response must be complete before the message is unpaused, since that lets libsoup send
    // it; the reference taken in handle() is dropped last.
    impl_->answer(msg, reply);
    soup_server_message_unpause(msg);
    g_object_unref(msg);
  }
}

std::filesystem::path FakeService::fixtureDir() {
  // The environment variable, read on each call, takes precedence over the root compiled in.
  const char* source = std::getenv("MURMEL_SOURCE_DIR");
  std::filesystem::path root = source ? source : MURMEL_FAKE_SERVICE_SOURCE_ROOT;
  return root / "testing" / "fake_service" / "fixtures";
}

std::string FakeService::fixture(std::string_view name) {
  auto path = fixtureDir() / std::string(name);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("fake service: no fixture " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ScopedServiceUrl::ScopedServiceUrl(const std::string& url) {
  // Copied into a string because setenv() may invalidate the pointer. A variable that was set but
  // empty is kept apart from an unset one, so the destructor restores either state.
  if (const char* old = std::getenv("MURMEL_SERVICE_URL")) previous_ = old;
  setenv("MURMEL_SERVICE_URL", url.c_str(), 1);
}

// Puts back the value found at construction, so nested instances must end in reverse order, as
// scopes do.
ScopedServiceUrl::~ScopedServiceUrl() {
  if (previous_) {
    setenv("MURMEL_SERVICE_URL", previous_->c_str(), 1);
  } else {
    unsetenv("MURMEL_SERVICE_URL");
  }
}

}  // namespace murmel::testing
