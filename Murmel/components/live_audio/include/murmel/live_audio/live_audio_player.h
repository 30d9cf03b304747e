#pragma once
// The floating live-audio player: a round play/pause control over the home page that plays a live
// space's audio stream. It can be dragged anywhere, and a held press (or a right click) offers to close
// it, which stops the stream. The live page sets the address, then shows the control.

#include <gdkmm/pixbuf.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/fixed.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "murmel/state/providers.h"
#include "plugins/media_engine.h"

namespace ulo {
class LongPress;
}

namespace murmel {

struct PlayerPosition {
  double x = 300;
  double y = 300;
  bool operator==(const PlayerPosition&) const = default;
};

extern const state::StateProvider<std::optional<std::string>> currentAudioUrlProvider;
extern const state::StateProvider<bool> playerVisibilityProvider;
extern const state::StateProvider<PlayerPosition> playerPositionProvider;
extern const state::StateProvider<bool> isPlayingProvider;

// The media engine the control plays with; the start-up's plug-in unless overridden.
extern const state::Provider<std::shared_ptr<plugins::MediaEngine>> liveAudioEngineProvider;
// Told when the control is closed, so the live list marks no space as playing (the live page sets it).
extern const state::Provider<std::function<void()>> liveAudioClosedProvider;

// Whether the control may open `url`: an https address of the service's media hosts, or one of the
// local test service (MURMEL_SERVICE_URL). Nothing is opened for an empty one.
[[nodiscard]] bool isPlayableAudioUrl(const std::string& url);

// The control's behaviour without its drawing: it owns the player from creation to destruction.
class LiveAudioController {
 public:
  explicit LiveAudioController(state::ProviderContainer& container);
  ~LiveAudioController();

  void togglePlayback();
  void dragBy(double dx, double dy);
  // "Yes" in the close dialog: stops the stream and hides the control.
  void close();
  [[nodiscard]] bool opened() const noexcept { return opened_; }
  [[nodiscard]] plugins::Player* player() const noexcept { return player_.get(); }

 private:
  state::ProviderContainer& container_;
  std::shared_ptr<plugins::Player> player_;
  bool opened_ = false;
};

// The 80 × 80 round control.
// Plays or pauses on a click, follows a drag, and asks to close on a held press or a right click.
class DraggablePlayer : public Gtk::DrawingArea {
 public:
  static constexpr int kSize = 80;
  static constexpr int kGlyphSize = 40;  // the faint sound wave inside the inner circle
  explicit DraggablePlayer(state::ProviderContainer& container);
  [[nodiscard]] LiveAudioController& controller() noexcept { return controller_; }
  // Asks "Close Live?" with "No" and "Yes".
  void showCloseDialog();

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_button_release_event(GdkEventButton* event) override;

 private:
  state::ProviderContainer& container_;
  LiveAudioController controller_;
  state::Subscription playing_;
  state::Subscription theme_;
  std::optional<std::pair<double, double>> dragFrom_;
  bool dragged_ = false;
  ulo::LongPress* held_ = nullptr;  // the widget's own
  Glib::RefPtr<Gdk::Pixbuf> glyph_;  // loaded when first drawn at a scale
  int glyphScale_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Shows `child` with the control floating above it while playerVisibilityProvider is true.
class GlobalPlayerWrapper : public Gtk::Overlay {
 public:
  GlobalPlayerWrapper(state::ProviderContainer& container, Gtk::Widget& child);
  [[nodiscard]] DraggablePlayer* player() const noexcept { return player_; }

 private:
  void place();
  state::ProviderContainer& container_;
  Gtk::Fixed layer_;
  DraggablePlayer* player_ = nullptr;
  state::Subscription visibility_;
  state::Subscription position_;
};

}  // namespace murmel
