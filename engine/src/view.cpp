#include "engine/view.h"

#include <handy.h>

#include <glibmm/exceptionhandler.h>
#include <glibmm/main.h>
#include <gtkmm/label.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <exception>
#include <mutex>

#include "engine/app_library.h"
#include "murmel/async/crash.h"
#include "murmel/log/logger.h"

namespace engine {
namespace {

void forwardToCrashHook() {
  try {
    throw;
  } catch (...) {
    murmel::async::reportUncaught(std::current_exception());
  }
}

}  // namespace

void initToolkit() {
  static std::once_flag once;
  std::call_once(once, [] {
    Gtk::Main::init_gtkmm_internals();
    hdy_init();
    Glib::add_exception_handler(sigc::ptr_fun(&forwardToCrashHook));
  });
}

View* View::create(Project project) {
  initToolkit();
  return Gtk::manage(new View(std::move(project)));
}

View::View(Project project) : project_(std::move(project)), registry_(this) {
  // Not focusable itself: a container that takes the focus keeps it from its children, and Tab would
  // never reach the application's controls.
  set_can_focus(false);
  set_hexpand(true);
  set_vexpand(true);
}

void View::setRoot(Gtk::Widget& root) {
  if (get_child() != nullptr) remove();
  add(root);
}

Gtk::Window* View::window() {
  return dynamic_cast<Gtk::Window*>(get_toplevel());
}

void View::on_realize() {
  Gtk::EventBox::on_realize();
  if (startScheduled_) return;
  startScheduled_ = true;
  // The view is trackable, so the call is dropped if the view goes away first. Ahead of the toolkit's
  // layout and paint: at the default idle priority the window's first frame was drawn empty first, and
  // the application's first page waited for that frame and its round trip to the X server.
  Glib::signal_idle().connect_once(sigc::mem_fun(*this, &View::start), G_PRIORITY_HIGH_IDLE);
}

void View::start() {
  if (started_) return;
  started_ = true;
  AppLibrary library = loadAppLibrary(project_.appLibraryPath());
  if (library.entry == nullptr) {
    murmel::log::Logger::get("Engine").severe("cannot load the application library", library.error);
    showFailure("The application could not be started:\n" + library.error);
    return;
  }
  context_.emplace(Context{*this, registry_, project_, window()});
  runEntryPoint(library.entry, *context_);
}

void View::showFailure(const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_line_wrap(true);
  label->set_selectable(true);
  label->show();
  setRoot(*label);
}

}  // namespace engine
