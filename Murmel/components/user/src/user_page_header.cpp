#include <gdk/gdkkeysyms.h>
#include <gtkmm/eventbox.h>
#include <glibmm/main.h>
#include <gtkmm/grid.h>
#include <gtkmm/window.h>

#include "murmel/app_router/routes.h"
#include "murmel/services/picture_loader.h"
#include "murmel/app_router/signed_in.h"
#include "murmel/l10n/localizations.h"
#include "murmel/l10n/s.h"
#include "murmel/tweet/text_handlers.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/tweet/tweet_delegates.h"
#include "murmel/user/user_page.h"
#include "murmel/user_rows/user_rows.h"
#include "ulo/icons/icons.h"
#include "ulo/image/brindle_image.h"
#include "ulo/text/twitter_text.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/dialog_host.h"
#include "ulo/widgets/long_press.h"
#include "ulo/theme/geometry.h"

namespace murmel::user {
namespace {

using ulo::px;

constexpr int kAvatarRadius = 48;
constexpr int kAvatarRing = 4;  // the page-coloured disc around the picture

// The banner's box: min(screen width ÷ 3, screen height ÷ 4) high, the screen being the window on a
// desktop; it follows the window as it is resized.
class BannerBox : public Gtk::Box {
 public:
  BannerBox() { get_style_context()->add_class("user-page-banner"); }
  ~BannerBox() override { resized_.disconnect(); }
  [[nodiscard]] static int heightFor(int screenWidth, int screenHeight) {
    return std::max(0, std::min(screenWidth / 3, screenHeight / 4));
  }

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override { minimum = natural = 0; }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override { minimum = natural = shown_ = height(); }
  void get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const override {
    minimum = natural = shown_ = height();
  }
  void on_hierarchy_changed(Gtk::Widget* previous) override {
    Gtk::Box::on_hierarchy_changed(previous);
    resized_.disconnect();
    auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
    if (window == nullptr) return;
    // Before the window's own handler, which ends the emission; the size is read again when laid out.
    resized_ = window->signal_configure_event().connect(
        [this](GdkEventConfigure* e) {
          if (heightFor(e->width, e->height) != shown_) queue_resize();
          return false;
        },
        false);
    queue_resize();
  }

 private:
  [[nodiscard]] int height() const {
    const auto* window = dynamic_cast<const Gtk::Window*>(get_toplevel());
    if (window == nullptr) return 0;
    int width = 0;
    int height = 0;
    window->get_size(width, height);
    return heightFor(width, height);
  }

