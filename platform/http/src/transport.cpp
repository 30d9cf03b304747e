#include "transport.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <memory>

#include "murmel/async/crash.h"
#include "murmel/async/promise.h"
#include "murmel/http/error.h"
#include "murmel/http/url.h"
#include "public_address_gio.h"

namespace murmel::http::transport {

namespace {

constexpr gsize kChunkSize = 64 * 1024;
constexpr std::int64_t kMaxReserve = 64 * 1024 * 1024;

std::string refusal(const std::string& address) {
  return "refused to connect to " + address + ": not a public address";
}

enum class Stop { none, connectTimeout, receiveTimeout, cancelToken, abandoned, tooLarge, callbackFailed, notPublic };

// The state of one exchange. GLib callbacks hold it through a heap-allocated shared_ptr; signal handlers
// get a raw pointer and are disconnected before it goes.
struct Exchange : std::enable_shared_from_this<Exchange> {
  RequestOptions options;
  async::Clock* clock = nullptr;
  async::Promise<RawReply> promise;
  SoupMessage* message = nullptr;
  GCancellable* cancellable = g_cancellable_new();
  GInputStream* stream = nullptr;
  async::Timer timer;
  Stop stop = Stop::none;
  CancelToken::ListenerId listenerId = 0;
  RawReply reply;
  std::int64_t expected = -1;
  // Whether the body that arrives is the one Content-Length counts (not decoded from gzip and the like,
  // not a HEAD reply or a status that has no body).
  bool lengthCounts = false;
  std::int64_t sent = 0;
  bool receiveArmed = false;
  std::exception_ptr callbackError;
  std::string refusedAddress;

  ~Exchange() {
    if (options.cancelToken && listenerId) options.cancelToken->unlisten(listenerId);
    if (message) {
      g_signal_handlers_disconnect_by_data(message, this);
      g_object_unref(message);
    }
    if (stream) g_object_unref(stream);
    g_object_unref(cancellable);
  }

  void halt(Stop why) {
    if (stop != Stop::none || promise.done()) return;
    stop = why;
    timer.cancel();
    g_cancellable_cancel(cancellable);
  }

  void arm(Stop why, Duration after) {
    timer.cancel();
    if (after.count() <= 0) return;
    std::weak_ptr<Exchange> weak = weak_from_this();
    timer = clock->schedule(after, [weak, why] {
      if (auto self = weak.lock()) self->halt(why);
    });
  }

  void fail(ErrorKind kind, std::string message, std::exception_ptr cause = nullptr) {
    timer.cancel();
    promise.setException(RequestError(kind, options, std::move(message), nullptr, std::move(cause)));
  }

  // The receive time-out bounds the whole reply, from the end of the request to the body's last byte:
  // a server that drips one byte at a time cannot hold a request past it.
  void armReceive() {
    if (receiveArmed) return;
    receiveArmed = true;
    arm(Stop::receiveTimeout, options.receiveTimeout);
  }

  // Calls a caller's progress callback. What it throws must not unwind through libsoup's C frames: the
  // request stops and fails with it.
  bool report(const Progress& callback, std::int64_t done, std::int64_t total) {
    if (!callback) return true;
    try {
      callback(done, total);
      return true;
    } catch (...) {
      callbackError = std::current_exception();
      halt(Stop::callbackFailed);
      return false;
    }
  }

  void failFrom(GError* error) {
    std::string text = error ? error->message : "request failed";
    switch (stop) {
      case Stop::connectTimeout:
        return fail(ErrorKind::timeout, "connecting took longer than " + std::to_string(options.connectTimeout.count()) + " ms");
      case Stop::receiveTimeout:
        return fail(ErrorKind::timeout,
                    "the reply took longer than " + std::to_string(options.receiveTimeout.count()) + " ms");
      case Stop::cancelToken: return fail(ErrorKind::cancel, options.cancelToken->reason());
      case Stop::abandoned: return fail(ErrorKind::cancel, "cancelled");
      case Stop::tooLarge:
        return fail(ErrorKind::unknown, "the reply is larger than " + std::to_string(options.maxReplyBytes) + " bytes");
      case Stop::callbackFailed:
        return fail(ErrorKind::unknown, "the progress callback failed: " + async::describe(callbackError), callbackError);
      case Stop::notPublic: return fail(ErrorKind::connection, refusal(refusedAddress));
      case Stop::none: break;
    }
    if (!error) return fail(ErrorKind::unknown, text);
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return fail(ErrorKind::cancel, "cancelled");
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return fail(ErrorKind::timeout, text);
    if (error->domain == G_TLS_ERROR) return fail(ErrorKind::tls, text);
    if (error->domain == G_IO_ERROR || error->domain == G_RESOLVER_ERROR) return fail(ErrorKind::connection, text);
    fail(ErrorKind::unknown, text);
  }

