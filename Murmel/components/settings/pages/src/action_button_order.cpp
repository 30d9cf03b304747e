/*
 * Keeps the action buttons' order as a list of names in the preferences and lets the user change
 * it by dragging a row's handle or with Alt+Up and Alt+Down. Both ways end in drop(), which hands
 * the move to the notifier; that stores the new list and then publishes it as its state. The
 * page's listener rebuilds the rows from the published list, so the widgets are not moved by the
 * gesture or key handlers themselves. Indexes passed to drop() name the gap where the row goes,
 * counted while the row is still in its old place.
 */
#include "murmel/settings/action_button_order.h"

#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "murmel/home/home_layout.h"
#include "murmel/l10n/s.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/settings/general_preferences.h"
#include "ulo/theme/theme_extensions.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/small_controls.h"
#include "ulo/widgets/control_name.h"

namespace murmel {

BottomActionButtonListNotifier::BottomActionButtonListNotifier(ulo::Preferences preferences)
    : StateNotifier(preferences.getStringList(kListBottomActionButtonKey, defaultListBottomActionButton())),
      preferences_(std::move(preferences)) {}

// newIndex is a gap in the list as it stands before the move, from 0 (above the first row) to size
// (below the last). With A B C D, reorderList(0, 3) takes A out, leaving B C D, and puts it back
// at 2: B C A D.
void BottomActionButtonListNotifier::reorderList(int oldIndex, int newIndex) {
  std::vector<std::string> next = state();
  const int size = static_cast<int>(next.size());
  // newIndex may equal size, the gap after the last row, while oldIndex must name an existing row.
  // Anything else leaves both the state and the stored list as they were.
  if (oldIndex < 0 || oldIndex >= size || newIndex < 0 || newIndex > size) return;
  std::string moved = next[static_cast<std::size_t>(oldIndex)];
  next.erase(next.begin() + oldIndex);
  // Taking the row out moves every later gap up by one, so a move downwards lands one lower in
  // number. The result is at most size - 1, the end of the shortened list, so the insert below
  // stays in range.
  const int at = oldIndex < newIndex ? newIndex - 1 : newIndex;
  next.insert(next.begin() + at, std::move(moved));
  (void)preferences_.setStringList(kListBottomActionButtonKey, next);
  // Last, because it moves the list away: the preferences must have been given it before.
  setState(std::move(next));
}

const state::StateNotifierProvider<BottomActionButtonListNotifier> bottomActionButtonListProvider(
    [](state::Ref& ref) {
      return std::make_unique<BottomActionButtonListNotifier>(ref.watch(preferencesProvider(std::nullopt)));
    });

// Names are compared exactly. An unknown name still gets an item with the error icon, so each
// stored name has a row and the row indexes match the list's. Labels are looked up on each call,
// in the language current then.
BottomButtonItem bottomButtonItem(const std::string& name) {
  if (name == "reply") return {ulo::UloIcon::reply, S::current().replyingTo()};
  if (name == "showReplies") return {ulo::UloIcon::comment, S::current().replies()};
  if (name == "retweet") return {ulo::UloIcon::retweet, "retweet"};
  if (name == "favorite") return {ulo::UloIcon::favoriteOutline, S::current().likes()};
  if (name == "bookmark") return {ulo::UloIcon::bookmarkOutline, S::current().bookmarks()};
  if (name == "share") return {ulo::UloIcon::share, S::current().share()};
  if (name == "translate") return {ulo::UloIcon::translate, S::current().translate()};
  return {ulo::UloIcon::error, "Unknown"};
}

CustomBottomActionButtonPage::CustomBottomActionButtonPage(state::ProviderContainer& container)
    : SettingsPageFrame(container, S::current().customActionButtons(), "CustomBottomActionButtonPage") {
  // As on the home pages: the room the home app bar keeps at the top, a small gap, then the rows from edge
  // to edge, without the settings list's own inset.
  column().set_spacing(0);
  column().set_margin_start(0);
  column().set_margin_end(0);
  column().set_margin_top(0);
  column().set_margin_bottom(0);
  const auto& spacing = ulo::UloSpacingThemeExtension::spacing(theme());
  // Read once while the page is built: a later change of the general preferences does not move the
  // rows of a page already open.
  const double homeTop =
      home::homePadding(home::HomeSettings::from(container_.read(generalPreferencesProvider)),
                        home::homeAppBarHeight(spacing.base, theme().iconTheme.size))
          .top;
  auto* top = Gtk::make_managed<Gtk::Box>();
  top->set_name("home-top-padding");
  top->set_size_request(-1, static_cast<int>(homeTop + spacing.small));
  append(*top);
  list_.set_name("action-button-rows");
  append(list_);
  show_all();
  order_ = container_.listen(
      bottomActionButtonListProvider, [this](const std::vector<std::string>& names) {
        // A drop reports from inside the handle's gesture: the rows are rebuilt once it has returned.
        later([this, names] { show(names); });
      },
      false);
  // The first fill can run at once, since no gesture or key handler of a row is active yet.
  show(container_.read(bottomActionButtonListProvider));
}

// Builds every row afresh instead of moving widgets, because each handle and key handler holds its
// row's index by value and would act on the wrong row after a move.
void CustomBottomActionButtonPage::show(const std::vector<std::string>& names) {
  ulo::destroyChildren(list_);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int index = static_cast<int>(i);
    const BottomButtonItem item = bottomButtonItem(names[i]);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(std::string(ulo::iconName(item.icon)), Gtk::ICON_SIZE_BUTTON);
    icon->set_pixel_size(20);
    // The icon stands on a transparent button whose tap does nothing; the row is the keyboard's stop.
    auto* iconButton = ulo::UloButton::transparent(theme(), icon, "", [] {});
    iconButton->set_name("action-icon");
    iconButton->set_can_focus(false);
    ulo::nameForScreenReader(*iconButton, item.label);
    row->pack_start(*iconButton, Gtk::PACK_SHRINK);
    auto* label = Gtk::make_managed<Gtk::Label>(item.label);
    label->set_xalign(0);
    label->get_style_context()->add_class("title-small");
    row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    ulo::BrindleReorderableDragStartListener::Callbacks callbacks;
    callbacks.onEnd = [this](int from, double dy) { dragRow(from, dy); };
    auto* handle = Gtk::make_managed<ulo::BrindleReorderableDragStartListener>(theme(), index, callbacks);
    handle->set_size_request(44, 44);
    row->pack_end(*handle, Gtk::PACK_SHRINK);
    // The keyboard's way to move a row: Alt+Up and Alt+Down on the focused row, as the custom theme's
    // colours move (Ctrl+Up and Ctrl+Down scroll).
    auto* focusable = Gtk::make_managed<Gtk::EventBox>();
    focusable->set_can_focus(true);
    focusable->set_name(names[i]);
    ulo::nameForScreenReader(*focusable, item.label);
    focusable->add(*row);
    focusable->signal_key_press_event().connect(
        [this, index, count = static_cast<int>(names.size())](GdkEventKey* event) {
          // Without Alt the key is passed on, so plain arrow keys keep their usual work. The same
          // holds for Alt+Up on the first row and Alt+Down on the last.
          if ((event->state & GDK_MOD1_MASK) == 0) return false;
          if (event->keyval == GDK_KEY_Up && index > 0) {
            drop(index, index - 1);
          } else if (event->keyval == GDK_KEY_Down && index + 1 < count) {
            // Two further on, as the gap is counted before the row is taken out: row 1 of 4 gives
            // drop(1, 3) and ends at 2. With index + 1 the row would go back to where it was. The
            // check above keeps index + 2 within the count.
            drop(index, index + 2);
          } else {
            return false;
          }
          return true;
        },
        false);
    list_.pack_start(*onCard(*focusable), Gtk::PACK_SHRINK);
  }
  list_.show_all();
}

void CustomBottomActionButtonPage::dragRow(int from, double dy) {
  std::vector<double> heights;
  for (Gtk::Widget* row : list_.get_children()) {
    // Each height includes the spacing below the row, so the sums give the distances from one
    // row's top to another's.
    heights.push_back(row->get_allocated_height() + list_.get_spacing());
  }
  const int to = ulo::reorderTarget(from, dy, heights);
  // The target is the row's final index and drop() wants a gap, so a move downwards adds one: from
  // 1 to 3 becomes drop(1, 4), which reorderList turns back into 3.
  drop(from, to > from ? to + 1 : to);  // a drop where it started is stored too
}

void CustomBottomActionButtonPage::drop(int oldIndex, int newIndex) {
  container_.read(bottomActionButtonListProvider.notifier()).reorderList(oldIndex, newIndex);
}

}  // namespace murmel
