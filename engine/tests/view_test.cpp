#include "engine/view.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "murmel/async/crash.h"
#include "murmel/log/logger.h"
#include "murmel/testing/main_loop.h"

namespace engine {
namespace {

std::string envPath(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

class ViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gtk_init(nullptr, nullptr);
    initToolkit();
  }

  void SetUp() override {
    previousHook_ = murmel::async::setCrashReportHook([this](std::exception_ptr error, const std::string&) {
      crashes_.push_back(murmel::async::describe(error));
    });
  }
  void TearDown() override {
    murmel::async::setCrashReportHook(previousHook_);
    window_.reset();
  }

  View& showView(const std::string& library, std::vector<std::string> arguments) {
    Project project(library, "assets");
    project.setArguments(std::move(arguments));
    window_ = std::make_unique<Gtk::Window>();
    window_->show();
    View* view = View::create(std::move(project));
    view->show();
    window_->add(*view);
    return *view;
  }

  static std::string labelText(View& view) {
    auto* label = dynamic_cast<Gtk::Label*>(view.root());
    return label != nullptr ? std::string(label->get_text()) : "<no label>";
  }

  std::unique_ptr<Gtk::Window> window_;
  std::vector<std::string> crashes_;
  murmel::async::CrashHook previousHook_;
};

TEST_F(ViewTest, EntryPointRunsFromTheMainLoopWithTheArgumentsInOrder) {
  View& view = showView(envPath("MURMEL_TEST_APP"), {"a", "b c", ""});
  // Registering a plug-in right after the view was added must still be in time for the entry point.
  EXPECT_FALSE(view.started());
  view.registry().registrarFor("LatePlugin");

  murmel::testing::runUntilIdle();
  ASSERT_TRUE(view.started());
  EXPECT_EQ(labelText(view), "arguments:\na\nb c\n\nplug-ins: 1");
  EXPECT_TRUE(crashes_.empty());
  EXPECT_EQ(view.window(), window_.get());
}

// The window's first frame shows what the entry point built, not an empty window drawn before it ran.
TEST_F(ViewTest, EntryPointRunsBeforeTheWindowsFirstFrame) {
  window_ = std::make_unique<Gtk::Window>();
  window_->set_default_size(400, 300);
  std::optional<bool> startedAtFirstDraw;
  View* view = View::create(Project(envPath("MURMEL_TEST_APP"), "assets"));
  window_->signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) {
        if (!startedAtFirstDraw) startedAtFirstDraw = view->started();
        return false;
      },
      false);
  window_->show();
  view->show();
  window_->add(*view);
  // The X server has answered the map before the main loop runs again, as an idle one does: the window
  // could be drawn at once.
  window_->get_display()->sync();
  ASSERT_TRUE(murmel::testing::runUntil([&] { return startedAtFirstDraw.has_value(); }));
  EXPECT_TRUE(*startedAtFirstDraw);
}

TEST_F(ViewTest, NoArgumentsReachTheEntryPointAsAnEmptyList) {
  View& view = showView(envPath("MURMEL_TEST_APP"), {});
  murmel::testing::runUntilIdle();
  EXPECT_EQ(labelText(view), "arguments:\nplug-ins: 0");
}

TEST_F(ViewTest, AnExceptionOutOfTheEntryPointGoesToTheCrashHookAndTheWindowStays) {
  View& view = showView(envPath("MURMEL_TEST_APP"), {"--throw"});
  murmel::testing::runUntilIdle();
  EXPECT_TRUE(view.started());
  EXPECT_EQ(crashes_, (std::vector<std::string>{"entry point gave up"}));
  EXPECT_TRUE(window_->get_visible());
}

TEST_F(ViewTest, ALibraryThatCannotBeUsedIsLoggedAndShownNotThrown) {
  struct Case {
    std::string library;
    std::string errorPart;
  };
  const std::vector<Case> cases = {
      {"/nonexistent/libapp_library.so", "/nonexistent/libapp_library.so"},
      {envPath("MURMEL_TEST_NO_ENTRY"), "does not export murmel_app_entry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library);
    murmel::log::Capture capture("Engine");
    View& view = showView(c.library, {});
    murmel::testing::runUntilIdle();
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].level, murmel::log::Level::severe);
    EXPECT_EQ(capture.records()[0].message, "cannot load the application library");
    EXPECT_NE(capture.records()[0].error.find(c.errorPart), std::string::npos) << capture.records()[0].error;
    EXPECT_NE(labelText(view).find(c.errorPart), std::string::npos);
    EXPECT_TRUE(crashes_.empty());
  }
}

// The keyboard reaches the application's controls: Tab goes through the view to the first of them.
TEST_F(ViewTest, TabReachesTheApplicationsControls) {
  View& view = showView("/nonexistent/libapp_library.so", {});
  murmel::testing::runUntilIdle();
  Gtk::Box box;
  Gtk::Button first("first"), second("second");
  box.pack_start(first);
  box.pack_start(second);
  view.setRoot(box);
  window_->show_all();
  // Tab follows the controls' places: laid out first.
  ASSERT_TRUE(murmel::testing::runUntil([&] { return first.get_allocated_width() > 1; }));
  window_->unset_focus();
  g_signal_emit_by_name(window_->gobj(), "move-focus", GTK_DIR_TAB_FORWARD);  // what Tab does
  EXPECT_EQ(window_->get_focus(), &first) << "the view kept the focus from its controls";
  view.setRoot(*Gtk::make_managed<Gtk::Label>("gone"));
}

TEST_F(ViewTest, ExceptionsEscapingSignalHandlersReachTheCrashHook) {
  Gtk::Button button;
  button.signal_clicked().connect([] { throw std::logic_error("handler failed"); });
  button.clicked();  // not a pointer click: what is tested is the handler's exception, on a button never shown
  EXPECT_EQ(crashes_, (std::vector<std::string>{"handler failed"}));
}

}  // namespace
}  // namespace engine
