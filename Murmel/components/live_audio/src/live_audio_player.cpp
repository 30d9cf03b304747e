/*
 * Plays a live space's audio through a round control that floats above a child widget. Shared
 * state lives in providers: clicks and drags write the playing flag and the position, and
 * listeners on those providers redraw or move the control. Visibility decides lifetime, since the
 * wrapper creates the control when it turns true and removes it when it turns false. The
 * controller opens the stream while it is being constructed, so the address must be set before the
 * control is made visible.
 */
#include "murmel/live_audio/live_audio_player.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gdkmm/general.h>
#include <gtkmm/button.h>
#include <gtkmm/icontheme.h>
#include <gtkmm/label.h>
#include <gtkmm/stylecontext.h>

#include <cmath>
#include <cstdlib>

#include "murmel/services/overlay_host.h"
#include "murmel/settings/theme_providers.h"
#include "murmel/startup/app_globals.h"
#include "murmel/video_player/media_address.h"
#include "murmel/video_player/media_views.h"
#include "ulo/icons/icons.h"
#include "ulo/widgets/long_press.h"

namespace murmel {

const state::StateProvider<std::optional<std::string>> currentAudioUrlProvider(
    [](state::Ref&) { return std::optional<std::string>(); }, {.name = "currentAudioUrlProvider"});
const state::StateProvider<bool> playerVisibilityProvider([](state::Ref&) { return false; },
                                                          {.name = "playerVisibilityProvider"});
const state::StateProvider<PlayerPosition> playerPositionProvider([](state::Ref&) { return PlayerPosition(); },
                                                                  {.name = "playerPositionProvider"});
const state::StateProvider<bool> isPlayingProvider([](state::Ref&) { return false; }, {.name = "isPlayingProvider"});

// The cast gives null when the start-up's plug-in is absent or is no MediaEngine; the controller
// then runs without a player.
const state::Provider<std::shared_ptr<plugins::MediaEngine>> liveAudioEngineProvider(
    [](state::Ref&) { return std::dynamic_pointer_cast<plugins::MediaEngine>(appGlobals().mediaEngine); },
    {.name = "LiveAudioEngineProvider"});
// Empty unless overridden, which is why close() tests it before the call.
const state::Provider<std::function<void()>> liveAudioClosedProvider(
    [](state::Ref&) { return std::function<void()>(); }, {.name = "LiveAudioClosedProvider"});

bool isPlayableAudioUrl(const std::string& url) { return isServiceMediaAddress(url); }

// Without an available engine there is no player, and the other methods check for that. The
// address is read once, here; one that is missing or refused leaves opened_ false, so
// togglePlayback() sends the player nothing.
LiveAudioController::LiveAudioController(state::ProviderContainer& container) : container_(container) {
  auto engine = container_.read(liveAudioEngineProvider);
  if (!engine || !engine->available()) return;
  player_ = engine->createAudioPlayer();
  const auto& url = container_.read(currentAudioUrlProvider);
  if (url && isPlayableAudioUrl(*url)) {
    player_->open({*url, {}}, true);
    opened_ = true;
  }
}

// Taking the control down by any route ends the stream, not only close().
LiveAudioController::~LiveAudioController() {
  if (player_) player_->stop();
}

// The flag is read before it is flipped: when it is true the player is paused and the flag becomes
// false, which redraws the symbol through the control's listener.
void LiveAudioController::togglePlayback() {
  const bool playing = container_.read(isPlayingProvider);
  if (player_ && opened_) playing ? player_->pause() : player_->play();
  container_.read(isPlayingProvider.notifier()).set(!playing);
}

// Adds the step to the stored position, so 300, 300 dragged by 5, -2 becomes 305, 298. The wrapper
// listens to the position and moves the widget.
void LiveAudioController::dragBy(double dx, double dy) {
  container_.read(playerPositionProvider.notifier()).update([&](PlayerPosition p) {
    return PlayerPosition{p.x + dx, p.y + dy};
  });
}

void LiveAudioController::close() {
  if (player_) player_->stop();
  container_.read(currentAudioUrlProvider.notifier()).set(std::nullopt);
  container_.read(isPlayingProvider.notifier()).set(false);
  // Fetched into a local before the control is hidden, because afterwards this object's members
  // may no longer be used.
  const auto closed = container_.read(liveAudioClosedProvider);
  // Hiding disposes the control that owns this controller: it goes last.
  container_.read(playerVisibilityProvider.notifier()).set(false);
  // Touches only the local copy, as `this` may be gone by now.
  if (closed) closed();
}

namespace {

// The decorative sound wave in white, `scale` device pixels to a logical one; null where the icon theme
// has none.
Glib::RefPtr<Gdk::Pixbuf> soundWave(int scale) {
  ulo::installUloIcons();
  const auto theme = Gtk::IconTheme::get_default();
  if (!theme) return {};
  // Forced to size, the icon comes at 40 logical pixels times the scale: 80 device pixels at scale
  // 2.
  const Gtk::IconInfo info = theme->lookup_icon(std::string(ulo::iconName(ulo::UloIcon::waveform)),
                                                DraggablePlayer::kGlyphSize, scale, Gtk::ICON_LOOKUP_FORCE_SIZE);
  if (!info) return {};
  const Gdk::RGBA white("white");
  bool symbolic = false;
  try {
    return info.load_symbolic(white, white, white, white, symbolic);
  } catch (const Glib::Error&) {
    return {};
  }
}

}  // namespace

DraggablePlayer::DraggablePlayer(state::ProviderContainer& container) : container_(container), controller_(container) {
  set_size_request(kSize, kSize);
  // Motion is asked for only while the left button is down, as plain hovering is of no use here.
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK);
  held_ = &ulo::LongPress::attach(*this, [this](double, double) { showCloseDialog(); });
  playing_ = container_.listen(isPlayingProvider, [this](const bool&) { queue_draw(); });
  theme_ = container_.listen(brindleThemeProvider, [this](const BrindleTheme&) { queue_draw(); });
}

