#pragma once
// The sign-in pages and their routes:
//   "desktop_login"        LoginDesktopPage: the web-view sign-in, with the cookie sign-in one click away
//   "desktop_login_cookie" LoginDesktopPageCookie: shown after sign-out, leads to the cookie sign-in
//   "login_cookies"        LoginCookie: paste a cookie string
//   "login"                LoginPage: one button leading to "mlogin"
//   "mlogin"               MobieLoginWebView: the web-view sign-in, as on "desktop_login"
// While a sign-in waits for the user the pages show a spinner; once signed in, nothing.

#include <gtkmm/box.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stack.h>

#include <memory>
#include <optional>

#include "murmel/async/task.h"
#include "murmel/login/login_widgets.h"
#include "murmel/login/webview_sign_in.h"
#include "murmel/state/container.h"
#include "murmel/state/subscription.h"

namespace murmel {

// Shows the content while nobody is signed in, a spinner while a sign-in waits, nothing once signed in.
class AuthStateFrame : public Gtk::Stack {
 public:
  AuthStateFrame(state::ProviderContainer& container, Gtk::Widget& content);

 private:
  Gtk::Spinner spinner_;
  Gtk::Box empty_;
  state::Subscription watching_;
};

class LoginDesktopPage : public Gtk::Box {
 public:
  explicit LoginDesktopPage(state::ProviderContainer& container);
  ~LoginDesktopPage() override;

  [[nodiscard]] bool started() const { return started_; }
  [[nodiscard]] std::optional<bool> webviewAvailable() const { return webviewAvailable_; }
  [[nodiscard]] bool showCookieLogin() const { return showCookieLogin_; }
  void toggleCookieLogin();
  void startLogin();

 private:
  void checkWebview();
  void webviewNavigation();
  void finished(bool signedIn);

  state::ProviderContainer& container_;
  bool started_ = false;
  std::optional<bool> webviewAvailable_;  // none until asked (after the first draw)
  sigc::connection firstDraw_;
  sigc::connection webviewCheck_;
  bool showCookieLogin_ = false;
  SlideAway* slide_ = nullptr;
  Gtk::Box* cookieLoginSlot_ = nullptr;
  std::unique_ptr<WebviewSignIn> flow_;
  async::Timer startTimer_;
  async::TaskScope tasks_;  // last: goes first
};

class LoginDesktopPageCookie : public Gtk::Box {
 public:
  explicit LoginDesktopPageCookie(state::ProviderContainer& container);
};

class LoginPage : public Gtk::Box {
 public:
  explicit LoginPage(state::ProviderContainer& container);
  [[nodiscard]] bool started() const { return started_; }

 private:
  state::ProviderContainer& container_;
  bool started_ = false;
  SlideAway* slide_ = nullptr;
  async::Timer startTimer_;
};

class CustomTextField;

class LoginCookie : public Gtk::Box {
 public:
  explicit LoginCookie(state::ProviderContainer& container);

  [[nodiscard]] CustomTextField& field() { return *field_; }
  // What the sign-in button does: save the form, check the string, sign in.
  void login();
  void back();
  void showHelp();

 private:
  state::ProviderContainer& container_;
  CustomTextField* field_ = nullptr;
  std::string cookie_;
  async::TaskScope tasks_;  // last: goes first
};

// Registers the five pages with the router's screens.
void registerLoginScreens();

}  // namespace murmel
