#pragma once
// "About": the program's logo and version (a click shows the update notice when a newer release is
// stored), the project's links, the download links for other platforms (only once an update
// record is stored), and the privacy policy and terms of use. Every address is a setting of the
// preference file (plain keys below); a link whose setting is empty is not shown. Only https addresses
// are opened.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "murmel/settings/settings_frame.h"
#include "ulo/widgets/controls.h"

namespace murmel::about {

// The settings, each an https address but the account (a screen name on the service).
inline constexpr const char* kEnglishGroupKey = "about_english_group_url";
inline constexpr const char* kChineseGroupKey = "about_chinese_group_url";
inline constexpr const char* kAccountKey = "about_account";
inline constexpr const char* kPlayStoreKey = "about_play_store_url";
inline constexpr const char* kAppStoreKey = "about_app_store_url";
inline constexpr const char* kWebsiteKey = "about_website_url";
inline constexpr const char* kPrivacyPolicyKey = "about_privacy_url";
inline constexpr const char* kTermsOfUseKey = "about_terms_url";

// "host/path" of an address, as the chat group rows show it.
[[nodiscard]] std::string shortAddress(const std::string& url);

class AboutPage : public SettingsPageFrame {
 public:
  explicit AboutPage(state::ProviderContainer& container);

  // The rows by name ("version", "english-group", "account", "privacy" ...); null when not shown.
  [[nodiscard]] ulo::UloListTile* row(const std::string& name);
  // The other platforms' card; null without a stored update record or addresses.
  [[nodiscard]] ulo::ExpansionCard* otherPlatforms() { return otherPlatforms_; }

 private:
  [[nodiscard]] std::string setting(const char* key) const;
  void addRow(Gtk::Box& column, const std::string& name, std::optional<ulo::UloIcon> icon, const std::string& title,
              const std::string& subtitle, std::function<void()> onTap);
  void open(const std::string& url, bool external);

  std::map<std::string, ulo::UloListTile*> rows_;
  ulo::ExpansionCard* otherPlatforms_ = nullptr;
};

// Makes AboutPage the view of the "about" route.
void registerAboutScreen();

}  // namespace murmel::about
