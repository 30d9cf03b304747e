// Message bars, dialogs, toasts and the loading overlay in a real window under Xvfb.

#include <stdexcept>

#include "gui_support.h"
#include "murmel/services/dialog_service.h"
#include "murmel/services/message_service.h"
#include "murmel/services/toast_utils.h"

namespace murmel {
namespace {

using namespace std::chrono_literals;
using testgui::findButton;
using testgui::findLabel;

// Each test gets a new window, host and fake clock, so timeouts pass only through clock.advance().
class OverlayHostTest : public testgui::WindowFixture {};

TEST_F(OverlayHostTest, AMessageBarShowsForFourSecondsThenTheNextOne) {
  MessageService messages;
  auto first = messages.showText("Tweet copied to the clipboard");
  auto second = messages.showText("Bookmark saved");
  auto third = messages.showText("never shown");
  ASSERT_TRUE(first && second && third);
  EXPECT_TRUE(first->isShowing());
  // The count leaves out the bar on screen: of three raised, one shows and two wait.
  EXPECT_EQ(host->queuedMessageBars(), 2u);
  ASSERT_NE(findLabel(*host, "Tweet copied to the clipboard"), nullptr);
  testgui::screenshot(*host, "message_bar");

  third->close();  // still queued: it just leaves the queue
  EXPECT_EQ(third->closedReason(), MessageBarClosedReason::remove);
  // 3999 ms and then 1 ms more pin the limit at exactly 4000 ms.
  clock.advance(3999ms);
  EXPECT_TRUE(first->isShowing());
  clock.advance(1ms);
  EXPECT_EQ(first->closedReason(), MessageBarClosedReason::timeout);
  EXPECT_TRUE(second->isShowing());
  // The bar's state changes at once, but its widgets are looked for only after the main loop has
  // run idle.
  testing::runUntilIdle();
  EXPECT_EQ(findLabel(*host, "Tweet copied to the clipboard"), nullptr);
  EXPECT_NE(findLabel(*host, "Bookmark saved"), nullptr);

  // Closing the bar on screen reports hide, where closing a queued one reported remove.
  second->close();
  EXPECT_EQ(second->closedReason(), MessageBarClosedReason::hide);
  testing::runUntilIdle();
  EXPECT_EQ(findLabel(*host, "Bookmark saved"), nullptr);
  EXPECT_EQ(host->currentMessageBar(), nullptr);
  // Closing the second bar early must also cancel its timeout, or a timer would still be pending
  // here.
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(OverlayHostTest, AMessageBarActionRunsAndClosesTheBar) {
  int pressed = 0;
  auto bar = MessageService().showSnackbar(
      MessageBar("Tweet deleted", MessageBarAction{"undo", [&] { ++pressed; }}));
  Gtk::Button* undo = findButton(*host, "undo");
  ASSERT_NE(undo, nullptr);
  testgui::pointerClick(*undo);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(bar->closedReason(), MessageBarClosedReason::action);
  testing::runUntilIdle();
  EXPECT_EQ(findButton(*host, "undo"), nullptr);
}

// A dialog that asks a question and closes with the answer.
Gtk::Widget* question(const std::string& text) {
  auto* box = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16));
  box->pack_start(*Gtk::manage(new Gtk::Label(text)), Gtk::PACK_SHRINK);
  auto* yes = Gtk::manage(new Gtk::Button("Delete"));
  // The route does not exist while the content is being built, so the button looks it up from its
  // own place in the widget tree when clicked.
  yes->signal_clicked().connect([yes] { DialogRoute::of(*yes)->close(std::any(true)); });
  box->pack_start(*yes, Gtk::PACK_SHRINK);
  box->show_all();
  return box;
}

TEST_F(OverlayHostTest, ADialogOpensAboveThePageAndClosesWithItsAnswer) {
  // Gives the page a focused widget, so that the end of the test can tell whether the focus was
  // restored.
  entry.grab_focus();
  std::vector<DialogKind> pushed;
  host->signalDialogPushed().connect([&](DialogRoute& r) { pushed.push_back(r.kind()); });
  DialogService dialogs;
  async::Task<std::optional<bool>> answer = dialogs.show<bool>(*question("Delete this tweet?"));
  EXPECT_EQ(host->dialogCount(), 1u);  // open at the call, before anyone awaits the answer
  EXPECT_EQ(pushed, std::vector<DialogKind>{DialogKind::dialog});
  EXPECT_FALSE(entry.is_focus()) << "the dialog takes the keyboard";
  testgui::screenshot(*host, "dialog");

  ASSERT_NE(findButton(*host, "Delete"), nullptr);
  testgui::pointerClick(*findButton(*host, "Delete"));
  EXPECT_EQ(testing::runSync(std::move(answer)), std::optional<bool>(true));
  EXPECT_EQ(host->dialogCount(), 0u);
  EXPECT_TRUE(entry.is_focus()) << "the focus goes back where it was";
  testing::runUntilIdle();
  EXPECT_EQ(findLabel(*host, "Delete this tweet?"), nullptr);
}

TEST_F(OverlayHostTest, AClickOutsideOrEscapeClosesWithoutAnAnswer) {
  DialogService dialogs;
  auto outside = dialogs.show<bool>(*question("first"));
  testing::runUntilIdle();
  // The barrier is known only by its style class, and the visibility test skips one that is not on
  // screen.
  auto* barrier = testgui::find<Gtk::EventBox>(*host, [](Gtk::EventBox& b) {
    return b.get_style_context()->has_class("murmel-barrier") && b.is_visible();
  });
  ASSERT_NE(barrier, nullptr);
  // A click needs real coordinates, so wait until the barrier has been given its size.
  ASSERT_TRUE(testing::runUntil([&] { return barrier->get_allocated_width() > 100; }))
      << "laid out over the window";
  testgui::clickAt(*barrier, 5, 5);
  // No answer is nullopt, which stays distinct from an answer of false.
  EXPECT_EQ(testing::runSync(std::move(outside)), std::nullopt);

  auto escaped = dialogs.show<bool>(*question("second"));
  testing::runUntilIdle();
  testgui::pressKey(*host, GDK_KEY_Escape);
  EXPECT_EQ(testing::runSync(std::move(escaped)), std::nullopt);

  DialogOptions sticky;
  // Turning off barrier dismissal blocks Escape too, so only close() ends this dialog. It returns
  // true for the call that closes and false after that.
  sticky.barrierDismissible = false;
  auto route = dialogs.open(*question("third"), sticky);
  testgui::pressKey(*host, GDK_KEY_Escape);
  EXPECT_TRUE(route->isOpen());
  EXPECT_TRUE(route->close());
  EXPECT_FALSE(route->close());
}

TEST_F(OverlayHostTest, DialogsStackAndAWrongAnswerTypeFails) {
  entry.grab_focus();
  DialogService dialogs;
  auto lower = dialogs.open(*question("lower"));
  // Asks for an int on purpose, while the answer given below is a bool.
  auto upper = dialogs.show<int>(*question("upper"));
  EXPECT_EQ(host->dialogCount(), 2u);
  EXPECT_EQ(DialogRoute::of(*findLabel(*host, "lower")), lower);
  EXPECT_EQ(DialogRoute::of(*findLabel(*host, "upper")), host->topDialog());

  // The label's parent is the box built by question(), which limits the button search to the lower
  // dialog.
  Gtk::Widget* lowerContent = findLabel(*host, "lower")->get_parent();
  // Not a pointer click: the upper dialog covers the lower one, whose button only its own code presses.
  findButton(*lowerContent, "Delete")->clicked();
  EXPECT_FALSE(lower->isOpen());
  EXPECT_EQ(host->dialogCount(), 1u);
  EXPECT_FALSE(entry.is_focus()) << "the upper dialog keeps the keyboard";
  host->topDialog()->close(std::any(true));
  // The upper dialog opened over the lower one, which is gone by now, so the focus has to go back
  // past it to the page.
  EXPECT_TRUE(entry.is_focus());
  // std::any_cast needs the exact type, so a bool is not converted to int and the failure comes
  // out of the awaited task.
  EXPECT_THROW((void)testing::runSync(std::move(upper)), std::bad_any_cast);
}

TEST_F(OverlayHostTest, TabShiftTabAndTheArrowsStayWithinTheTopDialog) {
  entry.grab_focus();
  DialogService dialogs;
  auto lower = dialogs.open(*question("lower"));
  auto upper = dialogs.open(*question("upper"));
  Gtk::Widget* lowerContent = findLabel(*host, "lower")->get_parent();
  Gtk::Widget* upperContent = findLabel(*host, "upper")->get_parent();
  // What Tab, Shift+Tab and the arrows do; each direction runs past the dialog's one control.
  const auto moveFocus = [&](GtkDirectionType direction) {
    // Emitting the signal on the window runs GTK's own focus movement without depending on key
    // delivery.
    g_signal_emit_by_name(window.gobj(), "move-focus", direction);
    return window.get_focus();
  };
  for (GtkDirectionType direction : {GTK_DIR_TAB_FORWARD, GTK_DIR_TAB_BACKWARD, GTK_DIR_DOWN, GTK_DIR_UP}) {
    // Three moves in a dialog with a single button are sure to run past its end, where the focus
    // could escape to the page or the lower dialog.
    for (int i = 0; i < 3; ++i) {
      Gtk::Widget* focus = moveFocus(direction);
      ASSERT_NE(focus, nullptr) << direction;
      EXPECT_TRUE(focus->is_ancestor(*upperContent)) << direction << ": the focus left the dialog";
    }
  }
  upper->close();
  testing::runUntilIdle();
  Gtk::Widget* focus = moveFocus(GTK_DIR_TAB_FORWARD);
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(focus->is_ancestor(*lowerContent)) << "the dialog below holds the keyboard now";
  lower->close();
  testing::runUntilIdle();
  EXPECT_EQ(moveFocus(GTK_DIR_TAB_FORWARD), &entry) << "with no dialog open the page has the keyboard again";
}

TEST_F(OverlayHostTest, TheLoadingOverlayShowsItsTextAndCloses) {
  // An empty text shows the default "loading...".
  ToastUtils::showLoading("");
  EXPECT_EQ(host->loadingText(), "loading...");
  ASSERT_NE(findLabel(*host, "loading..."), nullptr);
  testgui::screenshot(*host, "loading_overlay");

  // Loading overlays stack: this one covers the first, and each close takes off the newest, so the
  // texts go from "uploading 1/2" to "loading..." to none.
  ToastUtils::showLoading("uploading 1/2");
  EXPECT_EQ(host->loadingText(), "uploading 1/2");
  testing::runSync(ToastUtils::closeShowLoading());
  EXPECT_EQ(host->loadingText(), "loading...");
  testing::runSync(ToastUtils::closeShowLoading());
  EXPECT_EQ(host->loadingText(), std::nullopt);
  EXPECT_EQ(findLabel(*host, "loading..."), nullptr);
  testing::runSync(ToastUtils::closeShowLoading());  // nothing left to close
}

TEST_F(OverlayHostTest, AToastShowsForTwoSecondsAndANewOneReplacesIt) {
  ToastUtils::showInfoToast("Copied");
  // A second toast takes over at once, where a second message bar would wait its turn.
  ToastUtils::showInfoToast("Link copied");
  EXPECT_EQ(host->toastText(), "Link copied");
  testgui::screenshot(*host, "toast");
  clock.advance(1999ms);
  EXPECT_EQ(host->toastText(), "Link copied");
  clock.advance(1ms);
  EXPECT_EQ(host->toastText(), std::nullopt);
}

TEST_F(OverlayHostTest, WhenTheHostGoesOpenThingsEndWithoutAnAnswer) {
  auto bar = MessageService().showText("bye");
  auto dialog = DialogService().show<bool>(*question("bye?"));
  // Take the host out of the window before deleting it. The exchange then leaves host null, which
  // makes TearDown skip the detach instead of using a dead pointer.
  window.remove();
  delete std::exchange(host, nullptr);
  EXPECT_EQ(bar->closedReason(), MessageBarClosedReason::dismiss);
  // The waiting task must still finish, or whoever awaits the answer would hang.
  EXPECT_EQ(testing::runSync(std::move(dialog)), std::nullopt);
  // TearDown has not run yet, so the handle let go of the host when the host was destroyed.
  EXPECT_EQ(rootViewHandle().overlay(), nullptr);
  // Opening a dialog without a window throws, since there is nobody to answer it, whereas a
  // message is just dropped.
  EXPECT_THROW((void)DialogService().open(*Gtk::manage(new Gtk::Label("no window"))), std::logic_error);
}

}  // namespace
}  // namespace murmel
