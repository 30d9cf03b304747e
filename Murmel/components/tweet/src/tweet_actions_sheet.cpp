/*
 * Describes the rows of a tweet's action sheet as plain data, leaving widgets to the caller. The
 * order of the entries is the order of the rows. Deletion is left out unless it applies, while the
 * other entries stay in the list even when their delegate is unset and then carry an empty action,
 * which the caller must test before calling.
 */
#include "murmel/tweet/tweet_actions_sheet.h"

#include "catalogue_text.h"

namespace murmel::tweet {
namespace {

constexpr auto text = catalogueText;

// Keeps an unset delegate unset: wrapped in the lambda it would look callable and throw
// std::bad_function_call when run.
template <typename F>
std::function<void(ViewRef)> bind(const F& f) {
  if (!f) return nullptr;
  return [f](ViewRef ref) { f(ref); };
}

}  // namespace

std::vector<TweetActionEntry> tweetActionEntries(const data::LegacyTweetData& tweet, const TweetDelegates& d,
                                                 const std::string& signedInUserId, const CardBoundary& boundary) {
  using K = TweetActionEntry::Kind;
  std::vector<TweetActionEntry> out;
  // With nobody signed in the id is empty and no tweet counts as own, not even one whose author id
  // is empty too.
  const bool own = !signedInUserId.empty() && tweet.user->id == signedInUserId;
  if (own && d.onDelete) {
    // The light haptic tick before deleting has no desktop counterpart.
    out.push_back({K::remove, "delete", "user-trash-symbolic", true, true, bind(d.onDelete)});
  }
  out.push_back({K::openInBrowser, text(&S::openInBrowser, "Open in browser"), "send-to-symbolic", true, false,
                 bind(d.onOpenTweetExternally)});
  // A tweet without text keeps this row but disabled, so the rows below do not move up.
  out.push_back({K::copy, text(&S::copy, "Copy"), "edit-copy-symbolic", tweet.hasText(), false, bind(d.onCopyText)});
  out.push_back({K::share, text(&S::share, "Share"), "emblem-shared-symbolic", true, false, bind(d.onShareTweet)});
  std::function<void(ViewRef)> toImage;
  if (d.onShareTweetToImage) {
    toImage = [f = d.onShareTweetToImage, tweet, boundary](ViewRef ref) { f(ref, tweet, boundary); };
  }
  out.push_back({K::shareAsImage, text(&S::shareByImage, "Share as image"), "emblem-shared-symbolic", true, false,
                 std::move(toImage)});
  // Isolated left to right: inside a right-to-left sentence ("كتم @ada") the "@" would go to the
  // handle's far side.
  const std::string handle = " \u2066@" + tweet.user->screenName + "\u2069";
  out.push_back({K::mute, text(&S::mute, "Mute") + handle, "audio-volume-muted-symbolic", true, false, bind(d.onMute)});
  out.push_back({K::block, text(&S::block, "Block") + handle, "changes-prevent-symbolic", true, false, bind(d.onBlock)});
  out.push_back({K::report, text(&S::reportTweet, "Report Tweet"), "dialog-warning-symbolic", true, false,
                 bind(d.onReport)});
  return out;
}

}  // namespace murmel::tweet
