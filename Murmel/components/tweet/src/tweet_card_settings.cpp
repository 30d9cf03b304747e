#include "murmel/tweet/tweet_card_settings.h"

#include "murmel/preferences/auth_preferences.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/widgets/action_button_config.h"

namespace murmel::tweet {

TweetCardSettings TweetCardSettings::from(const ulo::Preferences& plain) {
  TweetCardSettings s;
  s.listMaxLine = static_cast<int>(std::clamp<std::int64_t>(plain.getInt("list_max_line", 0), 0, 1000));
  s.listBottomActionButton = plain.getStringList("listBottomActionButton", defaultBottomActionButtons());
  s.absoluteTweetTime = plain.getBool("showAbsoluteTime", false);
  s.alwaysUse24HourFormat = plain.getBool("alwaysUse24HourFormat", false);
  s.autoTranslateTweets = plain.getBool("autoTransateTweets", false);
  s.hidePossiblySensitive = plain.getBool("hidePossiblySensitive", true);
  s.cropImage = plain.getBool("cropImage", false);
  return s;
}

const state::Provider<TweetCardSettings> tweetCardSettingsProvider(
    [](state::Ref& ref) {
      try {
        const ulo::Preferences& plain = ref.watch(preferencesProvider(std::nullopt));
        rebuildOnPreferenceChange(ref);  // cards on screen follow the settings
        return TweetCardSettings::from(plain);
      } catch (const std::exception&) {  // no store loaded
        TweetCardSettings defaults;
        defaults.listBottomActionButton = defaultBottomActionButtons();
        return defaults;
      }
    },
    {.name = "TweetCardSettingsProvider"});

const state::Provider<TweetVisibilityPreferences> tweetVisibilityPreferencesProvider(
    [](state::Ref& ref) {
      const std::string userId = ref.watch(authPreferencesProvider).userId;
      return TweetVisibilityPreferences(ref.watch(preferencesProvider(userId)));
    },
    {.name = "TweetVisibilityPreferencesProvider"});

}  // namespace murmel::tweet