  sigc::connection resized_;
  mutable int shown_ = -1;  // the height last asked for
};

void setTone(Gtk::Widget& w, LabelTone tone) {
  auto style = w.get_style_context();
  style->remove_class("user-page-tone-error");
  style->remove_class("user-page-tone-plain");
  if (tone == LabelTone::error) style->add_class("user-page-tone-error");
  if (tone == LabelTone::onBackground) style->add_class("user-page-tone-plain");
}

ulo::UloIcon metadataIcon(MetadataKind kind) {
  switch (kind) {
    case MetadataKind::location: return ulo::UloIcon::location;
    case MetadataKind::link: return ulo::UloIcon::link;
    case MetadataKind::joined: return ulo::UloIcon::timer;
  }
  return ulo::UloIcon::info;
}

// Asks `title` with Cancel and the confirming `action`, which runs (without waiting) and closes it.
void confirm(Gtk::Widget& from, const ulo::ThemeData& theme, const std::string& title, const std::string& action,
             std::function<void()> onConfirm) {
  auto open = std::make_shared<std::weak_ptr<ulo::UloOpenDialog>>();
  auto close = [open] {
    if (auto dialog = open->lock()) dialog->close();
  };
  ulo::UloDialogOptions o;
  o.title = title;
  o.actions = {ulo::UloButton::text(theme, nullptr, S::current().cancel(), close),
               ulo::UloButton::elevated(theme, action, [close, onConfirm = std::move(onConfirm)] {
                 onConfirm();
                 close();
               })};
  auto* dialog = Gtk::manage(new ulo::UloDialog(theme, o));
  dialog->set_name("user-page-confirm");
  *open = ulo::showUloDialog(from, *dialog);
}

}  // namespace

UserPageHeader::UserPageHeader(state::ProviderContainer& container, const ulo::ThemeData& theme,
                               const UserPageData& page, bool ownPage)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), container_(container), theme_(container, theme), screenName_(page.user.screenName),
      own_(ownPage) {
  get_style_context()->add_class("user-page-header");
  const auto& spacing = ulo::UloSpacingThemeExtension::spacing(theme_);
  const int base = px(spacing.base);
  const data::UserData& user = page.user;
  auto& loader = *container_.read(pictureLoaderProvider);

  // The banner with the avatar over its lower edge: both lie in one overlay over the banner and the card.
  auto* overlay = Gtk::manage(new Gtk::Overlay());
  auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  auto* bannerBox = Gtk::manage(new BannerBox());
  if (page.bannerUrl) {
    ulo::BrindleImageOptions o;
    o.imageUrl = *page.bannerUrl;
    auto* banner = Gtk::manage(new ulo::BrindleImage(loader, o));
    banner->set_name("user-page-banner-picture");
    bannerBox->pack_start(*banner, Gtk::PACK_EXPAND_WIDGET);
    banner_ = banner;
  }
  column->pack_start(*bannerBox, Gtk::PACK_SHRINK);

  auto* card = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  card->get_style_context()->add_class("tweet-card");
  card->set_margin_start(base);
  card->set_margin_end(base);
  card->set_margin_top(base);
  card->set_border_width(static_cast<guint>(base));

  // 1. The relationship buttons at the end (none on the own page), beside the hanging avatar.
  relationshipRow_.set_halign(Gtk::ALIGN_END);
  relationshipRow_.set_size_request(-1, 36);
  relationshipRow_.set_spacing(px(spacing.small));
  card->pack_start(relationshipRow_, Gtk::PACK_SHRINK);

  // 2. The name, a padlock for a protected account and a seal for a verified one.
  auto* nameRow = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, px(spacing.small)));
  // The label is measured before the headline style reaches it and would cut a name short: it asks
  // for the room of its characters (a long name still ends in an ellipsis).
  Gtk::Label* name = ulo::styledLabel(user.name, "headline-small", false);
  name->set_xalign(0);
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  name->set_width_chars(std::min(28, static_cast<int>(g_utf8_strlen(user.name.c_str(), -1)) + 1));
  name->set_selectable(true);
  name->set_name("user-page-name");
  // The keys select the whole name as they reach it; moving on leaves nothing selected behind.
  name->signal_focus_out_event().connect([name](GdkEventFocus*) {
    name->select_region(0, 0);
    return false;
  });
  nameRow->pack_start(*name, Gtk::PACK_SHRINK);
  if (user.isProtected) {
    auto* lock = ulo::makeIcon(ulo::UloIcon::lock, 20);
    nameRow->pack_start(*lock, Gtk::PACK_SHRINK);
  }
  if (user.isVerified) {
    auto* seal = ulo::makeIcon(ulo::UloIcon::verified, 20);
    seal->get_style_context()->add_class("user-page-badge");
    nameRow->pack_start(*seal, Gtk::PACK_SHRINK);
  }
  card->pack_start(*nameRow, Gtk::PACK_SHRINK);

  // 3. The handle: a held press or a right click copies it.
  handle_ = ulo::styledLabel("@" + user.screenName, "label-medium", false);
  handle_->set_xalign(0);
  handle_->set_direction(Gtk::TEXT_DIR_LTR);
  handle_->get_style_context()->add_class("dim-label");
  auto* handleBox = Gtk::manage(new Gtk::EventBox());
  handleBox->add(*handle_);
  handleBox->set_halign(Gtk::ALIGN_START);
  handleBox->add_events(Gdk::BUTTON_PRESS_MASK);
  ulo::LongPress::attach(*handleBox, [this](double, double) { copyHandle(); });
  handleBox->signal_button_press_event().connect([this](GdkEventButton* e) {
    if (e->button != 3) return false;
    copyHandle();
    return true;
  });
  card->pack_start(*handleBox, Gtk::PACK_SHRINK);

  // 4. The profile text with its links, mentions and hashtags live, as in tweet texts.
  if (user.description && !user.description->empty()) {
    card->pack_start(*ulo::smallVerticalSpacer(theme_), Gtk::PACK_SHRINK);
    ulo::TwitterTextOptions text;
    text.text = *user.description;
    if (user.descriptionEntities) text.entities = tweet::textEntities(*user.descriptionEntities);
    text.selectable = true;
    tweet::setDefaultTextHandlers(text, container_, theme_);
    auto* description = Gtk::manage(new ulo::TwitterText(std::move(text)));
    description->set_name("user-page-description");
    card->pack_start(*description, Gtk::PACK_SHRINK);
    description_ = description;
  }

  // 5. Location, link and join date, two to a row.
  metadata_ = metadataEntries(user, l10n::globalLocalizations().defaultLocale());
  if (!metadata_.empty()) {
    auto* grid = Gtk::manage(new Gtk::Grid());
    grid->set_column_homogeneous(true);
    grid->set_column_spacing(static_cast<guint>(base));
    grid->set_row_spacing(static_cast<guint>(px(spacing.small / 2)));
    grid->set_margin_top(px(spacing.small));
    grid->set_margin_start(base);
    for (std::size_t i = 0; i < metadata_.size(); ++i) {
      const MetadataEntry& entry = metadata_[i];
      auto* row = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, px(spacing.small)));
      row->pack_start(*ulo::makeIcon(metadataIcon(entry.kind), 16), Gtk::PACK_SHRINK);
      if (entry.kind == MetadataKind::link) {
        const data::UrlData url = *user.url;
        auto* link = ulo::UloButton::transparent(theme_, nullptr, entry.text, [this, url] {
          ulo::TextEntity e;
          e.kind = ulo::TextEntityKind::url;
          e.text = url.url;
          e.expandedUrl = url.expandedUrl;
          tweet::defaultOnUrlTap(container_, e);
        }, 0.0);
        link->get_style_context()->add_class("user-page-link");
        link->set_name("user-page-url");
        row->pack_start(*link, Gtk::PACK_SHRINK);
      } else {
        Gtk::Label* label = ulo::styledLabel(entry.text, "body-large", false);
        label->set_ellipsize(Pango::ELLIPSIZE_END);
        label->set_xalign(0);
        row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
      }
      grid->attach(*row, static_cast<int>(i % 2), static_cast<int>(i / 2));
    }
    card->pack_start(*grid, Gtk::PACK_SHRINK);
  }

  // 6. The following and follower counts, each opening its list.
  auto* connections = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL));
  connections->set_homogeneous(true);
  connections->set_margin_top(px(spacing.small));
  const std::string id = user.id;
  followingCount_ = ulo::UloButton::transparent(theme_, nullptr, "", [this, id] {
    (void)container_.read(routerProvider())->pushNamed("following", {{"userId", id}});
  }, spacing.small);
  followersCount_ = ulo::UloButton::transparent(theme_, nullptr, "", [this, id] {
    (void)container_.read(routerProvider())->pushNamed("followers", {{"userId", id}});
  }, spacing.small);
  followingCount_->set_name("user-page-following");
  followersCount_->set_name("user-page-followers");
  followingCount_->set_halign(Gtk::ALIGN_START);
  followersCount_->set_halign(Gtk::ALIGN_END);
  connections->pack_start(*followingCount_, Gtk::PACK_EXPAND_WIDGET);
  connections->pack_start(*followersCount_, Gtk::PACK_EXPAND_WIDGET);
  card->pack_start(*connections, Gtk::PACK_SHRINK);

  column->pack_start(*card, Gtk::PACK_SHRINK);
  overlay->add(*column);

  if (const auto original = user.profileImage ? user.profileImage->original() : std::nullopt) {
    auto* ring = Gtk::manage(new Gtk::Box());
    ring->get_style_context()->add_class("user-page-avatar");
    ring->set_border_width(kAvatarRing);
    auto* picture = Gtk::manage(new ulo::BrindleCircleAvatar(loader, *original, kAvatarRadius));
    picture->set_size_request(2 * kAvatarRadius, 2 * kAvatarRadius);
    ring->add(*picture);
    ring->set_name("user-page-avatar");
    overlay->add_overlay(*ring);
    avatar_ = ring;
    overlay->signal_get_child_position().connect(
        [this, overlay, bannerBox, ring, base](Gtk::Widget* child, Gdk::Rectangle& where) {
          if (child != ring) return false;
          const int size = 2 * (kAvatarRadius + kAvatarRing);
          const int bannerHeight = bannerBox->get_allocated_height();
          // At the start of the line, where the relationship buttons at its end leave room: the right
          // edge when the text runs right to left.
          const int start = overlay->get_direction() == Gtk::TEXT_DIR_RTL
                                ? overlay->get_allocated_width() - 2 * base - size
                                : 2 * base;
          // Its bottom stands 48 below the banner's: the avatar hangs over the edge by half.
          where = Gdk::Rectangle(start, bannerHeight + kAvatarRadius - size, size, size);
          return true;
        },
        false);
  }
  pack_start(*overlay, Gtk::PACK_SHRINK);
  update(page, timelinesVisible(page, own_));
  show_all();
}

