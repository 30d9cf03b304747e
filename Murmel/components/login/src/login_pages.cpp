#include "murmel/login/login_pages.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/viewport.h>
#include <gtkmm/window.h>

#include "murmel/app_router/routes.h"
#include "murmel/app_router/screens.h"
#include "murmel/authentication/authentication.h"
#include "murmel/l10n/s.h"
#include "murmel/login/cookie_entry.h"
#include "murmel/login/login.h"
#include "murmel/widgets/custom_text_field.h"
#include "ulo/image/photo_gallery.h"
#include "ulo/theme/animation_theme.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/small_controls.h"
#include "ulo/widgets/control_name.h"

namespace murmel {
namespace {

std::chrono::milliseconds longDuration() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(ulo::UloAnimationTheme{}.long_);
}

Gtk::Widget* gap(int height) {
  auto* box = Gtk::make_managed<Gtk::Box>();
  box->set_size_request(-1, height);
  return box;
}

Gtk::Widget* flexibleGap() {
  auto* box = Gtk::make_managed<Gtk::Box>();
  box->set_vexpand(true);
  return box;
}

Gtk::Widget* logo(int size) {
  auto* picture = Gtk::make_managed<SvgPicture>("logo/logo.svg", size, size);
  picture->set_name("login-logo");
  picture->set_halign(Gtk::ALIGN_CENTER);
  return picture;
}

Gtk::Widget* cookiePicture() {
  auto* picture = Gtk::make_managed<SvgPicture>("img/cookie.svg", 20, 20);
  picture->set_name("cookie-picture");
  picture->set_halign(Gtk::ALIGN_CENTER);
  return picture;
}

// The 20 × 20 cookie picture as a flat button.
Gtk::Button* cookieIcon(std::function<void()> onPressed) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name("cookie-icon");
  button->set_relief(Gtk::RELIEF_NONE);
  button->get_style_context()->add_class("circular");
  button->add(*cookiePicture());
  button->set_halign(Gtk::ALIGN_CENTER);
  ulo::nameControl(*button, "Twitter Cookies Login");
  button->signal_clicked().connect(std::move(onPressed));
  return button;
}

// The page's frame: the theme's page background, the content in the middle column. The column scrolls
// in a window lower than it (a small screen, a panel, a title bar), which it would otherwise hold taller
// than the screen, its foot out of reach.
void frame(Gtk::Box& page, Gtk::Widget& content) {
  page.get_style_context()->add_class("brindle-scaffold");
  page.get_style_context()->add_class("login-page");
  page.set_hexpand(true);
  page.set_vexpand(true);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_shadow_type(Gtk::SHADOW_NONE);
  scroller->set_can_focus(false);  // its controls take the keys, and the view follows them
  scroller->set_propagate_natural_height(true);
  scroller->set_vexpand(true);
  scroller->add(content);
  if (auto* viewport = dynamic_cast<Gtk::Viewport*>(scroller->get_child())) viewport->set_shadow_type(Gtk::SHADOW_NONE);
  page.pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  page.show_all();
}

// A page of the desktop sign-in: 200 px, the logo, 100 px, then the column of buttons.
Gtk::Box* loginColumn(int logoSize) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->pack_start(*gap(200), Gtk::PACK_SHRINK);
  column->pack_start(*logo(logoSize), Gtk::PACK_SHRINK);
  column->pack_start(*gap(100), Gtk::PACK_SHRINK);
  return column;
}

Gtk::Box* buttonColumn() {
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  buttons->set_border_width(16);
  buttons->set_halign(Gtk::ALIGN_CENTER);
  buttons->set_vexpand(true);
  return buttons;
}

}  // namespace

AuthStateFrame::AuthStateFrame(state::ProviderContainer& container, Gtk::Widget& content) {
  set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  spinner_.set_size_request(36, 36);
  spinner_.set_halign(Gtk::ALIGN_CENTER);
  spinner_.set_valign(Gtk::ALIGN_CENTER);
  add(content, "content");
  add(spinner_, "awaiting");
  add(empty_, "authenticated");
  show_all();
  watching_ = container.listen(
      authenticationStateProvider,
      [this](const AuthenticationState& state) {
        const char* child = state.when([](const UserData&) { return "authenticated"; }, [] { return "awaiting"; },
                                       [] { return "content"; });
        spinner_.property_active() = std::string(child) == "awaiting";
        set_visible_child(child);
      },
      true);
}

