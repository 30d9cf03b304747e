/*
 * Exercises the clipboard, file drops and context menus against a real GTK display, reaching them
 * mostly through a plug-in registry filled afresh for each test. Results arrive through callbacks
 * from the main loop, so the tests store them in locals or members and run the loop until they
 * show up. Drops are imitated by emitting the widget's own signal with genuine selection data, and
 * menu choices by driving the GTK menu shell directly.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/button.h>
#include <gtkmm/separatormenuitem.h>
#include <gtkmm/window.h>


#include "engine/plugin_registry.h"
#include "engine/view.h"
#include "murmel/testing/main_loop.h"
#include "native_shell_parts.h"
#include "plugins/native_shell.h"

namespace plugins {
namespace {

class NativeShellTest : public ::testing::Test {
 protected:
  // GTK is process-wide, so it is initialized once for the suite, before a test creates its first
  // widget.
  static void SetUpTestSuite() {
    gtk_init(nullptr, nullptr);
    engine::initToolkit();
  }
  void SetUp() override { registerNativeShellPlugin(registry_.registrarFor(kNativeShellPluginName)); }

  engine::PluginRegistry registry_;
};

TEST_F(NativeShellTest, OneRegistrationProvidesAllThreeInterfaces) {
  EXPECT_NE(registry_.get<Clipboard>(), nullptr);
  EXPECT_NE(registry_.get<DragAndDrop>(), nullptr);
  EXPECT_NE(registry_.get<ContextMenu>(), nullptr);
  EXPECT_EQ(registry_.providerOf<ContextMenu>(), kNativeShellPluginName);
}

TEST_F(NativeShellTest, ClipboardCarriesTextAndImages) {
  auto clipboard = registry_.get<Clipboard>();
  clipboard->setText("Grüße 👋");
  // The outer optional tells whether the callback has run, the inner one whether there was text.
  // With a single optional, "no text" would look the same as "no answer yet".
  std::optional<std::optional<std::string>> text;
  clipboard->requestText([&](std::optional<std::string> got) { text = std::move(got); });
  ASSERT_TRUE(murmel::testing::runUntil([&] { return text.has_value(); }));
  EXPECT_EQ(*text, std::optional<std::string>("Grüße 👋"));

  auto image = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 3, 2);
  image->fill(0xff000000);  // opaque red
  clipboard->setImage(image);
  // A separate flag is needed because a null image is also an answer; waiting on `pasted` would
  // then run until the wait gives up.
  bool imageArrived = false;
  Glib::RefPtr<Gdk::Pixbuf> pasted;
  clipboard->requestImage([&](Glib::RefPtr<Gdk::Pixbuf> got) {
    pasted = std::move(got);
    imageArrived = true;
  });
  ASSERT_TRUE(murmel::testing::runUntil([&] { return imageArrived; }));
  ASSERT_TRUE(pasted);
  EXPECT_EQ(pasted->get_width(), 3);
  EXPECT_EQ(pasted->get_height(), 2);
  // Pixels are stored as R, G, B bytes, so the first two bytes of a red image are 0xff and 0x00.
  EXPECT_EQ(pasted->get_pixels()[0], 0xff);
  EXPECT_EQ(pasted->get_pixels()[1], 0x00);

  // An image on the clipboard is not text.
  text.reset();
  clipboard->requestText([&](std::optional<std::string> got) { text = std::move(got); });
  ASSERT_TRUE(murmel::testing::runUntil([&] { return text.has_value(); }));
  EXPECT_EQ(*text, std::nullopt);
}

TEST_F(NativeShellTest, FileUrisAreKeptInOrderAndOthersDropped) {
  // Covers an upper-case scheme, another scheme and a string with no scheme. The kept URIs come
  // back exactly as given: "FILE:" stays upper-case and "%20" stays encoded.
  EXPECT_EQ(native_shell::fileUris({"file:///home/u/a.png", "https://example.com/x", "FILE:///tmp/b%20c.mp4",
                                    "not a uri", "file:///tmp/z"}),
            (std::vector<std::string>{"file:///home/u/a.png", "FILE:///tmp/b%20c.mp4", "file:///tmp/z"}));
}

// GTK offers no way to make selection data from nothing; a private selection owned by this process
// hands back real "text/uri-list" data, as a drop would carry it.
GtkSelectionData* uriListSelection(const std::vector<Glib::ustring>& uris) {
  // Static because the callback below is a plain C function pointer and cannot capture. It runs
  // later, when the contents are requested, so the strings must still exist then.
  static std::vector<Glib::ustring> offered;
  offered = uris;
  GtkClipboard* selection = gtk_clipboard_get(gdk_atom_intern_static_string("MURMEL_TEST_DROP"));
  GtkTargetEntry target{const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_clipboard_set_with_data(
      selection, &target, 1,
      [](GtkClipboard*, GtkSelectionData* data, guint, gpointer) {
        std::vector<gchar*> list;
        for (auto& uri : offered) list.push_back(const_cast<gchar*>(uri.c_str()));
        // GTK reads the URI array up to a null pointer.
        list.push_back(nullptr);
        gtk_selection_data_set_uris(data, list.data());
      },
      nullptr, nullptr);
  // Runs the main loop until the data is there. The result belongs to the caller, who frees it
  // with gtk_selection_data_free(), or is null when the request fails.
  return gtk_clipboard_wait_for_contents(selection, gdk_atom_intern_static_string("text/uri-list"));
}

TEST_F(NativeShellTest, ADropOnTheTargetYieldsItsFileUris) {
  Gtk::Window window;
  Gtk::Button target("drop here");
  window.add(target);
  window.show_all();
  std::vector<std::vector<std::string>> drops;
  auto dnd = registry_.get<DragAndDrop>();
  dnd->acceptFileDrops(target, [&](std::vector<std::string> files) { drops.push_back(std::move(files)); });
  EXPECT_NE(gtk_drag_dest_get_target_list(GTK_WIDGET(target.gobj())), nullptr);

  auto drop = [&](const std::vector<Glib::ustring>& uris) {
    GtkSelectionData* data = uriListSelection(uris);
    // A failed ASSERT leaves just this lambda, not the test around it.
    ASSERT_NE(data, nullptr);
    // What GTK emits once a drop's data has arrived (no drag context outside a real drag).
    g_signal_emit_by_name(target.gobj(), "drag-data-received", nullptr, 1, 1, data, 0u, 0u);
    gtk_selection_data_free(data);
  };
  drop({"file:///tmp/one.png", "file:///tmp/two.png"});
  drop({"https://example.com/only-a-link"});
  // The second drop held no file URI, so the callback ran once for two drops.
  EXPECT_EQ(drops, (std::vector<std::vector<std::string>>{{"file:///tmp/one.png", "file:///tmp/two.png"}}));

  dnd->stopAcceptingDrops(target);
  EXPECT_EQ(gtk_drag_dest_get_target_list(GTK_WIDGET(target.gobj())), nullptr);
  // With the connection cut, the emitted signal no longer reaches the callback, and the count
  // stays at 1.
  drop({"file:///tmp/three.png"});
  EXPECT_EQ(drops.size(), 1u);
}

// Adds a visible anchor to the fixture. popUpContextMenu() refuses an unmapped widget, so SetUp()
// waits until the button is mapped.
class ContextMenuTest : public NativeShellTest {
 protected:
  void SetUp() override {
    NativeShellTest::SetUp();
    window_.add(anchor_);
    window_.show_all();
    ASSERT_TRUE(murmel::testing::runUntil([&] { return anchor_.get_mapped(); }));
  }

  Gtk::Menu* popUp() {
    return native_shell::popUpContextMenu(anchor_, 4, 4, items_, [this](std::optional<std::string> chosen) {
      results_.push_back(std::move(chosen));
    });
  }

  static std::vector<Gtk::Widget*> entries(Gtk::Menu& menu) { return menu.get_children(); }

  Gtk::Window window_;
  Gtk::Button anchor_{"anchor"};
  // Four entries: a separator second and a disabled item last, which the first test checks by
  // position.
  std::vector<MenuItem> items_ = {
      {"copy", "Copy"}, {"", "", true, true}, {"open", "Open"}, {"gone", "Gone", false}};
  std::vector<std::optional<std::string>> results_;
};

TEST_F(ContextMenuTest, ShowsTheItemsAndReportsTheChosenOneOnce) {
  Gtk::Menu* menu = popUp();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(murmel::testing::runUntil([&] { return menu->get_mapped(); }));
  auto children = entries(*menu);
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(dynamic_cast<Gtk::MenuItem*>(children[0])->get_label(), "Copy");
  EXPECT_NE(dynamic_cast<Gtk::SeparatorMenuItem*>(children[1]), nullptr);
  EXPECT_FALSE(children[3]->get_sensitive());

  // As a click does it: the menu deactivates first, then the item activates.
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu->gobj()), children[2]->gobj(), TRUE);
  ASSERT_TRUE(murmel::testing::runUntil([&] { return !results_.empty(); }));
  // Lets remaining main loop work run, so that a second report would show up in `results_`.
  murmel::testing::runUntilIdle();
  EXPECT_EQ(results_, (std::vector<std::optional<std::string>>{"open"}));
}

TEST_F(ContextMenuTest, DismissingReportsNone) {
  Gtk::Menu* menu = popUp();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(murmel::testing::runUntil([&] { return menu->get_mapped(); }));
  // Cancelling deactivates the menu without activating an item, so no id is recorded.
  gtk_menu_shell_cancel(GTK_MENU_SHELL(menu->gobj()));
  ASSERT_TRUE(murmel::testing::runUntil([&] { return !results_.empty(); }));
  EXPECT_EQ(results_, (std::vector<std::optional<std::string>>{std::nullopt}));
}

TEST_F(ContextMenuTest, AnAnchorThatIsNotShownReportsNone) {
  // This button is in no window and thus never mapped. The menu is refused, yet the callback still
  // gets its one empty result from the main loop.
  Gtk::Button hidden("hidden");
  std::vector<std::optional<std::string>> results;
  auto menus = registry_.get<ContextMenu>();
  menus->show(hidden, 0, 0, items_, [&](std::optional<std::string> chosen) { results.push_back(chosen); });
  EXPECT_TRUE(results.empty()) << "never before show() returns";
  ASSERT_TRUE(murmel::testing::runUntil([&] { return !results.empty(); }));
  EXPECT_EQ(results, (std::vector<std::optional<std::string>>{std::nullopt}));
}

}  // namespace
}  // namespace plugins
