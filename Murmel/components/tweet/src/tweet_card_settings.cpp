/*
 * Gathers the preferences a tweet card is drawn with into one value, and builds the visibility
 * preferences of the signed-in account. The settings provider watches four preference providers
 * and remakes the value through from() when one changes; if reading them throws, it builds the
 * value from default-constructed preferences instead. The two list keys take another path: from()
 * does not set them, and a caller fills them from the store with readStoredKeys().
 */
#include "murmel/tweet/tweet_card_settings.h"

#include <algorithm>

#include "murmel/preferences/auth_preferences.h"
#include "murmel/preferences/preferences_provider.h"

namespace murmel::tweet {

TweetCardSettings TweetCardSettings::from(const GeneralPreferences& general,
                                          const DisplayPreferences& display, const MediaPreferences& media,
                                          const TranslatePreferences& translate) {
  TweetCardSettings s;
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

void TweetCardSettings::readStoredKeys(state::ProviderContainer& container) {
  try {
    const ulo::Preferences& plain = container.read(preferencesProvider(std::nullopt));
    // The stored 64-bit number is clamped before it is narrowed to int, so 5000 becomes 1000 and
    // -3 becomes 0.
    listMaxLine = static_cast<int>(std::clamp<std::int64_t>(plain.getInt(kListMaxLineKey, 0), 0, 1000));
    listBottomActionButton = plain.getStringList(kListBottomActionButtonKey, defaultListBottomActionButton());
  } catch (const std::exception&) {  // no store loaded
    // Both fields are set again, since the throw may come after listMaxLine was already assigned.
    listMaxLine = 0;
    listBottomActionButton = defaultListBottomActionButton();
  }
}

std::vector<std::string> storedActionOrder(state::ProviderContainer& container) {
  TweetCardSettings settings;
  settings.readStoredKeys(container);
  return settings.listBottomActionButton;
}

const state::Provider<TweetCardSettings> tweetCardSettingsProvider(
    [](state::Ref& ref) {
      try {
        // Watched: cards on screen follow a change of any of them.
        return TweetCardSettings::from(ref.watch(generalPreferencesProvider),
                                       ref.watch(displayPreferencesProvider),
                                       ref.watch(mediaPreferencesProvider),
                                       ref.watch(translatePreferencesProvider));
      } catch (const std::exception&) {  // no store loaded
        return TweetCardSettings::from(GeneralPreferences{}, DisplayPreferences{}, MediaPreferences{},
                                       TranslatePreferences{});
      }
    },
    {.name = "TweetCardSettingsProvider"});

const state::Provider<TweetVisibilityPreferences> tweetVisibilityPreferencesProvider(
    [](state::Ref& ref) {
      // Watching the account makes a change of user build this anew from that user's store,
      // whereas readStoredKeys() passes no user id at all.
      const std::string userId = ref.watch(authPreferencesProvider).userId;
      return TweetVisibilityPreferences(ref.watch(preferencesProvider(userId)));
    },
    {.name = "TweetVisibilityPreferencesProvider"});

}  // namespace murmel::tweet
