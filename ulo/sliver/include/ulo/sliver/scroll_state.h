#pragma once
// The scroll-driven state machines of the lists, free of widgets so they are tested with plain numbers:
// the published scroll direction (with its 15-pixel hysteresis), the load-more gate (at most one load at
// a time, started within half a viewport of the end), the visibility of keyed children (visible as
// soon as any part shows, hidden only when wholly out of view), and how much of a floating app bar shows.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ulo {

// forward: towards the start of the content; reverse: towards its end.
enum class ScrollDirection { idle, forward, reverse };

class ScrollDirectionTracker {
 public:
  static constexpr double kHysteresis = 15;
  // Lists that scroll this far or less never publish a direction.
  static constexpr double kMinScrollExtent = 200;

  // One scroll notification; returns true when the published direction changed.
  bool onScroll(double pixels, double maxScrollExtent);
  // A refresh or retry sets idle; a route pushed on top or a tab change sets forward.
  bool set(ScrollDirection direction);

  [[nodiscard]] ScrollDirection published() const { return published_; }

 private:
  double lastPixels_ = 0;
  double changePixels_ = 0;
  ScrollDirection raw_ = ScrollDirection::idle;
  ScrollDirection published_ = ScrollDirection::idle;
};

// A floating header of height h at the top of a scroll view: at the top of the content it shows whole;
// it scrolls away with the content and comes back, pixel for pixel, as soon as the reader scrolls back,
// wherever that happens. It never shrinks: `hidden` is how far it is pushed up out of view.
class FloatingHeader {
 public:
  void setExtent(double extent);
  // The scroll offset moved to `pixels` by the reader (or an animation started by the reader).
  void onScroll(double pixels);
  // The offset was corrected without the reader scrolling (content added above kept in place): the
  // header stays as it is, only pulled down where the content's top demands it.
  void onCorrection(double pixels);

  [[nodiscard]] double extent() const { return extent_; }
  [[nodiscard]] double hidden() const { return hidden_; }
  [[nodiscard]] double shown() const { return extent_ - hidden_; }

 private:
  void clampTo(double pixels);
  double extent_ = 0;
  double hidden_ = 0;
  double lastPixels_ = 0;
};

// Whether the end is near: the content after the viewport is at most half a viewport.
[[nodiscard]] inline bool nearEnd(double extentAfter, double viewport) {
  return extentAfter <= viewport / 2;
}

class LoadMoreGate {
 public:
  // True when a load should start now (and marks it running): listening, not loading, near the end.
  bool tryBegin(double extentAfter, double viewport);
  // The running load completed (successfully or not).
  void end() { loading_ = false; }

  void setListen(bool listen) { listen_ = listen; }
  [[nodiscard]] bool listen() const { return listen_; }
  [[nodiscard]] bool loading() const { return loading_; }

 private:
  bool listen_ = true;
  bool loading_ = false;
};

// Keyed children reported with their visible height; listeners hear true when a child first shows and
// false when it is wholly hidden (a partly visible child stays visible).
class VisibilityTracker {
 public:
  using Listener = std::function<void(const std::string& key, bool visible)>;

  void addListener(Listener listener) { listeners_.push_back(std::move(listener)); }
  void report(const std::string& key, double visibleHeight);
  // A child whose widget was freed is out of view.
  void forget(const std::string& key);

  [[nodiscard]] bool visible(const std::string& key) const {
    auto it = visible_.find(key);
    return it != visible_.end() && it->second;
  }

 private:
  void notify(const std::string& key, bool visible);

  std::map<std::string, bool, std::less<>> visible_;
  std::vector<Listener> listeners_;
};

}  // namespace ulo
