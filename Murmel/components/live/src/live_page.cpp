/*
 * Shows the live items of liveProvider as a list of cards and plays a broadcast in a pop-up over
 * them. LivePage turns the provider's threads into items and builds a card when the list view asks
 * for one. A card's button asks the notifier to start its item; when an address comes back for a
 * broadcast, the card opens a VideoPopup with it, while other items open none. Closing the
 * pop-up's dialog clears the playing id in the provider, and the cards, which listen to that
 * provider, change their icons to match. The provider container is held by reference or pointer
 * throughout, so it has to outlive these widgets and their callbacks.
 */
#include "murmel/live/live_page.h"

#include <algorithm>
#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/window.h>

#include "murmel/app_router/routes.h"
#include "murmel/services/picture_loader.h"
#include "murmel/app_router/screens.h"
#include "murmel/l10n/s.h"
#include "murmel/live_audio/live_audio_player.h"
#include "murmel/log/debug_print.h"
#include "murmel/startup/theme_providers.h"
#include "murmel/tweet/tweet_card.h"
#include "ulo/icons/icons.h"
#include "ulo/image/brindle_image.h"
#include "ulo/sliver/spaced_items.h"
#include "ulo/text/text_label.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/widgets/shared_views.h"
#include "plugins/media_video_output.h"
#include "ulo/widgets/control_name.h"
#include "ulo/theme/geometry.h"

namespace murmel::live {
namespace {

using ulo::px;

// The managed button belongs to the container it is packed into. It holds an icon and no text, so
// the name has to be given separately.
Gtk::Button* iconButton(ulo::UloIcon icon, int size, const std::string& name, std::function<void()> onClick) {
  auto* button = Gtk::manage(new Gtk::Button());
  button->add(*ulo::makeIcon(icon, size));
  button->set_relief(Gtk::RELIEF_NONE);
  ulo::nameControl(*button, name);
  button->signal_clicked().connect(std::move(onClick));
  return button;
}

}  // namespace

// A player that cannot be made or opened does not stop the construction: the reason goes into
// error_, player_ stays null and the pop-up still appears, with an empty box for a picture.
VideoPopup::VideoPopup(state::ProviderContainer& container, std::string address)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10), container_(container), address_(std::move(address)) {
  set_name("video-popup");
  // A plain box takes no focus by default; open() gives it the focus so that the keys reach
  // on_key_press_event.
  set_can_focus(true);
  frame_.set_shadow_type(Gtk::SHADOW_NONE);
  frame_.get_style_context()->add_class("video-popup-frame");
  frame_.set_size_request(640, 360);
  Gtk::Widget* view = nullptr;
  try {
    auto engine = container_.read(liveAudioEngineProvider);
    // Thrown inside the try, so a missing engine ends in the same handler as a player that fails
    // to open.
    if (!engine || !engine->available()) throw plugins::UnavailableError("the media engine is not available");
    player_ = engine->createPlayer();
    view = engine->createVideoView(player_);
    // The engine's own output draws its players when the engine offers none itself.
    if (view == nullptr) view = plugins::createMpvVideoView(player_);
    // The listener holds a weak token beside the raw this: once the pop-up is gone the token has
    // expired and a late event is dropped before this is touched.
    std::weak_ptr<int> alive = alive_;
    player_->setEventListener([this, alive](const plugins::PlayerEvent& event) {
      if (!alive.expired()) onPlayerEvent(event);
    });
    // Opened after the listener is set, so that events of the opening itself are heard.
    player_->open({address_, {}}, true);
  } catch (const std::exception& e) {
    error_ = std::string("the broadcast cannot be played here: ") + e.what();
    player_.reset();
    // A view already made belongs to the player just dropped, so the controls get the empty box
    // instead.
    view = nullptr;
  }
  // The engine's view on its black ground, under the engine's own controls.
  controls_ = Gtk::make_managed<EngineVideoControls>(view != nullptr ? *view : *Gtk::manage(new Gtk::Box()), player_,
                                                     [this] { toggleFullScreen(); });
  frame_.add(*controls_);
  pack_start(frame_, Gtk::PACK_EXPAND_WIDGET);
  buttons_.get_style_context()->add_class("video-popup-buttons");
  buttons_.set_halign(Gtk::ALIGN_CENTER);
  buttons_.set_spacing(8);
  buttons_.pack_start(*iconButton(ulo::UloIcon::pause, 24, S::current().pause(), [this] { pause(); }), Gtk::PACK_SHRINK);
  buttons_.pack_start(*iconButton(ulo::UloIcon::play, 24, S::current().play(), [this] { play(); }), Gtk::PACK_SHRINK);
  buttons_.pack_start(*iconButton(ulo::UloIcon::fullscreen, 24, S::current().fullScreen(), [this] { toggleFullScreen(); }),
                      Gtk::PACK_SHRINK);
  buttons_.pack_start(*iconButton(ulo::UloIcon::close, 24, S::current().close(), [this] { close(); }), Gtk::PACK_SHRINK);
  pack_start(buttons_, Gtk::PACK_SHRINK);
  // The widgets have to be visible before open() measures the button row, because GTK gives hidden
  // children no height.
  show_all();
}

