// The message-bar queue and the dialog stack without a display: order, reasons, timers on a fake clock,
// and where the focus goes when stacked dialogs close in any order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "murmel/services/overlay_rules.h"
#include "murmel/testing/fake_clock.h"

namespace murmel {
namespace {

using namespace std::chrono_literals;
using Reason = MessageBarClosedReason;

// The value of a completed future.
template <class T>
T valueOf(const async::Future<T>& future) {
  return future.operator co_await().await_resume();
}

struct BarScreen {
  std::vector<std::string> events;
  MessageBarQueue::View view() {
    return {.show = [this](MessageBarController& c) { events.push_back("show " + c.bar().text); },
            .hide = [this](MessageBarController& c) { events.push_back("hide " + c.bar().text); },
            .empty = [this] { events.push_back("empty"); }};
  }
};

TEST(MessageBarQueue, ShowsOneBarAtATimeInOrderEachClosingOnceForItsReason) {
  testing::InstalledFakeClock clock;
  BarScreen screen;
  MessageBarQueue queue(screen.view());
  bool pressed = false;
  auto first = queue.add(MessageBar("first", std::nullopt, 1s));
  auto second = queue.add(MessageBar("second", MessageBarAction("undo", [&] { pressed = true; }), 5s));
  auto third = queue.add(MessageBar("third", std::nullopt, 1s));
  auto fourth = queue.add(MessageBar("fourth", std::nullopt, 1s));
  EXPECT_TRUE(first->isShowing());
  EXPECT_FALSE(second->isShowing());
  EXPECT_EQ(queue.queued(), 3u);

  // A waiting bar closed by its controller leaves the queue without ever showing.
  third->close();
  EXPECT_EQ(third->closedReason(), Reason::remove);
  EXPECT_EQ(queue.queued(), 2u);

  clock.advance(999ms);
  EXPECT_FALSE(first->isClosed());
  clock.advance(1ms);
  EXPECT_EQ(first->closedReason(), Reason::timeout);
  EXPECT_TRUE(second->isShowing());
  EXPECT_FALSE(second->closed().ready());
  ASSERT_TRUE(first->closed().ready());
  EXPECT_EQ(valueOf(first->closed()), Reason::timeout);

  // The action runs, then its bar goes; a second press or a late timer changes nothing.
  queue.pressAction(*second);
  EXPECT_TRUE(pressed);
  EXPECT_EQ(second->closedReason(), Reason::action);
  queue.pressAction(*second);
  clock.advance(10s);
  EXPECT_EQ(second->closedReason(), Reason::action);

  EXPECT_EQ(fourth->closedReason(), Reason::timeout);
  fourth->close();  // idempotent
  EXPECT_EQ(fourth->closedReason(), Reason::timeout);
  EXPECT_EQ(screen.events, (std::vector<std::string>{"show first", "hide first", "show second", "hide second",
                                                      "show fourth", "hide fourth", "empty"}));
}

TEST(MessageBarQueue, AShownBarClosedByItsControllerIsHiddenAndTheQueueGoingDismissesTheRest) {
  testing::InstalledFakeClock clock;
  BarScreen screen;
  std::shared_ptr<MessageBarController> shown;
  std::shared_ptr<MessageBarController> waiting;
  std::shared_ptr<MessageBarController> closesItself;
  {
    MessageBarQueue queue(screen.view());
    // An action that closes its own bar: closed once, as "hide".
    closesItself = queue.add(MessageBar("self", MessageBarAction("x", [&] { closesItself->close(); })));
    queue.pressAction(*closesItself);
    EXPECT_EQ(closesItself->closedReason(), Reason::hide);

    shown = queue.add(MessageBar("shown"));
    waiting = queue.add(MessageBar("waiting"));
    shown->close();
    EXPECT_EQ(shown->closedReason(), Reason::hide);
    EXPECT_TRUE(waiting->isShowing());
  }
  EXPECT_EQ(waiting->closedReason(), Reason::dismiss);
  waiting->close();  // the queue is gone: nothing happens
  clock.advance(1min);
  EXPECT_EQ(waiting->closedReason(), Reason::dismiss);
}

// A dialog as the stack sees it, with a focus memory that records where the focus went back to.
struct Dialogs {
  DialogStack stack;
  std::vector<std::string> focus;
  std::shared_ptr<DialogRoute> push(const std::string& focusedBefore) {
    auto route = std::make_shared<DialogRoute>(
        [this](DialogRoute& r, std::any result) { stack.remove(r, std::move(result)); }, DialogOptions());
    stack.push(route, [this, focusedBefore] { focus.push_back(focusedBefore); });
    return route;
  }
};

TEST(DialogStack, TheFocusGoesBackWhereEachDialogFoundItWhicheverClosesFirst) {
  struct Case {
    const char* name;
    std::vector<int> closeOrder;  // indexes of the dialogs a, b, c
    std::vector<std::string> focus;
  };
  // a opened from the page, b from a field of a, c from a field of b.
  const std::vector<Case> cases = {
      {"top down", {2, 1, 0}, {"field of b", "field of a", "page"}},
      {"middle first", {1, 2, 0}, {"field of a", "page"}},
      {"bottom first", {0, 2, 1}, {"field of b", "page"}},
      {"bottom, then middle", {0, 1, 2}, {"page"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Dialogs dialogs;
    std::vector<std::shared_ptr<DialogRoute>> routes = {dialogs.push("page"), dialogs.push("field of a"),
                                                        dialogs.push("field of b")};
    for (int i : c.closeOrder) EXPECT_TRUE(routes[static_cast<std::size_t>(i)]->close());
    EXPECT_EQ(dialogs.focus, c.focus);
    EXPECT_EQ(dialogs.stack.size(), 0u);
  }
}

TEST(DialogStack, ACloseGivesItsValueOnceAndTheStackGoingCompletesTheRestWithout) {
  auto dialogs = std::make_unique<Dialogs>();
  auto bottom = dialogs->push("page");
  auto top = dialogs->push("field");
  EXPECT_EQ(dialogs->stack.top(), top);

  EXPECT_TRUE(top->close(std::any(7)));
  EXPECT_FALSE(top->isOpen());
  EXPECT_FALSE(top->close(std::any(8))) << "closed already";
  ASSERT_TRUE(top->result().ready());
  EXPECT_EQ(std::any_cast<int>(valueOf(top->result())), 7);
  EXPECT_EQ(dialogs->stack.top(), bottom);

  dialogs.reset();
  EXPECT_FALSE(bottom->isOpen());
  ASSERT_TRUE(bottom->result().ready());
  EXPECT_FALSE(valueOf(bottom->result()).has_value());
}

}  // namespace
}  // namespace murmel
