/*
 * Lays a profile's header over its tabbed lists and ties the two together through one number,
 * collapse_, the pixels by which the header is pushed up. The header's measured height, extent_,
 * becomes an empty room at the top of a list, so the open list's own offset can be turned into
 * collapse_, which the sliding slot and the overlay's position handler read back at layout.
 * buildBody makes the tab bar and empty holders, and ensureBuilt fills a tab the first time it is
 * opened. Choices made here go to the notifier and come back through update, which rebuilds the
 * body only when the timelines become visible or hidden.
 */
#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/bin.h>
#include <gtkmm/eventbox.h>

#include <chrono>
#include <cmath>

#include "murmel/app_router/routes.h"
#include "murmel/l10n/s.h"
#include "murmel/timeline_view/concrete_timelines.h"
#include "murmel/user/user_page.h"
#include "ulo/icons/icons.h"
#include "ulo/routes/curves.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/popup_menu.h"
#include "ulo/widgets/shared_views.h"
#include "ulo/widgets/value_animation.h"
#include "ulo/theme/geometry.h"

namespace murmel::user {
namespace {

using ulo::px;

struct TabSpec {
  const char* name;
  ulo::UloIcon icon;
};
// The position in this table is the tab's index: tabLabel and buildTab switch on the same numbers,
// so reordering here means reordering both. The name only serves to form widget names such as
// "user-tab-media".
constexpr TabSpec kTabs[] = {
    {"tweets", ulo::UloIcon::recent},
    {"replies", ulo::UloIcon::replyAll},
    {"media", ulo::UloIcon::image},
    {"likes", ulo::UloIcon::favorite},
};

std::string tabLabel(std::size_t index) {
  const S& s = S::current();
  switch (index) {
    case 0: return s.tweets();
    case 1: return s.replies();
    case 2: return s.media();
    default: return s.likes();
  }
}

// The page of a protected account the signed-in user does not follow.
Gtk::Widget* protectedPlaceholder(const ulo::ThemeData& theme, const std::string& screenName) {
  const auto& spacing = ulo::UloSpacingThemeExtension::spacing(theme);
  auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, px(spacing.base)));
  column->set_border_width(static_cast<guint>(px(spacing.base)));
  column->pack_start(*ulo::largeVerticalSpacer(theme), Gtk::PACK_SHRINK);
  auto* lock = ulo::makeIcon(ulo::UloIcon::lock, 48);
  lock->get_style_context()->add_class("user-page-badge");
  column->pack_start(*lock, Gtk::PACK_SHRINK);
  Gtk::Label* title = ulo::styledLabel("these Tweets are protected", "title-large");
  // Justification aligns wrapped lines with each other, while xalign places the text within the
  // label, so centring needs both.
  title->set_justify(Gtk::JUSTIFY_CENTER);
  title->set_xalign(0.5);
  column->pack_start(*title, Gtk::PACK_SHRINK);
  Gtk::Label* detail = ulo::styledLabel(protectedDetail(screenName), "title-small");
  detail->set_justify(Gtk::JUSTIFY_CENTER);
  detail->set_xalign(0.5);
  detail->set_halign(Gtk::ALIGN_CENTER);
  column->pack_start(*detail, Gtk::PACK_SHRINK);
  column->set_name("user-page-protected");
  // ensureBuilt shows only the list around this column, so the children have to be made visible
  // here.
  column->show_all();
  return column;
}

}  // namespace

