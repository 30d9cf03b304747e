#pragma once
// A page: what a route shows, described without building it. The router's model works with pages only
// (so navigation can be checked without a display); the view calls `build` when the page first shows.
//
// `screen` and `arguments` say what the page is and what it was given; `contentKey` names the content:
// when a page keeps its key but its content key changes, the view builds it anew.

#include <any>
#include <chrono>
#include <functional>
#include <string>

namespace Gtk {
class Widget;
}

namespace murmel::router {

class Navigator;
class NavigationShell;

// How a page comes in when pushed (and goes when popped).
struct Transition {
  enum class Kind { none, fade, slide };
  Kind kind = Kind::slide;
  std::chrono::milliseconds duration{250};
  bool swipeBack = true;  // a slide that the user can swipe (or "back"-click) away
  // How a route above the page fades in: GTK's own ease-out, or slow at both ends (the whole layer, its
  // barrier too).
  enum class Curve { easeOut, easeInOut };
  Curve curve = Curve::easeOut;

  friend bool operator==(const Transition&, const Transition&) = default;
};

// Handed to a page's builder by the view.
struct BuildContext {
  Navigator* navigator = nullptr;      // the navigator showing the page
  NavigationShell* shell = nullptr;    // set for the shell's own page
  Gtk::Widget* shellBody = nullptr;    // the branches' view, for the shell page to place
};

struct Page {
  std::string key;            // identity in its navigator; the router fills in the matched location
  std::string restorationId;
  std::string screen;         // what is shown ("TweetDetailPage")
  std::any arguments;         // the screen's arguments
  std::string contentKey;
  bool fullscreenDialog = false;
  bool canPop = true;
  Transition transition;
  // Makes the page's widget (managed: the view owns it). Null makes an empty page.
  std::function<Gtk::Widget*(BuildContext&)> build;
};

}  // namespace murmel::router