  void readNext();
};

using Holder = std::shared_ptr<Exchange>;

// Names are checked on the address they resolve to, as each connection starts, so a public name that
// resolves to 127.0.0.1 is refused too, and so is every address of a redirect.
void onNetworkEvent(SoupMessage*, GSocketClientEvent event, GIOStream* connection, gpointer data) {
  if (event != G_SOCKET_CLIENT_CONNECTING) return;
  auto* ex = static_cast<Exchange*>(data);
  GSocketAddress* remote = G_IS_SOCKET_CONNECTION(connection)
                               ? g_socket_connection_get_remote_address(G_SOCKET_CONNECTION(connection), nullptr)
                               : nullptr;
  bool allowed = false;
  std::string text = "an unknown address";
  // A proxy the user set up resolves the name itself; an address in the URL was checked before sending.
  if (remote != nullptr && G_IS_PROXY_ADDRESS(remote)) {
    allowed = true;
  } else if (remote != nullptr && G_IS_INET_SOCKET_ADDRESS(remote)) {
    GInetAddress* address = g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(remote));
    allowed = isPublicAddress(address);
    gchar* printed = g_inet_address_to_string(address);
    text = printed;
    g_free(printed);
  }
  if (remote != nullptr) g_object_unref(remote);
  if (allowed) return;
  ex->refusedAddress = std::move(text);
  ex->halt(Stop::notPublic);
}

// Whether a request for public hosts only may go to `uri` whatever its address: the local service's origin.
bool reachesLocalService(const RequestOptions& options, const std::string& uri) {
  if (options.localService.empty()) return false;
  const auto target = Url::parse(uri);
  const auto service = Url::parse(options.localService);
  return target && service && target->sameOrigin(*service);
}

void onRead(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Holder> holder(static_cast<Holder*>(data));
  Exchange& ex = **holder;
  GError* error = nullptr;
  GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
  if (!bytes) {
    ex.failFrom(error);
    g_clear_error(&error);
    return;
  }
  gsize size = 0;
  const auto* chunk = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  if (size == 0) {
    g_bytes_unref(bytes);
    // libsoup reads a reply with "Connection: close" or of HTTP/1.0 until the peer closes, and ends it
    // without complaint when that comes early: a body cut short would pass as complete.
    if (ex.lengthCounts && static_cast<std::int64_t>(ex.reply.body.size()) != ex.expected) {
      return ex.fail(ErrorKind::connection, "the reply ended after " + std::to_string(ex.reply.body.size()) + " of " +
                                                std::to_string(ex.expected) + " announced bytes");
    }
    ex.timer.cancel();
    ex.promise.setValue(std::move(ex.reply));
    return;
  }
  if (ex.options.maxReplyBytes > 0 &&
      static_cast<std::int64_t>(ex.reply.body.size() + size) > ex.options.maxReplyBytes) {
    g_bytes_unref(bytes);
    ex.halt(Stop::tooLarge);
    return ex.failFrom(nullptr);
  }
  ex.reply.body.append(chunk, size);
  g_bytes_unref(bytes);
  if (!ex.report(ex.options.onReceiveProgress, static_cast<std::int64_t>(ex.reply.body.size()), ex.expected)) {
    return ex.failFrom(nullptr);
  }
  ex.readNext();
}

void Exchange::readNext() {
  g_input_stream_read_bytes_async(stream, kChunkSize, G_PRIORITY_DEFAULT, cancellable, onRead,
                                  new Holder(shared_from_this()));
}

void collectHeader(const char* name, const char* value, gpointer data) {
  static_cast<Headers*>(data)->add(name, value);
}

void onSent(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Holder> holder(static_cast<Holder*>(data));
  Exchange& ex = **holder;
  GError* error = nullptr;
  ex.stream = soup_session_send_finish(SOUP_SESSION(source), result, &error);
  if (!ex.stream) {
    ex.failFrom(error);
    g_clear_error(&error);
    return;
  }
  ex.reply.status = static_cast<int>(soup_message_get_status(ex.message));
  if (const char* reason = soup_message_get_reason_phrase(ex.message)) ex.reply.reason = reason;
  SoupMessageHeaders* headers = soup_message_get_response_headers(ex.message);
  soup_message_headers_foreach(headers, collectHeader, &ex.reply.headers);
  const SoupEncoding encoding = soup_message_headers_get_encoding(headers);
  if (encoding == SOUP_ENCODING_CONTENT_LENGTH) {
    ex.expected = soup_message_headers_get_content_length(headers);
    // Compressed bodies grow on the way in; the limit is checked again on what arrives.
    if (ex.options.maxReplyBytes > 0 && ex.expected > ex.options.maxReplyBytes) {
      ex.halt(Stop::tooLarge);
      return ex.failFrom(nullptr);
    }
    // One allocation for a body of known size instead of a copy at every doubling (timeline pages run to
    // megabytes). Only a hint: a header that lies costs at most the cap.
    if (ex.expected > 0) ex.reply.body.reserve(static_cast<std::size_t>(std::min(ex.expected, kMaxReserve)));
    const char* coding = soup_message_headers_get_one(headers, "Content-Encoding");
    const bool decoded = coding != nullptr && g_ascii_strcasecmp(coding, "identity") != 0;
    const bool bodiless = ex.options.method == "HEAD" || ex.reply.status == 204 || ex.reply.status == 304 ||
                          (ex.reply.status >= 100 && ex.reply.status < 200);
    ex.lengthCounts = ex.expected >= 0 && !decoded && !bodiless;
  }
  ex.armReceive();
  ex.readNext();
}

void onWroteHeaders(SoupMessage*, gpointer data) {
  // Headers are out, so the connection stands: the connect time-out is over. There is no send time-out.
  static_cast<Exchange*>(data)->timer.cancel();
}

void onWroteBody(SoupMessage*, gpointer data) { static_cast<Exchange*>(data)->armReceive(); }

void onWroteBodyData(SoupMessage*, guint chunkSize, gpointer data) {
  auto* ex = static_cast<Exchange*>(data);
  ex->sent += chunkSize;
  // A failing callback halts the exchange; libsoup then ends it with the cancellation, reported as the
  // callback's error.
  (void)ex->report(ex->options.onSendProgress, ex->sent, static_cast<std::int64_t>(ex->options.body.data().size()));
}

// Stops the exchange when the awaiting task goes away before it ends.
struct AbandonGuard {
  std::shared_ptr<Exchange> exchange;
  ~AbandonGuard() {
    if (exchange) exchange->halt(Stop::abandoned);
  }
};

}  // namespace