void VideoPopup::onPlayerEvent(const plugins::PlayerEvent& event) {
  // Events can come while the constructor is still opening the stream, before the controls exist.
  if (controls_ != nullptr) controls_->onPlayerEvent(event);
  // A stream that fails leaves the frame as it is.
  if (event.kind != plugins::PlayerEvent::Kind::error) return;
  // An error without a text gets a general one, so error_ is not empty after a failure.
  error_ = event.error.empty() ? std::string("the stream failed") : event.error;
}

VideoPopup::~VideoPopup() {
  // The view and the controls were handed the player too, so playback is stopped explicitly
  // instead of relying on this reference being the last.
  if (player_) player_->stop();
}

// Returns null, with no player made, when the widget has no dialog host. Otherwise the result is a
// managed widget placed in the dialog, which the caller must not delete.
VideoPopup* VideoPopup::open(state::ProviderContainer& container, Gtk::Widget& from, const std::string& address) {
  ulo::UloDialogHost* host = ulo::UloDialogHost::of(from);
  if (host == nullptr) return nullptr;
  auto* popup = Gtk::manage(new VideoPopup(container, address));
  // In 16:9, as wide as the window less the dialog's inset (40 on either side, 24 above and below) as long
  // as the picture, the 10 above the buttons and the buttons fit its height.
  Gtk::Widget* window = from.get_toplevel();
  int buttonsMinimum = 0, buttonsNatural = 0;
  popup->buttons_.get_preferred_height(buttonsMinimum, buttonsNatural);
  const int byWidth = window->get_allocated_width() - 2 * 40;
  // Multiplies before dividing, as 16 / 9 alone is 1 in integers. With a 1000 by 700 window and
  // buttons 40 high, the width allows 920 and the height 602 * 16 / 9 = 1070, so the frame is 920
  // by 517. In a window only 400 high the height decides: 302 * 16 / 9 = 536, giving 536 by 301.
  const int byHeight = (window->get_allocated_height() - 2 * 24 - 10 - buttonsNatural) * 16 / 9;
  // The lower bound keeps the size positive in a tiny window, where the subtractions can go below
  // zero; the frame is then 160 by 90.
  const int width = std::max(160, std::min(byWidth, byHeight));
  popup->frame_.set_size_request(width, width * 9 / 16);
  // Kept for toggleFullScreen(), which drops the size request and needs it again on the way back.
  popup->windowed_ = {width, width * 9 / 16};
  // The closing callback captures the container and not the pop-up, so it does not depend on the
  // pop-up still being there.
  state::ProviderContainer* owner = &container;
  // Closed by its button, Escape or a click beside it: the list no longer marks the broadcast.
  auto dialog = host->openUloDialog(*popup, [owner] {
    owner->read(liveProvider.notifier()).updateNowPlayingTid("");
  });
  popup->dialog_ = dialog;
  // Done once the dialog holds the pop-up, because focus is a matter of the window a widget sits
  // in.
  popup->grab_focus();
  return popup;
}

void VideoPopup::pause() {
  // There is no player after a failed construction; the button then does nothing.
  if (player_) player_->pause();
}

void VideoPopup::play() {
  if (player_) player_->play();
}

void VideoPopup::toggleFullScreen() {
  // The flag changes first and the steps below read it, so one path serves both directions. With
  // the buttons hidden, Escape, the f key and the controls' own callback still lead back.
  fullScreen_ = !fullScreen_;
  // Full screen on a desktop: the window takes the screen and the picture the window; the buttons go.
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) {
    fullScreen_ ? window->fullscreen() : window->unfullscreen();
  }
  buttons_.set_visible(!fullScreen_);
  controls_->setFullScreen(fullScreen_);
  if (fullScreen_) {
    // A size of -1 removes the fixed request, so the frame can grow with the window.
    frame_.set_size_request(-1, -1);
    set_hexpand(true);
    set_vexpand(true);
  } else {
    frame_.set_size_request(windowed_.first, windowed_.second);
  }
}

