#include "murmel/services/overlay_host.h"

#include <gdk/gdkkeysyms.h>
#include <glib-object.h>
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/window.h>

#include <algorithm>

#include "murmel/log/logger.h"

namespace murmel {
namespace {

// Looks of the layers when the application theme says nothing about them. The theme's sheet (installed at
// application priority) overrides these: the message bar takes its colours and shape from ".snackbar".
constexpr const char* kDefaultCss = R"(
.murmel-barrier { background-color: rgba(0, 0, 0, 0.54); }
.murmel-dialog { border-radius: 12px; }
.murmel-toast { background-color: rgba(0, 0, 0, 0.75); color: #ffffff; border-radius: 8px; padding: 8px 16px; }
.murmel-loading-barrier { background-color: rgba(0, 0, 0, 0.25); }
.murmel-loading { background-color: rgba(0, 0, 0, 0.75); color: #ffffff; border-radius: 8px; padding: 20px 28px; }
.murmel-loading label, .murmel-loading spinner { color: #ffffff; }
.snackbar { background-color: #323232; border-radius: 4px; padding: 4px 8px 4px 16px; }
.snackbar label { color: #ffffff; }
.snackbar button, .snackbar button label { color: #90caf9; }
)";

constexpr const char* kRouteData = "murmel-dialog-route";
constexpr int kBarMargin = 16;
constexpr int kToastOffset = 96;

void installDefaultCss(Gtk::Widget& widget) {
  static bool installed = false;
  if (installed) return;
  auto screen = widget.get_screen();
  if (!screen) return;
  auto provider = Gtk::CssProvider::create();
  try {
    provider->load_from_data(kDefaultCss);
  } catch (const Glib::Error& error) {
    log::Logger::get("OverlayHost").warning("default style refused", error.what().raw());
    return;
  }
  Gtk::StyleContext::add_provider_for_screen(screen, provider, GTK_STYLE_PROVIDER_PRIORITY_SETTINGS);
  installed = true;
}

void addClasses(Gtk::Widget& widget, std::initializer_list<const char*> classes) {
  auto context = widget.get_style_context();
  for (const char* name : classes) context->add_class(name);
}

// Hides a managed layer child now and destroys it on a later turn: it may hold the very widget whose signal
// handler asked for the close. (Taking a managed widget out of its container does not destroy it.) When
// the host goes first, it destroys the child itself.
void removeLater(Gtk::Container& parent, Gtk::Widget* child, std::weak_ptr<void> alive) {
  child->hide();
  Glib::signal_idle().connect_once([&parent, child, alive] {
    if (alive.expired()) return;
    parent.remove(*child);
    delete child;
  });
}

}  // namespace

// --- MessageBarController -------------------------------------------------------------------------------

MessageBarController::MessageBarController(OverlayHost& host, std::weak_ptr<void> hostAlive, MessageBar bar)
    : host_(&host), hostAlive_(std::move(hostAlive)), bar_(std::move(bar)) {}

void MessageBarController::close() {
  if (closed_ || hostAlive_.expired()) return;
  host_->closeBar(*this, showing_ ? MessageBarClosedReason::hide : MessageBarClosedReason::remove);
}

void MessageBarController::finish(MessageBarClosedReason reason) {
  if (closed_) return;
  showing_ = false;
  closed_ = reason;
  timer_.cancel();
  promise_.setValue(reason);
}

// --- DialogRoute ----------------------------------------------------------------------------------------

DialogRoute::DialogRoute(OverlayHost& host, DialogOptions options) : host_(&host), options_(options) {}

DialogRoute::~DialogRoute() {
  if (previousFocus_ != nullptr) g_object_remove_weak_pointer(G_OBJECT(previousFocus_), &previousFocus_);
}

bool DialogRoute::close(std::any result) {
  if (!isOpen()) return false;
  host_->closeDialog(*this, std::move(result));
  return true;
}

std::shared_ptr<DialogRoute> DialogRoute::of(Gtk::Widget& widget) {
  for (Gtk::Widget* at = &widget; at != nullptr; at = at->get_parent()) {
    if (auto* route = static_cast<DialogRoute*>(g_object_get_data(G_OBJECT(at->gobj()), kRouteData))) {
      return route->isOpen() ? route->shared_from_this() : nullptr;
    }
  }
  return nullptr;
}

// --- OverlayHost ----------------------------------------------------------------------------------------

OverlayHost::OverlayHost() : barLayer_(Gtk::ORIENTATION_VERTICAL, 8) {
  barLayer_.set_halign(Gtk::ALIGN_FILL);
  barLayer_.set_valign(Gtk::ALIGN_END);
  barLayer_.set_margin_start(kBarMargin);
  barLayer_.set_margin_end(kBarMargin);
  barLayer_.set_margin_bottom(kBarMargin);
  barLayer_.set_no_show_all(true);
  add_overlay(barLayer_);

  addClasses(toast_, {"murmel-toast"});
  toast_.set_halign(Gtk::ALIGN_CENTER);
  toast_.set_valign(Gtk::ALIGN_END);
  toast_.set_margin_bottom(kToastOffset);
  toast_.set_line_wrap(true);
  toast_.set_max_width_chars(60);
  toast_.set_justify(Gtk::JUSTIFY_CENTER);
  toast_.set_no_show_all(true);
  add_overlay(toast_);
  set_overlay_pass_through(toast_, true);  // a toast never takes a click from the page

  auto* spinner = Gtk::manage(new Gtk::Spinner());
  spinner->set_size_request(32, 32);
  spinner->start();
  auto* box = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12));
  addClasses(*box, {"murmel-loading"});
  box->set_halign(Gtk::ALIGN_CENTER);
  box->set_valign(Gtk::ALIGN_CENTER);
  box->pack_start(*spinner, Gtk::PACK_SHRINK);
  box->pack_start(loadingLabel_, Gtk::PACK_SHRINK);
  box->show_all();
  loadingLayer_.add(*box);
  addClasses(loadingLayer_, {"murmel-loading-barrier"});
  loadingLayer_.set_no_show_all(true);
  add_overlay(loadingLayer_);

  signal_screen_changed().connect([this](const Glib::RefPtr<Gdk::Screen>&) { installDefaultCss(*this); });
  installDefaultCss(*this);
}

OverlayHost::~OverlayHost() {
  alive_.reset();
  for (auto& route : dialogs_) {
    route->barrier_ = nullptr;
    route->promise_.setValue(std::any());
  }
  if (currentBar_) currentBar_->finish(MessageBarClosedReason::dismiss);
  for (auto& queued : queue_) queued->finish(MessageBarClosedReason::dismiss);
}

// Message bars

std::shared_ptr<MessageBarController> OverlayHost::showMessageBar(MessageBar bar) {
  auto controller = std::make_shared<MessageBarController>(*this, alive_, std::move(bar));
  queue_.push_back(controller);
  if (!currentBar_) showNextBar();
  return controller;
}

void OverlayHost::showNextBar() {
  if (queue_.empty()) {
    barLayer_.hide();
    return;
  }
  currentBar_ = queue_.front();
  queue_.pop_front();
  MessageBarController& controller = *currentBar_;
  const MessageBar& bar = controller.bar();

  auto* row = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8));
  addClasses(*row, {"snackbar"});
  auto* text = Gtk::manage(new Gtk::Label(bar.text));
  text->set_xalign(0);
  text->set_line_wrap(true);
  text->set_margin_top(10);
  text->set_margin_bottom(10);
  row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  if (bar.action) {
    auto* button = Gtk::manage(new Gtk::Button(bar.action->label));
    button->set_relief(Gtk::RELIEF_NONE);
    button->set_valign(Gtk::ALIGN_CENTER);
    std::weak_ptr<MessageBarController> weak = currentBar_;
    button->signal_clicked().connect([this, weak] {
      auto shown = weak.lock();
      if (!shown || shown->isClosed()) return;
      // The action runs first (it may open a dialog), then the bar goes.
      if (shown->bar().action->onPressed) shown->bar().action->onPressed();
      if (!shown->isClosed()) closeBar(*shown, MessageBarClosedReason::action);
    });
    row->pack_end(*button, Gtk::PACK_SHRINK);
  }
  row->show_all();
  barLayer_.pack_start(*row, Gtk::PACK_SHRINK);
  barWidget_ = row;
  barLayer_.show();

  controller.showing_ = true;
  std::weak_ptr<MessageBarController> weak = currentBar_;
  controller.timer_ = async::defaultClock().schedule(bar.duration, [this, weak] {
    if (auto shown = weak.lock(); shown && !shown->isClosed())
      closeBar(*shown, MessageBarClosedReason::timeout);
  });
}

void OverlayHost::closeBar(MessageBarController& controller, MessageBarClosedReason reason) {
  if (currentBar_.get() == &controller) {
    auto closing = std::move(currentBar_);
    if (barWidget_ != nullptr) removeLater(barLayer_, std::exchange(barWidget_, nullptr), alive_);
    closing->finish(reason);
    showNextBar();
    return;
  }
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->get() == &controller) {
      auto closing = *it;
      queue_.erase(it);
      closing->finish(reason);
      return;
    }
  }
}