LoginDesktopPage::LoginDesktopPage(state::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), container_(container) {
  set_name("LoginDesktopPage");
  auto* column = loginColumn(180);
  auto* buttons = buttonColumn();
  buttons->pack_start(*flexibleGap(), Gtk::PACK_EXPAND_WIDGET);
  buttons->pack_start(*Gtk::make_managed<LoginButton>([this] { startLogin(); }), Gtk::PACK_SHRINK);
  for (int i = 0; i < 3; ++i) buttons->pack_start(*flexibleGap(), Gtk::PACK_EXPAND_WIDGET);
  buttons->pack_start(*cookieIcon([this] { toggleCookieLogin(); }), Gtk::PACK_SHRINK);
  buttons->pack_start(*flexibleGap(), Gtk::PACK_EXPAND_WIDGET);
  // Empty, it takes no room: the flexible gaps share the column until the button is shown.
  cookieLoginSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  buttons->pack_start(*cookieLoginSlot_, Gtk::PACK_SHRINK);
  column->pack_start(*buttons, Gtk::PACK_EXPAND_WIDGET);
  column->pack_start(*gap(32), Gtk::PACK_SHRINK);
  slide_ = Gtk::make_managed<SlideAway>(*column, longDuration());
  frame(*this, *Gtk::make_managed<AuthStateFrame>(container, *slide_));

  // Asking whether a web view can open loads WebKit: not before the page has been drawn once (it may be
  // the first page of the start), and at the latest when the sign-in starts.
  firstDraw_ = signal_draw().connect(
      [this](const Cairo::RefPtr<Cairo::Context>&) {
        firstDraw_.disconnect();
        webviewCheck_ = Glib::signal_idle().connect([this] {
          checkWebview();
          return false;
        });
        return false;
      },
      true);
}

LoginDesktopPage::~LoginDesktopPage() {
  firstDraw_.disconnect();
  webviewCheck_.disconnect();
  // Leaving the page ends the polling and closes the sign-in window.
  if (flow_) flow_->stop();
}

void LoginDesktopPage::checkWebview() {
  if (webviewAvailable_) return;
  std::shared_ptr<plugins::WebviewWindow> window = container_.read(webviewWindowProvider);
  webviewAvailable_ = window && window->available();
}

void LoginDesktopPage::toggleCookieLogin() {
  showCookieLogin_ = !showCookieLogin_;
  for (Gtk::Widget* child : cookieLoginSlot_->get_children()) cookieLoginSlot_->remove(*child);
  if (showCookieLogin_) {
    Gtk::Widget* button = makeCookieLoginButton([this] { goNamedWithFade(container_, "login_cookies"); });
    cookieLoginSlot_->pack_start(*Gtk::manage(button), Gtk::PACK_SHRINK);
  }
}

void LoginDesktopPage::startLogin() {
  checkWebview();
  if (webviewAvailable_ != true || started_) return;
  // (A haptic impact on phones; nothing on the desktop.)
  started_ = true;
  slide_->setAway(true);
  startTimer_ = async::defaultClock().schedule(longDuration(), [this] { webviewNavigation(); });
}

void LoginDesktopPage::webviewNavigation() {
  flow_ = std::make_unique<WebviewSignIn>(container_);
  tasks_.start(flow_->run(), [this](async::Outcome<bool> outcome) {
    finished(outcome.ok() && outcome.value());
  });
}

void LoginDesktopPage::finished(bool signedIn) {
  if (signedIn) {
    goNamedWithFade(container_, "home");
    return;
  }
  // The window was closed before a sign-in: the page offers the sign-in again.
  started_ = false;
  slide_->setAway(false);
}

