#pragma once
// Where a timeline view's floating marks stand, as a test checks them against the home bar:
//
//   const auto places = timeline_view_test::floatingMarks(*view);
//   EXPECT_EQ(places.buttonGap, ulo::px(bar + base));

#include <gtkmm/widget.h>

#include "murmel/timeline_view/timeline_view.h"

namespace murmel::timeline_view_test {

struct FloatingMarks {
  int buttonGap = -1;   // under the scroll-to-top button
  int markMargin = -1;  // above the pull-to-refresh mark
};

inline FloatingMarks floatingMarks(timeline_view::TimelineView& view) {
  FloatingMarks marks;
  // The list fills the overlay; the button stands at its foot, the mark at its head.
  for (Gtk::Widget* child : view.scrollToTop().get_children()) {
    if (child->get_valign() == Gtk::ALIGN_END) marks.buttonGap = child->get_margin_bottom();
    if (child->get_valign() == Gtk::ALIGN_START) marks.markMargin = child->get_margin_top();
  }
  return marks;
}

}  // namespace murmel::timeline_view_test
