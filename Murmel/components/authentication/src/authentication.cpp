#include "murmel/authentication/authentication.h"

#include "engine/plugin_registry.h"
#include "murmel/api/twitter_api_v3.h"
#include "murmel/app_router/signed_in.h"
#include "murmel/authentication/login_users.h"
#include "murmel/authentication/retry_authentication_dialog.h"
#include "murmel/log/debug_print.h"
#include "murmel/services/dialog_service.h"
#include "murmel/services/root_view_handle.h"
#include "murmel/startup/startup_trace.h"
#include "tarvix/client/tarvix.h"

namespace murmel {
namespace {

async::Task<std::optional<UserData>> loadUserFromHomePage(state::ProviderContainer& container) {
  // The session's own client: its cookie requests are the only ones of the start, and what the home page
  // renews (a new ct0) is sent with every later request.
  const tarvix::TarvixClient client = co_await api::twitterApiV3(container);
  std::optional<tarvix::InitialStateApiUtilsResponse> reply;
  try {
    auto reading = client.getInitialStateApi().getHome();
    reply = co_await std::move(reading);
    markStartupMilestone("home page reply");
  } catch (...) {
    // A failed request counts as no reply: the person is asked whether to try again.
    async::logIgnoredError(std::current_exception());
  }
  if (!reply || !reply->user || !reply->session) co_return std::nullopt;
  co_return UserData::fromV3ByUserLegacy(reply->session->userId, *reply->user);
}

}  // namespace

std::string AuthenticationState::toString() const {
  return when([](const UserData& user) { return "AuthenticationState.authenticated(user: " + user.toString() + ")"; },
              [] { return std::string("AuthenticationState.awaitingAuthentication()"); },
              [] { return std::string("AuthenticationState.unauthenticated()"); });
}

std::string AuthenticationState::runtimeTypeName() const {
  return when([](const UserData&) { return std::string("Authenticated"); },
              [] { return std::string("AwaitingAuthentication"); }, [] { return std::string("Unauthenticated"); });
}

const state::StateProvider<AuthenticationState> authenticationStateProvider(
    [](state::Ref&) { return AuthenticationState::unauthenticated(); }, {.name = "AuthenticationStateProvider"});

namespace {
// The router's view of who is signed in is this state.
[[maybe_unused]] const bool signedInSourceSet = [] {
  setSignedInSource([](state::Ref& ref) {
    const UserData* user = ref.watch(authenticationStateProvider).user();
    return SignedIn{user ? std::optional<UserData>(*user) : std::nullopt};
  });
  return true;
}();
}  // namespace

const state::Provider<UserLoader> userLoaderProvider(
    [](state::Ref& ref) -> UserLoader {
      return [&container = ref.container()] { return loadUserFromHomePage(container); };
    },
    {.name = "UserLoaderProvider"});

const state::Provider<RetryPrompt> retryAuthenticationPromptProvider(
    [](state::Ref& ref) -> RetryPrompt {
      std::shared_ptr<DialogService> dialogs = ref.read(dialogServiceProvider);
      return [dialogs]() -> async::Task<bool> {
        // A loading overlay (the cookie page's) would cover the question: it steps aside meanwhile, and
        // comes back when the sign-in goes on.
        OverlayHost* host = rootViewHandle().overlay();
        if (host == nullptr) co_return false;  // no window to ask in: as if "logout" was chosen
        const std::optional<std::string> loading = host->loadingText();
        if (loading) host->closeLoading();
        auto answer = dialogs->show<bool>(*makeRetryAuthenticationDialog());
        const std::optional<bool> retry = co_await std::move(answer);
        if (loading && retry.value_or(false)) {
          if (OverlayHost* now = rootViewHandle().overlay()) now->showLoading(*loading);
        }
        co_return retry.value_or(false);
      };
    },
    {.name = "RetryAuthenticationPromptProvider"});

const state::Provider<std::shared_ptr<plugins::WebviewWindow>> webviewWindowProvider(
    [](state::Ref&) {
      engine::PluginRegistry registry;
      plugins::registerWebviewWindowPlugin(registry.registrarFor(plugins::kWebviewWindowPluginName));
      return registry.get<plugins::WebviewWindow>();
    },
    {.name = "WebviewWindowProvider"});

async::Task<void> Authentication::restoreSession() {
  // The cookie string comes from the secret store, which answers when it will.
  auto reading = ref_.read(authPreferencesProvider.notifier()).loaded();
  co_await std::move(reading);
  const AuthPreferences session = ref_.read(authPreferencesProvider);
  markStartupMilestone("stored session read");
  if (!session.isValid()) {
    log().fine("no previous session exists");
    co_return;
  }
  log().fine("session restored");
  // Tasks and results are named: GCC 12 destroys aggregate temporaries of a co_await statement twice.
  auto login = onLogin(session);
  try {
    const UserData user = co_await std::move(login);
    markStartupMilestone("signed-in user loaded");
  } catch (const LoginFailed&) {
    // The session stays stored: the next start tries it again.
  }
}

async::Task<bool> Authentication::askRetry() {
  if (pendingRetry_) {
    const async::Future<bool> shared = *pendingRetry_;
    co_return co_await shared;
  }
  async::Promise<bool> answer;
  const async::Future<bool> answered = answer.future();
  pendingRetry_ = answered;
  prompt_ = ref_.read(retryAuthenticationPromptProvider);
  // The prompt may answer at once, inside start().
  async::start(prompt_(), [this, answer](async::Outcome<bool> outcome) mutable {
    pendingRetry_.reset();
    if (!outcome.ok()) log().warning("the retry question could not be asked", async::describe(outcome.error()));
    answer.setValue(outcome.ok() && outcome.value());
  });
  co_return co_await answered;
}

async::Task<std::optional<UserData>> Authentication::initializeUser() {
  while (true) {
    std::optional<UserData> user;
    try {
      const UserLoader load = ref_.read(userLoaderProvider);
      auto loading = load();
      user = co_await std::move(loading);
    } catch (const std::exception& error) {
      // No client for this session: asking again would not help. The text never holds the cookie.
      log::debugPrint(error.what());
      log().info("loading the signed-in user failed", error.what());
      co_return std::nullopt;
    }
    if (user) co_return user;
    auto asking = askRetry();
    if (!co_await std::move(asking)) co_return std::nullopt;
  }
}

async::Task<UserData> Authentication::onLogin(AuthPreferences session) {
  log().fine("on login");
  auto initializing = initializeUser();
  const std::optional<UserData> user = co_await std::move(initializing);
  if (!user) {
    log().info("authenticated user not initialized");
    throw LoginFailed();
  }
  log().info("authenticated user successfully initialized");
  markStartupMilestone("authenticated");
  ref_.read(authenticationStateProvider.notifier()).set(AuthenticationState::authenticated(*user));
  try {
    auto storing = ref_.read(loginUsersProvider.notifier()).addUser(*user, session.cookie);
    co_await std::move(storing);
  } catch (const std::exception& error) {
    // The session itself is signed in and stored; only the account switch misses this account.
    log().warning("the account could not be stored", error.what());
  }
  co_return *user;
}

async::Task<void> Authentication::onLogout() {
  log().fine("on logout");
  ref_.read(authPreferencesProvider.notifier()).clearAuth();
  ref_.read(authenticationStateProvider.notifier()).set(AuthenticationState::unauthenticated());
  std::shared_ptr<plugins::WebviewWindow> webview = ref_.read(webviewWindowProvider);
  if (!webview) co_return;
  async::Promise<void> cleared;
  webview->clearAll([cleared](std::exception_ptr error) mutable {
    error ? cleared.setError(error) : cleared.setValue();
  });
  const async::Future<void> clearing = cleared.future();
  try {
    co_await clearing;
  } catch (const std::exception& error) {
    log().info("the web view's data could not be cleared", error.what());
  }
}

const state::Provider<std::shared_ptr<Authentication>> authenticationProvider(
    [](state::Ref& ref) { return std::make_shared<Authentication>(ref); }, {.name = "AuthenticationProvider"});

}  // namespace murmel
