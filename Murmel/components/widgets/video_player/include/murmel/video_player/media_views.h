#pragma once
// Pieces every media view uses: the stylesheet of the video chrome, the picture of a thumbnail with its
// badge and duration, and a full-window layer for the gallery and the full-screen video.

#include <glibmm/extraclassinit.h>
#include <gdkmm/pixbuf.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/spinner.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "murmel/services/overlay_host.h"
#include "ulo/icons/icons.h"
#include "ulo/image/image_loader.h"
#include "ulo/routes/curves.h"
#include "ulo/widgets/value_animation.h"

namespace murmel {

// The icons of the media views: names from the toolkit's one icon table, whose test checks each against
// the installed theme. Read from the table alone: these constants are made while the library loads, on
// the loading thread, and asking the toolkit for its screen there is unsafe (and, before its C++ layer is
// set up, logged as critical). The views that show them install the program's glyphs first.
namespace media_icons {
namespace detail {
inline const char* name(ulo::UloIcon icon) { return ulo::iconTableName(icon).data(); }  // the table's literals
}  // namespace detail
inline const char* const play = detail::name(ulo::UloIcon::play);
inline const char* const pause = detail::name(ulo::UloIcon::pause);
inline const char* const replay = detail::name(ulo::UloIcon::refresh);
inline const char* const volumeOff = detail::name(ulo::UloIcon::volumeMuted);
inline const char* const volumeUp = detail::name(ulo::UloIcon::volumeHigh);
inline const char* const fullscreen = detail::name(ulo::UloIcon::fullscreen);
inline const char* const closeFullscreen = detail::name(ulo::UloIcon::leaveFullscreen);
inline const char* const rewind = detail::name(ulo::UloIcon::seekBackward);
inline const char* const forward = detail::name(ulo::UloIcon::seekForward);
inline const char* const close = detail::name(ulo::UloIcon::close);
inline const char* const download = detail::name(ulo::UloIcon::download);
inline const char* const more = detail::name(ulo::UloIcon::moreVertical);
inline const char* const openBrowser = detail::name(ulo::UloIcon::webBrowser);
inline const char* const share = detail::name(ulo::UloIcon::share);
inline const char* const quality = detail::name(ulo::UloIcon::videoQuality);
inline const char* const previous = detail::name(ulo::UloIcon::back);
inline const char* const next = detail::name(ulo::UloIcon::next);
inline const char* const gif = detail::name(ulo::UloIcon::gif);
}  // namespace media_icons

// Whether `url` names a local file (a path or a file: address) rather than a picture on the network.
[[nodiscard]] bool isLocalPicture(const std::string& url);

// Installs the media views' styles on the default screen, once.
void installMediaStyles();

// A round dark badge holding an icon (or a spinner when `icon` is empty) in a square of
// kBadgeIconSide (kCompactBadgeIconSide when compact).
inline constexpr int kBadgeIconSide = 42;
inline constexpr int kCompactBadgeIconSide = 32;
[[nodiscard]] Gtk::Widget* makeMediaBadge(const std::string& icon, bool compact = false);

// A transparent button with a white icon, as on the video bar and the gallery's bars.
[[nodiscard]] Gtk::Button* makeMediaButton(const std::string& icon, const std::string& tooltip,
                                           std::function<void()> onClicked);

// Bars and controls that slide out of their place (and may fade) as they hide, and back as they show:
// the child stands moved by a share of its own height while hidden and is clipped to the box (its own
// window), so nothing of it shows beyond its place. Showing and hiding run over `duration` on the frame
// clock, the slide and the fade each along its own curve; a change midway turns back from where it is.
// From the moment it starts to hide, the pointer goes through it to what lies below.
class SlideFade : public Gtk::EventBox {
 public:
  struct Motion {
    double hiddenShift = 1;  // in the child's heights: + down, - up
    ulo::Curve slide = ulo::Curve::easeInOut;
    std::optional<ulo::Curve> fade;  // none: it keeps its opacity
    std::chrono::milliseconds duration{250};
  };
  // Where the child stands (in its heights) and how opaque it is at `t` of the way from hidden (0) to
  // shown (1).
  struct Pose {
    double shift;
    double opacity;
  };
  [[nodiscard]] static Pose poseAt(const Motion& motion, double t);

  SlideFade(Gtk::Widget& child, Motion motion, bool shown);
  ~SlideFade() override;