LoginDesktopPageCookie::LoginDesktopPageCookie(state::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  set_name("LoginDesktopPageCookie");
  auto* column = loginColumn(180);
  auto* buttons = buttonColumn();
  for (int i = 0; i < 2; ++i) buttons->pack_start(*flexibleGap(), Gtk::PACK_EXPAND_WIDGET);
  buttons->pack_start(*cookiePicture(), Gtk::PACK_SHRINK);
  buttons->pack_start(*flexibleGap(), Gtk::PACK_EXPAND_WIDGET);
  state::ProviderContainer* c = &container;
  buttons->pack_start(*Gtk::manage(makeCookieLoginButton([c] { goNamedWithFade(*c, "login_cookies"); })),
                      Gtk::PACK_SHRINK);
  column->pack_start(*buttons, Gtk::PACK_EXPAND_WIDGET);
  column->pack_start(*gap(32), Gtk::PACK_SHRINK);
  frame(*this, *Gtk::make_managed<AuthStateFrame>(container, *column));
}

LoginPage::LoginPage(state::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), container_(container) {
  set_name("LoginPage");
  auto* column = loginColumn(180);
  auto* button = Gtk::make_managed<LoginButton>([this] {
    if (started_) return;
    started_ = true;
    slide_->setAway(true);
    startTimer_ = async::defaultClock().schedule(longDuration(), [this] { goNamedWithFade(container_, "mlogin"); });
  });
  button->set_border_width(16);
  column->pack_start(*button, Gtk::PACK_SHRINK);
  column->pack_start(*gap(32), Gtk::PACK_SHRINK);
  slide_ = Gtk::make_managed<SlideAway>(*column, longDuration());
  frame(*this, *Gtk::make_managed<AuthStateFrame>(container, *slide_));
}

namespace {

constexpr const char* kCookieHint =
    "\nCookie Login:\n"
    "1. Open a browser (Edge, Chrome or Firefox) and sign in on the service's web site.\n"
    "2. Open the page inspector (F12) and select its Network tab.\n"
    "3. Reload the page and pick the page's own request (\"home\").\n"
    "4. Select its Headers and copy the value of its Cookie header.\n"
    "5. Paste it here.";

// The full-screen gallery (black, as every gallery) of the one picture of where the cookie header is
// found, inside a wrapper that closes it when the picture is dragged away. Escape and a click beside the
// picture close it as any gallery.
Gtk::Widget* cookieHelpGallery(router::Navigator& navigator) {
  router::Navigator* nav = &navigator;
  auto* gallery = Gtk::make_managed<ulo::BrindlePhotoGallery>(
      [](int) -> Gtk::Widget* {
        auto* picture = Gtk::make_managed<SvgPicture>("img/cookie_login_help.svg", 600, 380);
        picture->set_name("cookie-help-picture");
        picture->set_halign(Gtk::ALIGN_CENTER);
        picture->set_valign(Gtk::ALIGN_CENTER);
        return picture;
      },
      1, 0, [](int) {}, [nav] { nav->pop(); });
  gallery->setPageHit([](Gtk::Widget& page, int x, int y) {
    return x >= 0 && y >= 0 && x < page.get_allocated_width() && y < page.get_allocated_height();
  });
  auto* dismissible = Gtk::make_managed<ulo::BrindleDismissible>(*gallery, [nav] { nav->pop(); });
  dismissible->set_name("cookie-help");
  dismissible->set_hexpand(true);  // the whole window, as every gallery
  dismissible->set_vexpand(true);
  dismissible->set_halign(Gtk::ALIGN_FILL);
  dismissible->set_valign(Gtk::ALIGN_FILL);
  dismissible->get_style_context()->add_class("cookie-help");
  gallery->signal_map().connect([gallery] { gallery->grab_focus(); });
  dismissible->show_all();
  return dismissible;
}

}  // namespace