void VideoPopup::close() {
  // Full screen belongs to the whole window, which would stay that way after the dialog went. It
  // is left while the pop-up is still inside that window, since the toggle looks the window up
  // from here.
  if (fullScreen_) toggleFullScreen();
  if (auto dialog = dialog_.lock()) dialog->close();
}

void VideoPopup::on_unmap() {
  // Covers the ways of closing that bypass close(). After close() the flag is already false and
  // nothing happens here.
  if (fullScreen_) toggleFullScreen();
  Gtk::Box::on_unmap();
}

bool VideoPopup::on_key_press_event(GdkEventKey* event) {
  // Taken only in full screen: the first Escape returns to the window, and the next one passes on
  // and can close the dialog.
  if (event->keyval == GDK_KEY_Escape && fullScreen_) {
    toggleFullScreen();
    return true;
  }
  // The engine's keys, for whatever in the pop-up has the focus and did not take them itself.
  if (Gtk::Box::on_key_press_event(event)) return true;
  // Combinations with Control, Alt or Super are left to other handlers. Shift is not in the mask,
  // so a capital F still toggles full screen.
  if ((event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK)) != 0) return false;
  // In a right-to-left layout the arrows swap: Left seeks forward and Right seeks back.
  const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
  switch (event->keyval) {
    case GDK_KEY_space:
      controls_->togglePlayback();
      return true;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      controls_->seekBy(rtl ? EngineVideoControls::kKeySeek : -EngineVideoControls::kKeySeek);
      return true;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      controls_->seekBy(rtl ? -EngineVideoControls::kKeySeek : EngineVideoControls::kKeySeek);
      return true;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      controls_->changeVolume(EngineVideoControls::kVolumeStep);
      return true;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      controls_->changeVolume(-EngineVideoControls::kVolumeStep);
      return true;
    case GDK_KEY_f:
    case GDK_KEY_F:
      toggleFullScreen();
      return true;
    default:
      return false;
  }
}

LiveListCard::LiveListCard(state::ProviderContainer& container, const ulo::ThemeData& theme, LiveListItem item)
    : body_(Gtk::ORIENTATION_VERTICAL, 8), container_(container), theme_(container, theme), item_(std::move(item)) {
  // The card is drawn by its body; the event box around it only takes the clicks its labels cannot.
  set_visible_window(false);
  add(body_);
  body_.get_style_context()->add_class("tweet-card");
  body_.get_style_context()->add_class("live-card");
  body_.set_margin_bottom(16);
  auto& loader = *container_.read(pictureLoaderProvider);

  auto* row = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL));
  Gtk::Widget* avatar = nullptr;
  // The address is empty when no picture is known for the host, for instance when the user lookup
  // did not name them. The placeholder has the same size, so the names line up from card to card.
  if (!item_.avatarUrl.empty()) {
    avatar = Gtk::manage(new ulo::BrindleCircleAvatar(loader, item_.avatarUrl, 16));
  } else {
    avatar = ulo::placeholderBox(32, 32, std::nullopt, true);
  }
  avatar->set_size_request(32, 32);
  avatar->set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(*avatar, Gtk::PACK_SHRINK);
  Gtk::Label* name = ulo::styledLabel(item_.userName.empty() ? "Unknown host" : item_.userName, "title-small", false);
  name->set_xalign(0);
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  name->set_margin_start(8);
  if (item_.userName.empty()) name->get_style_context()->add_class("dim-label");
  row->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Label* state = ulo::styledLabel(item_.state, "label-medium", false);
  state->set_name("live-state");
  state->set_margin_start(4);
  row->pack_start(*state, Gtk::PACK_SHRINK);
  auto* pill = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL));
  pill->set_name("live-pill");
  pill->get_style_context()->add_class("live-pill");
  auto* audience = Gtk::manage(new Gtk::Label("+" + std::to_string(item_.audience)));
  audience->set_margin_start(4);
  pill->pack_start(*audience, Gtk::PACK_SHRINK);
  pill->set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(*pill, Gtk::PACK_SHRINK);
  body_.pack_start(*row, Gtk::PACK_SHRINK);

  Gtk::Label* title = Gtk::manage(new ulo::TextLabel(item_.title));
  title->get_style_context()->add_class("live-title");
  title->set_xalign(0);
  title->set_line_wrap(true);
  title->set_name("live-title");
  body_.pack_start(*title, Gtk::PACK_SHRINK);

  auto* bottom = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8));
  control_ = Gtk::manage(new Gtk::Button());
  control_->set_relief(Gtk::RELIEF_NONE);
  control_->get_style_context()->add_class("live-control");
  control_->set_name("live-control");
  control_->signal_clicked().connect([this] { togglePlay(); });
  control_->set_valign(Gtk::ALIGN_END);
  bottom->pack_end(*control_, Gtk::PACK_SHRINK);
  body_.pack_start(*bottom, Gtk::PACK_SHRINK);

  // A click elsewhere on the card only notes it, as a long press (the other button) does.
  signal_button_release_event().connect([this](GdkEventButton* e) {
    // The play control's own release comes here too: that click was the control's.
    const Glib::RefPtr<Gdk::Window> controlWindow = control_->get_event_window();
    // A button has an event window of its own, which tells its releases from the card's. It is
    // null until the button is realized, hence the first test.
    if (controlWindow && e->window == controlWindow->gobj()) return false;
    const std::string line = (e->button == 3 ? "Long pressed on: " : "Clicked on: ") + item_.title;
    log::debugPrint(line);
    // Noting the click does not consume it; other handlers still get the event.
    return false;
  });
  show_all();
  // Subscribed last, because onState() works on control_, which has no icon until the first state
  // arrives.
  subscription_ = container_.listen(liveProvider, [this](const LiveState& s) { onState(s); }, true);
}

