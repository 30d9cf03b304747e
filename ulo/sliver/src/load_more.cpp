#include "ulo/sliver/load_more.h"

#include "murmel/log/logger.h"

namespace ulo {

LoadMoreListener::LoadMoreListener(LazySliverView& view, LoadMore loadMore, bool listen)
    : view_(view), loadMore_(std::move(loadMore)) {
  gate_.setListen(listen);
  scrolled_ = view_.signalScrolled().connect([this](const ScrollMetrics& m) { check(m); });
}

LoadMoreListener::~LoadMoreListener() {
  scrolled_.disconnect();
}

void LoadMoreListener::setListen(bool listen) {
  const bool turnedOn = listen && !gate_.listen();
  gate_.setListen(listen);
  if (turnedOn) check(view_.metrics());
}

void LoadMoreListener::check(const ScrollMetrics& metrics) {
  if (!gate_.tryBegin(metrics.extentAfter, metrics.viewport)) return;
  std::weak_ptr<void> alive = lifetime_.weak();
  murmel::async::start(loadMore_(), [this, alive](murmel::async::Outcome<void> outcome) {
    if (alive.expired()) return;
    gate_.end();
    if (outcome.ok()) {
      // The new page is laid out at the view's next layout, which reports a scroll and checks again.
      view_.layoutNow();
    } else if (!murmel::async::isCancelled(outcome.error())) {
      murmel::log::Logger::get("LoadMoreListener").warning("load more failed");
    }
  });
}

}  // namespace ulo