// Shown, the button stands at full strength and size; hidden, it is faded and shrunk about its middle to
// nothing, out of the way of the pointer and the keyboard.
class UserPageContent::ShrinkingButton : public Gtk::Bin {
 public:
  ShrinkingButton(Gtk::Widget& button, std::chrono::milliseconds duration) : duration_(duration) {
    set_has_window(false);
    add(button);
    animation_.setWidget(this);
  }
  // The animation starts from the current value_, so a change of direction midway goes on from
  // there: a button faded to 0.4 grows from 0.4 back to 1. Without animation the running one is
  // stopped first, or its next step would overwrite the target.
  void setShown(bool shown, bool animate) {
    const double target = shown ? 1 : 0;
    if (!animate) {
      animation_.stop();
      apply(target);
      return;
    }
    animation_.run(
        value_, target, duration_, [this](double v) { apply(v); }, {},
        [](double t) { return ulo::transform(ulo::Curve::easeInOut, t); });
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    Gtk::Widget* child = get_child();
    // A scale of nothing would leave the context unusable for what is drawn after it.
    if (child == nullptr || value_ <= 0) return false;
    // Moving the origin to the middle before scaling keeps the middle in place: at width 40 and
    // scale 0.5 the edges 0 and 40 land on 10 and 30.
    const double cx = get_allocated_width() / 2.0, cy = get_allocated_height() / 2.0;
    cr->save();
    cr->translate(cx, cy);
    cr->scale(value_, value_);
    cr->translate(-cx, -cy);
    propagate_draw(*child, cr);
    cr->restore();
    return false;
  }

 private:
  // Opacity alone would leave an invisible button that still takes clicks and focus, so at 0 the
  // child is unmapped as well. The bin keeps its size, since child visibility does not count in
  // the size request, and the row does not shift.
  void apply(double value) {
    value_ = value;
    set_opacity(value);
    if (Gtk::Widget* child = get_child(); child != nullptr && child->get_child_visible() != (value > 0))
      child->set_child_visible(value > 0);
    queue_draw();
  }

  std::chrono::milliseconds duration_;
  ulo::ValueAnimation animation_;
  double value_ = 1;
};

