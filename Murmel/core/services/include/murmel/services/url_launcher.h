#pragma once
// The one way links are opened, so the user's choice between the in-app web page and the system browser
// applies everywhere.
//
//   const LinkLauncher& launch = container.read(launcherProvider);
//   launch("https://x.com/ada/status/1");
//   launch(video.bestUrl, /*alwaysOpenExternally=*/true);
//
// Only http and https links are opened; anything else is refused and logged. A leading "http://" becomes
// "https://". Links opened externally to the service's own web hosts go to its mobile host. Failures are
// logged as warnings "cant launch url <link>" on the logger "UrlLauncher"; nothing is shown.

#include <functional>
#include <memory>
#include <string>

#include "murmel/services/root_view_handle.h"
#include "murmel/state/providers.h"
#include "plugins/url_launcher.h"

namespace murmel {

// The service's hosts that links are checked against.
struct LinkHosts {
  std::string webHost;        // current web host ("x.com")
  std::string formerWebHost;  // ("twitter.com")
  std::string mobileWebHost;  // where external links to the two go ("mobile.x.com")

  bool operator==(const LinkHosts&) const = default;
};

// The in-app web page's route and its parameter.
inline constexpr const char* kWebviewRoute = "webview";
inline constexpr const char* kWebviewInitialUrl = "initialUrl";

class LinkLauncher {
 public:
  // What a launch reads when it runs.
  struct Environment {
    LinkHosts hosts;
    std::function<bool()> openLinksExternally;                                  // the media preference
    std::function<plugins::LaunchResult(const std::string& url)> openExternal;  // the system's launcher
    std::function<void(const std::string& name, const RouteQuery& query)> pushNamed;
  };

  explicit LinkLauncher(std::shared_ptr<const Environment> environment)
      : environment_(std::move(environment)) {}

  // Opens `link`; never throws.
  void operator()(const std::string& link, bool alwaysOpenExternally = false) const;

 private:
  std::shared_ptr<const Environment> environment_;
};

// The hosts of the service settings (MURMEL_SERVICE_URL points them at a local server).
extern const state::Provider<LinkHosts> linkHostsProvider;
// The system's URL launcher (the url-launcher plug-in); the entry point may put the engine's here.
extern const state::Provider<std::shared_ptr<plugins::UrlLauncher>> platformUrlLauncherProvider;
// The launcher; reads "openLinksExternally" (default true) of the unprefixed preferences at each launch
// and opens in-app pages through rootViewHandle(). Lives for the process.
extern const state::Provider<LinkLauncher> launcherProvider;

// Hands `url` to the system's URL launcher as it stands, past the link launcher's rules (for the pages that
// always open in the system's browser). A failure is logged on the logger "UrlLauncher", never shown.
void openWithPlatform(state::ProviderContainer& container, const std::string& url);

}  // namespace murmel
