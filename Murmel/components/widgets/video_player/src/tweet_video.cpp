#include "murmel/video_player/tweet_video.h"

#include <glibmm/markup.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>
#include <gtkmm/window.h>

#include "murmel/l10n/s.h"
#include "murmel/services/connectivity.h"
#include "murmel/services/picture_loader.h"
#include "murmel/settings/theme_providers.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/focus_stop.h"
#include "ulo/widgets/quarter_turn.h"
#include "ulo/widgets/screen_reader_control.h"
#include "ulo/widgets/visible_height.h"

namespace murmel {

TweetVideoView::TweetVideoView(state::ProviderContainer& container, VideoMedia media, Options options)
    : Gtk::AspectFrame("", 0.5, 0.5, static_cast<float>(media.aspectRatio > 0 ? media.aspectRatio : 16.0 / 9.0), false),
      container_(container),
      media_(std::move(media)),
      options_(std::move(options)),
      arguments_(options_.kind == Kind::gif ? gifArguments(media_) : videoArguments(media_)) {
  installMediaStyles();
  set_shadow_type(Gtk::SHADOW_NONE);
  set_border_width(0);
  // An empty label still takes a line above the video, which then sits smaller than its place.
  unset_label();
  subscription_ = container_.listen(
      videoPlayerProvider(arguments_), [this](const VideoPlayerState& state) { show(state); }, true);
  visibility_ = std::make_unique<ulo::VisibleHeightWatch>(*this, [this](int height) { visibleHeightChanged(height); });
}

TweetVideoView::~TweetVideoView() {
  visibility_.reset();
  subscription_.close();
}

VideoPlayerNotifier& TweetVideoView::notifier() { return container_.read(videoPlayerProvider(arguments_).notifier()); }

void TweetVideoView::clear() {
  if (content_ != nullptr) {
    auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
    Gtk::Widget* focus = window != nullptr ? window->get_focus() : nullptr;
    if (focus != nullptr && (focus == content_ || focus->is_ancestor(*content_))) keepFocus_ = true;
    remove();
  }
  content_ = nullptr;
  overlay_ = nullptr;
  gifOverlay_ = nullptr;
  thumbnail_ = nullptr;
  surfaceOf_ = nullptr;
}

void TweetVideoView::show(const VideoPlayerState& state) {
  VideoPlayerNotifier& player = notifier();
  if (const auto* data = state.data()) {
    // A quality change brings a new controller, and with it a new picture.
    if (surfaceOf_ == &player.controller()) {
      if (overlay_ != nullptr) overlay_->update(*data);
      if (gifOverlay_ != nullptr) gifOverlay_->update(*data);
      return;
    }
    clear();
    Gtk::Widget* surface = player.controller().createSurface();
    if (surface == nullptr) surface = Gtk::manage(new Gtk::DrawingArea());
    surfaceOf_ = &player.controller();
    if (options_.kind == Kind::gif) {
      gifOverlay_ = Gtk::manage(new GifPlayerOverlay(*surface, player, *data, options_.compact, options_.onOpenGallery));
      content_ = gifOverlay_;
    } else {
      VideoPlayerOverlay::Callbacks callbacks;
      callbacks.onTap = options_.onOpenGallery;
      callbacks.onFullscreen = options_.onFullscreen;
      callbacks.onCloseFullscreen = options_.onCloseFullscreen;
      callbacks.onQuality = [this] { showQualities(); };
      overlay_ = Gtk::manage(new VideoPlayerOverlay(*surface, player, *data, options_.mode, std::move(callbacks)));
      content_ = overlay_;
    }
    add(*content_);
    content_->show_all();
    takeFocusBack();
    return;
  }
  const bool loading = state.isLoading();
  using Badge = MediaThumbnail::Badge;
  // A failed start looks like one not yet made: the play mark, and a click starts again.
  const Badge badge = loading ? Badge::spinner : options_.kind == Kind::gif ? Badge::gif : Badge::play;
  if (thumbnail_ != nullptr && thumbnail_->badge() == badge) return;
  clear();
  // The picture layer is asked for only for an address: a file is read here.
  ulo::ImageLoader* pictures =
      media_.thumbnail.empty() || isLocalPicture(media_.thumbnail) ? nullptr : container_.read(pictureLoaderProvider).get();
  Gtk::Widget* still = options_.makeStill ? options_.makeStill() : nullptr;
  thumbnail_ = Gtk::manage(new MediaThumbnail(pictures, media_.thumbnail, badge,
                                              options_.kind == Kind::gif ? std::nullopt : media_.duration,
                                              options_.compact, still));
  if (!loading) {
    thumbnail_->signal_button_press_event().connect([this](GdkEventButton* event) {
      if (event->button == 3 && options_.onLongPress) {
        options_.onLongPress();
        return true;
      }
      if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return false;
      notifier().initialize(options_.kind == Kind::gif ? 0.0 : 1.0);
      return true;
    });
    // The still is a stop of the keyboard's focus, read as a button named as the still is (the video it
    // starts); Enter and its action play as a click.
    const auto play = [this] { notifier().initialize(options_.kind == Kind::gif ? 0.0 : 1.0); };
    ulo::makeFocusStop(*thumbnail_, play);
    ulo::readAsControl(*thumbnail_,
                       still != nullptr && still->get_accessible() ? still->get_accessible()->get_name() : "",
                       {.role = ATK_ROLE_PUSH_BUTTON, .activate = play, .hidesContents = true});
  }
  content_ = thumbnail_;
  add(*content_);
  content_->show_all();
  takeFocusBack();
}

void TweetVideoView::takeFocusBack() {
  if (!keepFocus_ || content_ == nullptr) return;
  // Unless the focus went somewhere else meanwhile.
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  if (window != nullptr && window->get_focus() != nullptr) {
    keepFocus_ = false;
    return;
  }
  // The player's first control (play) or the still again; a spinner takes none, so the next view does.
  if (content_->get_can_focus()) {
    content_->grab_focus();
  } else if (!content_->child_focus(Gtk::DIR_TAB_FORWARD)) {
    return;
  }
  keepFocus_ = false;
}

bool TweetVideoView::autoplayAllowedNow() {
  if (options_.autoplay) return *options_.autoplay;
  const auto& prefs = container_.read(mediaPlaybackPreferencesProvider);
  const int preference = options_.kind == Kind::gif ? prefs.autoplayGifs : prefs.autoplayVideos;
  // Only "on Wi-Fi only" asks for the connection.
  if (preference != 1) return autoplayAllowed(preference, ConnectivityResult::none);
  return autoplayAllowed(preference, container_.read(connectivityProvider));
}

// A list keeps rows mapped beyond its edges, so what counts is the part in view: the first pixel shows
// the view, and only none at all hides it.
void TweetVideoView::visibleHeightChanged(int height) {
  if (!visible_ && height > 0) {
    visible_ = true;
    if (!autoplayAllowedNow()) return;
    autoplayTimer_ = async::defaultClock().schedule(kAutoplayDelay, [this] {
      // Only when it stayed in view and nobody started (or paused) it meanwhile.
      if (visible_ && notifier().state().isUninitialized()) notifier().initialize(0.0);
    });
  } else if (visible_ && height == 0) {
    visible_ = false;
    autoplayTimer_.cancel();
    // Out of sight (a card scrolled away, a gallery page swiped away): the video pauses and keeps its place.
    notifier().pause();
  }
}

void TweetVideoView::showQualities() {
  if (OverlayHost* host = overlayHostOf(*this)) {
    showQualitySheet(*host, notifier(), container_.read(brindleThemeProvider).themeData());
  }
}

void showQualitySheet(OverlayHost& host, VideoPlayerNotifier& notifier, const ulo::ThemeData& theme) {
  const VideoPlayerData* data = notifier.state().data();
  if (data == nullptr) return;
  // The toolkit's sheet: its header, then a radio row for each quality, the one playing chosen.
  std::vector<Gtk::Widget*> rows{ulo::bottomSheetHeader(theme, S::current().videoQuality())};
  std::weak_ptr<void> alive = notifier.lifetime();
  for (const auto& quality : data->qualities) {
    auto self = std::make_shared<Gtk::Widget*>(nullptr);
    auto* tile = Gtk::manage(new ulo::UloRadioTile(
        theme, quality.name() == data->quality.name(), quality.name(), "", [self, &notifier, alive, name = quality.name()] {
          auto route = *self != nullptr ? DialogRoute::of(**self) : nullptr;
          if (!alive.expired()) notifier.changeQuality(name);
          if (route) route->close();
        }));
    *self = tile;
    rows.push_back(tile);
  }
  Gtk::Widget* sheet = ulo::bottomSheet(theme, rows);
  sheet->set_size_request(360, -1);
  DialogOptions options;
  options.kind = DialogKind::modalSheet;
  host.pushDialog(*sheet, options);
}

std::shared_ptr<DialogRoute> openFullscreenVideo(OverlayHost& host, state::ProviderContainer& container,
                                                 const VideoMedia& media) {
  installMediaStyles();
  auto* page = Gtk::manage(new Gtk::EventBox());
  page->get_style_context()->add_class("media-fullscreen-fill");
  auto route = std::make_shared<std::weak_ptr<DialogRoute>>();
  TweetVideoView::Options options;
  options.mode = VideoPlayerOverlay::Mode::fullscreen;
  options.autoplay = false;
  options.onCloseFullscreen = [route] {
    if (auto open = route->lock()) open->close();
  };
  auto* video = Gtk::manage(new TweetVideoView(container, media, std::move(options)));
  video->set_halign(Gtk::ALIGN_FILL);
  video->set_valign(Gtk::ALIGN_FILL);
  // The video with its controls turns a quarter turn when its shape and the window's differ: a wide video
  // in a window taller than wide, or a tall or square one in a window wider than tall.
  const double ratio = media.aspectRatio > 0 ? media.aspectRatio : 16.0 / 9.0;
  auto* turn = Gtk::manage(new ulo::QuarterTurn([ratio](int width, int height) {
    const bool landscape = width > height;
    return ratio > 1 ? !landscape : landscape;
  }));
  turn->add(*video);
  page->add(*turn);
  // A click on the dark fill beside the video closes the page.
  page->signal_button_press_event().connect([route](GdkEventButton* event) {
    if (event->button == 1) {
      if (auto open = route->lock()) open->close();
    }
    return true;
  });
  page->show_all();
  auto opened = pushFullWindow(host, *page);
  *route = opened;
  // The page stands for the whole screen: the window takes the screen while it is open, and gives it back
  // as it closes, unless the window was full screen before.
  if (auto* window = dynamic_cast<Gtk::Window*>(page->get_toplevel())) {
    const Glib::RefPtr<Gdk::Window> own = window->get_window();
    if (!own || (own->get_state() & Gdk::WINDOW_STATE_FULLSCREEN) == 0) {
      window->fullscreen();
      // Bound to the window: it does nothing once the window is gone.
      sigc::slot<void> giveBack = sigc::mem_fun(*window, &Gtk::Window::unfullscreen);
      opened->whenClosed = [giveBack] { giveBack(); };
    }
  }
  return opened;
}

}  // namespace murmel
