#include <glibmm/main.h>
#include <gtkmm/image.h>
#include <gtkmm/switch.h>
#include <sigc++/adaptors/track_obj.h>

#include <memory>

#include "murmel/app_router/routes.h"
#include "murmel/filters/filter_pages.h"
#include "murmel/l10n/s.h"
#include "murmel/log/logger.h"
#include "murmel/services/picture_loader.h"
#include "murmel/services/toast_utils.h"
#include "page_parts.h"
#include "ulo/image/brindle_image.h"
#include "ulo/text/one_line_label.h"
#include "ulo/text/twitter_text.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/widgets/shared_views.h"
#include "ulo/widgets/control_name.h"
#include "ulo/theme/geometry.h"

namespace murmel::filters {

using ulo::px;

Gtk::Widget* blackListCard(state::ProviderContainer& container, const ulo::ThemeData& theme,
                           const data::TwitterListData& list, std::function<void(bool)> onSwitch) {
  ulo::UloListTileOptions o;
  if (list.icon) {
    auto* icon = Gtk::manage(new Gtk::Image());
    icon->set_from_icon_name(*list.icon, Gtk::ICON_SIZE_DIALOG);
    icon->set_pixel_size(35);
    icon->set_margin_end(5);
    o.leading = icon;
  } else if (!list.iconUrl.empty()) {
    ulo::BrindleImageOptions image;
    image.imageUrl = list.iconUrl;
    image.width = 40;
    image.height = 40;
    auto* picture = Gtk::manage(new ulo::BrindleImage(*container.read(pictureLoaderProvider), image));
    picture->set_size_request(40, 40);
    picture->set_valign(Gtk::ALIGN_START);
    o.leading = picture;
  }
  // Title and description as a list's card on the lists page shows them.
  auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  auto* title = Gtk::manage(new ulo::FadingLabel(list.name));
  title->get_style_context()->add_class("title-small");
  column->pack_start(*title, Gtk::PACK_SHRINK);
  if (!list.description.empty()) {
    auto* description = ulo::styledLabel(list.description, "body-large");
    description->set_xalign(0);
    description->set_lines(2);
    description->set_ellipsize(Pango::ELLIPSIZE_END);
    // The label's own limit counts the lines of each paragraph: the clip holds the whole text to two.
    const std::string text = list.description;
    auto* clip = Gtk::manage(new ulo::LineClip(*description, 2, Glib::Markup::escape_text(text), [text](std::size_t bytes) {
      return Glib::Markup::escape_text(text.substr(0, bytes)) + "\u2026";
    }));
    column->pack_start(*clip, Gtk::PACK_SHRINK);
  }
  o.title = column;
  o.multilineTitle = true;
  if (onSwitch) {
    auto* toggle = Gtk::manage(new Gtk::Switch());
    toggle->set_active(list.blackUserChecked);
    toggle->set_valign(Gtk::ALIGN_CENTER);
    toggle->set_name("block-list-switch");
    ulo::nameForScreenReader(*toggle, list.name);
    // The switch shows the stored state until the change is done; the page then shows the new one. Its
    // knob, moved by the press, goes back to the stored state at once: a refused change rebuilds nothing,
    // and the switch would be left drawn half on.
    auto handler = std::make_shared<sigc::connection>();
    *handler = toggle->signal_state_set().connect(
        [toggle, handler, onSwitch = std::move(onSwitch)](bool on) {
          onSwitch(on);
          Glib::signal_idle().connect_once(sigc::track_obj(
              [toggle, handler] {
                handler->block();
                toggle->set_active(toggle->get_state());
                handler->unblock();
              },
              *toggle));
          return true;
        },
        false);
    o.trailing = toggle;
  }
  auto* card = Gtk::manage(new ulo::UloListCard(theme, std::move(o)));
  card->set_name("block-list-" + (list.id.empty() ? std::string("own") : list.id));
  return card;
}

BlackListShowPage::BlackListShowPage(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                     std::string userId)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), container_(container), theme_(container, theme), userId_(std::move(userId)) {
  get_style_context()->add_class("black-list-page");
  const bool pushed = container_.read(routerProvider())->canPop();
  auto* appBar = Gtk::manage(new ulo::BrindleSliverAppBar(
      theme_, S::current().blockEd(), {}, pushed ? ulo::AppBarLeading::back : ulo::AppBarLeading::none,
      [this] { (void)container_.read(routerProvider())->pop(); }, S::current().back()));
  pack_start(*scrollingPageWithScrollToTop(theme_, content_, *appBar), Gtk::PACK_EXPAND_WIDGET);
  show_all();
  subscription_ = container_.listen(
      blacklistShowProvider(userId_), [this](const BlackListShowState& state) { show(state); }, true);
}

BlackListShowPage::~BlackListShowPage() = default;

BlackListShowNotifier& BlackListShowPage::notifier() const {
  return container_.read(blacklistShowProvider(userId_).notifier());
}

void BlackListShowPage::show(const BlackListShowState& state) {
  ulo::destroyChildren(content_);
  if (state.isLoading()) {
    auto* loading = ulo::loadingIndicator(theme_);
    loading->set_vexpand(true);
    content_.pack_start(*loading, Gtk::PACK_EXPAND_WIDGET);
  } else if (const auto* data = state.data()) {
    // The own lists and the built-in ones are two groups, each padded on every side: their cards stand two
    // paddings apart, the cards of one group one.
    const int base = px(ulo::UloSpacingThemeExtension::spacing(theme_).base);
    const auto group = [&](const std::vector<data::TwitterListData>& lists, bool withSwitch) {
      if (lists.empty()) return;
      auto* box = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, base));
      box->set_border_width(static_cast<guint>(base));
      for (const auto& list : lists) {
        std::function<void(bool)> onSwitch;
        if (withSwitch) onSwitch = [this](bool on) { setBuiltInSwitch(on); };
        box->pack_start(*blackListCard(container_, theme_, list, std::move(onSwitch)), Gtk::PACK_SHRINK);
      }
      content_.pack_start(*box, Gtk::PACK_SHRINK);
    };
    group(data->ownerships, false);
    group(data->subscriptions, true);
  } else {
    auto* info = Gtk::manage(new ulo::InfoMessage(theme_, "", "no lists exist"));
    content_.pack_start(*info, Gtk::PACK_EXPAND_WIDGET);
  }
  content_.show_all();
}

void BlackListShowPage::setBuiltInSwitch(bool on) {
  auto run = [](state::ProviderContainer* c, std::string userId, bool switchOn) -> async::Task<void> {
    ToastUtils::showLoading("sync black list....");
    // The lists stay while the change runs, even when the page closes meanwhile.
    const state::Subscription keep = c->listen(blacklistShowProvider(userId), [](const BlackListShowState&) {});
    auto& lists = c->read(blacklistShowProvider(userId).notifier());
    std::string failure;
    try {
      if (switchOn) {
        co_await lists.pinned(kBuiltInBlockListId);
      } else {
        co_await lists.unpinned(kBuiltInBlockListId);
      }
    } catch (const std::exception& e) {
      // Nothing was stored: the switch stays as it was.
      failure = e.what();
    }
    co_await ToastUtils::closeShowLoading();
    if (!failure.empty()) {
      log::Logger::get("BlackListShowPage").warning("block list import failed: " + failure);
      ToastUtils::showInfoToast("the block list could not be imported");
    }
  };
  // Started after the switch's own handler: the change rebuilds the page, the switch with it.
  Glib::signal_idle().connect_once([c = &container_, userId = userId_, on, run] { async::fireAndForget(run(c, userId, on)); });
}

}  // namespace murmel::filters