SoupSession* newSession() {
  // Our own timers handle time-outs; redirects and cookies are the client's business.
  SoupSession* session = soup_session_new_with_options("timeout", 0u, "idle-timeout", 60u, nullptr);
  return session;
}

async::Task<RawReply> send(SoupSession* session, RequestOptions options, async::Clock& clock) {
  if (options.cancelToken && options.cancelToken->cancelled()) {
    throw RequestError(ErrorKind::cancel, options, options.cancelToken->reason());
  }
  const std::string url = options.uri();
  GError* parseError = nullptr;
  GUri* uri = g_uri_parse(url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), &parseError);
  if (!uri || (std::string_view(g_uri_get_scheme(uri)) != "http" && std::string_view(g_uri_get_scheme(uri)) != "https")) {
    std::string why = parseError ? parseError->message : "not an http(s) URL";
    g_clear_error(&parseError);
    if (uri) g_uri_unref(uri);
    throw RequestError(ErrorKind::unknown, options, "invalid URL: " + why);
  }

  const bool publicOnly = options.publicHostsOnly && !reachesLocalService(options, url);
  if (publicOnly) {
    // An address in the URL is refused before anything goes out (a proxy would connect to it for us).
    GInetAddress* literal = g_inet_address_new_from_string(g_uri_get_host(uri));
    const bool refused = literal != nullptr && !isPublicAddress(literal);
    if (literal != nullptr) g_object_unref(literal);
    if (refused) {
      const std::string host = g_uri_get_host(uri);
      g_uri_unref(uri);
      throw RequestError(ErrorKind::connection, options, refusal(host));
    }
  }

  auto ex = std::make_shared<Exchange>();
  ex->options = options;
  ex->clock = &clock;
  ex->message = soup_message_new_from_uri(options.method.c_str(), uri);
  g_uri_unref(uri);
  soup_message_add_flags(ex->message, SOUP_MESSAGE_NO_REDIRECT);

  SoupMessageHeaders* requestHeaders = soup_message_get_request_headers(ex->message);
  for (const auto& [name, value] : options.headers) {
    if (equalsIgnoreCase(name, "content-type") && options.body.present()) continue;
    soup_message_headers_append(requestHeaders, name.c_str(), value.c_str());
  }
  if (options.body.present()) {
    auto type = options.headers.get("content-type").value_or(options.body.contentType());
    GBytes* bytes = g_bytes_new(options.body.data().data(), options.body.data().size());
    soup_message_set_request_body_from_bytes(ex->message, type.c_str(), bytes);
    g_bytes_unref(bytes);
  }

  g_signal_connect(ex->message, "wrote-headers", G_CALLBACK(onWroteHeaders), ex.get());
  g_signal_connect(ex->message, "wrote-body", G_CALLBACK(onWroteBody), ex.get());
  g_signal_connect(ex->message, "wrote-body-data", G_CALLBACK(onWroteBodyData), ex.get());
  if (publicOnly) g_signal_connect(ex->message, "network-event", G_CALLBACK(onNetworkEvent), ex.get());
  if (options.cancelToken) {
    std::weak_ptr<Exchange> weak = ex;
    ex->listenerId = options.cancelToken->listen([weak] {
      if (auto self = weak.lock()) self->halt(Stop::cancelToken);
    });
  }
  ex->arm(Stop::connectTimeout, options.connectTimeout);
  soup_session_send_async(session, ex->message, G_PRIORITY_DEFAULT, ex->cancellable, onSent, new Holder(ex));

  AbandonGuard guard{ex};
  auto future = ex->promise.future();
  RawReply reply = co_await future;
  guard.exchange.reset();
  co_return reply;
}

}  // namespace murmel::http::transport
