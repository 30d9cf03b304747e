#include "ulo/sliver/load_more.h"

#include <glibmm/main.h>

#include "murmel/log/logger.h"

namespace ulo {

LoadMoreListener::LoadMoreListener(LazySliverView& view, LoadMore loadMore, bool listen)
    : view_(view), loadMore_(std::move(loadMore)) {
  gate_.setListen(listen);
  scrolled_ = view_.signalScrolled().connect([this](const ScrollMetrics& m) { check(m); });
}

LoadMoreListener::~LoadMoreListener() {
  scrolled_.disconnect();
  recheck_.disconnect();
}

void LoadMoreListener::setListen(bool listen) {
  const bool turnedOn = listen && !gate_.listen();
  if (turnedOn) quietAt_.reset();
  gate_.setListen(listen);
  if (turnedOn) check(view_.metrics());
}

void LoadMoreListener::check(const ScrollMetrics& metrics) {
  if (quietAt_) {
    // Only a real scroll or a change of the content wakes a listener whose last load added nothing.
    if (metrics.pixels == quietAt_->pixels && metrics.maxScrollExtent == quietAt_->maxScrollExtent) return;
    quietAt_.reset();
  }
  if (!gate_.tryBegin(metrics.extentAfter, metrics.viewport)) return;
  const std::size_t countBefore = view_.count();
  std::weak_ptr<void> alive = lifetime_.weak();
  murmel::async::start(loadMore_(), [this, alive, countBefore](murmel::async::Outcome<void> outcome) {
    if (alive.expired()) return;
    gate_.end();
    if (outcome.ok() && view_.count() == countBefore) quietAt_ = view_.metrics();
    if (outcome.ok()) {
      // Never check again from inside the completion: a load that returns at once (nothing left, or
      // refused by its request lock) would start the next one in the same call, without end. The new
      // page is laid out first; only when it added items is the end measured again, after that frame.
      // A load that added nothing waits for the next scroll.
      if (!recheck_.connected()) {
        recheck_ = Glib::signal_idle().connect(
            [this, countBefore] {
              if (view_.count() != countBefore) check(view_.metrics());
              return false;
            },
            Glib::PRIORITY_DEFAULT_IDLE);
      }
    } else if (!murmel::async::isCancelled(outcome.error())) {
      murmel::log::Logger::get("LoadMoreListener").warning("load more failed");
    }
  });
}

}  // namespace ulo
