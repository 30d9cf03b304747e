/*
 * Shows one video, GIF or a row of pictures over the whole window, between a top bar that closes
 * it and a bottom bar of actions, and builds the sheet and picture menu that offer the same
 * actions. The open functions make the media widget, wrap it in a page with its bars, push that
 * page on the overlay host and return the route. Close callbacks are made before the route and the
 * page exist, so they share small heap cells that are filled in afterwards. Picture galleries can
 * also fly a picture from its card on opening and back on closing.
 */
#include "murmel/media/media_gallery.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <glibmm/main.h>
#include <gtkmm/overlay.h>

#include <array>
#include <stdexcept>

#include "murmel/l10n/s.h"
#include "murmel/provider_logger/video_autopause_observer.h"
#include "murmel/video_player/media_views.h"
#include "engine/plugin_registry.h"
#include "ulo/image/photo_gallery.h"
#include "ulo/theme/animation_theme.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/pointer_tap.h"
#include "ulo/widgets/screen_reader_control.h"

namespace murmel {
namespace {

// A bar's button is read by what it does (GTK reads an icon button by its icon's stock meaning).
Gtk::Button* named(Gtk::Button* button, const std::string& name) {
  ulo::nameForScreenReader(*button, name);
  return button;
}

// The catalogue's text, or the English one where no catalogue is loaded (a gallery opened by a tool).
std::string said(std::string (S::*message)() const, const char* english) {
  // Any std::logic_error counts as a missing catalogue here, including types derived from it;
  // other exceptions go on to the caller.
  try {
    return (S::current().*message)();
  } catch (const std::logic_error&) {
    return english;
  }
}

}  // namespace

std::string toString(MediaOverlayActions action) {
  // Indexed by the enumerator's value, so the order here must follow the enum's declaration. A
  // value of 7 or more makes at() throw std::out_of_range.
  static const std::array<const char*, 7> names{"retweet", "favorite", "spacer", "sizeDelta",
                                                "download", "show", "actionsButton"};
  return std::string("MediaOverlayActions.") + names.at(static_cast<std::size_t>(action));
}

const std::vector<MediaOverlayActions>& tweetCardGalleryActions() {
  using A = MediaOverlayActions;
  // The spacer takes the spare width and pushes what follows to the far end. Each sizeDelta is an
  // 18 px gap, so two in a row put 36 px between retweet and favorite. The gaps stay when a button
  // beside them is left out.
  static const std::vector<A> actions{A::sizeDelta, A::retweet,  A::sizeDelta, A::sizeDelta,     A::favorite, A::spacer,
                                      A::download,  A::sizeDelta, A::sizeDelta, A::actionsButton, A::sizeDelta};
  return actions;
}

const std::vector<MediaOverlayActions>& mediaGridGalleryActions() {
  using A = MediaOverlayActions;
  static const std::vector<A> actions{A::retweet, A::favorite, A::spacer, A::show, A::actionsButton};
  return actions;
}

namespace {

// A bar slides in from one of its heights beyond its edge (up for the top bar, down for the bottom one)
// over the short duration, along an ease-in-out curve.
SlideFade* slidingBar(Gtk::Box& bar, double hiddenShift) {
  SlideFade::Motion motion;
  motion.hiddenShift = hiddenShift;
  motion.slide = ulo::Curve::easeInOut;
  motion.duration = std::chrono::duration_cast<std::chrono::milliseconds>(ulo::UloAnimationTheme{}.short_);
  return Gtk::manage(new SlideFade(bar, motion, false));
}

}  // namespace

// The close button, the click on the black area, the drag and Escape all run the same onClose, so
// it may be called again while the gallery is already going; the callbacks passed in below check
// for that themselves.
MediaGalleryOverlay::MediaGalleryOverlay(Gtk::Widget& content, bool isVideo,
                                         const std::vector<MediaOverlayActions>& actions,
                                         MediaActionDelegates delegates, std::function<void()> onClose)
    : actions_(actions), delegates_(std::move(delegates)) {
  installMediaStyles();
  get_style_context()->add_class("media-gallery");

  top_.get_style_context()->add_class("media-gallery-top");

  top_.pack_start(*named(makeMediaButton(media_icons::close, "Close", onClose), said(&S::close, "Close")), Gtk::PACK_SHRINK);

  bottom_.get_style_context()->add_class("media-gallery-bottom");
  fillBottomBar();

  topSlide_ = slidingBar(top_, -1);
  bottomSlide_ = slidingBar(bottom_, 1);
  // A click on the top bar closes the gallery as its close button does (it reaches this page, which
  // closes it); one on the bottom bar beside its buttons does nothing.
  bottomSlide_->signal_button_press_event().connect([](GdkEventButton*) { return true; });

  // The media, dragged up or down far enough, closes the gallery.
  dismissible_ = Gtk::manage(new ulo::BrindleDismissible(content, onClose));
  dismissible_->set_hexpand(true);
  dismissible_->set_vexpand(true);
  // In the column the media gets the height the two bars leave. In the overlay it fills the page
  // and the bars lie on top of it, which is also how a GIF is shown, since openVideoGallery passes
  // false for one.
  if (isVideo) {
    auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
    column->pack_start(*topSlide_, Gtk::PACK_SHRINK);
    column->pack_start(*dismissible_, Gtk::PACK_EXPAND_WIDGET);
    column->pack_start(*bottomSlide_, Gtk::PACK_SHRINK);
    add(*column);
  } else {
    layers_ = Gtk::manage(new Gtk::Overlay());
    layers_->add(*dismissible_);
    // Pinned to the edges, the bars keep their own height. With the default fill alignment the
    // overlay would stretch each one over the whole media, where it would take the clicks meant
    // for the picture.
    topSlide_->set_valign(Gtk::ALIGN_START);
    bottomSlide_->set_valign(Gtk::ALIGN_END);
    layers_->add_overlay(*topSlide_);
    layers_->add_overlay(*bottomSlide_);
    add(*layers_);
  }
  // Escape closes the gallery wherever the focus is in it (a button of its bars, the player).
  signal_key_press_event().connect([onClose](GdkEventKey* event) {
    // Escape with Control or Alt is passed on, while Shift+Escape still closes.
    if (event->keyval != GDK_KEY_Escape || (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0) return false;
    onClose();
    return true;
  });
  // A tap on the black area beside the media closes the gallery, once released where it was pressed.
  add_events(Gdk::BUTTON_RELEASE_MASK);
  // Shared by the press and release handlers, and freed with them when the page goes.
  auto tap = std::make_shared<ulo::PointerTap>();
  signal_button_press_event().connect([tap](GdkEventButton* event) {
    tap->press(event);
    return true;
  });
  signal_button_release_event().connect([tap, onClose](GdkEventButton* event) {
    // A release with no press pending here is left to other handlers.
    if (!tap->armed()) return false;
    if (tap->release(event)) onClose();
    return true;
  });
  show_all();
  topSlide_->setShown(true);
  bottomSlide_->setShown(true);
}

// Slides the bars out and nothing more: the caller closes the route, at once or when the flight
// back has landed.
void MediaGalleryOverlay::leave() {
  topSlide_->setShown(false);
  bottomSlide_->setShown(false);
}

// The top bar speaks for both, as the two share one duration and are shown and hidden together.
double MediaGalleryOverlay::barsShown() const { return topSlide_->progress(); }

// The bar is rebuilt, not just given new callbacks, because the tweet buttons and the choice to
// offer a download are settled while it is filled. The new delegates must be in place before
// fillBottomBar reads them.
void MediaGalleryOverlay::setDelegates(MediaActionDelegates delegates) {
  delegates_ = std::move(delegates);
  // get_children returns a list of its own, so deleting while walking it is fine. This also
  // deletes the widgets tweetButton returned, so that callback must make a new one at each call
  // and keep no pointer to it.
  for (Gtk::Widget* child : bottom_.get_children()) delete child;
  fillBottomBar();
  // New GTK widgets start hidden; without this the rebuilt bar would stay empty.
  bottom_.show_all();
}

// Appends to whatever the bar holds, so the bar must be empty before the call. The buttons read
// delegates_ when clicked, not when made.
void MediaGalleryOverlay::fillBottomBar() {
  for (MediaOverlayActions action : actions_) {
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
        // During a version check the button is left out altogether, as is its row in the sheet.
        if (delegates_.versionCheck) break;
        bottom_.pack_start(*named(makeMediaButton(media_icons::download, said(&S::download, "Download"),
                                                  [this] {
                                                    if (delegates_.onDownloadMedia) delegates_.onDownloadMedia();
                                                  }),
                                  said(&S::download, "Download")),
                           Gtk::PACK_SHRINK);
        break;
      case MediaOverlayActions::actionsButton:
        bottom_.pack_start(*named(makeMediaButton(media_icons::more, "More",
                                                  [this] {
                                                    // The host is looked up at the click, because the
                                                    // page has no host yet while its constructor fills
                                                    // the bar. The sheet takes the delegates by value
                                                    // and so keeps those of the item it was opened for.
                                                    if (OverlayHost* host = overlayHostOf(*this)) {
                                                      showMediaActionsBottomSheet(*host, delegates_);
                                                    }
                                                  }),
                                  said(&S::moreActions, "More")),
                           Gtk::PACK_SHRINK);
        break;
      case MediaOverlayActions::retweet:
      case MediaOverlayActions::favorite:
      case MediaOverlayActions::show:
        // These buttons come from the caller. Without a tweetButton callback, or when it returns
        // null, nothing is packed for the action.
        if (delegates_.tweetButton) {
          if (Gtk::Widget* button = delegates_.tweetButton(action)) bottom_.pack_start(*button, Gtk::PACK_SHRINK);
        }
        break;
    }
  }
}

std::shared_ptr<DialogRoute> openVideoGallery(OverlayHost& host, state::ProviderContainer& container,
                                              const VideoMedia& media, MediaActionDelegates delegates) {
  // The close callback needs the route, which exists only after the push. It is held weakly so
  // that the page's own callback does not keep the route alive.
  auto route = std::make_shared<std::weak_ptr<DialogRoute>>();
  auto shownPage = std::make_shared<MediaGalleryOverlay*>(nullptr);
  const auto close = [route, shownPage] {
    auto open = route->lock();
    // Covers a close that comes before the push is finished, when the weak pointer is still empty,
    // and a second one after the route has closed.
    if (!open || !open->isOpen()) return;
    (*shownPage)->leave();
    open->close();
  };
  auto* page = Gtk::manage(new MediaGalleryOverlay(*videoGalleryPage(host, container, media), !media.isGif(),
                                                   tweetCardGalleryActions(), std::move(delegates), close));
  *shownPage = page;
  auto opened = pushFullWindow(host, *page);
  *route = opened;
  return opened;
}

Gtk::Widget* videoGalleryPage(OverlayHost& host, state::ProviderContainer& container, const VideoMedia& media) {
  TweetVideoView::Options options;
  options.kind = media.isGif() ? TweetVideoView::Kind::gif : TweetVideoView::Kind::video;
  options.mode = VideoPlayerOverlay::Mode::gallery;
  // Opening the gallery does not start the video by itself; one already playing in its card
  // carries on.
  options.autoplay = false;
  // The media is copied, but the host and the container are held by reference and must outlive
  // this view.
  options.onFullscreen = [&host, &container, media] { openFullscreenVideo(host, container, media); };
  auto* video = Gtk::manage(new TweetVideoView(container, media, std::move(options)));
  video->set_valign(Gtk::ALIGN_FILL);
  return video;
}

namespace {

// The layer of an open dialog (its barrier), while it is open.
Gtk::Widget* dialogLayer(const std::weak_ptr<DialogRoute>& route) {
  // Gives null for an expired or closed route, so callers can use it as their test for "still
  // open". The cast is unchecked: hostData has to hold a Gtk::Widget pointer.
  auto open = route.lock();
  return open && open->isOpen() ? static_cast<Gtk::Widget*>(open->hostData) : nullptr;
}

}  // namespace

std::shared_ptr<DialogRoute> openPhotoGallery(OverlayHost& host, state::ProviderContainer& container,
                                              ulo::ImageLoader& loader, std::vector<std::string> urls,
                                              int initialIndex, std::function<MediaActionDelegates(int)> delegatesFor,
                                              GalleryHeroSource hero) {
  // While the full picture loads, the gallery shows the card's copy that flew in.
  std::function<Glib::RefPtr<Gdk::Pixbuf>(int)> placeholderFor;
  if (hero) {
    placeholderFor = [hero, &host](int index) {
      // With no place on screen for that index there is no copy to show, and a null picture is
      // returned.
      auto end = hero(index, host);
      return end ? end->picture : Glib::RefPtr<Gdk::Pixbuf>();
    };
  }
  const int count = static_cast<int>(urls.size());
  // Each picture has the context menu of a tweet's picture (a drag on it pans or swipes, so no drag-out).
  auto pictures = ulo::BrindlePhotoGallery::pictures(loader, urls, true, placeholderFor);
  // Without delegatesFor the pages are plain pictures with no context menu.
  auto pageOf = [pictures, &container, &loader, urls, delegatesFor](int index) -> Gtk::Widget* {
    Gtk::Widget* page = pictures(index);
    if (!delegatesFor) return page;
    // A life token held by the page's press handler. The copy callback below keeps it weakly, so a
    // picture that arrives after the token has expired is dropped.
    auto alive = std::make_shared<int>(0);
    // The menu's actions are fixed when the page is built, from the delegates of its own index, so
    // they belong to this picture whichever one the bar acts on. An index outside urls throws.
    page->signal_button_press_event().connect([page, &container, &loader, url = urls.at(static_cast<std::size_t>(index)),
                                               actions = mediaImageActions(container, delegatesFor(index)),
                                               alive](GdkEventButton* e) {
      // Double and triple presses have event types of their own and are passed on, as are the
      // other buttons, which the drags and taps need.
      if (e->type != GDK_BUTTON_PRESS || e->button != 3) return false;
      ulo::showMediaImageMenu(*page, static_cast<int>(e->x), static_cast<int>(e->y), actions, alive,
                              [&loader, url, clipboard = actions.clipboard, weak = std::weak_ptr<int>(alive)] {
                                if (clipboard == nullptr) return;
                                // Loading ends later, perhaps after the gallery has closed. A
                                // failed load leaves the clipboard as it was.
                                async::start(loader.load(url, 0, 0), [clipboard, weak](async::Outcome<Glib::RefPtr<Gdk::Pixbuf>> picture) {
                                  if (!weak.expired() && picture.ok()) clipboard->setImage(picture.value());
                                });
                              });
      return true;
    });
    return page;
  };
  // The page function and the placeholder hold their own copies of delegatesFor and hero, so both
  // can be moved from here.
  return openMediaGallery(host, container, std::move(pageOf), count, initialIndex, std::move(delegatesFor),
                          tweetCardGalleryActions(), std::move(hero));
}

std::shared_ptr<DialogRoute> openMediaGallery(OverlayHost& host, state::ProviderContainer& container,
                                              std::function<Gtk::Widget*(int)> pageOf, int count, int initialIndex,
                                              std::function<MediaActionDelegates(int)> delegatesFor,
                                              std::vector<MediaOverlayActions> actions, GalleryHeroSource hero) {
  auto route = std::make_shared<std::weak_ptr<DialogRoute>>();
  // The inner max keeps the upper bound from falling below the lower, which std::clamp does not
  // allow. With 3 items, 7 becomes 2 and -1 becomes 0; with none, the bounds are 0 and 0 and the
  // index is 0.
  auto current = std::make_shared<int>(std::clamp(initialIndex, 0, std::max(0, count - 1)));
  auto shownGallery = std::make_shared<ulo::BrindlePhotoGallery*>(nullptr);
  auto shownPage = std::make_shared<MediaGalleryOverlay*>(nullptr);
  // The route stays open during the flight back, so isOpen alone would let a second close start
  // another flight.
  auto leaving = std::make_shared<bool>(false);
  // Closing slides the bars out and flies the picture shown back to its place in the card while the
  // gallery fades out, when that place is still on screen; else the gallery fades out where it is.
  const auto close = [route, hero, &host, current, shownGallery, shownPage, leaving] {
    Gtk::Widget* layer = dialogLayer(*route);
    if (layer == nullptr || *leaving) return;
    (*shownPage)->leave();
    // Null when the page shown is not a zoomable picture; the gallery then closes without a
    // flight.
    auto* page = *shownGallery ? dynamic_cast<ulo::ZoomablePicture*>((*shownGallery)->currentPage()) : nullptr;
    // Asked for the index shown now, so after swiping the picture returns to its own place and not
    // to that of the one first opened.
    std::optional<ulo::HeroEnd> back = hero && page ? hero(*current, host) : std::nullopt;
    const auto area = page ? page->shownArea() : std::nullopt;
    const auto pageRect = page ? ulo::heroRectOf(*page, host) : std::nullopt;
    if (back && area && pageRect && page->shownPicture()) {
      *leaving = true;
      // The layer remains until the flight lands; insensitive, it takes no more clicks meanwhile.
      layer->set_sensitive(false);
      // The shown area is relative to the page, so the page's place in the host is added. A page
      // at (0, 40) with its picture at (100, 20), 400 by 300, starts the flight from (100, 60) at
      // 400 by 300.
      const ulo::HeroEnd from{page->shownPicture(),
                              {pageRect->x + (*area)[0], pageRect->y + (*area)[1], (*area)[2], (*area)[3]},
                              {}};
      const std::weak_ptr<DialogRoute> weak = *route;
      // The layer's opacity runs against the flight: at 0.25 of the way it is 0.75. The route
      // closes on landing, and both callbacks do nothing if it has gone before then.
      ulo::HeroFlight::fly(host, from, *back,
                           {.onProgress = [weak](double v) {
                              if (Gtk::Widget* shade = dialogLayer(weak)) shade->set_opacity(1 - v);
                            },
                            .onLanded = [weak] {
                              if (auto open = weak.lock()) open->close();
                            }});
      return;
    }
    if (auto open = route->lock()) open->close();
  };
  // The bar's actions act on the item shown now (of the tweet shown now).
  MediaActionDelegates delegates = delegatesFor ? delegatesFor(*current) : MediaActionDelegates{};
  // The gallery wants its page callback at construction, but that callback needs the page built
  // around the gallery. Calls that come before the cell is filled are ignored.
  auto onPage = std::make_shared<std::function<void(int)>>();
  auto* gallery = Gtk::manage(new ulo::BrindlePhotoGallery(
      std::move(pageOf), count, *current,
      [onPage](int index) {
        if (*onPage) (*onPage)(index);
      },
      close));
  *shownGallery = gallery;
  auto* page = Gtk::manage(new MediaGalleryOverlay(*gallery, false, actions, std::move(delegates), close));
  *shownPage = page;
  // A picture zoomed in pans up and down as far as it can before a drag takes the gallery away.
  page->dismissible().setMayMove([gallery](double dy) {
    // A page that is not a zoomable picture has nothing to pan, so the drag may always move the
    // gallery.
    auto* picture = dynamic_cast<ulo::ZoomablePicture*>(gallery->currentPage());
    return picture == nullptr || !picture->canPan(0, dy);
  });
  ulo::nameForScreenReader(*gallery, said(&S::picture, "Picture"));
  if (auto accessible = gallery->get_accessible()) accessible->set_role(Atk::ROLE_IMAGE);
  auto handler = container.read(videoPlayerHandlerProvider);
  page->show_all();
  *onPage = [current, handler, page, delegatesFor, last = *current](int index) mutable {
    *current = index;
    // The bar is rebuilt only when the index really changes; a report of the same page again keeps
    // its buttons.
    if (delegatesFor && index != last) page->setDelegates(delegatesFor(index));
    last = index;
    if (handler) {
      // Pauses all the handler's players, so a video does not play on after its page is swiped
      // away.
      for (const auto& player : handler->players()) player->pause();
    }
  };
  // With the focus inside the page, key presses travel up to its Escape handler.
  gallery->signal_map().connect([gallery] { gallery->grab_focus(); });
  const std::optional<ulo::HeroEnd> start = hero ? hero(*current, host) : std::nullopt;
  // A flight needs a place in the card, a picture to fly and flights enabled; otherwise the page
  // opens without one.
  const bool flying = start && start->picture && ulo::heroFlightsEnabled();
  auto opened = pushFullWindow(host, *page, !flying);
  *route = opened;
  Gtk::Widget* layer = dialogLayer(*route);
  if (flying && layer != nullptr) {
    // The gallery fades in while the picture flies from the card to the gallery's place, known once the
    // gallery is laid out.
    layer->set_opacity(0);
    // Kept in a shared cell so that the handler can disconnect itself: the first allocation starts
    // the flight, and later resizes must not start another.
    auto allocated = std::make_shared<sigc::connection>();
    const std::weak_ptr<DialogRoute> weak = opened;
    *allocated = gallery->signal_size_allocate().connect([allocated, weak, gallery, &host, start](Gtk::Allocation&) {
      allocated->disconnect();
      // Put off until the allocation under way is over, when the gallery's place can be measured.
      Glib::signal_idle().connect_once([weak, gallery, &host, start] {
        // The dialog may have closed since the allocation. This check comes before gallery is
        // used, as that pointer is not kept alive by the callback.
        Gtk::Widget* shade = dialogLayer(weak);
        if (shade == nullptr) return;
        const auto to = ulo::heroRectOf(*gallery, host);
        // With no place to fly to, the layer must be shown at once, or it would stay at opacity 0.
        if (!to) {
          shade->set_opacity(1);
          return;
        }
        ulo::HeroFlight::fly(host, *start, {start->picture, *to, {}},
                             {.onProgress = [weak](double v) {
                                if (Gtk::Widget* s = dialogLayer(weak)) s->set_opacity(v);
                              },
                              .onLanded = [weak] {
                                if (Gtk::Widget* s = dialogLayer(weak)) s->set_opacity(1);
                              }});
      }, Glib::PRIORITY_HIGH_IDLE);
    });
  }
  return opened;
}

// Needs delegates.theme, and throws std::logic_error without it. Actions may be empty: their rows
// are still listed and just close the sheet.
std::shared_ptr<DialogRoute> showMediaActionsBottomSheet(OverlayHost& host, MediaActionDelegates delegates) {
  if (!delegates.theme) throw std::logic_error("the media actions sheet needs the theme it is drawn in");
  const ulo::ThemeData& theme = delegates.theme();
  std::vector<Gtk::Widget*> rows;
  const auto row = [&rows, &theme](const std::string& icon, const std::string& title, std::function<void()> action) {
    auto* image = Gtk::manage(new Gtk::Image());
    image->set_from_icon_name(icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
    ulo::UloListTileOptions options;
    options.leading = image;
    options.titleText = title;
    // The tap callback is made before its tile, and finds the sheet's route through the tile
    // stored here afterwards. The route is looked up before the action runs, since the action may
    // itself change what is open.
    auto self = std::make_shared<Gtk::Widget*>(nullptr);
    options.onTap = [self, action = std::move(action)] {
      // Every row closes the sheet after its action.
      auto route = *self != nullptr ? DialogRoute::of(**self) : nullptr;
      if (action) action();
      if (route) route->close();
    };
    auto* tile = Gtk::manage(new ulo::UloListTile(theme, std::move(options)));
    *self = tile;
    tile->set_name(title);
    rows.push_back(tile);
  };
  // Unlike the bars, the sheet has no English fallback, so a catalogue must be loaded.
  S& s = S::current();
  row(media_icons::openBrowser, s.openBrowser(), delegates.onOpenMediaExternally);
  // During a version check the sheet holds "open in browser", the spacer and "share".
  if (!delegates.versionCheck) row(media_icons::download, s.download(), delegates.onDownloadMedia);
  rows.push_back(ulo::verticalSpacer(theme));
  row(media_icons::share, s.share(), delegates.onShareMedia);
  Gtk::Widget* sheet = ulo::bottomSheet(theme, rows);
  // Named after the gallery's button that opens it.
  ulo::readAsDialog(*sheet, s.moreActions());
  sheet->set_size_request(360, -1);
  DialogOptions options;
  options.kind = DialogKind::modalSheet;
  return host.pushDialog(*sheet, options);
}

const state::Provider<MediaShell> mediaShellProvider([](state::Ref&) {
  // The registry lasts for this call alone; the returned MediaShell carries the menu and the
  // clipboard on. The plug-in has to be registered before get can find them.
  engine::PluginRegistry registry;
  plugins::registerNativeShellPlugin(registry.registrarFor(plugins::kNativeShellPluginName));
  return MediaShell{registry.get<plugins::ContextMenu>(), registry.get<plugins::Clipboard>()};
});

ulo::MediaImageActions mediaImageActions(state::ProviderContainer& container, const MediaActionDelegates& delegates) {
  const MediaShell& shell = container.read(mediaShellProvider);
  ulo::MediaImageActions actions;
  // Plain pointers into the shell held by the container, so the actions must not be used after the
  // container has gone.
  actions.menu = shell.menu.get();
  actions.clipboard = shell.clipboard.get();
  try {
    const S& s = S::current();
    actions.copyImageText = s.copyImage();
    actions.openBrowserText = s.openBrowser();
    actions.downloadText = s.download();
    actions.shareText = s.share();
  } catch (const std::logic_error&) {
    // No catalogue loaded (a card drawn by a tool): the English words stay.
  }
  actions.onOpenExternally = delegates.onOpenMediaExternally;
  actions.onDownload = delegates.onDownloadMedia;
  actions.onShare = delegates.onShareMedia;
  return actions;
}

}  // namespace murmel