UserPageContent::UserPageContent(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                 const UserPageData& page, bool ownPage)
    : container_(container),
      theme_(container, theme),
      page_(page),
      own_(ownPage),
      timelinesVisible_(timelinesVisible(page, ownPage)),
      slot_(std::make_unique<ulo::SlidingSlot>([this] { return collapse_; })) {
  get_style_context()->add_class("user-page-content");
  const auto& spacing = ulo::UloSpacingThemeExtension::spacing(theme_);
  // The top bar stays pinned over the header's last pixels: the lists start below it.
  bodyHolder_.set_margin_top(kPinnedBarHeight);
  add(bodyHolder_);

  header_ = Gtk::manage(new UserPageHeader(container_, theme_, page_, own_));
  headerColumn_.pack_start(*header_, Gtk::PACK_SHRINK);
  barHolder_.set_margin_top(px(spacing.base));
  headerColumn_.pack_start(barHolder_, Gtk::PACK_SHRINK);
  // Wheel and touchpad scrolling over the header scroll the open tab's list, as if it lay there.
  auto* events = Gtk::manage(new Gtk::EventBox());
  // The event box only catches events and paints no background of its own.
  events->set_visible_window(false);
  events->add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
  // Connected ahead of the default handler; a true from forwardScroll ends the event there, so
  // nothing further out scrolls for it too.
  events->signal_scroll_event().connect([this](GdkEventScroll* e) { return forwardScroll(e); }, false);
  events->add(headerColumn_);
  slot_->add(*events);
  slot_->set_valign(Gtk::ALIGN_START);
  add_overlay(*slot_);

  // The back and more buttons stay over the top of the page until the reader scrolls well down.
  back_ = ulo::UloButton::card(theme_, ulo::makeIcon(ulo::UloIcon::back, 18), "", [this] {
    (void)container_.read(routerProvider())->pop();
  });
  back_->set_name("user-page-back");
  ulo::nameControl(*back_, S::current().back());
  const auto fade = std::chrono::duration_cast<std::chrono::milliseconds>(
      ulo::UloAnimationThemeExtension::animation(theme_).short_);
  shrinking_.push_back(Gtk::manage(new ShrinkingButton(*back_, fade)));
  buttons_.pack_start(*shrinking_.back(), Gtk::PACK_SHRINK);
  // On the own page more_ stays null, which openMoreMenu checks before using it as the menu's
  // anchor.
  if (!own_) {
    more_ = ulo::UloButton::card(theme_, ulo::makeIcon(ulo::UloIcon::moreVertical, 18), "", [this] { openMoreMenu(); });
    more_->set_name("user-page-more");
    ulo::nameControl(*more_, S::current().moreActions());
    shrinking_.push_back(Gtk::manage(new ShrinkingButton(*more_, fade)));
    buttons_.pack_end(*shrinking_.back(), Gtk::PACK_SHRINK);
  }
  buttons_.set_margin_start(px(spacing.base));
  buttons_.set_margin_end(px(spacing.base));
  buttons_.set_margin_top(px(spacing.base));
  buttons_.set_valign(Gtk::ALIGN_START);
  buttons_.set_name("user-page-buttons");
  // Added after the slot, so the buttons are stacked above the header.
  add_overlay(buttons_);
  // Only the buttons take clicks; the header shows between them.
  set_overlay_pass_through(buttons_, true);
  // Hidden, the buttons are still where the keyboard goes: they come back for it.
  buttons_.signal_focus().connect(
      [this](Gtk::DirectionType) {
        if (buttonsVisible_) return false;
        // At once: a hidden button takes no focus.
        buttonsVisible_ = true;
        for (ShrinkingButton* b : shrinking_) b->setShown(true, false);
        // False lets GTK's own focus handling go on, which now finds mapped buttons to move to.
        return false;
      },
      false);
  // A control of the header that the focus reaches while the header has slid up brings it down again.
  headerColumn_.signal_set_focus_child().connect([this](Gtk::Widget* child) {
    // The signal also comes with null when the focus leaves and with barHolder_ for the tab bar;
    // neither should scroll the list.
    if (child != header_) return;
    Gtk::Widget* focus = child;
    // The signal names only the direct child of the column, so the chain of focus children is
    // followed down to the control itself.
    for (auto* c = dynamic_cast<Gtk::Container*>(focus); c != nullptr && c->get_focus_child() != nullptr;
         c = dynamic_cast<Gtk::Container*>(focus)) {
      focus = c->get_focus_child();
    }
    revealInHeader(*focus);
  });

  signal_get_child_position().connect(
      [this](Gtk::Widget* widget, Gdk::Rectangle& position) {
        // False leaves the other overlay children, here the buttons, to the default placement by
        // alignment and margin.
        if (widget != slot_.get()) return false;
        const int width = get_allocated_width();
        int minimum = 0, natural = 0;
        // Wrapped text makes the header's height depend on the width, so it is measured again at
        // each allocation; this is where a new width or longer profile text is noticed.
        headerColumn_.get_preferred_height_for_width(width, minimum, natural);
        if (natural != extent_) {
          // Not while the overlay allocates: the room changes the lists' content.
          extentIdle_.disconnect();
          extentIdle_ = Glib::signal_idle().connect(
              [this, natural] {
                setExtent(natural);
                return false;
              },
              Glib::PRIORITY_HIGH_IDLE);
        }
        // Until the first idle call has set extent_ (it starts at -1), the fresh measurement
        // stands in. A header of 400 with collapse_ at 150 gets 250 pixels; at the full collapse
        // of 344 it keeps 56, the pinned bar's height. The slot never gets less than one pixel.
        const int extent = extent_ < 0 ? natural : extent_;
        position = Gdk::Rectangle(0, 0, width, std::max(1, extent - static_cast<int>(std::lround(collapse_))));
        return true;
      },
      false);

  buildBody();
  show_all();
}

// The handlers hold a bare pointer to this object, and the idle call could otherwise still run
// after it is gone.
UserPageContent::~UserPageContent() {
  for (auto& c : scrolled_) c.disconnect();
  indexChanged_.disconnect();
  extentIdle_.disconnect();
}