UserPageNotifier& UserPageHeader::notifier() {
  return container_.read(userPageNotifierProvider(screenName_).notifier());
}

void UserPageHeader::update(const UserPageData& page, bool visible) {
  const bool rowChanged = !shown_ || shown_->relationship != page.relationship ||
                          shown_->user.isProtected != page.user.isProtected;
  const bool countsChanged = !shown_ || shown_->user.followersCount != page.user.followersCount ||
                             shown_->user.followingCount != page.user.followingCount;
  shown_ = page;
  if (rowChanged) buildRelationshipRow(page);
  if (rowChanged || countsChanged) setCounts(page, visible);
}

void UserPageHeader::buildRelationshipRow(const UserPageData& page) {
  ulo::destroyChildren(relationshipRow_);
  relationship_ = followedBy_ = muted_ = nullptr;
  if (own_) return;
  const auto& r = page.relationship;
  if (r.muting) {
    muted_ = ulo::UloButton::text(theme_, ulo::makeIcon(ulo::UloIcon::volumeMuted, 22), "", [this] { askUnmute(); });
    muted_->set_name("user-page-muted");
    ulo::nameControl(*muted_, S::current().unmute());
    setTone(*muted_, LabelTone::onBackground);
    relationshipRow_.pack_start(*muted_, Gtk::PACK_SHRINK);
  }
  // The tap changes the page, which builds this row anew: not inside the button's own click.
  auto later = [this, alive = std::weak_ptr<int>(alive_)] {
    Glib::signal_idle().connect_once([this, alive] {
      if (!alive.expired()) tapRelationship();
    });
  };
  relationship_ = ulo::UloButton::text(theme_, nullptr, labelText(resolveLabel(page)), later);
  relationship_->set_name("user-page-relationship");
  setTone(*relationship_, resolveTone(r));
  relationshipRow_.pack_start(*relationship_, Gtk::PACK_SHRINK);
  if (r.followedBy) {
    followedBy_ = ulo::UloButton::text(theme_, nullptr, S::current().followingYou(), later);
    followedBy_->set_name("user-page-followed-by");
    setTone(*followedBy_, resolveTone(r));
    relationshipRow_.pack_start(*followedBy_, Gtk::PACK_SHRINK);
  }
  relationshipRow_.show_all();
}

