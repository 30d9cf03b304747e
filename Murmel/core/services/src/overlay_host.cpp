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
#include "ulo/routes/curves.h"

namespace murmel {
namespace {

// Looks of the layers when the application theme says nothing about them. The theme's sheet (installed at
// application priority) overrides these: the message bar takes its colours and shape from ".snackbar".
constexpr const char* kDefaultCss = R"(
.murmel-barrier { background-color: rgba(0, 0, 0, 0.54); }
.murmel-dialog { border-radius: 12px; }
.murmel-sheet { border-radius: 12px 12px 0 0; }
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
// `first` runs on that turn, before the child goes, while the parent lives.
void removeLater(Gtk::Container& parent, Gtk::Widget* child, std::weak_ptr<void> alive,
                 std::function<void()> first = {}) {
  child->hide();
  Glib::signal_idle().connect_once([&parent, child, alive, first = std::move(first)] {
    if (alive.expired()) return;
    if (first) first();
    parent.remove(*child);
    delete child;
  });
}

// Gives the focus back to `widget` if it still exists then.
DialogRoute::FocusMemory focusMemory(Gtk::Widget& widget) {
  struct Weak {
    gpointer widget;
    explicit Weak(GtkWidget* w) : widget(w) { g_object_add_weak_pointer(G_OBJECT(widget), &widget); }
    ~Weak() {
      if (widget != nullptr) g_object_remove_weak_pointer(G_OBJECT(widget), &widget);
    }
    Weak(const Weak&) = delete;
    Weak& operator=(const Weak&) = delete;
  };
  auto weak = std::make_shared<Weak>(widget.gobj());
  return [weak] {
    if (weak->widget != nullptr) gtk_widget_grab_focus(GTK_WIDGET(weak->widget));
  };
}

}  // namespace

// --- DialogRoute ----------------------------------------------------------------------------------------

std::shared_ptr<DialogRoute> DialogRoute::of(Gtk::Widget& widget) {
  for (Gtk::Widget* at = &widget; at != nullptr; at = at->get_parent()) {
    if (auto* route = static_cast<DialogRoute*>(g_object_get_data(G_OBJECT(at->gobj()), kRouteData))) {
      return route->isOpen() ? route->shared_from_this() : nullptr;
    }
  }
  return nullptr;
}

// --- OverlayHost ----------------------------------------------------------------------------------------

OverlayHost::OverlayHost()
    : barLayer_(Gtk::ORIENTATION_VERTICAL, 8),
      bars_(MessageBarQueue::View{
          .show = [this](MessageBarController& controller) { showBar(controller); },
          .hide =
              [this](MessageBarController&) {
                if (barWidget_ != nullptr) removeLater(barLayer_, std::exchange(barWidget_, nullptr), alive_);
                if (bars_.held()) barLayer_.hide();
                updateNoticeRoom();
              },
          .empty =
              [this] {
                barLayer_.hide();
                updateNoticeRoom();
              },
      }) {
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
  // In the message bar's place: one notice at a time, below the page.
  toast_.set_margin_bottom(kBarMargin);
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
  // A new page, or a new width, keeps the room for the notice on screen (measured after the allocation).
  signal_add().connect([this](Gtk::Widget*) { updateNoticeRoom(); });
  signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    if (noticeRoom_ == 0 || allocation.get_width() == roomWidth_) return;
    std::weak_ptr<void> alive = alive_;
    Glib::signal_idle().connect_once([this, alive] {
      if (!alive.expired()) updateNoticeRoom();
    });
  });
}

OverlayHost::~OverlayHost() {
  // Layer children left to remove on a later turn are the host's to destroy now; the bars and dialogs
  // left close as their members go.
  alive_.reset();
  freshIdle_.disconnect();
}

// Message bars

std::shared_ptr<MessageBarController> OverlayHost::showMessageBar(MessageBar bar) {
  auto controller = bars_.add(std::move(bar));
  freshBars_.push_back(controller);
  markFresh();
  return controller;
}

void OverlayHost::markFresh() {
  if (freshIdle_.connected()) return;
  std::weak_ptr<void> alive = alive_;
  freshIdle_ = Glib::signal_idle().connect([this, alive] {
    if (alive.expired()) return false;
    freshBars_.clear();
    toastFresh_ = false;
    return false;
  });
}

