#pragma once
// What the settings decide about tweet cards, taken from the settings records (general, display, media,
// translation), and the signed-in account's own tweet keys (TweetVisibilityPreferences, keys prefixed with
// the account's id). A change of a record reaches the cards on screen. The line limit and the action order
// have editors that write the store directly: a card reads them from the store each time it is built, so
// cards already on screen keep theirs until they are built again.
//
//   TweetCardSettings s = container.read(tweetCardSettingsProvider);
//   s.readStoredKeys(container);   // when a card builds
//   if (s.absoluteTweetTime) ...

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "murmel/settings/display_preferences.h"
#include "murmel/settings/general_preferences.h"
#include "murmel/settings/media_preferences.h"
#include "murmel/settings/translate_preferences.h"
#include "murmel/state/providers.h"
#include "ulo/misc/preferences.h"

namespace murmel::tweet {

struct TweetCardSettings {
  // Read from the store by readStoredKeys(), not followed: the text line limit in lists (0 none) and the
  // action buttons' order.
  int listMaxLine = 0;
  std::vector<std::string> listBottomActionButton = defaultListBottomActionButton();
  bool absoluteTweetTime = false;
  bool alwaysUse24HourFormat = false;
  bool autoTranslateTweets = false;
  bool hidePossiblySensitive = true;
  bool cropImage = false;
  bool listCopyMode = true;  // a list card's text can be selected and copied
  double fontSizeDelta = 0;  // the display's text size step: the author's picture grows with the texts
  TranslatePreferences translate;  // the language tweets are translated into, which decides who offers it

  [[nodiscard]] static TweetCardSettings from(const GeneralPreferences& general,
                                              const DisplayPreferences& display,
                                              const MediaPreferences& media,
                                              const TranslatePreferences& translate);
  // The line limit ("list_max_line"; a negative or mistyped value is none) and the action order
  // ("listBottomActionButton") as the store holds them now; their defaults without a loaded store.
  void readStoredKeys(state::ProviderContainer& container);
  bool operator==(const TweetCardSettings&) const = default;
};

// The action order as the store holds it now (the default order when none is stored).
[[nodiscard]] std::vector<std::string> storedActionOrder(state::ProviderContainer& container);

// From the records of the loaded store; the defaults when no store was loaded (headless tools).
extern const state::Provider<TweetCardSettings> tweetCardSettingsProvider;

// The signed-in account's tweet keys.
class TweetVisibilityPreferences {
 public:
  explicit TweetVisibilityPreferences(ulo::Preferences store) : store_(std::move(store)) {}

  // The newest mention seen; the mentions timeline writes it.
  [[nodiscard]] std::int64_t lastViewedMention() const { return store_.getInt("lastViewedMention", 0); }
  void setLastViewedMention(std::int64_t id) const { (void)store_.setInt("lastViewedMention", id); }
  // Read for the home timeline's position restore; nothing writes them.
  [[nodiscard]] std::int64_t lastVisibleTweet() const { return store_.getInt("lastVisibleTweet", 0); }
  [[nodiscard]] std::string topCursor() const { return store_.getString("topCursor", ""); }
  [[nodiscard]] std::string bottomCursor() const { return store_.getString("bottomCursor", ""); }

  [[nodiscard]] const ulo::Preferences& store() const { return store_; }
  bool operator==(const TweetVisibilityPreferences&) const = default;

 private:
  ulo::Preferences store_;
};

// "TweetVisibilityPreferencesProvider": the view for the account the session names; rebuilt when the
// session changes.
extern const state::Provider<TweetVisibilityPreferences> tweetVisibilityPreferencesProvider;

}  // namespace murmel::tweet