void UserPageHeader::setCounts(const UserPageData& page, bool visible) {
  const std::string locale = l10n::globalLocalizations().defaultLocale();
  const auto following = user_rows::connectionCountText(page.user.followingCount, user_rows::Connections::following, locale);
  const auto followers = user_rows::connectionCountText(page.user.followersCount, user_rows::Connections::followers, locale);
  followingCount_->set_label(following.label);
  followingCount_->set_tooltip_text(following.tooltip);
  followersCount_->set_label(followers.label);
  followersCount_->set_tooltip_text(followers.tooltip);
  // A protected account's lists are closed to those who do not follow it.
  followingCount_->set_sensitive(visible);
  followersCount_->set_sensitive(visible);
}

void UserPageHeader::tapRelationship() {
  if (!shown_) return;
  switch (resolveTap(shown_->relationship)) {
    case RelationshipTap::askUnblock:
      askUnblock();
      return;
    case RelationshipTap::unfollow:
      notifier().unfollow();
      return;
    case RelationshipTap::follow:
      notifier().follow();
      return;
  }
}

void UserPageHeader::askUnblock() {
  const std::string name = screenName_;
  confirm(*this, theme_, S::current().unblock() + " @" + name + "?", S::current().unblock(), [container = &container_, name] {
    // The dialog may outlive this header: it reaches the page's state by its name.
    container->read(userPageNotifierProvider(name).notifier()).unblock();
  });
}

void UserPageHeader::askUnmute() {
  const std::string name = screenName_;
  confirm(*this, theme_, S::current().unmute() + " @" + name + "?", S::current().unmute(), [container = &container_, name] {
    container->read(userPageNotifierProvider(name).notifier()).unmute();
  });
}

void UserPageHeader::copyHandle() {
  const std::string text = "@" + screenName_;
  tweet::copyToClipboard(text);
  container_.read(userPageEnvironmentProvider).showText("copied " + text);
}

}  // namespace murmel::user