// Closed before the members go, so no state change reaches a card that is being destroyed.
LiveListCard::~LiveListCard() { subscription_.close(); }

void LiveListCard::onState(const LiveState& state) {
  const auto playing = state.nowPlayingTid();
  // With "1OwxW" recorded, the card with that id shows pause and the others show play. An empty
  // record means nothing plays, so it must not match a card whose own id is empty.
  const bool pause = playing && !playing->empty() && *playing == item_.id;
  // The provider also reports changes that concern other cards; the icon is replaced only for the
  // first state or when this card's own changes.
  if (control_->get_child() == nullptr || pause != showsPause_) {
    showsPause_ = pause;
    // A GTK button holds a single child, so the old icon has to leave before the new one is added.
    if (Gtk::Widget* old = control_->get_child()) ulo::destroyChild(*control_, *old);
    control_->add(*ulo::makeIcon(pause ? ulo::UloIcon::pause : ulo::UloIcon::play, 40));
    control_->get_child()->show();
    ulo::nameControl(*control_, pause ? S::current().pause() : S::current().play());
  }
}

// Serves for both starting and stopping: the notifier compares the id with its record and decides.
// Further clicks are ignored until the outcome arrives, so one card has no two requests under way.
void LiveListCard::togglePlay() {
  if (starting_) return;
  starting_ = true;
  auto& notifier = container_.read(liveProvider.notifier());
  state::ProviderContainer* container = &container_;
  const bool broadcast = item_.broadcast;
  // The page may rebuild its list while the request runs, which destroys this card.
  std::weak_ptr<int> alive = alive_;
  notifier.tasks().start(notifier.start(item_.id, broadcast),
                         [this, container, broadcast, alive](async::Outcome<LiveStart> outcome) {
                           if (alive.expired()) return;
                           // Cleared before the outcome is judged, so a failed start can be tried
                           // again.
                           starting_ = false;
                           // A failed task, a start that is not ok and an item that is no
                           // broadcast all end here; only a broadcast needs the picture.
                           if (!outcome.ok() || !outcome.value().ok() || !broadcast) return;
                           VideoPopup::open(*container, *this, outcome.value().address);
                         });
}

