/*
 * Implements the web-view windows and embedded web views on WebKitGTK, and exports the factory
 * that hands them out. WebkitWebviewWindow creates both kinds and keeps weak references to the
 * separate windows, through which clearAll() finds their data managers. Each view gets its own
 * ephemeral data manager and context, so no two of them share cookies. GTK and WebKit signals
 * drive the rest: they reach the C++ objects through raw pointers, which is why both destructors
 * disconnect the handlers before they destroy the widgets.
 */
#include "plugins/webview_window.h"

#include <webkit2/webkit2.h>

#include <algorithm>

#include "webkit_backend.h"

namespace plugins {
namespace {

// Holds a GObject reference.
template <typename T>
struct GRef {
  // Owned, or null, in which case nothing is released.
  T* object = nullptr;
  GRef() = default;
  // Takes over the caller's reference without adding one, which fits the WebKit constructors that
  // return a new reference.
  explicit GRef(T* adopted) : object(adopted) {}
  // A copy would release the same single reference twice.
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
  ~GRef() {
    if (object) g_object_unref(object);
  }
};

// A top-level GTK window with one WebKitWebView. The page's data (cookies, caches, local storage) lives in
// an ephemeral website-data manager: nothing of the page's session reaches the disk, and it is gone with
// the window.
class WebkitWebview final : public Webview, public std::enable_shared_from_this<WebkitWebview> {
 public:
  explicit WebkitWebview(const WebviewOptions& options)
      : data_(webkit_website_data_manager_new_ephemeral()),
        context_(webkit_web_context_new_with_website_data_manager(data_.object)) {
    // The view starts with a floating reference, which the window takes when the view is added to
    // it. From then on the window owns the view, and view_ is only borrowed.
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context_.object));
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), options.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window_), options.width, options.height);
    // The title-bar height is the window manager's business on the desktop.
    if (options.x && options.y) {
      // Both coordinates are needed: with x = 100 and no y the window is centred.
      gtk_window_move(GTK_WINDOW(window_), *options.x, *options.y);
    } else {
      gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
    }
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    // Fires when the user closes the window as well as on close(), so destroyed() is the one place
    // that handles the end of the window.
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                       static_cast<WebkitWebview*>(self)->destroyed();
                     }),
                     this);
    gtk_widget_show_all(window_);
  }

  // Dropping the last reference closes a window that is still open. The handler goes first, so
  // destroyed() does not run on an object being destructed and the onClose() callbacks are not
  // called on this path.
  ~WebkitWebview() override {
    if (window_) {
      g_signal_handlers_disconnect_by_data(window_, this);
      gtk_widget_destroy(window_);
    }
  }

  // Borrowed. It stays valid after the window has closed, since data_ lives as long as this
  // object.
  [[nodiscard]] WebKitWebsiteDataManager* dataManager() const { return data_.object; }

  void setApplicationNameForUserAgent(const std::string& name) override {
    // The whole user agent: the page sees a desktop browser.
    if (view_) webkit_settings_set_user_agent(webkit_web_view_get_settings(view_), name.c_str());
  }

  void launch(const std::string& url) override {
    if (view_) webkit_web_view_load_uri(view_, url.c_str());
  }

  // Asynchronous while the window is open; on a closed one, done gets the error before this call
  // returns.
  void getAllCookies(std::function<void(std::vector<WebCookie>, std::exception_ptr)> done) override {
    if (!window_) {
      done({}, std::make_exception_ptr(std::runtime_error("the web-view window is closed")));
      return;
    }
    struct Call {
      std::weak_ptr<WebkitWebview> owner;
      std::function<void(std::vector<WebCookie>, std::exception_ptr)> done;
    };
    // Lives on the heap because the answer comes after this function has returned. The callback
    // below takes ownership back.
    auto* call = new Call{weak_from_this(), std::move(done)};
    // HttpOnly cookies are not visible to the page's scripts; the cookie manager sees them all.
    webkit_cookie_manager_get_all_cookies(
        webkit_website_data_manager_get_cookie_manager(data_.object), nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          // Frees the call on the error path and on the normal one.
          std::unique_ptr<Call> pending(static_cast<Call*>(data));
          GError* error = nullptr;
          GList* list =
              webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
          if (error != nullptr) {
            auto failure = std::make_exception_ptr(std::runtime_error(error->message));
            g_error_free(error);
            pending->done({}, failure);
            return;
          }
          std::vector<WebCookie> cookies;
          for (GList* item = list; item != nullptr; item = item->next) {
            auto* cookie = static_cast<SoupCookie*>(item->data);
            WebCookie out;
            out.name = soup_cookie_get_name(cookie);
            out.value = soup_cookie_get_value(cookie);
            out.domain = soup_cookie_get_domain(cookie) ? soup_cookie_get_domain(cookie) : "";
            out.path = soup_cookie_get_path(cookie) ? soup_cookie_get_path(cookie) : "";
            // A session cookie has no expiry date, so expires stays empty for it.
            if (GDateTime* expires = soup_cookie_get_expires(cookie)) out.expires = g_date_time_to_unix(expires);
            out.secure = soup_cookie_get_secure(cookie);
            out.httpOnly = soup_cookie_get_http_only(cookie);
            cookies.push_back(std::move(out));
          }
          // The finish call hands over the list and its cookies. Both can go now, as the strings
          // were copied into WebCookie.
          g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
          pending->done(std::move(cookies), nullptr);
        },
        call);
  }

  void close() override {
    if (window_) gtk_widget_destroy(window_);  // "destroy" reports the closing
  }

  // Callbacks add up rather than replace each other. One registered after the closing is called at
  // once, so a late caller does not wait for a signal that has already passed.
  void onClose(std::function<void()> closed) override {
    if (!window_) {
      if (closed) closed();
      return;
    }
    onClosed_.push_back(std::move(closed));
  }

 private:
  // The pointers are cleared first, so a callback that calls back into this object finds it
  // closed: launch() does nothing and getAllCookies() reports the error.
  void destroyed() {
    window_ = nullptr;
    view_ = nullptr;
    auto keep = weak_from_this().lock();  // a callback may drop the last outside reference
    // Moved out so that the loop runs over a list no callback can change.
    auto callbacks = std::move(onClosed_);
    for (auto& callback : callbacks)
      if (callback) callback();
  }

  // Must stay declared before context_: members are initialised in declaration order, and the
  // context is built from this manager.
  GRef<WebKitWebsiteDataManager> data_;
  GRef<WebKitWebContext> context_;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  std::vector<std::function<void()>> onClosed_;
};

