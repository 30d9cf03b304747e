/*
 * Loads the page of one account by screen name and holds it as asynchronous state that the follow,
 * block and mute actions edit. build fetches the account and either throws UserUnavailable or
 * UserNotFound or converts the reply to UserPageData. Edits go through change, which publishes an
 * altered copy of the shown page. follow and unfollow publish the expected outcome first and then
 * hand the request to send, which on failure reports the error through UserPageEnvironment and
 * undoes the edit. The block and mute actions change the published page only.
 */
#include "murmel/user/user_page_notifier.h"

#include "murmel/api/translate_service.h"
#include "murmel/api/twitter_api_v3.h"
#include "murmel/app_router/signed_in.h"
#include "murmel/log/logger.h"
#include "murmel/services/message_service.h"
#include "murmel/services/twitter_error_handler.h"
#include "murmel/settings/translate_preferences.h"
#include "tarvix/model/models.h"

namespace murmel::user {
namespace {

log::Logger& logger() { return log::Logger::get("UserPageNotifier"); }

const char* translationText(DescriptionTranslationState) { return "DescriptionTranslationState.untranslated()"; }

std::string relationshipText(const data::RelationshipData& r) {
  auto flag = [](bool b) { return b ? "true" : "false"; };
  return std::string("RelationshipData(blockedBy: ") + flag(r.blockedBy) + ", blocking: " + flag(r.blocking) +
         ", followedBy: " + flag(r.followedBy) + ", following: " + flag(r.following) +
         ", followingRequested: " + flag(r.followingRequested) + ", muting: " + flag(r.muting) + ")";
}

}  // namespace

std::string UserPageData::toString() const {
  return "UserPageData(user: " + user.toString() + ", bannerUrl: " + bannerUrl.value_or("null") +
         ", descriptionTranslationState: " + translationText(descriptionTranslationState) +
         ", pinnedTweet: null, relationship: " + relationshipText(relationship) + ")";
}

// The base class is initialised before reason_, so the message is built from reason while it still
// holds its text; only then is it moved into the member. An empty reason reads "no reason given"
// in the message, while reason_ stays empty.
UserUnavailable::UserUnavailable(std::string reason)
    : std::runtime_error("the account is unavailable: " + (reason.empty() ? std::string("no reason given") : reason)),
      reason_(std::move(reason)) {}

UserNotFound::UserNotFound(std::string screenName)
    : std::runtime_error("no account @" + screenName), screenName_(std::move(screenName)) {}

// A reply without a legacy part is read as one with default fields, so the conversions below need
// no null checks. kEmpty is static, so the reference to it holds for the whole call.
UserPageData userPageDataFromV3(const tarvix::User& user) {
  static const tarvix::UserLegacy kEmpty{};
  const tarvix::UserLegacy& legacy = user.legacy ? *user.legacy : kEmpty;
  UserPageData out;
  out.user = data::UserData::fromV3(user);
  out.bannerUrl = legacy.profileBannerUrl;
  // An empty address becomes no address, so callers need to test only whether bannerUrl is set.
  if (out.bannerUrl && out.bannerUrl->empty()) out.bannerUrl.reset();
  out.relationship = data::RelationshipData::fromV3(legacy);
  return out;
}

// The callbacks capture the container's pointer, not the ref or the local env, which are gone by
// the time they run. The container must therefore outlive every copy of the environment. The
// message service is looked up at each call, not when the environment is made.
const state::Provider<UserPageEnvironment> userPageEnvironmentProvider(
    [](state::Ref& ref) {
      state::ProviderContainer* container = &ref.container();
      UserPageEnvironment env;
      env.showText = [container](const std::string& text) { container->read(messageServiceProvider)->showText(text); };
      env.reportError = [container](const std::exception_ptr& error) { twitterErrorHandler(*container, error); };
      return env;
    },
    {.name = "UserPageEnvironmentProvider"});

UserPageNotifier::UserPageNotifier(state::ProviderContainer& container, std::string screenName)
    : container_(container), screenName_(std::move(screenName)) {}

async::Task<UserPageData> UserPageNotifier::build() {
  // A copy in the coroutine's own frame: after the first co_await the code reads only locals, not
  // the notifier's members.
  const std::string screenName = screenName_;
  tarvix::TarvixClient client = co_await api::twitterApiV3(container_);
  auto users = client.getUserApi();
  tarvix::UserApiUtilsResponse reply = co_await users.getUserByScreenName(screenName);
  switch (reply.lookup) {
    case tarvix::UserLookup::unavailable:
      throw UserUnavailable(reply.unavailableReason);
    case tarvix::UserLookup::notFound:
      throw UserNotFound(screenName);
    case tarvix::UserLookup::found:
      break;
  }
  // A lookup that says found but carries no data counts as not found, which keeps the dereference
  // below valid.
  if (!reply.data) throw UserNotFound(screenName);
  co_return userPageDataFromV3(*reply.data);
}

// Copies the shown page, applies edit to the copy and publishes it. Without a loaded page it
// returns false and edit does not run. Pointers from an earlier valueOrNull() must not be used
// after this call. The translation state and pinned tweet are reset after edit, so an edit cannot
// set either.
bool UserPageNotifier::change(const std::function<void(UserPageData&)>& edit) {
  const UserPageData* shown = state().valueOrNull();
  if (shown == nullptr) return false;
  UserPageData next = *shown;
  edit(next);
  next.descriptionTranslationState = DescriptionTranslationState::untranslated;
  next.pinnedTweet.reset();
  setState(state::AsyncValue<UserPageData>::data(std::move(next)));
  return true;
}

// Shows the outcome at once and returns without waiting for the request. Nothing happens if no
// page is loaded, or if the account is already followed, asked or blocked, so a second tap sends
// no second request.
void UserPageNotifier::follow() {
  const UserPageData* shown = state().valueOrNull();
  if (shown == nullptr) return;
  const auto& r = shown->relationship;
  if (r.following || r.followingRequested || r.blocking) return;
  // A protected account is asked: the follow waits for its owner.
  const bool request = shown->user.isProtected;
  std::string userId = shown->user.id;  // `shown` goes with the change below
  change([request](UserPageData& d) {
    if (request) {
      d.relationship.followingRequested = true;
    } else {
      d.relationship.following = true;
    }
  });
  // Clears only the flag set above, which the guard at the top showed to be false before. It works
  // on the page as it stands when the request fails, so a mute made in the meantime survives.
  auto rollBack = [request](UserPageData& d) {
    if (request) {
      d.relationship.followingRequested = false;
    } else {
      d.relationship.following = false;
    }
  };
  tasks().fireAndForget(send(Friendship::create, std::move(userId), std::move(rollBack)));
}

void UserPageNotifier::unfollow() {
  const UserPageData* shown = state().valueOrNull();
  if (shown == nullptr) return;
  // Both flags are remembered because one action covers two cases: ending a follow and withdrawing
  // a request. For a pending request (following false, requested true) both become false, and a
  // failure brings back exactly false and true.
  const bool wasFollowing = shown->relationship.following;
  const bool wasRequested = shown->relationship.followingRequested;
  if (!wasFollowing && !wasRequested) return;
  std::string userId = shown->user.id;  // `shown` goes with the change below
  change([](UserPageData& d) {
    d.relationship.following = false;
    d.relationship.followingRequested = false;
  });
  auto rollBack = [wasFollowing, wasRequested](UserPageData& d) {
    d.relationship.following = wasFollowing;
    d.relationship.followingRequested = wasRequested;
  };
  tasks().fireAndForget(send(Friendship::destroy, std::move(userId), std::move(rollBack)));
}

// userId and rollBack are taken by value because the coroutine outlives the call in follow or
// unfollow that started it.
async::Task<void> UserPageNotifier::send(Friendship kind, std::string userId,
                                         std::function<void(UserPageData&)> rollBack) {
  const UserPageEnvironment env = container_.read(userPageEnvironmentProvider);
  std::exception_ptr failure;
  // Getting the client lies inside the try too, so a failure there is reported and undone just
  // like a refused request.
  try {
    tarvix::TarvixClient client = co_await api::twitterApiV3(container_);
    auto friendships = client.getV11PostApi();
    if (kind == Friendship::create) {
      co_await friendships.postCreateFriendships(userId);
    } else {
      co_await friendships.postDestroyFriendships(userId);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    logger().fine(std::string(kind == Friendship::create ? "followed " : "unfollowed ") + userId);
    co_return;
  }
  logger().info(std::string(kind == Friendship::create ? "follow of " : "unfollow of ") + userId + " refused");
  // Calling an empty std::function throws, which would skip the rollback below.
  if (env.reportError) env.reportError(failure);
  // If no page is loaded by now, change does nothing and its false result is ignored.
  change(rollBack);
}

// Blocking also drops the follow and any pending request. unblock does not bring them back: a
// followed account that is blocked and unblocked ends up not followed.
void UserPageNotifier::block() {
  (void)change([](UserPageData& d) {
    d.relationship.blocking = true;
    d.relationship.following = false;
    d.relationship.followingRequested = false;
  });
}

void UserPageNotifier::unblock() {
  (void)change([](UserPageData& d) {
    d.relationship.blocking = false;
    d.relationship.following = false;
    d.relationship.followingRequested = false;
  });
}

// Unlike blocking, muting leaves the follow flags as they are.
void UserPageNotifier::mute() {
  (void)change([](UserPageData& d) { d.relationship.muting = true; });
}

void UserPageNotifier::unmute() {
  (void)change([](UserPageData& d) { d.relationship.muting = false; });
}

const state::Family<state::AsyncNotifierProvider<UserPageNotifier>, std::string> userPageNotifierProvider(
    [](state::Ref& ref, const std::string& screenName) {
      // Signing in as someone else, another translation setting or a translation service made anew loads
      // the page again.
      ref.watch(signedInProvider);
      ref.watch(translatePreferencesProvider);
      ref.watch(api::translateServiceProvider.notifier());
      return std::make_unique<UserPageNotifier>(ref.container(), screenName);
    },
    {.name = "userPageNotifierProvider", .autoDispose = true});

}  // namespace murmel::user
