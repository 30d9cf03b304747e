/*
 * Supplies the default reactions to what a user does on a tweet card, with the clipboard, link and
 * navigation helpers they share. defaultTweetDelegates() returns closures that capture what they
 * need by value and get the ViewRef only when they run. Toggles, translation and deletion go
 * through liveTweet(), which makes sure the shared notifier holds a tweet before it is acted on;
 * page changes go through the router. CardBoundary lets such code refer to a card's widget without
 * keeping the widget alive.
 */
#include "murmel/tweet/tweet_delegates.h"

#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/clipboard.h>

#include <any>
#include <map>

#include "murmel/app_router/routes.h"
#include "murmel/app_router/screens.h"
#include "murmel/l10n/localizations.h"
#include "murmel/router/router.h"
#include "murmel/services/message_service.h"
#include "murmel/services/url_launcher.h"
#include "murmel/timeline/timelines.h"

namespace murmel::tweet {

// A GObject weak pointer to the card's widget: GObject sets `widget` to null when the widget is
// disposed, and body() then returns null. The address of the field itself is registered, so a
// Watch must stay where it is. Copying is therefore deleted, and copies of a CardBoundary share
// one Watch through the shared_ptr.
struct CardBoundary::Watch {
  GtkWidget* widget;
  explicit Watch(GtkWidget* body) : widget(body) {
    g_object_add_weak_pointer(G_OBJECT(widget), reinterpret_cast<gpointer*>(&widget));
  }
  ~Watch() {
    // Null means the widget went first and the registration went with it. Otherwise it has to be
    // removed here, or GObject would later write into freed memory.
    if (widget != nullptr) g_object_remove_weak_pointer(G_OBJECT(widget), reinterpret_cast<gpointer*>(&widget));
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
};

CardBoundary::CardBoundary(GtkWidget* body) {
  // A weak pointer needs a real object, so a null body leaves watch_ empty and body() returns null
  // from the start.
  if (body != nullptr) watch_ = std::make_shared<Watch>(body);
}

GtkWidget* CardBoundary::body() const { return watch_ ? watch_->widget : nullptr; }
namespace {

using data::LegacyTweetData;

// Folds ASCII letters only, so the result does not depend on the process locale.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

void showText(ViewRef ref, const std::string& text) { ref.read(messageServiceProvider)->showText(text); }

void showUser(ViewRef ref, const data::UserData& user) {
  auto& router = *ref.read(routerProvider());
  // Tapping a user while already on that user's page would push the same page a second time.
  if (isUserPageOf(router.location(), user.screenName)) return;
  router.pushNamed("user", {{"screenName", user.screenName}});
}

// The compose page for a reply or a quote (`key`), pushed from the branch shown now: leaving it comes back
// there, as a pushed page goes back to where it was pushed from.
void composeAbout(ViewRef ref, const std::string& key, const LegacyTweetData& tweet) {
  router::Router& r = *ref.read(routerProvider());
  ExtraMap extra{{key, std::any(tweet)}};
  // Without a shell there is no branch to come back to, so the key is left out.
  if (r.shell() != nullptr) extra["returnBranch"] = std::any(r.shell()->currentIndex());
  r.pushNamed("compose", {}, {}, std::any(std::move(extra)));
}

}  // namespace

void copyToClipboard(const std::string& text) {
  // Headless runs (tests) have no display and so no clipboard.
  if (gdk_display_get_default() == nullptr) return;
  Gtk::Clipboard::get()->set_text(text);
}

void shareLink(ViewRef ref, const std::string& link) {
  copyToClipboard(link);
  showText(ref, "copied link");
}

// Looks only at the last two segments of the path and ignores the case of the name.
// "/home/user/Ann/?tab=1" is cut to "/home/user/Ann", whose last segment is "Ann" and whose parent
// is "user", so it matches "ann". "/user/Ann/media" does not match, because its parent segment is
// "Ann".
bool isUserPageOf(const std::string& location, const std::string& screenName) {
  if (screenName.empty()) return false;
  std::string_view path(location);
  // With neither sign present, find_first_of gives npos and substr keeps the whole path.
  path = path.substr(0, path.find_first_of("?#"));
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return false;
  const std::string_view last = path.substr(slash + 1);
  std::string_view parent = path.substr(0, slash);
  const auto before = parent.rfind('/');
  // In "user/Ann" there is no earlier slash, so the parent is already the bare "user".
  parent = before == std::string_view::npos ? parent : parent.substr(before + 1);
  return parent == "user" && sameName(last, screenName);
}

std::string retweeterLine(const data::UserData& retweeter, const std::string& signedInUserId) {
  // The check for an empty id keeps a signed-out reader from matching a retweeter whose id is
  // empty too.
  if (!signedInUserId.empty() && retweeter.id == signedInUserId) return "You Retweeted";
  return retweeter.name + " Retweeted";
}

// Tweets with the same originalId share one notifier. initialize() fills it only while it is
// empty, so a copy already changed by an earlier action wins over the older tweet captured in the
// closure.
TweetNotifier& liveTweet(ViewRef ref, const LegacyTweetData& tweet) {
  TweetNotifier& notifier = ref.read(tweetProvider(tweet.originalId).notifier());
  notifier.initialize(tweet);
  return notifier;
}

// `tweet.user` must be set, since its name is read while the delegates are being built. The
// retweeter may be missing; its closure checks for that.
TweetDelegates defaultTweetDelegates(const LegacyTweetData& tweet) {
  TweetDelegates d;
  d.onShowTweet = [tweet](ViewRef ref) {
    ref.read(routerProvider())
        ->pushNamed("detail", {{"userId", tweet.user->id}, {"id", tweet.id}}, {{"transition", "slide"}}, std::any(tweet));
  };
  d.onShowUser = [user = tweet.user](ViewRef ref) { showUser(ref, *user); };
  d.onShowRetweeter = [retweeter = tweet.retweeter](ViewRef ref) {
    if (retweeter) showUser(ref, *retweeter);
  };
  d.onFavorite = [tweet](ViewRef ref) { liveTweet(ref, tweet).favorite(); };
  d.onUnfavorite = [tweet](ViewRef ref) { liveTweet(ref, tweet).unfavorite(); };
  d.onBookMark = [tweet](ViewRef ref) { liveTweet(ref, tweet).bookMark(); };
  d.onUnBookMark = [tweet](ViewRef ref) { liveTweet(ref, tweet).unBookMark(); };
  d.onRetweet = [tweet](ViewRef ref) { liveTweet(ref, tweet).retweet(); };
  d.onUnretweet = [tweet](ViewRef ref) { liveTweet(ref, tweet).unretweet(); };
  d.onTranslate = [tweet](ViewRef ref, bool) {
    // Into the language of the interface the user chose, which need not be the system's.
    liveTweet(ref, tweet).translate(l10n::globalLocalizations().defaultLocale());
  };
  d.onComposeQuote = [tweet](ViewRef ref) { composeAbout(ref, "quotedTweet", tweet); };
  d.onComposeReply = [tweet](ViewRef ref) { composeAbout(ref, "parentTweet", tweet); };
  d.onDelete = [tweet](ViewRef ref) {
    // The callback runs when the request has finished, long after this closure returned, so it
    // holds the container's address and the container must outlive the request. The tweet leaves
    // the home timeline only after a successful deletion, because sendDelete() skips the callback
    // on failure.
    state::ProviderContainer* container = &ref;
    liveTweet(ref, tweet).deleteTweet(
        [container, tweet] { container->read(timeline::homeTimelineProvider.notifier()).removeTweet(tweet); });
  };
  d.onBlockPron = [](ViewRef, const LegacyTweetData&) {};
  d.onOpenTweetExternally = [url = tweet.tweetUrl()](ViewRef ref) { ref.read(launcherProvider)(url, true); };
  d.onCopyText = [text = tweet.visibleText](ViewRef ref) {
    copyToClipboard(text);
    showText(ref, "copied tweet text");
  };
  d.onShareTweet = [url = tweet.tweetUrl()](ViewRef ref) { shareLink(ref, url); };
  d.onShareTweetToImage = [](ViewRef ref, const LegacyTweetData& shown, const CardBoundary& boundary) {
    if (const ShareTweetToImage& share = ref.read(shareTweetToImageProvider)) share(ref, shown, boundary);
  };
  d.onOpenMediaExternally = [](ViewRef ref, const data::MediaData& media) {
    ref.read(launcherProvider)(media.bestUrl(), true);
  };
  d.onDownloadMedia = [](ViewRef ref, const data::MediaData& media) {
    if (const DownloadMedia& download = ref.read(downloadMediaProvider)) download(ref, media);
  };
  d.onShareMedia = [](ViewRef ref, const data::MediaData& media) { shareLink(ref, media.bestUrl()); };
  // These say what was chosen, naming the author; the service is not told.
  d.onBlock = [name = tweet.user->name](ViewRef ref) { showText(ref, "blocked " + name); };
  d.onMute = [name = tweet.user->name](ViewRef ref) { showText(ref, "muted " + name); };
  d.onReport = [name = tweet.user->name](ViewRef ref) { showText(ref, "reported " + name); };
  return d;
}

// These two yield empty functions, which test false, so the image and download delegates above do
// nothing unless a provider is overridden with a real function.
const state::Provider<ShareTweetToImage> shareTweetToImageProvider([](state::Ref&) { return ShareTweetToImage(); });
const state::Provider<DownloadMedia> downloadMediaProvider([](state::Ref&) { return DownloadMedia(); });

}  // namespace murmel::tweet
