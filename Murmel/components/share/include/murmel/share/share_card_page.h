#pragma once
// The share card page: the tweet laid out in a fixed card design on a coloured ground, with a bar of
// two entries: "Custumize" opens the sheet of switches (theme, likes, retweets, replies, stats, date),
// each of which changes the card at once; "Share" keeps a picture of the card in the data folder and
// puts it on the clipboard.
//
//   registerShareCardScreen();   // the router's "share_card" route builds ShareCard

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/scrolledwindow.h>

#include <filesystem>
#include <optional>

#include "murmel/async/task.h"
#include "murmel/data/legacy_tweet_data.h"
#include "murmel/share/share_card.h"
#include "murmel/state/container.h"
#include "ulo/theme/theme_data.h"

namespace murmel::share {

// The ground the card lies on: at least as high as it is wide.
class ShareCanvas : public Gtk::EventBox {
 public:
  ShareCanvas();

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
};

class ShareCard : public Gtk::Box {
 public:
  ShareCard(state::ProviderContainer& container, data::LegacyTweetData tweet);

  [[nodiscard]] Gtk::Widget& canvas() { return canvas_; }
  // Opens the customise sheet as a modal sheet; its switches are its toggle buttons.
  Gtk::Widget& openCustomizeSheet();
  // Puts the picture of the canvas on the clipboard and keeps it in a new file of the data folder
  // (encoded and written on the workers); where it was kept, none on failure.
  [[nodiscard]] async::Task<std::optional<std::filesystem::path>> share();

 private:
  void show(const ShareCardData& data);

  state::ProviderContainer& container_;
  data::LegacyTweetData tweet_;
  ulo::ThemeData theme_;
  Gtk::ScrolledWindow scroller_;
  ShareCanvas canvas_;
  Gtk::Box* card_ = nullptr;
  Gtk::Button* customize_ = nullptr;
  state::Subscription watching_;
  async::TaskScope tasks_;  // last: its tasks go first
};

void registerShareCardScreen();

}  // namespace murmel::share
