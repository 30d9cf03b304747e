#pragma once
// Scroll helpers bound to a LazySliverView: the published scroll direction (bars hide and show by it)
// and the scroll-to-top button, shown when the reader, more than one viewport down, scrolls back up.

#include <gtkmm/button.h>
#include <gtkmm/overlay.h>
#include <gtkmm/revealer.h>

#include "ulo/sliver/lazy_sliver_view.h"
#include "ulo/sliver/scroll_state.h"

namespace ulo {

class ScrollDirectionListener {
 public:
  explicit ScrollDirectionListener(LazySliverView& view);
  ~ScrollDirectionListener();
  ScrollDirectionListener(const ScrollDirectionListener&) = delete;
  ScrollDirectionListener& operator=(const ScrollDirectionListener&) = delete;

  [[nodiscard]] ScrollDirection direction() const { return tracker_.published(); }
  // A refresh or retry sets idle; a page pushed on top or a tab change sets forward.
  void set(ScrollDirection direction);
  sigc::signal<void(ScrollDirection)>& signalChanged() { return changed_; }

 private:
  ScrollDirectionTracker tracker_;
  sigc::connection scrolled_;
  sigc::signal<void(ScrollDirection)> changed_;
};

class ScrollToTop : public Gtk::Overlay {
 public:
  static constexpr int kAnimationMs = 600;

  // `direction` may be null: without a published direction the button never shows. `number` (optional,
  // managed) stands beside the arrow, e.g. the count of newer items. Sizes come from the caller's theme:
  // `margin` around the button, `iconSize` of the arrow.
  ScrollToTop(LazySliverView& view, ScrollDirectionListener* direction, int margin, int iconSize,
              Gtk::Widget* number = nullptr);
  ~ScrollToTop() override;

  [[nodiscard]] bool shown() const { return revealer_.get_reveal_child(); }
  // Jumps when more than five viewports down, else glides over 600 ms (ease-out).
  void scrollToTop();
  [[nodiscard]] bool animating() const { return tick_ != 0; }

 private:
  void update();

  LazySliverView& view_;
  ScrollDirectionListener* direction_;
  Gtk::Revealer revealer_;
  Gtk::Button button_;
  sigc::connection scrolled_;
  sigc::connection directionChanged_;
  guint tick_ = 0;
};

}  // namespace ulo
