/*
 * Decides from plain offsets and heights, without touching a widget, when the scroll direction
 * turns, how much of a header is hidden, when a load may begin and which keys are visible.
 * Direction and header both work from the step since the last offset. The gate refuses further
 * loads while one is marked as running.
 */
#include "ulo/sliver/scroll_state.h"

#include <algorithm>
#include <cmath>

namespace ulo {

bool ScrollDirectionTracker::onScroll(double pixels, double maxScrollExtent) {
  if (maxScrollExtent <= kMinScrollExtent) return false;
  ScrollDirection raw;
  if (pixels == 0) {
    raw = ScrollDirection::forward;
  } else {
    raw = pixels - lastPixels_ >= 0 ? ScrollDirection::reverse : ScrollDirection::forward;
  }
  if (raw != raw_) {
    raw_ = raw;
    changePixels_ = pixels;
  }
  bool changed = false;
  // Travel counts from where the raw direction turned. Coming from 2000, a step to 1990 sets the
  // mark there, and at 1970 the travel is 20.
  if (raw != published_ && std::abs(pixels - changePixels_) > kHysteresis) changed = set(raw);
  lastPixels_ = pixels;
  return changed;
}

void FloatingHeader::setExtent(double extent) {
  extent_ = std::max(0.0, extent);
  clampTo(lastPixels_);
}

void FloatingHeader::onScroll(double pixels) {
  // With an extent of 64 fully hidden at 2000, scrolling back to 1980 leaves 44 hidden.
  hidden_ += pixels - lastPixels_;
  clampTo(pixels);
}

void FloatingHeader::onCorrection(double pixels) {
  clampTo(pixels);
}

void FloatingHeader::clampTo(double pixels) {
  lastPixels_ = pixels;
  // Near the top the header cannot be hidden further than the content has scrolled.
  hidden_ = std::clamp(hidden_, 0.0, std::min(extent_, std::max(0.0, pixels)));
}

bool ScrollDirectionTracker::set(ScrollDirection direction) {
  if (direction == published_) return false;
  published_ = direction;
  return true;
}

bool LoadMoreGate::tryBegin(double extentAfter, double viewport) {
  if (!listen_ || loading_ || !nearEnd(extentAfter, viewport)) return false;
  loading_ = true;
  return true;
}

void VisibilityTracker::report(const std::string& key, double visibleHeight) {
  const bool was = visible(key);
  if (!was && visibleHeight > 0) {
    notify(key, true);
  } else if (was && visibleHeight == 0) {
    notify(key, false);
  }
}

void VisibilityTracker::forget(const std::string& key) {
  if (visible(key)) notify(key, false);
  // Erased last, because notify() writes the key into the map.
  visible_.erase(key);
}

void VisibilityTracker::notify(const std::string& key, bool isVisible) {
  visible_[key] = isVisible;
  // Copied: a listener may add another listener.
  const std::vector<Listener> listeners = listeners_;
  for (const Listener& listener : listeners) listener(key, isVisible);
}

}  // namespace ulo
