#pragma once
// Asks for the next page when the reader comes within half a viewport of the end of a LazySliverView.
// At most one load runs at a time; after a load that added items the distance is checked again once the
// new page is laid out (a later main-loop turn, never inside the completion), so loading goes on page after
// page until more than half a viewport lies below or `listen` goes off. A load that added nothing, or
// failed, waits for the next scroll instead of starting again at once (no tight loop, no hammered server).

#include <functional>
#include <optional>

#include "murmel/async/lifetime.h"
#include "murmel/async/task.h"
#include "ulo/sliver/lazy_sliver_view.h"

namespace ulo {

class LoadMoreListener {
 public:
  using LoadMore = std::function<murmel::async::Task<void>()>;

  LoadMoreListener(LazySliverView& view, LoadMore loadMore, bool listen = true);
  ~LoadMoreListener();
  LoadMoreListener(const LoadMoreListener&) = delete;
  LoadMoreListener& operator=(const LoadMoreListener&) = delete;

  // Turning listening on near the end loads at once.
  void setListen(bool listen);
  [[nodiscard]] bool loading() const { return gate_.loading(); }

  // Checks the distance to the end now (also called on every scroll of the view).
  void check(const ScrollMetrics& metrics);

 private:
  LazySliverView& view_;
  LoadMore loadMore_;
  LoadMoreGate gate_;
  sigc::connection scrolled_;
  sigc::connection recheck_;
  std::optional<ScrollMetrics> quietAt_;  // where the last load that added nothing left the view
  murmel::async::Lifetime lifetime_;
};

}  // namespace ulo
