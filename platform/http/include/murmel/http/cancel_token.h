#pragma once
// Cancels the requests it is handed to. Shared: keep a std::shared_ptr and pass it to every request that
// should stop together. A cancelled request fails with RequestError of kind cancel and is never retried.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace murmel::http {

class CancelToken {
 public:
  [[nodiscard]] static std::shared_ptr<CancelToken> create() { return std::make_shared<CancelToken>(); }

  // Cancels every request that carries this token, now and later. Only the first call counts.
  void cancel(std::string reason = "cancelled");
  [[nodiscard]] bool cancelled() const;
  [[nodiscard]] std::string reason() const;

  using ListenerId = std::uint64_t;
  // `listener` runs once when the token is cancelled (at once when it already is). Main thread.
  ListenerId listen(std::function<void()> listener);
  void unlisten(ListenerId id);

 private:
  mutable std::mutex mutex_;
  bool cancelled_ = false;
  std::string reason_;
  ListenerId nextId_ = 1;
  std::map<ListenerId, std::function<void()>> listeners_;
};

}  // namespace murmel::http
