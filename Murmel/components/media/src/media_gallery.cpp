#include "murmel/media/media_gallery.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <array>

#include "murmel/l10n/s.h"
#include "murmel/video_player/media_views.h"

namespace murmel {

std::string toString(MediaOverlayActions action) {
  static const std::array<const char*, 7> names{"retweet", "favorite", "spacer", "sizeDelta",
                                                "download", "show", "actionsButton"};
  return std::string("MediaOverlayActions.") + names.at(static_cast<std::size_t>(action));
}

const std::vector<MediaOverlayActions>& tweetCardGalleryActions() {
  using A = MediaOverlayActions;
  static const std::vector<A> actions{A::sizeDelta, A::retweet,  A::sizeDelta, A::sizeDelta,     A::favorite, A::spacer,
                                      A::download,  A::sizeDelta, A::sizeDelta, A::actionsButton, A::sizeDelta};
  return actions;
}

MediaGalleryOverlay::MediaGalleryOverlay(Gtk::Widget& content, bool isVideo,
                                         const std::vector<MediaOverlayActions>& actions,
                                         MediaActionDelegates delegates, std::function<void()> onClose)
    : delegates_(std::move(delegates)) {
  installMediaStyles();
  get_style_context()->add_class("media-gallery");

  top_.get_style_context()->add_class("media-gallery-top");
  top_.set_border_width(8);
  top_.pack_start(*makeMediaButton(media_icons::close, "Close", onClose), Gtk::PACK_SHRINK);

  bottom_.get_style_context()->add_class("media-gallery-bottom");
  bottom_.set_border_width(8);
  for (MediaOverlayActions action : actions) {
    switch (action) {
      case MediaOverlayActions::spacer: {
        auto* space = Gtk::manage(new Gtk::Box());
        bottom_.pack_start(*space, Gtk::PACK_EXPAND_WIDGET);
        break;
      }
      case MediaOverlayActions::sizeDelta: {
        auto* space = Gtk::manage(new Gtk::Box());
        space->set_size_request(18, -1);
        bottom_.pack_start(*space, Gtk::PACK_SHRINK);
        break;
      }
      case MediaOverlayActions::download:
        if (delegates_.versionCheck) break;
        bottom_.pack_start(*makeMediaButton(media_icons::download, S::current().download(),
                                            [this] {
                                              if (delegates_.onDownloadMedia) delegates_.onDownloadMedia();
                                            }),
                           Gtk::PACK_SHRINK);
        break;
      case MediaOverlayActions::actionsButton:
        bottom_.pack_start(*makeMediaButton(media_icons::more, "More",
                                            [this] {
                                              if (OverlayHost* host = overlayHostOf(*this)) {
                                                showMediaActionsBottomSheet(*host, delegates_);
                                              }
                                            }),
                           Gtk::PACK_SHRINK);
        break;
      case MediaOverlayActions::retweet:
      case MediaOverlayActions::favorite:
      case MediaOverlayActions::show:
        break;  // the tweet's own buttons join when the tweet card is built
    }
  }

  if (isVideo) {
    auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
    column->pack_start(top_, Gtk::PACK_SHRINK);
    column->pack_start(content, Gtk::PACK_EXPAND_WIDGET);
    column->pack_start(bottom_, Gtk::PACK_SHRINK);
    add(*column);
  } else {
    auto* layers = Gtk::manage(new Gtk::Overlay());
    layers->add(content);
    top_.set_valign(Gtk::ALIGN_START);
    bottom_.set_valign(Gtk::ALIGN_END);
    layers->add_overlay(top_);
    layers->add_overlay(bottom_);
    add(*layers);
  }
  // A click on the black area beside the media closes the gallery.
  signal_button_press_event().connect([onClose](GdkEventButton* event) {
    if (event->button == 1 && event->type == GDK_BUTTON_PRESS) onClose();
    return true;
  });
  show_all();
}

std::shared_ptr<DialogRoute> openVideoGallery(OverlayHost& host, state::ProviderContainer& container,
                                              const VideoMedia& media, MediaActionDelegates delegates) {
  auto route = std::make_shared<std::weak_ptr<DialogRoute>>();
  const auto close = [route] {
    if (auto open = route->lock()) open->close();
  };
  TweetVideoView::Options options;
  options.kind = media.isGif() ? TweetVideoView::Kind::gif : TweetVideoView::Kind::video;
  options.mode = VideoPlayerOverlay::Mode::gallery;
  options.autoplay = false;
  options.onFullscreen = [&host, &container, media] { openFullscreenVideo(host, container, media); };
  auto* video = Gtk::manage(new TweetVideoView(container, media, std::move(options)));
  video->set_valign(Gtk::ALIGN_FILL);
  auto* page = Gtk::manage(new MediaGalleryOverlay(*video, !media.isGif(), tweetCardGalleryActions(),
                                                   std::move(delegates), close));
  auto opened = pushFullWindow(host, *page);
  *route = opened;
  return opened;
}

std::shared_ptr<DialogRoute> showMediaActionsBottomSheet(OverlayHost& host, MediaActionDelegates delegates) {
  auto* sheet = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0));
  sheet->set_size_request(320, -1);
  const auto row = [sheet](const std::string& icon, const std::string& title, std::function<void()> action) {
    auto* button = Gtk::manage(new Gtk::Button());
    button->set_relief(Gtk::RELIEF_NONE);
    auto* line = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 16));
    auto* image = Gtk::manage(new Gtk::Image());
    image->set_from_icon_name(icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
    auto* label = Gtk::manage(new Gtk::Label(title));
    label->set_xalign(0);
    line->pack_start(*image, Gtk::PACK_SHRINK);
    line->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    line->set_border_width(6);
    button->add(*line);
    button->signal_clicked().connect([button, action = std::move(action)] {
      // Every row closes the sheet after its action.
      auto route = DialogRoute::of(*button);
      if (action) action();
      if (route) route->close();
    });
    sheet->pack_start(*button, Gtk::PACK_SHRINK);
  };
  S& s = S::current();
  row(media_icons::openBrowser, s.openBrowser(), delegates.onOpenMediaExternally);
  if (!delegates.versionCheck) row(media_icons::download, s.download(), delegates.onDownloadMedia);
  auto* gap = Gtk::manage(new Gtk::Box());
  gap->set_size_request(-1, 8);
  sheet->pack_start(*gap, Gtk::PACK_SHRINK);
  row(media_icons::share, s.share(), delegates.onShareMedia);
  sheet->show_all();
  DialogOptions options;
  options.kind = DialogKind::modalSheet;
  return host.pushDialog(*sheet, options);
}

}  // namespace murmel
