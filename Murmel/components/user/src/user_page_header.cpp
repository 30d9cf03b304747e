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
#include "murmel/settings/general_preferences.h"
#include "ulo/text/one_line_label.h"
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
  BannerBox() = default;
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

// A cell of the location, link and join-date grid: eight times as wide as high (never lower than its
// content).
class MetadataCell : public Gtk::Box {
 public:
  explicit MetadataCell(int spacing) : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, spacing) {}
  static constexpr int kAspect = 8;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    Gtk::Box::get_preferred_height_for_width_vfunc(width, minimum, natural);
    minimum = natural = std::max(minimum, width / kAspect);
  }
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
    // Tinted while the picture loads; without a banner the area stays empty.
    bannerBox->get_style_context()->add_class("user-page-banner");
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

  // 2. The name, a padlock for a protected account and a seal for a verified one, a space apart and
  // standing on the name's baseline; a name too long for the line shrinks to fit.
  auto* nameRow = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL));
  auto* name = Gtk::manage(new ulo::FittedLabel(user.name));
  name->get_style_context()->add_class("headline-small");
  name->set_name("user-page-name");
  nameRow->pack_start(*name, Gtk::PACK_SHRINK);
  const int iconSize = static_cast<int>(theme_.get().iconTheme.size);
  std::vector<Gtk::Widget*> nameIcons;
  if (user.isProtected) nameIcons.push_back(ulo::makeIcon(ulo::UloIcon::lock, iconSize));
  if (user.isVerified) nameIcons.push_back(ulo::makeIcon(ulo::UloIcon::verified, iconSize));
  for (Gtk::Widget* icon : nameIcons) {
    icon->set_valign(Gtk::ALIGN_START);
    nameRow->pack_start(*icon, Gtk::PACK_SHRINK);
  }
  if (!nameIcons.empty()) {
    // The space and the baseline are the name's font's: known once it is styled and laid out.
    name->signal_size_allocate().connect([name, nameRow, nameIcons, iconSize](Gtk::Allocation& at) {
      auto space = name->create_pango_layout(" ");
      int spaceWidth = 0, ignored = 0;
      space->get_pixel_size(spaceWidth, ignored);
      int x = 0, y = 0;
      name->get_layout_offsets(x, y);
      const int baseline = y - at.get_y() + name->get_layout()->get_baseline() / PANGO_SCALE;
      const int top = std::max(0, baseline - iconSize);
      if (nameRow->get_spacing() == spaceWidth && nameIcons.front()->get_margin_top() == top) return;
      Glib::signal_idle().connect_once([nameRow, nameIcons, spaceWidth, top] {
        nameRow->set_spacing(spaceWidth);
        for (Gtk::Widget* icon : nameIcons) icon->set_margin_top(top);
      });
    });
  }
  card->pack_start(*nameRow, Gtk::PACK_SHRINK);

  // 3. A small gap, then the handle: a held press or a right click copies it.
  card->pack_start(*ulo::smallVerticalSpacer(theme_), Gtk::PACK_SHRINK);
  handle_ = ulo::styledLabel("@" + user.screenName, "label-medium", false);
  handle_->set_xalign(0);
  handle_->set_direction(Gtk::TEXT_DIR_LTR);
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
    // Selectable as a list's tweet texts are, when the general settings say so.
    text.selectable = container_.read(generalPreferencesProvider).listCopyMode;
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
      auto* row = Gtk::manage(new MetadataCell(px(spacing.small)));
      row->pack_start(*ulo::makeIcon(metadataIcon(entry.kind), 16), Gtk::PACK_SHRINK);
      if (entry.kind == MetadataKind::link) {
        ulo::TextEntity target;
        target.kind = ulo::TextEntityKind::url;
        target.text = user.url->url;
        target.expandedUrl = user.url->expandedUrl;
        auto held = std::make_shared<ulo::LongPress*>(nullptr);
        auto* link = ulo::UloButton::transparent(theme_, nullptr, entry.text, [this, target, held] {
          // The release that ends a held press is no tap.
          if (*held != nullptr && (*held)->endedHeld()) return;
          tweet::defaultOnUrlTap(container_, target);
        }, 0.0);
        auto openSheet = [this, target] { tweet::defaultOnUrlLongPress(container_, target, theme_); };
        // Held, right-clicked or given the Menu key, the link offers its sheet.
        *held = &ulo::LongPress::attach(*link, [openSheet](double, double) { openSheet(); });
        link->signal_button_press_event().connect([openSheet](GdkEventButton* e) {
          if (e->type != GDK_BUTTON_PRESS || e->button != 3) return false;
          openSheet();
          return true;
        }, false);
        link->signal_key_press_event().connect([openSheet](GdkEventKey* e) {
          if (e->keyval != GDK_KEY_Menu) return false;
          openSheet();
          return true;
        }, false);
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
    muted_ = ulo::UloButton::text(theme_, ulo::makeIcon(ulo::UloIcon::volumeMuted, static_cast<int>(theme_.get().iconTheme.size) - 2), "", [this] { askUnmute(); });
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
