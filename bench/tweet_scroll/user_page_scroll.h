#pragma once
// The user page of the tweet-scroll benchmark: a captured profile's page whose tweets tab holds `count`
// tweets (the captured user timeline cloned under new ids), with everything it asks for served locally.
// The list scrolls under the page's header, which slides away with it.

#include <gtkmm/widget.h>

#include <cstddef>
#include <memory>

#include "ulo/sliver/lazy_sliver_view.h"

namespace murmel::bench {

class UserPageScroll {
 public:
  explicit UserPageScroll(std::size_t count);
  ~UserPageScroll();

  [[nodiscard]] Gtk::Widget& page();
  // The tweets tab's list; null until the page is on screen and its first tweets arrived.
  [[nodiscard]] ulo::LazySliverView* list();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace murmel::bench