// The order matters: handlers are cut first, so that tearing down lists cannot call onScrolled
// amid half-cleared vectors, and the old bar and view go before the controller they were built on
// is replaced. The vectors hold plain pointers to widgets just destroyed, so they are emptied
// before anything reads them.
void UserPageContent::buildBody() {
  for (auto& c : scrolled_) c.disconnect();
  scrolled_.clear();
  indexChanged_.disconnect();
  ulo::destroyChildren(barHolder_);
  ulo::destroyChildren(bodyHolder_);
  holders_.clear();
  built_.clear();
  lists_.clear();
  rooms_.clear();
  collapse_ = 0;

  const auto& spacing = ulo::UloSpacingThemeExtension::spacing(theme_);
  // A protected page has a single body page but still draws all four tabs, disabled. The
  // controller's length of 1 also leaves the keyboard switch in on_key_press_event nowhere to go.
  const std::size_t pages = timelinesVisible_ ? std::size(kTabs) : 1;
  controller_ = std::make_unique<ulo::TabController>(static_cast<int>(pages), 0);
  std::vector<Gtk::Widget*> tabs;
  for (std::size_t i = 0; i < std::size(kTabs); ++i) {
    auto* tab = Gtk::manage(new ulo::BrindleTab(theme_, ulo::makeIcon(kTabs[i].icon, 18), tabLabel(i), timelinesVisible_));
    tab->set_name(std::string("user-tab-") + kTabs[i].name);
    tabs.push_back(tab);
  }
  tabBar_ = Gtk::manage(new ulo::BrindleTabBar(theme_, tabs, *controller_, spacing.small, timelinesVisible_));
  tabBar_->set_halign(Gtk::ALIGN_CENTER);
  tabBar_->setScrollable(false);
  tabBar_->set_margin_bottom(px(spacing.small));
  // Closed tabs take no clicks; the bar draws them at half strength itself.
  tabBar_->set_sensitive(timelinesVisible_);
  barHolder_.pack_start(*tabBar_, Gtk::PACK_SHRINK);

  for (std::size_t i = 0; i < pages; ++i) {
    holders_.push_back(Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL)));
    auto* room = Gtk::manage(new Gtk::Box());
    // The body already starts 56 pixels down, so a header of 400 needs a room of 344 for the first
    // row to begin right below it. Before the first measurement the room is 0, and setExtent
    // corrects it.
    room->set_size_request(-1, std::max(0, extent_ - kPinnedBarHeight));
    room->show();
    rooms_.push_back(room);
  }
  // Null marks a tab not built yet, and a default connection can be disconnected harmlessly.
  built_.assign(pages, nullptr);
  lists_.assign(pages, nullptr);
  scrolled_.resize(pages);
  auto* view = Gtk::manage(new ulo::BrindleTabView(std::vector<Gtk::Widget*>(holders_.begin(), holders_.end()),
                                                   *controller_, 800));
  view->signal_size_allocate().connect([view](Gtk::Allocation& a) { view->setViewportWidth(a.get_width()); });
  view->setTouchOnly(true);
  view->set_hexpand(true);
  view->set_vexpand(true);
  bodyHolder_.pack_start(*view, Gtk::PACK_EXPAND_WIDGET);
  indexChanged_ = controller_->signalIndexChanged().connect([this](int index) {
    // Taken before onScrolled changes it. With the header pushed up by 200, a new list at 0 jumps
    // to 200, while one left at 900 stays there and the header follows it.
    const double before = collapse_;
    ensureBuilt(static_cast<std::size_t>(index));
    // The header stays where it was: the newly shown list starts no higher than it.
    if (ulo::LazySliverView* list = activeList(); list != nullptr && list->offset() < before) list->jumpTo(before);
    // Opening a list that needs no jump moves no adjustment, so the header and buttons are matched
    // to it by hand.
    onScrolled();
  });
  bodyHolder_.show_all();
  barHolder_.show_all();
  // The controller starts at index 0, so the first tab is built here rather than on an index
  // change.
  ensureBuilt(0);
  slot_->queue_resize();
}

void UserPageContent::update(const UserPageData& page) {
  page_ = page;
  const bool visible = timelinesVisible(page_, own_);
  header_->update(page_, visible);
  // Leaving here keeps the lists and their scroll positions through changes such as a mute. Only a
  // flip, such as a follow of a protected account taking effect, swaps the placeholder and the
  // tabs.
  if (visible == timelinesVisible_) return;
  timelinesVisible_ = visible;
  buildBody();
}

Gtk::Widget* UserPageContent::tabContent(std::size_t index) const {
  return index < built_.size() ? built_[index] : nullptr;
}