LivePage::LivePage(state::ProviderContainer& container, const ulo::ThemeData& theme)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), container_(container), theme_(container, theme) {
  get_style_context()->add_class("live-page");
  const double base = ulo::UloSpacingThemeExtension::spacing(theme_).base;
  // The view's index counts the gaps between cards as well as the cards, so item() has to
  // translate it.
  list_ = Gtk::manage(new ulo::LazySliverView([this](std::size_t i) { return item(i); }, 140));
  auto* top = Gtk::manage(new Gtk::Box());
  top->set_size_request(-1, px(base));
  list_->addLeadingSliver(*top);
  // The list is inset by the base spacing below its last card too.
  auto* bottom = Gtk::manage(new Gtk::Box());
  bottom->set_size_request(-1, px(base));
  list_->addTrailingSliver(*bottom);
  stateSliver_.show();
  list_->addTrailingSliver(stateSliver_, true);
  // These helpers build on one another: the scroll-to-top takes the direction listener, and the
  // floating bar takes the scroll-to-top, so the order is fixed.
  direction_ = std::make_unique<ulo::ScrollDirectionListener>(*list_);
  scrollToTop_ = std::make_unique<ulo::ScrollToTop>(*list_, direction_.get(), px(base), 16);
  auto* appBar = Gtk::manage(new ulo::BrindleSliverAppBar(theme_, S::current().live(), {}, ulo::AppBarLeading::none, {}));
  appBar->show_all();
  floating_ = std::make_unique<ulo::FloatingAppBar>(*list_, *appBar, scrollToTop_.get());
  auto* scaffold = Gtk::manage(new ulo::BrindleScaffold(*floating_));
  pack_start(*scaffold, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  // Comes after the list and its slivers are in place, since onState() resets the one and fills
  // the other.
  subscription_ = container_.listen(liveProvider, [this](const LiveState& s) { onState(s); }, true);
}

LivePage::~LivePage() { subscription_.close(); }

LiveListCard* LivePage::card(std::size_t i) const {
  // The card sits inside the inset box that item() returned. Where the view has no widget for the
  // entry the cast gives null, and so does this method.
  auto* box = dynamic_cast<Gtk::Box*>(list_->itemWidget(ulo::itemOfEntry(i)));
  if (box == nullptr) return nullptr;
  for (Gtk::Widget* child : box->get_children())
    if (auto* card = dynamic_cast<LiveListCard*>(child)) return card;
  return nullptr;
}

std::unique_ptr<Gtk::Widget> LivePage::item(std::size_t index) {
  const auto entry = ulo::entryOfItem(index);
  const double base = ulo::UloSpacingThemeExtension::spacing(theme_).base;
  // The spacer between two cards comes on top of the space each card keeps below it.
  if (!entry) return ulo::gapItem(px(base));
  // The card takes its own copy of the item, so items_ can be replaced while old cards still
  // exist. The view's count must match items_, or at() throws.
  return ulo::insetItem(*Gtk::manage(new LiveListCard(container_, theme_, items_.at(*entry))), px(base));
}

void LivePage::onState(const LiveState& state) {
  // Stays empty in the states without data, which clears the list when loading or an error follows
  // a filled one.
  std::vector<LiveListItem> items;
  if (const auto* d = state.as<LiveState::Data>()) {
    for (const auto& thread : d->fleetLineListThreads) items.push_back(liveListItemOf(thread, d->users));
  }
  // What plays changes on the cards themselves; the list is built again only for other items.
  if (items != items_ || items_.empty()) {
    // Stored before the reset, because the view may then ask item() for entries of the new list.
    items_ = std::move(items);
    list_->reset(ulo::spacedItemCount(items_.size()));
  }
  // Data counts as one kind whatever it contains, so a changed record does not rebuild the state
  // area.
  const std::string kind = state.as<LiveState::Data>() ? "data" : state.toString();
  if (kind == shownKind_) return;
  shownKind_ = kind;
  ulo::destroyChildren(stateSliver_);
  Gtk::Widget* shown = nullptr;
  if (state.as<LiveState::Loading>()) {
    shown = ulo::loadingIndicator(theme_);
  } else if (state.as<LiveState::Error>()) {
    shown = Gtk::manage(new ulo::LoadingError(theme_, "error requesting live", [this] {
      direction_->set(ulo::ScrollDirection::idle);
      container_.read(liveProvider.notifier()).load();
    }));
  } else if (state.as<LiveState::NoData>()) {
    shown = Gtk::manage(new ulo::InfoMessage(theme_, "", "no lists exist"));
  }
  if (shown != nullptr) {
    stateSliver_.pack_start(*shown, Gtk::PACK_EXPAND_WIDGET);
    shown->show_all();
  }
  // With data there is no message, so the sliver gives up the remaining space; a spinner or
  // message takes it.
  list_->setTrailingFill(stateSliver_, shown != nullptr);
}

// Has to run before the "LivePage" screen is requested. The function given here builds a new page,
// with the theme of that moment, each time it is called.
void registerLiveScreens() {
  registerScreen("LivePage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    return Gtk::manage(new LivePage(*request.container, request.container->read(brindleThemeProvider).themeData()));
  });
}

}  // namespace murmel::live
