#pragma once
// The dark full-window view of a tweet's photos (paged, zoomable), video or GIF: a top bar with the close
// button, the media, and a bottom bar of actions. A video sits between the bars, which never cover its controls. The media actions
// sheet (open in the browser, download, share) opens from the bottom bar's more button, and from a long
// press on media in a card.

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "murmel/services/overlay_host.h"
#include "murmel/state/container.h"
#include "murmel/video_player/media_views.h"
#include "murmel/video_player/tweet_video.h"
#include "murmel/state/providers.h"
#include "plugins/native_shell.h"
#include "ulo/image/brindle_image.h"
#include "ulo/image/hero.h"
#include "ulo/widgets/small_controls.h"

namespace ulo {
class ImageLoader;
}

namespace murmel {

enum class MediaOverlayActions { retweet, favorite, spacer, sizeDelta, download, show, actionsButton };

// "MediaOverlayActions.download" and so on.
[[nodiscard]] std::string toString(MediaOverlayActions action);

// The actions of the gallery opened from a tweet card.
[[nodiscard]] const std::vector<MediaOverlayActions>& tweetCardGalleryActions();
// The actions of the gallery opened from the media grid: the tweet of the page shown, and its more button.
[[nodiscard]] const std::vector<MediaOverlayActions>& mediaGridGalleryActions();

// What the media actions do; an absent one only closes the sheet.
struct MediaActionDelegates {
  std::function<void()> onOpenMediaExternally;
  std::function<void()> onDownloadMedia;
  std::function<void()> onShareMedia;
  // Start-up clears the version-check flag; while it is set, downloading is not offered.
  bool versionCheck = false;
  // The theme the actions sheet is drawn in, read when it opens.
  std::function<const ulo::ThemeData&()> theme;
  // The tweet's own buttons of the bottom bar (retweet, favorite, show), bound to its live copy; a null
  // view (or no builder) leaves that button out.
  std::function<Gtk::Widget*(MediaOverlayActions)> tweetButton;
};

// The desktop's context menu and clipboard, which a tweet's pictures offer through their right click.
struct MediaShell {
  std::shared_ptr<plugins::ContextMenu> menu;
  std::shared_ptr<plugins::Clipboard> clipboard;
};
// "MediaShellProvider": the native shell's, made once.
extern const state::Provider<MediaShell> mediaShellProvider;

// What a tweet's picture offers in its context menu ("Copy image", "Open in browser", "Download",
// "Share") and by dragging it out; the menu lives as long as the container.
[[nodiscard]] ulo::MediaImageActions mediaImageActions(state::ProviderContainer& container,
                                                       const MediaActionDelegates& delegates);

// The gallery page around `content`: bars above and below for a video, over the media otherwise. The
// content can be dragged up or down to close the gallery (`onClose`); a click beside it closes it too. The
// bars slide in from beyond the top and bottom edges as the page opens, and out as it closes (`leave`).
class MediaGalleryOverlay : public Gtk::EventBox {
 public:
  MediaGalleryOverlay(Gtk::Widget& content, bool isVideo, const std::vector<MediaOverlayActions>& actions,
                      MediaActionDelegates delegates, std::function<void()> onClose);

  [[nodiscard]] Gtk::Box& topBar() noexcept { return top_; }
  [[nodiscard]] Gtk::Box& bottomBar() noexcept { return bottom_; }
  // What moves the content up and down.
  [[nodiscard]] ulo::BrindleDismissible& dismissible() noexcept { return *dismissible_; }
  // For photos: the layers the content lies in, under the bars (where the page turning buttons go).
  [[nodiscard]] Gtk::Overlay* layers() noexcept { return layers_; }
  // The bottom bar acts on other media (a gallery page turned to another tweet's).
  void setDelegates(MediaActionDelegates delegates);
  // The page is closing: the bars slide out.
  void leave();
  // 0: the bars stand beyond the edges … 1: in their places.
  [[nodiscard]] double barsShown() const;

 private:
  void fillBottomBar();

  Gtk::Box top_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box bottom_{Gtk::ORIENTATION_HORIZONTAL};
  SlideFade* topSlide_ = nullptr;
  SlideFade* bottomSlide_ = nullptr;
  ulo::BrindleDismissible* dismissible_ = nullptr;
  Gtk::Overlay* layers_ = nullptr;
  std::vector<MediaOverlayActions> actions_;
  MediaActionDelegates delegates_;
};

// Opens a tweet's video (or GIF) in the gallery, continuing its player.
std::shared_ptr<DialogRoute> openVideoGallery(OverlayHost& host, state::ProviderContainer& container,
                                              const VideoMedia& media, MediaActionDelegates delegates);

// Where picture i stands on screen outside the gallery (in its card): the picture shown there, its box in
// `layer`'s coordinates and its corner radii; none when it is no longer on screen.
using GalleryHeroSource = std::function<std::optional<ulo::HeroEnd>(int index, Gtk::Widget& layer)>;

// Opens a tweet's photos on picture `initialIndex`: one zoomable page per picture, turned by swipe, the
// arrow keys or the arrow buttons; `delegatesFor(i)` acts on picture i. Turning a page pauses every
// video that plays. With `hero`, the tapped picture flies from its place into the gallery while the
// gallery fades in, and the picture shown flies back to its place when the gallery closes (when that
// place is still on screen).
std::shared_ptr<DialogRoute> openPhotoGallery(OverlayHost& host, state::ProviderContainer& container,
                                              ulo::ImageLoader& loader, std::vector<std::string> urls,
                                              int initialIndex, std::function<MediaActionDelegates(int)> delegatesFor,
                                              GalleryHeroSource hero = {});

// Opens the gallery over `count` media items on `initialIndex`: `page(i)` makes item i's page (a
// ZoomablePicture, or a video or GIF view), and the bottom bar of `actions` acts on the item shown through
// `delegatesFor(i)`. Turning a page pauses every video that plays. `hero` as for openPhotoGallery.
std::shared_ptr<DialogRoute> openMediaGallery(OverlayHost& host, state::ProviderContainer& container,
                                              std::function<Gtk::Widget*(int)> page, int count, int initialIndex,
                                              std::function<MediaActionDelegates(int)> delegatesFor,
                                              std::vector<MediaOverlayActions> actions, GalleryHeroSource hero = {});

// A video's or GIF's page in a gallery: the view continuing the media's player, with the gallery's controls.
[[nodiscard]] Gtk::Widget* videoGalleryPage(OverlayHost& host, state::ProviderContainer& container,
                                            const VideoMedia& media);

// The sheet of actions on one picture, video or GIF.
std::shared_ptr<DialogRoute> showMediaActionsBottomSheet(OverlayHost& host, MediaActionDelegates delegates);

}  // namespace murmel