bool DraggablePlayer::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double c = kSize / 2.0;
  // The program's theme of the moment: a change of theme redraws the control in its primary colour.
  const ulo::Color p = container_.read(brindleThemeProvider).themeData().colorScheme.primary;
  Gdk::RGBA primary;
  primary.set_rgba(p.red() / 255.0, p.green() / 255.0, p.blue() / 255.0);
  // A soft shadow, the gradient circle, a lighter inner circle, a faint sound wave and the play or pause
  // symbol.
  cr->set_source_rgba(0, 0, 0, 0.25);
  // The shadow's centre is 41, 43 with radius 36, so its lowest point is 79 and it still fits the
  // 80 pixel widget.
  cr->arc(c + 1, c + 3, 36, 0, 2 * M_PI);
  cr->fill();
  auto gradient = Cairo::LinearGradient::create(c - 35, c - 35, c + 35, c + 35);
  gradient->add_color_stop_rgba(0, primary.get_red(), primary.get_green(), primary.get_blue(), 0.7);
  gradient->add_color_stop_rgba(1, primary.get_red(), primary.get_green(), primary.get_blue(), 1.0);
  cr->set_source(gradient);
  cr->arc(c, c, 35, 0, 2 * M_PI);
  cr->fill();
  cr->set_source_rgba(1, 1, 1, 0.15);
  cr->arc(c, c, 29, 0, 2 * M_PI);
  cr->fill();
  const int scale = get_scale_factor();
  // glyphScale_ starts at 0, so the first draw loads the picture, and a move to a screen of
  // another scale loads it again. A null result is remembered too, so a missing icon is not looked
  // up on every draw.
  if (glyphScale_ != scale) {
    glyph_ = soundWave(scale);
    glyphScale_ = scale;
  }
  if (glyph_) {
    cr->save();
    cr->translate(c - kGlyphSize / 2.0, c - kGlyphSize / 2.0);
    // Undoes the device scale: at scale 2 the 80 pixel picture covers 40 logical pixels, starting
    // at 20, 20.
    cr->scale(1.0 / scale, 1.0 / scale);
    Gdk::Cairo::set_source_pixbuf(cr, glyph_, 0, 0);
    cr->paint_with_alpha(0.2);
    cr->restore();
  }
  cr->set_source_rgb(1, 1, 1);
  if (container_.read(isPlayingProvider)) {
    // With the centre at 40 the bars span 29 to 37 and 43 to 51, even on both sides.
    cr->rectangle(c - 11, c - 14, 8, 28);
    cr->rectangle(c + 3, c - 14, 8, 28);
  } else {
    cr->move_to(c - 9, c - 15);
    cr->line_to(c + 15, c);
    cr->line_to(c - 9, c + 15);
    cr->close_path();
  }
  cr->fill();
  return true;
}