// Dialogs

std::shared_ptr<DialogRoute> OverlayHost::pushDialog(Gtk::Widget& content, DialogOptions options) {
  auto route = std::make_shared<DialogRoute>(*this, options);

  auto* frame = Gtk::manage(new Gtk::EventBox());
  addClasses(*frame, {"background", "dialog", "murmel-dialog"});
  frame->set_halign(Gtk::ALIGN_CENTER);
  frame->set_valign(Gtk::ALIGN_CENTER);
  frame->set_margin_start(40);
  frame->set_margin_end(40);
  frame->set_margin_top(24);
  frame->set_margin_bottom(24);
  // The dialog's padding: an event box takes none, from the style or from a border width.
  auto* padding = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0));
  padding->set_border_width(24);
  padding->pack_start(content, Gtk::PACK_EXPAND_WIDGET);
  frame->add(*padding);
  g_object_set_data(G_OBJECT(frame->gobj()), kRouteData, route.get());
  // A click on the dialog itself stops here, so it never reaches the barrier.
  frame->signal_button_press_event().connect([](GdkEventButton*) { return true; });

  auto* barrier = Gtk::manage(new Gtk::EventBox());
  addClasses(*barrier, {"murmel-barrier"});
  barrier->add(*frame);
  std::weak_ptr<DialogRoute> weak = route;
  barrier->signal_button_press_event().connect([weak](GdkEventButton* event) {
    auto open = weak.lock();
    if (open && event->button == 1 && open->options_.barrierDismissible) open->close();
    return true;
  });
  barrier->signal_key_press_event().connect([weak](GdkEventKey* event) {
    auto open = weak.lock();
    if (!open || event->keyval != GDK_KEY_Escape || !open->options_.barrierDismissible) return false;
    open->close();
    return true;
  });

  route->barrier_ = barrier;
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) {
    if (Gtk::Widget* focus = window->get_focus()) {
      route->previousFocus_ = focus->gobj();
      g_object_add_weak_pointer(G_OBJECT(route->previousFocus_), &route->previousFocus_);
    }
  }
  dialogs_.push_back(route);
  add_overlay(*barrier);
  padding->show();
  frame->show();
  barrier->show();
  content.show();  // its children stay as the caller left them
  restack();
  if (!content.child_focus(Gtk::DIR_TAB_FORWARD)) {
    frame->set_can_focus(true);
    frame->grab_focus();
  }
  dialogPushed_.emit(*route);
  return route;
}