bool isWebScheme(const char* uri) {
  const char* scheme = uri != nullptr ? g_uri_peek_scheme(uri) : nullptr;  // interned, lower case
  return scheme != nullptr && (g_strcmp0(scheme, "http") == 0 || g_strcmp0(scheme, "https") == 0);
}

// A WebKitWebView for a page of the application, with an ephemeral website-data manager of its own (the
// same loading as the sign-in window: nothing reaches the disk, and no cookie of the service's session
// is in it).
class WebkitEmbeddedWebview final : public EmbeddedWebview {
 public:
  WebkitEmbeddedWebview()
      : data_(webkit_website_data_manager_new_ephemeral()),
        context_(webkit_web_context_new_with_website_data_manager(data_.object)) {
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context_.object));
    // Takes a reference of its own, so the view outlives its removal from the page's container.
    // The destructor gives it back.
    g_object_ref_sink(view_);
    // Each of these properties feeds a field of the reported state. The swapped connection passes
    // self first, which lets the handler ignore the signal's other arguments.
    for (const char* property : {"notify::uri", "notify::title", "notify::estimated-load-progress", "notify::is-loading"}) {
      g_signal_connect_swapped(view_, property, G_CALLBACK(+[](WebkitEmbeddedWebview* self) { self->report(); }), this);
    }
    // The history is a separate object with its own signal; canGoBack and canGoForward depend on
    // it.
    g_signal_connect_swapped(webkit_web_view_get_back_forward_list(view_), "changed",
                             G_CALLBACK(+[](WebkitEmbeddedWebview* self) { self->report(); }), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&WebkitEmbeddedWebview::decide), this);
  }

  // The history list is reached through the view, so its handlers are removed while the view still
  // exists. Destroying the widget takes it out of its parent, and the last line then drops the
  // reference taken in the constructor.
  ~WebkitEmbeddedWebview() override {
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view_), this);
    g_signal_handlers_disconnect_by_data(view_, this);
    gtk_widget_destroy(GTK_WIDGET(view_));
    g_object_unref(view_);
  }

  GtkWidget* widget() override { return GTK_WIDGET(view_); }

  // An address with another scheme goes to the onRefused() callback before WebKit sees it, and the
  // page shown stays as it is.
  void load(const std::string& url) override {
    if (!isWebScheme(url.c_str())) {
      refuse(url);
      return;
    }
    webkit_web_view_load_uri(view_, url.c_str());
  }
  void goBack() override { webkit_web_view_go_back(view_); }
  void goForward() override { webkit_web_view_go_forward(view_); }
  void reload() override { webkit_web_view_reload(view_); }
  // There is one listener: a second call replaces the first. The current state is not sent on
  // registration, only later changes.
  void onChange(std::function<void(const EmbeddedWebviewState&)> changed) override { changed_ = std::move(changed); }
  void onRefused(std::function<void(const std::string&)> refused) override { refused_ = std::move(refused); }

 private:
  // Returning TRUE tells WebKit that the decision has been made here; FALSE leaves it to the
  // default handling.
  static gboolean decide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                         WebkitEmbeddedWebview* self) {
    // Other decisions, such as those on responses, are not navigation decisions, so the cast below
    // would not fit them.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // Empty frames are about:blank, which holds nothing to run.
    if (g_strcmp0(uri, "about:blank") == 0) return FALSE;
    if (!isWebScheme(uri)) {
      webkit_policy_decision_ignore(decision);
      // A missing address fails the scheme check too and is reported as an empty string.
      self->refuse(uri != nullptr ? uri : "");
      return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      // The page is the only window: a link meant for a new one opens here.
      webkit_policy_decision_ignore(decision);
      // Reached only by http and https addresses, because the scheme check above comes first.
      webkit_web_view_load_uri(self->view_, uri);
      return TRUE;
    }
    return FALSE;
  }

  void refuse(const std::string& url) {
    if (refused_) refused_(url);
  }

  // Rebuilds the whole state from the view on each signal instead of patching one field, so the
  // listener gets a consistent picture. Nothing is compared with the last report, so equal states
  // can follow each other.
  void report() {
    EmbeddedWebviewState state;
    if (const char* uri = webkit_web_view_get_uri(view_)) state.url = uri;
    // An empty title counts as none, so the optional stays unset.
    if (const char* title = webkit_web_view_get_title(view_); title != nullptr && *title != '\0') state.title = title;
    state.canGoBack = webkit_web_view_can_go_back(view_);
    state.canGoForward = webkit_web_view_can_go_forward(view_);
    state.loading = webkit_web_view_is_loading(view_);
    state.progress = webkit_web_view_get_estimated_load_progress(view_);
    if (changed_) changed_(state);
  }

  // Declared before context_ for the same reason as in WebkitWebview.
  GRef<WebKitWebsiteDataManager> data_;
  GRef<WebKitWebContext> context_;
  WebKitWebView* view_ = nullptr;
  std::function<void(const EmbeddedWebviewState&)> changed_;
  std::function<void(const std::string&)> refused_;
};

