#pragma once
// A page's floating app bar as a reader scrolls it, in a window that holds less than half the page:
//
//   EXPECT_TRUE(testing::appBarFloats(page, /*scrollToTop=*/true));
//
// Header-only; link ulo_sliver (the test does, through its pages) and murmel_testing_display.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <functional>

#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "ulo/sliver/scroll_helpers.h"

namespace murmel::testing {

// The page's bar (the floating bar drawn now) scrolls away with the content and comes back as soon as the
// reader scrolls back. With `scrollToTop` the content carries the scroll-to-top button: shown once the
// reader, more than a viewport down, scrolls back. Without it, no such button. `scrolled` runs while the page stands scrolled back near its foot (e.g.
// to take its picture).
inline ::testing::AssertionResult appBarFloats(Gtk::Widget& page, bool scrollToTop,
                                               const std::function<void()>& scrolled = {}) {
  auto* floating = gtk::find<ulo::FloatingAppBar>(page, [](ulo::FloatingAppBar& f) { return f.get_is_drawable(); });
  if (floating == nullptr) return ::testing::AssertionFailure() << "no floating app bar: the bar is fixed";
  auto* view = gtk::find<Gtk::ScrolledWindow>(*floating, [](Gtk::ScrolledWindow&) { return true; });
  if (view == nullptr) return ::testing::AssertionFailure() << "no scroll view under the bar";
  const auto adjustment = view->get_vadjustment();
  // As a wheel scrolls: step by step, each laid out before the next.
  const auto scrollTo = [&](double value) {
    for (double at = adjustment->get_value(); at != value;) {
      at = value > at ? std::min(value, at + 10) : std::max(value, at - 10);
      adjustment->set_value(at);
      runUntilIdle();
    }
    gtk::waitForPaint(*view);
  };
  const double most = adjustment->get_upper() - adjustment->get_page_size();
  if (most <= adjustment->get_page_size() + 40) {
    return ::testing::AssertionFailure() << "the page is not over two windows high: " << adjustment->get_upper()
                                         << " px in " << adjustment->get_page_size();
  }
  const double extent = floating->header().extent();
  if (extent <= 0 || floating->header().shown() != extent) {
    return ::testing::AssertionFailure() << "the bar does not show whole at the top";
  }
  // A lazy list learns its rows' heights on the way down, so its foot moves while it is scrolled: follow it
  // until it stands, else "back 30 px" from a foot it no longer has would be no way back at all.
  for (int tries = 0; tries < 20; ++tries) {
    const double foot = adjustment->get_upper() - adjustment->get_page_size();
    scrollTo(foot);
    if (adjustment->get_upper() - adjustment->get_page_size() == foot) break;
  }
  const double foot = adjustment->get_value();
  if (floating->header().shown() != 0) return ::testing::AssertionFailure() << "the bar stays at the page's foot";
  scrollTo(foot - 30);
  if (floating->header().shown() != std::min(30.0, extent)) {
    return ::testing::AssertionFailure() << "scrolled back 30 px, the bar shows " << floating->header().shown() << " px";
  }
  auto* button = gtk::find<ulo::ScrollToTop>(*floating, [](ulo::ScrollToTop&) { return true; });
  if (!scrollToTop) {
    if (button != nullptr) return ::testing::AssertionFailure() << "a scroll-to-top button the page does not have";
    if (scrolled) scrolled();
    return ::testing::AssertionSuccess();
  }
  if (button == nullptr) return ::testing::AssertionFailure() << "the content is not wrapped in the scroll-to-top button";
  if (!runUntil([&] { return button->shown(); })) {
    return ::testing::AssertionFailure() << "scrolled back near the foot, the scroll-to-top button does not show";
  }
  if (scrolled) scrolled();
  return ::testing::AssertionSuccess();
}

}  // namespace murmel::testing