std::shared_ptr<DialogRoute> OverlayHost::topDialog() const {
  return dialogs_.empty() ? nullptr : dialogs_.back();
}

void OverlayHost::closeDialog(DialogRoute& route, std::any result) {
  auto it = std::find_if(dialogs_.begin(), dialogs_.end(), [&](const auto& r) { return r.get() == &route; });
  if (it == dialogs_.end()) return;
  auto closing = *it;
  const bool wasTop = std::next(it) == dialogs_.end();
  DialogRoute* above = wasTop ? nullptr : std::next(it)->get();
  dialogs_.erase(it);
  Gtk::Widget* barrier = std::exchange(closing->barrier_, nullptr);
  removeLater(*this, barrier, alive_);
  if (closing->previousFocus_ != nullptr) {
    auto* focus = static_cast<GtkWidget*>(closing->previousFocus_);
    g_object_remove_weak_pointer(G_OBJECT(focus), &closing->previousFocus_);
    closing->previousFocus_ = nullptr;
    if (wasTop) {
      gtk_widget_grab_focus(focus);
    } else {
      // The dialog above had taken the focus from this one; it gives it back where this one took it.
      if (above->previousFocus_ != nullptr)
        g_object_remove_weak_pointer(G_OBJECT(above->previousFocus_), &above->previousFocus_);
      above->previousFocus_ = focus;
      g_object_add_weak_pointer(G_OBJECT(focus), &above->previousFocus_);
    }
  }
  closing->promise_.setValue(std::move(result));
}

void OverlayHost::restack() {
  int position = 0;
  reorder_overlay(barLayer_, position++);
  for (const auto& route : dialogs_) reorder_overlay(*route->barrier_, position++);
  reorder_overlay(toast_, position++);
  reorder_overlay(loadingLayer_, position++);
}

// Toasts

void OverlayHost::showToast(const std::string& text, std::chrono::milliseconds duration) {
  toast_.set_text(text);
  toast_.show();
  toastTimer_ = async::defaultClock().schedule(duration, [this] { toast_.hide(); });
}

std::optional<std::string> OverlayHost::toastText() const {
  if (!toast_.get_visible()) return std::nullopt;
  return std::string(toast_.get_text());
}

// Loading overlay

void OverlayHost::showLoading(const std::string& text) {
  loadingTexts_.push_back(text.empty() ? std::string(kDefaultLoadingText) : text);
  loadingLabel_.set_text(loadingTexts_.back());
  loadingLayer_.show();
}

bool OverlayHost::closeLoading() {
  if (loadingTexts_.empty()) return false;
  loadingTexts_.pop_back();
  if (loadingTexts_.empty()) {
    loadingLayer_.hide();
  } else {
    loadingLabel_.set_text(loadingTexts_.back());
  }
  return true;
}

std::optional<std::string> OverlayHost::loadingText() const {
  if (loadingTexts_.empty()) return std::nullopt;
  return loadingTexts_.back();
}

}  // namespace murmel
