#pragma once
// The live page: one card per broadcast or space of the fleet line, with its host, state, audience and a
// play control (pause on the item that plays). A space plays in the floating live-audio player over the
// home page; a broadcast opens the video pop-up. An item that cannot be played is not marked as playing.
//
//   auto* page = Gtk::make_managed<LivePage>(container, theme);

#include <gtkmm/aspectframe.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>
#include <vector>

#include "murmel/live/engine_video_controls.h"
#include "murmel/live/live_notifier.h"
#include "murmel/state/container.h"
#include "murmel/settings/theme_providers.h"
#include "plugins/player.h"
#include "ulo/sliver/lazy_sliver_view.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/dialog_host.h"

namespace murmel::live {

// A broadcast playing with the media engine in a dialog over the page: the 16:9 picture under the engine's
// controls, and pause, play, full screen and close below it. Its player goes with it; closing it clears the live list's record.
class VideoPopup : public Gtk::Box {
 public:
  VideoPopup(state::ProviderContainer& container, std::string address);
  ~VideoPopup() override;

  // Opens a pop-up for `address` on the dialog layer of `from`'s window; null when there is none.
  static VideoPopup* open(state::ProviderContainer& container, Gtk::Widget& from, const std::string& address);

  void pause();
  void play();
  void toggleFullScreen();
  void close();
  [[nodiscard]] bool fullScreen() const { return fullScreen_; }
  [[nodiscard]] bool playing() const { return player_ != nullptr; }
  // Why the broadcast does not play (logged, never shown); empty while nothing failed.
  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] const std::string& address() const { return address_; }
  // The engine's controls over the picture.
  [[nodiscard]] EngineVideoControls& controls() { return *controls_; }

 protected:
  bool on_key_press_event(GdkEventKey* event) override;
  // Closed while in full screen (Escape on the dialog layer): the window leaves full screen too.
  void on_unmap() override;

 private:
  state::ProviderContainer& container_;
  std::string address_;
  std::shared_ptr<plugins::Player> player_;
  void onPlayerEvent(const plugins::PlayerEvent& event);

  std::weak_ptr<ulo::UloOpenDialog> dialog_;
  Gtk::AspectFrame frame_{"", Gtk::ALIGN_CENTER, Gtk::ALIGN_CENTER, 16.0F / 9.0F, false};
  EngineVideoControls* controls_ = nullptr;
  Gtk::Box buttons_{Gtk::ORIENTATION_HORIZONTAL};
  std::string error_;
  bool fullScreen_ = false;
  std::pair<int, int> windowed_{640, 360};
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// One card of the live list.
class LiveListCard : public Gtk::EventBox {
 public:
  LiveListCard(state::ProviderContainer& container, const ulo::ThemeData& theme, LiveListItem item);
  ~LiveListCard() override;

  // The play control: stops, switches or starts, as the live list says.
  void togglePlay();
  [[nodiscard]] const LiveListItem& item() const { return item_; }
  [[nodiscard]] bool showsPause() const { return showsPause_; }
  [[nodiscard]] Gtk::Button& control() { return *control_; }

 private:
  void onState(const LiveState& state);

  Gtk::Box body_;
  state::ProviderContainer& container_;
  ThemeReader theme_;  // the theme of the moment
  LiveListItem item_;
  Gtk::Button* control_ = nullptr;
  bool showsPause_ = false;
  bool starting_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  state::Subscription subscription_;
};

class LivePage : public Gtk::Box {
 public:
  LivePage(state::ProviderContainer& container, const ulo::ThemeData& theme);
  ~LivePage() override;

  [[nodiscard]] ulo::LazySliverView& list() { return *list_; }
  [[nodiscard]] const std::vector<LiveListItem>& items() const { return items_; }
  [[nodiscard]] LiveListCard* card(std::size_t i) const;

 private:
  void onState(const LiveState& state);
  std::unique_ptr<Gtk::Widget> item(std::size_t index);

  state::ProviderContainer& container_;
  ThemeReader theme_;  // the theme of the moment
  std::vector<LiveListItem> items_;
  ulo::LazySliverView* list_ = nullptr;
  Gtk::Box stateSliver_{Gtk::ORIENTATION_VERTICAL};
  std::string shownKind_;
  std::unique_ptr<ulo::ScrollDirectionListener> direction_;
  std::unique_ptr<ulo::ScrollToTop> scrollToTop_;
  std::unique_ptr<ulo::FloatingAppBar> floating_;
  state::Subscription subscription_;
};

// Registers LivePage under the screen name of the "/live" branch.
void registerLiveScreens();

}  // namespace murmel::live
