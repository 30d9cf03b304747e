#pragma once
// The state behind a user page: the account of one screen name, the signed-in user's relationship with
// it, and the changes of that relationship. Following and unfollowing go to the service at once and are
// shown before it answers (a refusal puts the buttons and the follower count back and says why). Blocking
// and muting have no request in this client: they change only this page's copy, and the user is told so.
//
//   auto page = userPageNotifierProvider("someone");
//   state::Subscription keep = container.listen(page, [](const auto& value) { ... });
//   container.read(page.notifier()).follow();
//
// A suspended or deactivated account and an unknown name are answers, not failures of the request: the
// page's error is UserUnavailable (with the service's reason) or UserNotFound.

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "murmel/data/legacy_tweet_data.h"
#include "murmel/data/user_data.h"
#include "murmel/state/providers.h"

namespace murmel::user {

// The profile text's translation. Profile texts are not translated in this client: it stays untranslated.
enum class DescriptionTranslationState { untranslated };

struct UserPageData {
  data::UserData user;
  std::optional<std::string> bannerUrl;  // none when the account has no banner
  DescriptionTranslationState descriptionTranslationState = DescriptionTranslationState::untranslated;
  std::optional<data::LegacyTweetData> pinnedTweet;  // never filled
  data::RelationshipData relationship;

  bool operator==(const UserPageData&) const = default;
  [[nodiscard]] std::string toString() const;
};

// The service answered that the account exists but is not shown ("Suspended", "Protected" ...).
class UserUnavailable : public std::runtime_error {
 public:
  explicit UserUnavailable(std::string reason);
  [[nodiscard]] const std::string& reason() const noexcept { return reason_; }

 private:
  std::string reason_;
};

// The service knows no account of that screen name (or none was given).
class UserNotFound : public std::runtime_error {
 public:
  explicit UserNotFound(std::string screenName);
  [[nodiscard]] const std::string& screenName() const noexcept { return screenName_; }

 private:
  std::string screenName_;
};

// How the page's messages reach the user; tests record them.
struct UserPageEnvironment {
  std::function<void(const std::string&)> showText;
  std::function<void(const std::exception_ptr&)> reportError;  // a refused request (twitterErrorHandler)
};
// "UserPageEnvironmentProvider": the window's message bar and the request-error handler.
extern const state::Provider<UserPageEnvironment> userPageEnvironmentProvider;

class UserPageNotifier : public state::AsyncNotifier<UserPageData> {
 public:
  UserPageNotifier(state::ProviderContainer& container, std::string screenName);

  [[nodiscard]] const std::string& screenName() const noexcept { return screenName_; }

  // Each acts only while the page holds its data; in loading and error states nothing happens.
  void follow();
  void unfollow();  // also withdraws a pending request
  void block();
  void unblock();
  void mute();
  void unmute();

 protected:
  async::Task<UserPageData> build() override;

 private:
  enum class Friendship { create, destroy };
  // The relationship and follower count the page shows; false when it holds no data.
  bool change(const std::function<void(UserPageData&)>& edit);
  async::Task<void> send(Friendship kind, std::string userId, std::function<void(UserPageData&)> rollBack);

  state::ProviderContainer& container_;
  std::string screenName_;
};

// Keyed by the screen name; dropped with every local change when no view of that page listens. A change
// of the signed-in account or of the translation settings loads the account again.
extern const state::Family<state::AsyncNotifierProvider<UserPageNotifier>, std::string> userPageNotifierProvider;

// The page data of a looked-up account: its record, banner and relationship as the service sent them.
[[nodiscard]] UserPageData userPageDataFromV3(const tarvix::User& user);

}  // namespace murmel::user