LoginCookie::LoginCookie(state::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), container_(container) {
  set_name("LoginCookie");
  auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  bar->get_style_context()->add_class("app-bar");
  bar->set_border_width(8);
  auto* backButton = Gtk::make_managed<Gtk::Button>();
  backButton->set_name("back");
  ulo::nameControl(*backButton, S::current().back());
  backButton->set_image_from_icon_name("go-previous-symbolic", Gtk::ICON_SIZE_BUTTON);
  backButton->set_relief(Gtk::RELIEF_NONE);
  backButton->get_style_context()->add_class("circular");
  backButton->signal_clicked().connect([this] { back(); });
  bar->pack_start(*backButton, Gtk::PACK_SHRINK);
  auto* title = Gtk::make_managed<Gtk::Label>("Login Twitter By Cookies");
  title->get_style_context()->add_class("title-large");
  // Wrapping, in the rest of the bar: GTK measures a label that keeps to one line at exactly its text's
  // width before it is first placed, and Pango, counting the spacing after the last letter that GTK's
  // width leaves out, breaks the spaced-out title there into two lines. The bar stood twice as high as
  // the title until something restyled it. A wrapping label is measured at the width the bar gives it.
  title->set_line_wrap(true);
  title->set_xalign(0);
  bar->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);

  auto* form = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  form->set_halign(Gtk::ALIGN_CENTER);
  form->set_size_request(560, -1);
  form->pack_start(*gap(20), Gtk::PACK_SHRINK);
  auto* help = Gtk::make_managed<Gtk::Button>(" How To Get Cookies ?");
  help->set_relief(Gtk::RELIEF_NONE);
  help->set_halign(Gtk::ALIGN_CENTER);
  help->signal_clicked().connect([this] { showHelp(); });
  form->pack_start(*help, Gtk::PACK_SHRINK);
  form->pack_start(*gap(20), Gtk::PACK_SHRINK);
  field_ = Gtk::make_managed<CustomTextField>("", kCookieHint, [this](std::string text) { cookie_ = std::move(text); }, 14);
  // Room for 14 lines, in a frame of its own.
  auto* fieldFrame = Gtk::make_managed<Gtk::Box>();
  fieldFrame->get_style_context()->add_class("cookie-field");
  fieldFrame->get_style_context()->add_class(CustomTextField::kFrameClass);
  fieldFrame->property_margin() = 20;
  field_->set_size_request(-1, 14 * 20);
  fieldFrame->pack_start(*field_, Gtk::PACK_EXPAND_WIDGET);
  form->pack_start(*fieldFrame, Gtk::PACK_SHRINK);
  form->pack_start(*gap(40), Gtk::PACK_SHRINK);
  form->pack_start(*gap(20), Gtk::PACK_SHRINK);
  form->pack_start(*Gtk::make_managed<LoginButton>([this] { login(); }), Gtk::PACK_SHRINK);

  // A click beside the field takes the focus away from it.
  auto* body = Gtk::make_managed<Gtk::EventBox>();
  body->add(*form);
  body->signal_button_press_event().connect([this](GdkEventButton*) {
    if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) window->unset_focus();
    return false;
  });
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(*body);

  get_style_context()->add_class("brindle-scaffold");
  pack_start(*bar, Gtk::PACK_SHRINK);
  pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

void LoginCookie::back() {
  goNamedWithFade(container_, container_.read(authenticationStateProvider).isAuthenticated() ? "home" : "login");
}

void LoginCookie::showHelp() {
  router::Navigator& navigator = container_.read(routerProvider())->rootNavigator();
  router::Navigator* nav = &navigator;
  (void)navigator.push(std::make_shared<HeroDialogRoute>([nav](router::BuildContext&) { return cookieHelpGallery(*nav); }));
}

void LoginCookie::login() {
  field_->save();
  tasks_.start(submitCookieEntry(container_, cookie_), [](async::Outcome<CookieEntryResult>) {});
}

void registerLoginScreens() {
  installLoginStyle();
  registerScreen("LoginDesktopPage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    return Gtk::make_managed<LoginDesktopPage>(*request.container);
  });
  // The "mlogin" route signs in through the same web-view window as the desktop page.
  registerScreen("MobieLoginWebView", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    return Gtk::make_managed<LoginDesktopPage>(*request.container);
  });
  registerScreen("LoginDesktopPageCookie", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    return Gtk::make_managed<LoginDesktopPageCookie>(*request.container);
  });
  registerScreen("LoginPage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    return Gtk::make_managed<LoginPage>(*request.container);
  });
  registerScreen("LoginCookie", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    return Gtk::make_managed<LoginCookie>(*request.container);
  });
}

}  // namespace murmel
