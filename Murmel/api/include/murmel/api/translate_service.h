#pragma once
// Tweet translation through the public Google translation web endpoint (the default engine) or a
// DeepLX-compatible server. Each request uses a plain HTTP client of its own: no cookie and no header of
// the service goes with it. Gives up after 10 seconds.
//
//   auto& translator = container.read(translateServiceProvider.notifier());
//   data::Translation t = co_await translator.translate(tweet.text, "de");
//
// The hosts are settings: "translate_google_host" and "translate_deeplx_url" in the preference store,
// and MURMEL_SERVICE_URL points both at a local server.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "murmel/async/task.h"
#include "murmel/data/translation.h"
#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "ulo/misc/preferences.h"

namespace murmel::api {

inline constexpr const char* kTranslateTypeKey = "translate_type";
inline constexpr const char* kGoogleHostKey = "translate_google_host";
inline constexpr const char* kDeeplxUrlKey = "translate_deeplx_url";

struct TranslateServicePreferences {
  std::string translateType;  // "google" or "deepl"
  bool operator==(const TranslateServicePreferences&) const = default;
};

struct TranslateHosts {
  std::string google = "https://translate.googleapis.com";
  std::string deeplx = "http://127.0.0.1:1188";  // a DeepLX server of the user's own

  // The stored settings over the defaults, and MURMEL_SERVICE_URL over both.
  [[nodiscard]] static TranslateHosts from(const ulo::Preferences& preferences);
};

// The 104 languages the engines offer: code → the language's own name.
[[nodiscard]] const std::vector<std::pair<std::string, std::string>>& translationLanguages();
[[nodiscard]] std::optional<std::string> translationLanguageName(std::string_view code);

// The table code that serves as default target for an interface locale ("de", "zh-Hant", "zh_HK"), or none.
[[nodiscard]] std::optional<std::string> translateLanguageFromLocale(std::string_view language,
                                                                     std::string_view script = {},
                                                                     std::string_view country = {});

class TranslateServiceNotifier : public state::StateNotifier<TranslateServicePreferences> {
 public:
  explicit TranslateServiceNotifier(ulo::Preferences preferences);

  // Fails with the HTTP client's error (time-out, connection, a status outside 200 to 299) or a
  // std::runtime_error for an answer of another shape.
  [[nodiscard]] async::Task<data::Translation> translate(std::string text, std::string targetLanguage) const;
  void setTranslateType(std::string type);

 private:
  ulo::Preferences preferences_;
};

// "TranslateServiceProvider": lives as long as its container.
extern const state::StateNotifierProvider<TranslateServiceNotifier> translateServiceProvider;

// The two engines, for callers that choose themselves.
[[nodiscard]] async::Task<data::Translation> translateWithGoogle(std::string host, std::string text,
                                                                 std::string target);
[[nodiscard]] async::Task<data::Translation> translateWithDeeplx(std::string url, std::string text, std::string target);

}  // namespace murmel::api
