#include "murmel/tweet/tweet_card_settings.h"

#include <algorithm>

#include "murmel/preferences/auth_preferences.h"
#include "murmel/preferences/preferences_provider.h"

namespace murmel::tweet {

TweetCardSettings TweetCardSettings::from(const GeneralPreferences& general, const DisplayPreferences& display,
                                          const MediaPreferences& media, std::int64_t listMaxLine,
                                          const TranslatePreferences& translate) {
  TweetCardSettings s;
  s.listMaxLine = static_cast<int>(std::clamp<std::int64_t>(listMaxLine, 0, 1000));
  s.listBottomActionButton = general.listBottomActionButton;
  s.absoluteTweetTime = display.absoluteTweetTime;
  s.alwaysUse24HourFormat = general.alwaysUse24HourFormat;
  s.autoTranslateTweets = general.autoTransateTweets;
  s.hidePossiblySensitive = media.hidePossiblySensitive;
  s.cropImage = media.cropImage;
  s.listCopyMode = general.listCopyMode;
  s.fontSizeDelta = display.fontSizeDelta();
  s.translate = translate;
  return s;
}

const state::Provider<TweetCardSettings> tweetCardSettingsProvider(
    [](state::Ref& ref) {
      try {
        // Watched: cards on screen follow a change of any of them.
        return TweetCardSettings::from(ref.watch(generalPreferencesProvider), ref.watch(displayPreferencesProvider),
                                       ref.watch(mediaPreferencesProvider), ref.watch(listMaxLineProvider),
                                       ref.watch(translatePreferencesProvider));
      } catch (const std::exception&) {  // no store loaded
        return TweetCardSettings::from(GeneralPreferences{}, DisplayPreferences{}, MediaPreferences{}, 0,
                                       TranslatePreferences{});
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
