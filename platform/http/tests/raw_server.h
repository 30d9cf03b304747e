#pragma once
// A bare HTTP/1.1 server on 127.0.0.1 for replies no well-behaved server sends: bodies cut short,
// chunked bodies without their last chunk, bodies that drip in, bytes that are not HTTP at all. It runs
// on the test's main context; each connection gets the scripted bytes once the request head has
// arrived, and the test may send more (or close) later.
//
//   RawServer server;
//   server.setScript({"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", /*close=*/true});
//   ... run the client against server.url("/x") ...

#include <gio/gio.h>

#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace murmel::http::test {

class RawServer {
 public:
  struct Script {
    std::string bytes;  // written once the request head has arrived
    bool close = true;  // then the connection closes
    bool waitForRequest = true;  // false: written as soon as the connection opens (for a TLS client)
  };

  RawServer() : service_(g_socket_service_new()) {
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    GSocketAddress* bound = nullptr;
    GError* error = nullptr;
    const gboolean ok = g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM,
                                                      G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &error);
    g_object_unref(address);
    g_object_unref(loopback);
    if (!ok) {
      std::string why = error->message;
      g_error_free(error);
      throw std::runtime_error("cannot listen: " + why);
    }
    port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    g_object_unref(bound);
    g_signal_connect(service_, "incoming", G_CALLBACK(&RawServer::onIncoming), this);
    g_socket_service_start(service_);
  }

  ~RawServer() {
    g_socket_service_stop(service_);
    g_signal_handlers_disconnect_by_data(service_, this);
    // Pending reads and writes hold their connection; cancelled, they let go of it on a later turn.
    for (auto& connection : connections_) connection->server = nullptr;
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
    g_object_unref(service_);
  }

  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  [[nodiscard]] std::string url(std::string_view path = "/", std::string_view scheme = "http") const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  void setScript(Script script) { script_ = std::move(script); }
  [[nodiscard]] int connections() const { return static_cast<int>(connections_.size()); }
  // Whether the latest connection has sent its whole request head.
  [[nodiscard]] bool requestArrived() const { return !connections_.empty() && connections_.back()->answered; }

  // More bytes on the latest connection.
  void send(std::string bytes) { latest().write(std::move(bytes), false); }
  void close() { latest().write({}, true); }

 private:
  struct Connection : std::enable_shared_from_this<Connection> {
    RawServer* server;
    GCancellable* cancellable;
    GSocketConnection* socket;
    std::string head;
    bool answered = false;
    bool closing = false;
    bool writing = false;
    std::deque<std::pair<std::string, bool>> queue;  // bytes, close after
    std::string inFlight;
    char buffer[4096];

    ~Connection() {
      g_object_unref(socket);
      g_object_unref(cancellable);
    }

    void write(std::string bytes, bool closeAfter) {
      queue.emplace_back(std::move(bytes), closeAfter);
      pump();
    }

    void pump() {
      if (writing || closing || queue.empty()) return;
      auto [bytes, closeAfter] = std::move(queue.front());
      queue.pop_front();
      if (bytes.empty()) {
        if (closeAfter) finish();
        return pump();
      }
      inFlight = std::move(bytes);
      writing = true;
      GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(socket));
      auto* again = new std::pair<std::shared_ptr<Connection>, bool>(shared_from_this(), closeAfter);
      g_output_stream_write_all_async(
          out, inFlight.data(), inFlight.size(), G_PRIORITY_DEFAULT, cancellable,
          +[](GObject* stream, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::pair<std::shared_ptr<Connection>, bool>> next(
                static_cast<std::pair<std::shared_ptr<Connection>, bool>*>(data));
            const gboolean ok = g_output_stream_write_all_finish(G_OUTPUT_STREAM(stream), result, nullptr, nullptr);
            Connection* self = next->first.get();
            self->writing = false;
            if (!ok || self->server == nullptr) return;
            if (next->second) self->finish();
            self->pump();
          },
          again);
    }

    void finish() {
      closing = true;
      g_io_stream_close(G_IO_STREAM(socket), nullptr, nullptr);
    }

    void readHead() {
      GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(socket));
      g_input_stream_read_async(
          in, buffer, sizeof buffer, G_PRIORITY_DEFAULT, cancellable,
          +[](GObject* stream, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::shared_ptr<Connection>> held(static_cast<std::shared_ptr<Connection>*>(data));
            Connection* self = held->get();
            const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
            if (n <= 0 || self->server == nullptr) return;
            self->head.append(self->buffer, static_cast<std::size_t>(n));
            if (self->head.find("\r\n\r\n") == std::string::npos) return self->readHead();
            self->answered = true;
            self->write(self->server->script_.bytes, self->server->script_.close);
          },
          new std::shared_ptr<Connection>(shared_from_this()));
    }
  };

  static gboolean onIncoming(GSocketService*, GSocketConnection* socket, GObject*, gpointer data) {
    auto* self = static_cast<RawServer*>(data);
    auto connection = std::make_shared<Connection>();
    connection->server = self;
    connection->cancellable = G_CANCELLABLE(g_object_ref(self->cancellable_));
    connection->socket = G_SOCKET_CONNECTION(g_object_ref(socket));
    if (self->script_.waitForRequest) {
      connection->readHead();
    } else {
      connection->answered = true;
      connection->write(self->script_.bytes, self->script_.close);
    }
    self->connections_.push_back(std::move(connection));
    return TRUE;
  }

  Connection& latest() {
    if (connections_.empty()) throw std::logic_error("no connection yet");
    return *connections_.back();
  }

  GSocketService* service_;
  GCancellable* cancellable_ = g_cancellable_new();
  guint16 port_ = 0;
  Script script_;
  std::vector<std::shared_ptr<Connection>> connections_;
};

}  // namespace murmel::http::test