// Null while the open tab is unbuilt, when its content offers no list, and before the first
// buildBody; callers have to check.
ulo::LazySliverView* UserPageContent::activeList() const {
  const auto index = static_cast<std::size_t>(controller_ ? controller_->index() : 0);
  return index < lists_.size() ? lists_[index] : nullptr;
}

void UserPageContent::ensureBuilt(std::size_t index) {
  if (index >= built_.size() || built_[index] != nullptr) return;
  Gtk::Widget* content = buildTab(index);
  built_[index] = content;
  holders_[index]->pack_start(*content, Gtk::PACK_EXPAND_WIDGET);
  content->show();
  ulo::LazySliverView* list = nullptr;
  // A timeline wraps its list, while the protected placeholder's content is a list itself. Content
  // with neither is still shown, but does not move the header.
  if (auto* timeline = dynamic_cast<timeline_view::ConcreteTimeline*>(content); timeline && timeline->timelineView()) {
    list = &timeline->timelineView()->list();
  } else {
    list = dynamic_cast<ulo::LazySliverView*>(content);
  }
  if (list == nullptr) return;
  lists_[index] = list;
  list->prependLeadingSliver(*rooms_[index]);
  // Lists of tabs in the background may change their offset too; only the open one may move the
  // header.
  scrolled_[index] = list->get_vadjustment()->signal_value_changed().connect([this, list] {
    if (list == activeList()) onScrolled();
  });
}

Gtk::Widget* UserPageContent::buildTab(std::size_t index) {
  if (!timelinesVisible_) {
    // With a count of 0 there are no rows to build. Putting the placeholder into a list as its
    // trailing part gives it the header's room and the same scrolling as a timeline.
    auto* list = Gtk::manage(new ulo::LazySliverView([](std::size_t) { return std::unique_ptr<Gtk::Widget>(); }));
    list->addTrailingSliver(*protectedPlaceholder(theme_, page_.user.screenName));
    list->setCount(0);
    return list;
  }
  using namespace timeline_view;
  const data::UserData& user = page_.user;
  switch (index) {
    case 0: return Gtk::manage(new UserTimeline(container_, theme_, user));
    case 1: return Gtk::manage(new UserRepliesTimeline(container_, theme_, user));
    case 2: return Gtk::manage(new UserMediaTimeline(container_, theme_, user));
    default: return Gtk::manage(new LikesTimeline(container_, theme_, user));
  }
}

void UserPageContent::setExtent(int extent) {
  if (extent == extent_) return;
  extent_ = extent;
  for (Gtk::Box* room : rooms_) room->set_size_request(-1, std::max(0, extent - kPinnedBarHeight));
  slot_->queue_resize();
  // The greatest collapse follows the height: when the header shrinks from 400 to 300 it drops
  // from 344 to 244, so collapse_ has to be clamped again even though nothing scrolled.
  onScrolled();
}

void UserPageContent::onScrolled() {
  ulo::LazySliverView* list = activeList();
  const double offset = list != nullptr ? list->get_vadjustment()->get_value() : 0;
  // The header slides up under the pinned bar, which shows through it what stays of the header.
  const double most = std::max(0, extent_ - kPinnedBarHeight);
  const double next = std::clamp(offset, 0.0, most);
  // The buttons are settled before the early return below, because a header of 200 stops
  // collapsing at 144, long before the offset passes 235. At exactly 235 they stay as they are.
  if (offset > kButtonsHideOffset) setButtonsVisible(false);
  if (offset < kButtonsHideOffset) setButtonsVisible(true);
  if (next == collapse_) return;
  collapse_ = next;
  // The header's natural size is unchanged, so a new allocation is enough: the overlay asks for
  // the slot's position again and the slot shifts its content.
  queue_allocate();
  slot_->queue_allocate();
}

void UserPageContent::revealInHeader(Gtk::Widget& focus) {
  ulo::LazySliverView* list = activeList();
  int x = 0, y = 0;
  if (list == nullptr || !focus.translate_coordinates(headerColumn_, 0, 0, x, y)) return;
  // Clear of the back and more buttons, which show again at that offset.
  const int buttons = buttons_.get_allocated_height() + buttons_.get_margin_top();
  // y is counted from the header's top, which makes it a list offset as well. A control at 300
  // with 50 pixels of buttons gives 250: a list at 600 goes back to 250, one at 100 stays.
  const double wanted = std::max(0, y - buttons);
  auto adjustment = list->get_vadjustment();
  if (wanted < adjustment->get_value()) adjustment->set_value(wanted);
}

