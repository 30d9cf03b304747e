#pragma once
// Asks for the next page when the reader comes within half a viewport of the end of a LazySliverView.
// At most one load runs at a time; after a load completes the distance is checked again, so loading goes
// on page after page until more than half a viewport lies below or `listen` goes off. After a failed
// load it waits for the next scroll instead of retrying at once (a failing server is not hammered).

#include <functional>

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
  murmel::async::Lifetime lifetime_;
};

}  // namespace ulo