void OverlayHost::pageChanged() {
  const auto isFresh = [this](const MessageBarController& controller) {
    return std::any_of(freshBars_.begin(), freshBars_.end(),
                       [&](const std::weak_ptr<MessageBarController>& fresh) { return fresh.lock().get() == &controller; });
  };
  for (const auto& controller : bars_.all()) {
    if (controller->bar().belongsToPage && !isFresh(*controller)) controller->close();
  }
  if (toast_.get_visible() && !toastFresh_) hideToast();
}

void OverlayHost::updateNoticeRoom() {
  Gtk::Widget* page = get_child();
  Gtk::Widget* notice = barWidget_ != nullptr && barLayer_.get_visible() ? static_cast<Gtk::Widget*>(&barLayer_)
                        : toast_.get_visible()                           ? static_cast<Gtk::Widget*>(&toast_)
                                                                         : nullptr;
  int room = 0;
  roomWidth_ = get_allocated_width();
  if (notice != nullptr) {
    int minimum = 0;
    int natural = 0;
    // With its margins; the gap above it is the bar's margin too.
    notice->get_preferred_height_for_width(std::max(roomWidth_, 1), minimum, natural);
    room = natural + kBarMargin;
  }
  noticeRoom_ = room;
  if (page != nullptr && page->get_margin_bottom() != room) page->set_margin_bottom(room);
}

void OverlayHost::showBar(MessageBarController& controller) {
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
    std::weak_ptr<MessageBarController> weak = bars_.current();
    button->signal_clicked().connect([this, weak] {
      if (auto shown = weak.lock()) bars_.pressAction(*shown);
    });
    row->pack_end(*button, Gtk::PACK_SHRINK);
  }
  row->show_all();
  barLayer_.pack_start(*row, Gtk::PACK_SHRINK);
  barWidget_ = row;
  barLayer_.show();
  updateNoticeRoom();
}

// Dialogs

std::shared_ptr<DialogRoute> OverlayHost::pushDialog(Gtk::Widget& content, DialogOptions options) {
  auto route = std::make_shared<DialogRoute>(
      [this](DialogRoute& closing, std::any result) { closeDialog(closing, std::move(result)); }, options);

  auto* frame = Gtk::manage(new Gtk::EventBox());
  // A sheet stands on the window's bottom edge, its top corners rounded and its bottom ones square; a
  // toolkit bottom sheet brings that surface itself.
  const bool sheet = options.kind == DialogKind::modalSheet;
  const bool ownSurface = !options.framed || (sheet && content.get_style_context()->has_class("bottom-sheet"));
  if (ownSurface) {
    frame->set_visible_window(false);  // the content's own surface is all there is to see
  } else if (sheet) {
    addClasses(*frame, {"background", "bottom-sheet", "murmel-sheet"});
  } else {
    addClasses(*frame, {"background", "dialog", "murmel-dialog"});
  }
  frame->set_halign(Gtk::ALIGN_CENTER);
  frame->set_valign(sheet ? Gtk::ALIGN_END : Gtk::ALIGN_CENTER);
  frame->set_margin_start(sheet ? 0 : 40);
  frame->set_margin_end(sheet ? 0 : 40);
  frame->set_margin_top(24);
  frame->set_margin_bottom(sheet ? 0 : 24);
  // The dialog's padding: an event box takes none, from the style or from a border width.
  auto* padding = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0));
  padding->set_border_width(ownSurface ? 0 : 24);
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
    if (open && event->button == 1 && open->options().barrierDismissible) open->close();
    return true;
  });
  barrier->signal_key_press_event().connect([weak](GdkEventKey* event) {
    auto open = weak.lock();
    if (!open || event->keyval != GDK_KEY_Escape || !open->options().barrierDismissible) return false;
    open->close();
    return true;
  });

  // A layer faded out all the way (a gallery about to fade in) shows nothing: drawing it into a group
  // painted at no opacity only costs the frame.
  barrier->signal_draw().connect([barrier](const Cairo::RefPtr<Cairo::Context>&) { return barrier->get_opacity() <= 0; },
                                 false);
  route->hostData = barrier;
  DialogRoute::FocusMemory previousFocus;
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) {
    if (Gtk::Widget* focus = window->get_focus()) previousFocus = focusMemory(*focus);
  }
  dialogs_.push(route, std::move(previousFocus));
  add_overlay(*barrier);
  padding->show();
  frame->show();
  barrier->show();
  content.show();  // its children stay as the caller left them
  restack();
  if (options.fade.count() > 0 && options.fadeIn && ulo::animationsEnabled()) {
    barrier->set_opacity(0);
    fadeLayer(*barrier, 1, options.fade);
  }
  if (!content.child_focus(Gtk::DIR_TAB_FORWARD)) {
    frame->set_can_focus(true);
    frame->grab_focus();
  }
  dialogPushed_.emit(*route);
  return route;
}