void UserPageContent::setButtonsVisible(bool visible) {
  // onScrolled calls this at every step; without the check each one would restart the fade.
  if (visible == buttonsVisible_) return;
  buttonsVisible_ = visible;
  for (ShrinkingButton* b : shrinking_) b->setShown(visible, true);
}

bool UserPageContent::forwardScroll(GdkEventScroll* event) {
  ulo::LazySliverView* list = activeList();
  if (list == nullptr) return false;
  auto adjustment = list->get_vadjustment();
  // The step GTK's own scrolled windows take for one wheel notch.
  const double step = std::pow(adjustment->get_page_size(), 2.0 / 3.0);
  double dx = 0, dy = 0;
  double delta = 0;
  if (gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(event), &dx, &dy)) {
    delta = dy * step;
  } else if (event->direction == GDK_SCROLL_UP) {
    delta = -step;
  } else if (event->direction == GDK_SCROLL_DOWN) {
    delta = step;
  }
  // Purely horizontal scrolling is left to other handlers.
  if (delta == 0) return false;
  // Negative when the content is shorter than the page, hence the lower bound of 0 below;
  // std::clamp needs its limits in order.
  const double top = adjustment->get_upper() - adjustment->get_page_size();
  adjustment->set_value(std::clamp(adjustment->get_value() + delta, 0.0, std::max(0.0, top)));
  return true;
}

void UserPageContent::openMoreMenu() {
  if (more_ == nullptr) return;
  std::vector<ulo::UloMenuEntry> entries;
  const auto options = moreMenuEntries(page_.relationship);
  for (std::size_t i = 0; i < options.size(); ++i) entries.push_back({"", options[i].text, std::to_string(i)});
  state::ProviderContainer* container = &container_;
  const std::string name = page_.user.screenName;
  // The callback takes the container, name and options instead of this object, which may be
  // replaced while the menu is open. The value is the entry's index as text, and options is the
  // same list the menu was filled from.
  ulo::showUloMenu(theme_, *more_, entries, [container, name, options](const std::string& value) {
    const auto chosen = options.at(static_cast<std::size_t>(std::stoi(value))).action;
    auto& notifier = container->read(userPageNotifierProvider(name).notifier());
    // Read again at the moment of choice, since the relationship may have changed while the menu
    // was open; without data nothing is done.
    const UserPageData* shown = notifier.state().valueOrNull();
    if (shown == nullptr) return;
    if (chosen == MoreAction::toggleMute) {
      shown->relationship.muting ? notifier.unmute() : notifier.mute();
    } else {
      shown->relationship.blocking ? notifier.unblock() : notifier.block();
    }
  });
}

// Decides by page_, the copy from the last update, and leaves it unchanged: the new relationship
// arrives through update.
void UserPageContent::choose(MoreAction action) {
  auto& notifier = container_.read(userPageNotifierProvider(page_.user.screenName).notifier());
  if (action == MoreAction::toggleMute) {
    page_.relationship.muting ? notifier.unmute() : notifier.mute();
  } else {
    page_.relationship.blocking ? notifier.unblock() : notifier.block();
  }
}

bool UserPageContent::on_key_press_event(GdkEventKey* event) {
  if ((event->state & GDK_CONTROL_MASK) != 0 && (event->keyval == GDK_KEY_Page_Down || event->keyval == GDK_KEY_Page_Up)) {
    const int next = controller_->index() + (event->keyval == GDK_KEY_Page_Down ? 1 : -1);
    if (next >= 0 && next < controller_->length()) controller_->animateTo(next);
    // Taken even at the first and last tab, where nothing moves, so the key combination does not
    // reach a widget further out.
    return true;
  }
  return Gtk::Overlay::on_key_press_event(event);
}

}  // namespace murmel::user