  // Moves towards shown or hidden; `onSettled` runs once it stands there (at once without animations).
  void setShown(bool shown, std::function<void()> onSettled = {});
  [[nodiscard]] bool shown() const noexcept { return shown_; }
  // 0 hidden … 1 shown.
  [[nodiscard]] double progress() const noexcept { return t_; }
  [[nodiscard]] bool moving() const noexcept { return tick_ != 0; }
  // Called with the progress on every step of a move.
  void onStep(std::function<void(double)> step) { onStep_ = std::move(step); }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_map() override;
  void on_realize() override;

 private:
  void apply();
  void takePointer();
  void startTicking();
  void stopTicking();
  bool step(gint64 frameUs);
  void settle();

  Motion motion_;
  bool shown_;
  double t_;
  gint64 lastFrameUs_ = -1;
  guint tick_ = 0;
  std::function<void()> onSettled_;
  std::function<void(double)> onStep_;
};

// A mark that pops and goes: from the moment it is shown it grows from 0.8 to 1.2 of its size (easing out,
// cubic) while it fades from full strength to nothing (easing in and out), both over half a second, and
// then runs `onGone`. It takes room for its largest size, so nothing of it is cut off.
class PoppingMark : public Gtk::Box {
 public:
  static constexpr std::chrono::milliseconds kDuration{500};
  struct Pose {
    double scale;
    double opacity;
  };
  // The mark's size and strength at `t` of the way (0 … 1).
  [[nodiscard]] static Pose poseAt(double t);

  PoppingMark(Gtk::Widget& mark, std::function<void()> onGone);
  [[nodiscard]] double scale() const noexcept { return pose_.scale; }

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_map() override;

 private:
  void start();
  Gtk::Widget& mark_;
  std::function<void()> onGone_;
  bool started_ = false;
  Pose pose_ = poseAt(0);
  ulo::ValueAnimation pop_{*this};
};

// A picture scaled to cover its box (a plain box until the picture is there, and when it cannot be had).
class CoverPicture : public Gtk::DrawingArea {
 public:
  enum class State { empty, loading, shown, refused };

  CoverPicture();
  void setPicture(Glib::RefPtr<Gdk::Pixbuf> picture);
  // Shows `url` (http(s) or a local file), decoded off the UI thread by the one bounded decoder at the
  // size the box is given: an address through `pictures` (the program's picture layer, which caches and
  // sends no credentials; none leaves the box plain), a file read without waiting on what is not one.
  void load(ulo::ImageLoader* pictures, const std::string& url);
  [[nodiscard]] State state() const noexcept { return state_; }
  [[nodiscard]] const Glib::RefPtr<Gdk::Pixbuf>& picture() const noexcept { return picture_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void start(int width, int height);

  ulo::ImageLoader* pictures_ = nullptr;
  std::string url_;
  State state_ = State::empty;
  int loadedWidth_ = 0;
  int loadedHeight_ = 0;
  unsigned loads_ = 0;         // load() calls so far
  unsigned requests_ = 0;      // decodes asked for so far
  unsigned shownRequest_ = 0;  // the one whose picture shows
  Glib::RefPtr<Gdk::Pixbuf> picture_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A media item before it plays: its picture, a badge in the middle and the length in a corner. Whoever
// makes it a control says so to a screen reader (ulo::readAsControl).
class MediaThumbnail : public Glib::ExtraClassInit, public Gtk::EventBox {
 public:
  // `error`: the video could not start; a click tries again.
  enum class Badge { none, play, spinner, gif };
  // `still`: a view of the picture to show in place of loading `picture` here (a card's cached one);
  // `pictures`: the picture layer that loads an address (CoverPicture::load).
  MediaThumbnail(ulo::ImageLoader* pictures, const std::string& picture, Badge badge, std::optional<std::chrono::milliseconds> duration,
                 bool compact = false, Gtk::Widget* still = nullptr);
  [[nodiscard]] Badge badge() const noexcept { return badge_; }

 private:
  Gtk::Overlay overlay_;
  CoverPicture picture_;
  Badge badge_;
};

// The overlay host that holds `widget` (where its dialogs and sheets open), or null.
[[nodiscard]] OverlayHost* overlayHostOf(Gtk::Widget& widget);

// Pushes `page` as a full-window layer above the pages (a hero dialog that a click outside does not
// close); the route closes it. The layer fades in (unless `fadeIn` is false: the caller brings it in
// itself) and out, as a hero dialog does.
std::shared_ptr<DialogRoute> pushFullWindow(OverlayHost& host, Gtk::Widget& page, bool fadeIn = true);

}  // namespace murmel