namespace {

// A toolkit dialog on the stack. The route keeps it while the dialog is open, so a caller may let go of it.
class OpenToolkitDialog : public ulo::UloOpenDialog {
 public:
  explicit OpenToolkitDialog(std::weak_ptr<DialogRoute> route) : route_(std::move(route)) {}
  void close() override {
    if (auto route = route_.lock()) route->close();
  }
  [[nodiscard]] bool isOpen() const override {
    const auto route = route_.lock();
    return route && route->isOpen();
  }

 private:
  std::weak_ptr<DialogRoute> route_;
};

}  // namespace

std::shared_ptr<ulo::UloOpenDialog> OverlayHost::openUloDialog(Gtk::Widget& dialog, std::function<void()> onClosed) {
  DialogOptions options;
  options.framed = false;
  std::shared_ptr<DialogRoute> route = pushDialog(dialog, options);
  auto open = std::make_shared<OpenToolkitDialog>(route);
  route->whenClosed = [open, onClosed = std::move(onClosed)] {
    if (onClosed) onClosed();
  };
  return open;
}

void OverlayHost::closeDialog(DialogRoute& route, std::any result) {
  auto* barrier = static_cast<Gtk::Widget*>(route.hostData);
  route.hostData = nullptr;
  const auto fade = route.options().fade;
  if (barrier != nullptr && fade.count() > 0 && barrier->get_mapped() && barrier->get_opacity() > 0 &&
      ulo::animationsEnabled()) {
    // Closed at once (the focus goes back, the result is handed on) while the layer fades out, deaf to
    // the pointer and the keyboard.
    barrier->set_sensitive(false);
    // The fade goes with the layer, on a later turn: not from within the fade's own step.
    fadeLayer(*barrier, 0, fade, [this, barrier] {
      removeLater(*this, barrier, alive_, [this, barrier] { fades_.erase(barrier); });
    });
  } else if (barrier != nullptr) {
    // Out of sight before the focus goes back and the result is handed on.
    fades_.erase(barrier);
    removeLater(*this, barrier, alive_);
  }
  dialogs_.remove(route, std::move(result));
}

void OverlayHost::fadeLayer(Gtk::Widget& layer, double to, std::chrono::milliseconds duration,
                            std::function<void()> done) {
  auto& fade = fades_[&layer];
  if (!fade) fade = std::make_unique<ulo::ValueAnimation>(layer);
  fade->run(layer.get_opacity(), to, duration, [&layer](double v) { layer.set_opacity(v); }, std::move(done),
            [](double t) { return ulo::transform(ulo::Curve::easeInOut, t); });
}

bool OverlayHost::on_focus(Gtk::DirectionType direction) {
  Gtk::Widget* top = nullptr;
  for (const auto& route : dialogs_.routes()) {
    if (route->hostData != nullptr) top = static_cast<Gtk::Widget*>(route->hostData);
  }
  if (top == nullptr) return Gtk::Overlay::on_focus(direction);
  // A modal dialog keeps the keyboard: past its last control the window starts again from the top, which
  // leads back here, to its first. The page beneath it is never reached.
  return top->child_focus(direction);
}

void OverlayHost::restack() {
  int position = 0;
  reorder_overlay(barLayer_, position++);
  for (const auto& route : dialogs_.routes()) {
    if (route->hostData != nullptr) reorder_overlay(*static_cast<Gtk::Widget*>(route->hostData), position++);
  }
  reorder_overlay(toast_, position++);
  reorder_overlay(loadingLayer_, position++);
}

// Toasts

void OverlayHost::showToast(const std::string& text, std::chrono::milliseconds duration) {
  bars_.hold();  // the bar on screen waits until the toast has gone
  toast_.set_text(text);
  toast_.show();
  toastFresh_ = true;
  markFresh();
  updateNoticeRoom();
  toastTimer_ = async::defaultClock().schedule(duration, [this] { hideToast(); });
}

void OverlayHost::hideToast() {
  toastTimer_.cancel();
  toast_.hide();
  updateNoticeRoom();
  bars_.release();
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