bool DraggablePlayer::on_button_press_event(GdkEventButton* event) {
  if (event->button == 3) {
    showCloseDialog();
    return true;
  }
  if (event->button != 1) return false;
  // Root coordinates, because the widget moves under the pointer during a drag and its own
  // coordinates would shift with it.
  dragFrom_ = {event->x_root, event->y_root};
  dragged_ = false;
  return true;
}

bool DraggablePlayer::on_motion_notify_event(GdkEventMotion* event) {
  if (!dragFrom_) return false;
  const double dx = event->x_root - dragFrom_->first;
  const double dy = event->y_root - dragFrom_->second;
  // Below 4 pixels the start point is kept, so small steps add up: 3, 2 (about 3.6) is still a
  // click, 3, 3 (about 4.2) starts the drag and moves the control by the whole distance.
  if (!dragged_ && std::hypot(dx, dy) < 4) return true;
  if (!dragged_) held_->cancel();  // a drag is no held press
  dragged_ = true;
  // From here on each event moves the control by the distance since the last one.
  dragFrom_ = {event->x_root, event->y_root};
  controller_.dragBy(dx, dy);
  return true;
}

bool DraggablePlayer::on_button_release_event(GdkEventButton* event) {
  if (event->button != 1 || !dragFrom_) return false;
  dragFrom_.reset();
  // The release that ends a held press (the dialog already asks) is no click.
  if (!dragged_ && !held_->endedHeld()) controller_.togglePlayback();
  return true;
}

void DraggablePlayer::showCloseDialog() {
  OverlayHost* host = overlayHostOf(*this);
  if (host == nullptr) return;
  auto* box = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16));
  box->pack_start(*Gtk::manage(new Gtk::Label("Close Live?")), Gtk::PACK_SHRINK);
  auto* row = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8));
  row->set_halign(Gtk::ALIGN_END);
  auto* no = Gtk::manage(new Gtk::Button("No"));
  auto* yes = Gtk::manage(new Gtk::Button("Yes"));
  no->signal_clicked().connect([no] {
    if (auto route = DialogRoute::of(*no)) route->close();
  });
  // A weak reference to a flag the control owns: it expires with the control, so the deferred
  // close can tell whether `this` still exists.
  std::weak_ptr<bool> alive = alive_;
  yes->signal_clicked().connect([this, yes, alive] {
    if (auto route = DialogRoute::of(*yes)) route->close();
    // On a later turn: closing removes this control, which must not happen inside its own dialog's click.
    Glib::signal_idle().connect_once([this, alive] {
      if (!alive.expired()) controller_.close();
    });
  });
  row->pack_start(*no, Gtk::PACK_SHRINK);
  row->pack_start(*yes, Gtk::PACK_SHRINK);
  box->pack_start(*row, Gtk::PACK_SHRINK);
  box->show_all();
  host->pushDialog(*box);
}

GlobalPlayerWrapper::GlobalPlayerWrapper(state::ProviderContainer& container, Gtk::Widget& child)
    : container_(container) {
  add(child);
  add_overlay(layer_);
  // Lets the pointer reach the child wherever the layer is empty.
  set_overlay_pass_through(layer_, true);
  visibility_ = container_.listen(
      playerVisibilityProvider,
      [this](const bool& visible) {
        if (visible && player_ == nullptr) {
          player_ = Gtk::manage(new DraggablePlayer(container_));
          layer_.put(*player_, 0, 0);
          // Placed before it is shown, at the stored position, so a control shown again appears
          // where the last one was left.
          place();
          player_->show();
          layer_.show();
        } else if (!visible && player_ != nullptr) {
          layer_.remove(*player_);  // disposes the control and its player
          player_ = nullptr;
        }
      },
      true);
  position_ = container_.listen(playerPositionProvider, [this](const PlayerPosition&) { place(); });
}

// Position changes also arrive while no control exists; they stay in the provider until one is
// created. Fractions are rounded to whole pixels, 300.5 to 301.
void GlobalPlayerWrapper::place() {
  if (player_ == nullptr) return;
  const auto& p = container_.read(playerPositionProvider);
  // The control goes wherever it was dragged, also past the window's edges: the window clips it.
  layer_.move(*player_, static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
}

}  // namespace murmel