constexpr const char* kNoDisplay = "the web-view window needs a display";

class WebkitWebviewWindow final : public WebviewWindow {
 public:
  // WebKitGTK is linked in; what can be missing is a display to open the window on.
  [[nodiscard]] bool available() const override { return gdk_display_get_default() != nullptr; }

  [[nodiscard]] std::shared_ptr<Webview> create(const WebviewOptions& options) override {
    if (!available()) throw UnavailableError(kNoDisplay);
    auto webview = std::make_shared<WebkitWebview>(options);
    // Drops the entries of windows already released, so the list does not grow with every window
    // opened.
    std::erase_if(open_, [](const std::weak_ptr<WebkitWebview>& w) { return w.expired(); });
    // Only a weak reference: the caller owns the window, and keeping it here would hold it open.
    open_.push_back(webview);
    return webview;
  }

  [[nodiscard]] std::shared_ptr<EmbeddedWebview> createEmbedded() override {
    if (!available()) throw UnavailableError(kNoDisplay);
    return std::make_shared<WebkitEmbeddedWebview>();
  }

  void clearAll(std::function<void(std::exception_ptr)> done) override {
    if (!available()) {
      if (done) done(std::make_exception_ptr(UnavailableError(kNoDisplay)));
      return;
    }
    // Every page's data is ephemeral; what a window still open holds is removed now.
    std::vector<std::shared_ptr<WebkitWebview>> alive;
    for (const auto& weak : open_)
      if (auto webview = weak.lock()) alive.push_back(std::move(webview));
    open_.clear();
    // Shared by all the clear operations started below, so that done is called once for the whole
    // set.
    struct Join {
      std::size_t left;
      std::exception_ptr error;
      std::function<void(std::exception_ptr)> done;
    };
    // With no window there is no operation to call back, so done must be called here.
    if (alive.empty()) {
      if (done) done(nullptr);
      return;
    }
    // The count is complete before the first operation starts; the last callback deletes the
    // object.
    auto* join = new Join{alive.size(), nullptr, std::move(done)};
    for (const auto& webview : alive) {
      // A time span of 0 means data of any age.
      webkit_website_data_manager_clear(
          webview->dataManager(), WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
          +[](GObject* source, GAsyncResult* result, gpointer data) {
            auto* waiting = static_cast<Join*>(data);
            GError* error = nullptr;
            if (!webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error)) {
              // Keeps the first error. A failure does not stop the others, which still count down.
              if (!waiting->error) waiting->error = std::make_exception_ptr(std::runtime_error(error->message));
              g_error_free(error);
            }
            // With three windows left goes 3, 2, 1, 0, and only the last callback to finish
            // reports. The callbacks run on the main loop, so a plain counter is enough.
            if (--waiting->left == 0) {
              if (waiting->done) waiting->done(waiting->error);
              delete waiting;
            }
          },
          join);
    }
  }

 private:
  std::vector<std::weak_ptr<WebkitWebview>> open_;
};

}  // namespace

}  // namespace plugins

// C linkage keeps the symbol name unmangled, so it can be looked up by this name in the loaded
// library. The result goes out through a reference to a C++ type, so both sides must be built with
// the same ABI.
extern "C" MURMEL_BACKEND_EXPORT void murmel_webkit_backend(std::shared_ptr<plugins::WebviewWindow>& out) {
  out = std::make_shared<plugins::WebkitWebviewWindow>();
}
