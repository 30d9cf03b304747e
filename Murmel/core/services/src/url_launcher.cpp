/*
 * Opens links either in the webview route or through the platform's launcher. LinkLauncher
 * upgrades the scheme, parses the link, turns away anything but a web address with a host, and
 * then picks the target by the caller's flag and the user's setting. What it needs from outside
 * comes in an Environment of functions and host names, which launcherProvider fills. Failures end
 * in the log and not with the caller.
 */
#include "murmel/services/url_launcher.h"

#include <glib.h>

#include <optional>
#include <stdexcept>

#include "engine/plugin_registry.h"
#include "murmel/async/crash.h"
#include "murmel/log/logger.h"
#include "murmel/settings/media_preferences.h"
#include "tarvix/generated/api/service_settings.h"

namespace murmel {
namespace {

constexpr std::string_view kInsecure = "http://";

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  // Sizes are compared first, so the bounded comparison stays inside both views and a mere prefix
  // does not match.
  return a.size() == b.size() && g_ascii_strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The link with a leading "http://" as "https://". A "http://" further in (a query value holding another
// link) is part of the address and stays.
std::string upgradeScheme(const std::string& link) {
  if (link.starts_with(kInsecure)) {
    return "https://" + link.substr(kInsecure.size());
  }
  return link;
}

struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, UriDeleter>;

UriPtr parse(const std::string& link) {
  GError* error = nullptr;
  // The ENCODED flag leaves percent escapes as written, so withHost() can put the address together
  // again without changing them.
  GUri* uri = g_uri_parse(link.c_str(), G_URI_FLAGS_ENCODED, &error);
  if (uri == nullptr) {
    std::string reason = error != nullptr ? error->message : "not an address";
    if (error != nullptr) g_error_free(error);
    throw std::invalid_argument(reason);
  }
  return UriPtr(uri);
}

// `uri` with its host replaced; every other part as it was written.
std::string withHost(GUri* uri, const std::string& host) {
  UriPtr rebuilt(g_uri_build(g_uri_get_flags(uri), g_uri_get_scheme(uri), g_uri_get_userinfo(uri),
                             host.c_str(), g_uri_get_port(uri), g_uri_get_path(uri), g_uri_get_query(uri),
                             g_uri_get_fragment(uri)));
  char* text = g_uri_to_string(rebuilt.get());
  std::string out(text);
  g_free(text);
  return out;
}

}  // namespace

void LinkLauncher::operator()(const std::string& link, bool alwaysOpenExternally) const {
  try {
    const Environment& env = *environment_;
    const bool external = alwaysOpenExternally || env.openLinksExternally();
    const std::string secured = upgradeScheme(link);
    UriPtr uri = parse(secured);
    const std::string scheme = g_uri_get_scheme(uri.get());
    // Links come from tweets and profiles: anything but a web page (file:, javascript:, custom handlers)
    // could run something on this machine.
    if (!equalsIgnoreCase(scheme, "https") && !equalsIgnoreCase(scheme, "http")) {
      throw std::invalid_argument("only http and https links are opened, not " + scheme);
    }
    // A null host means the link has no authority part, an empty one that nothing stands between
    // the slashes and the path.
    const char* host = g_uri_get_host(uri.get());
    if (host == nullptr || *host == '\0') throw std::invalid_argument("the link names no host");
    if (!external) {
      // The webview gets the upgraded link with its own host; the mobile host is put in only for
      // links that leave the app.
      env.pushNamed(kWebviewRoute, {{kWebviewInitialUrl, secured}});
      return;
    }
    std::string address = secured;
    if (equalsIgnoreCase(host, env.hosts.formerWebHost) || equalsIgnoreCase(host, env.hosts.webHost)) {
      address = withHost(uri.get(), env.hosts.mobileWebHost);
    }
    const plugins::LaunchResult result = env.openExternal(address);
    // Thrown so that a refused launch is logged by the same handler as a bad link.
    if (!result.launched) throw std::runtime_error(result.error);
  } catch (...) {
    log::Logger::get("UrlLauncher")
        .warning("cant launch url " + link, async::describe(std::current_exception()));
  }
}

const state::Provider<LinkHosts> linkHostsProvider([](state::Ref&) {
  const tarvix::ServiceSettings settings = tarvix::ServiceSettings::fromEnvironment();
  return LinkHosts{settings.webHost, settings.formerWebHost, settings.mobileWebHost};
});

const state::Provider<std::shared_ptr<plugins::UrlLauncher>> platformUrlLauncherProvider([](state::Ref&) {
  engine::PluginRegistry registry;
  plugins::registerUrlLauncherPlugin(registry.registrarFor(plugins::kUrlLauncherPluginName));
  return registry.get<plugins::UrlLauncher>();
});

const state::Provider<LinkLauncher> launcherProvider([](state::Ref& ref) {
  auto environment = std::make_shared<LinkLauncher::Environment>();
  environment->hosts = ref.watch(linkHostsProvider);
  std::shared_ptr<plugins::UrlLauncher> platform = ref.watch(platformUrlLauncherProvider);
  environment->openExternal = [platform](const std::string& url) {
    // Without a platform launcher the link fails like any other refused launch, and operator()
    // logs this text.
    if (!platform) return plugins::LaunchResult{false, "no URL launcher"};
    return platform->launch(url);
  };
  // Read at each launch, not watched: the launcher stays the same object while the setting changes.
  state::ProviderContainer* container = &ref.container();
  // Only the pointer is kept, so the container must outlive each use of the launcher.
  environment->openLinksExternally = [container] {
    return container->read(mediaPreferencesProvider).openLinksExternally;
  };
  // Throws while no router is set; operator() catches that and logs it, so an early link is
  // dropped, not queued.
  environment->pushNamed = [](const std::string& name, const RouteQuery& query) {
    rootViewHandle().pushNamed(name, query);
  };
  return LinkLauncher(std::move(environment));
});

// Passes the url on as given, without the upgrade, the webview choice or the host change of
// LinkLauncher. A missing launcher, a refusal and a standard exception all end as an info entry in
// the log.
void openWithPlatform(state::ProviderContainer& container, const std::string& url) {
  try {
    const std::shared_ptr<plugins::UrlLauncher> launcher = container.read(platformUrlLauncherProvider);
    const plugins::LaunchResult result = launcher ? launcher->launch(url) : plugins::LaunchResult{false, "no URL launcher"};
    if (!result.launched) log::Logger::get("UrlLauncher").info("the system did not open " + url, result.error);
  } catch (const std::exception& error) {
    log::Logger::get("UrlLauncher").info("the system did not open " + url, error.what());
  }
}

}  // namespace murmel
