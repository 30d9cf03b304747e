#include "murmel/tweet/tweet_card.h"

#include "murmel/l10n/localizations.h"

#include <fmt/format.h>
#include <gdkmm/display.h>
#include <gdkmm/monitor.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <variant>
#include <memory>
#include <numbers>

#include "murmel/startup/app_globals.h"
#include "murmel/media/media_gallery.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/services/formatters.h"
#include "murmel/services/overlay_host.h"
#include "murmel/services/picture_loader.h"
#include "murmel/services/time_ticker.h"
#include "murmel/settings/theme_providers.h"
#include "murmel/tweet/box_layout.h"
#include "card_theme.h"
#include "catalogue_text.h"
#include "murmel/tweet/glyph_button.h"
#include "murmel/tweet/media_delegates.h"
#include "murmel/tweet/tweet_action_menus.h"
#include "murmel/tweet/tweet_actions_sheet.h"
#include "murmel/tweet/tweet_card_rules.h"
#include "murmel/tweet/tweet_image_layout.h"
#include "murmel/widgets/action_button_config.h"
#include "ulo/icons/icons.h"
#include "ulo/image/brindle_image.h"
#include "ulo/image/image_loader.h"
#include "ulo/text/text_label.h"
#include "ulo/text/twitter_text.h"
#include "ulo/theme/theme_extensions.h"
#include "ulo/widgets/activation_keys.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/focus_row.h"
#include "ulo/widgets/focus_stop.h"
#include "ulo/widgets/long_press.h"
#include "ulo/widgets/screen_reader_control.h"
#include "ulo/widgets/value_animation.h"
#include "murmel/video_player/media_views.h"
#include "murmel/video_player/tweet_video.h"
#include "murmel/video_player/video_media.h"

namespace murmel::tweet {
namespace {

using data::LegacyTweetData;
using E = TweetCardElement;
using A = TweetCardActionElement;

std::string css(const ulo::Color& c, double opacity = -1) {
  const double a = opacity >= 0 ? opacity : c.opacity();
  return fmt::format("rgba({},{},{},{:.3f})", c.red(), c.green(), c.blue(), a);
}

struct Spacing {
  double outer, inner;
};


// A one-line text that, given less width than it needs, is drawn smaller as a whole (scaled down to the
// width, centred on its line) instead of being cut.
template <class Base>
class ScaledToFit : public Base {
 public:
  using Base::Base;

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    Base::get_preferred_width_vfunc(minimum, natural);
    minimum = 0;
  }
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override {
    Base::get_preferred_width_for_height_vfunc(height, minimum, natural);
    minimum = 0;
  }
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    int minimum = 0, natural = 0;
    Base::get_preferred_width_vfunc(minimum, natural);
    const int width = this->get_allocated_width();
    if (width <= 0 || natural <= width) return Base::on_draw(cr);
    const double scale = static_cast<double>(width) / natural;
    const Glib::RefPtr<Pango::Layout> layout = this->get_layout();
    int textWidth = 0, textHeight = 0;
    layout->get_pixel_size(textWidth, textHeight);
    cr->save();
    cr->translate(0, (this->get_allocated_height() - textHeight * scale) / 2);
    cr->scale(scale, scale);
    this->get_style_context()->render_layout(cr, (natural - textWidth) / 2.0, 0, layout);
    cr->restore();
    return true;
  }
};

// A one-line label, scaled down to fit.
Gtk::Label* label(const std::string& text, const std::string& style, double opacity = 1) {
  auto* l = Gtk::manage(new ScaledToFit<ulo::TextLabel>(text));
  l->get_style_context()->add_class(style);
  l->set_xalign(0);
  if (opacity < 1) l->set_opacity(opacity);
  l->show();
  return l;
}

// Where a pointer event of `widget`'s (sent to its window or one inside it) lies, in the widget's own
// coordinates; none when the event's window is not within the widget's.
std::optional<std::pair<double, double>> pointIn(Gtk::Widget& widget, GdkEventButton* e) {
  const Glib::RefPtr<Gdk::Window> own = widget.get_window();
  if (!own) return std::nullopt;
  double x = e->x, y = e->y;
  GdkWindow* window = e->window;
  for (; window != nullptr && window != own->gobj(); window = gdk_window_get_parent(window)) {
    int dx = 0, dy = 0;
    gdk_window_get_position(window, &dx, &dy);
    x += dx, y += dy;
  }
  if (window == nullptr) return std::nullopt;
  const Gtk::Allocation a = widget.get_allocation();
  if (!widget.get_has_window()) x -= a.get_x(), y -= a.get_y();
  return std::pair{x, y};
}

// Whether a pointer event of `widget`'s lies within the widget.
bool over(Gtk::Widget& widget, GdkEventButton* e) {
  const auto at = pointIn(widget, e);
  return at && at->first >= 0 && at->second >= 0 && at->first < widget.get_allocated_width() &&
         at->second < widget.get_allocated_height();
}

// `box` takes the left clicks that begin on it: a press there is its own (the card behind never sees it),
// and `onTap` is called when that press is released over the box, as a button does.
void takeClicks(Gtk::EventBox& box, std::function<void()> onTap) {
  enum class Press { none, click, taken };  // taken: a double click's second press, which opens nothing
  auto pressed = std::make_shared<Press>(Press::none);
  box.signal_button_press_event().connect([pressed](GdkEventButton* e) {
    if (e->button != 1) return false;
    *pressed = e->type == GDK_BUTTON_PRESS ? Press::click : Press::taken;
    return true;
  });
  box.signal_button_release_event().connect([&box, pressed, onTap](GdkEventButton* e) {
    if (e->button != 1) return false;
    const Press press = std::exchange(*pressed, Press::none);
    if (press == Press::click && over(box, e)) onTap();
    return press != Press::none;
  });
}

// A row that opens something when clicked; its layout is set once its widgets are made.
LaidOut<Gtk::EventBox>* clickable(std::function<void()> onTap) {
  auto* box = Gtk::manage(new LaidOut<Gtk::EventBox>());
  if (onTap) takeClicks(*box, std::move(onTap));
  return box;
}

// The live copy of `tweet` as it is now, or `tweet` while the live copy holds nothing.
LegacyTweetData currentOf(state::ProviderContainer& container, const LegacyTweetData& tweet) {
  const std::optional<LegacyTweetData>& live = container.read(tweetProvider(tweet.originalId));
  return live ? *live : tweet;
}

// The picture block of a tweet: pictures in their cells (or a video's still with its badge), clipped to
// the theme's radius, with the sensitive cover over it until clicked.
// The height of the work area of the monitor `widget` is on (the primary one before it is shown). The
// screen's height would count the panels and, with monitors stacked, all of them.
double workAreaHeight(const Gtk::Widget& widget) {
  constexpr double kFallback = 1000.0;
  const auto display = Gdk::Display::get_default();
  if (!display) return kFallback;
  Glib::RefPtr<Gdk::Monitor> monitor;
  if (const auto window = const_cast<Gtk::Widget&>(widget).get_window()) monitor = display->get_monitor_at_window(window);
  if (!monitor) monitor = display->get_primary_monitor();
  if (!monitor && display->get_n_monitors() > 0) monitor = display->get_monitor(0);
  if (!monitor) return kFallback;
  Gdk::Rectangle area;
  monitor->get_workarea(area);
  return area.get_height() > 0 ? area.get_height() : kFallback;
}

// The card's theme when it is used (a menu opened, a cover drawn), not when the card was built.
using ThemeRead = std::function<const ulo::ThemeData&()>;

class MediaBlock : public Gtk::Container {
 public:
  // `player`: the video or GIF view that stands in place of its still picture.
  // `actionsFor`: a picture's context menu and drag-out, by its index (none for the still of a video).
  MediaBlock(ulo::ImageLoader& loader, const LegacyTweetData& tweet, ThemeRead theme, bool covered,
             bool cropImage, Gtk::Widget* player,
             const std::function<std::optional<ulo::MediaImageActions>(std::size_t)>& actionsFor)
      : tweet_(tweet), radius_(ulo::UloShapeThemeExtension::shape(theme()).radius()), covered_(covered),
        cropImage_(cropImage), theme_(std::move(theme)) {
    set_has_window(false);
    if (player != nullptr) {
      player->set_parent(*this);
      children_.push_back(player);
      playing_ = true;
      return;
    }
    // One cell per medium, in the tweet's order: pictures, and the still pictures of videos and GIFs.
    const std::size_t count = tweet.media.size();
    if (count == 0 || count > 4) return;
    for (std::size_t i = 0; i < count; ++i) {
      ulo::BrindleImageOptions o;
      const data::MediaData& m = tweet.media[i];
      const data::ImageMediaData& still = m.image() ? *m.image() : m.video()->thumbnail;
      o.imageUrl = still.medium();
      if (m.image() != nullptr) o.actions = actionsFor(i);
      auto* picture = Gtk::manage(new ulo::BrindleImage(loader, o));
      // Its clicks come to it, and what it leaves goes on to the media slot.
      picture->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
      // A video's still is read as the video it starts.
      ulo::nameForScreenReader(*picture, m.type() == data::MediaType::video ? catalogueText(&S::video, "Video")
                                                                            : catalogueText(&S::picture, "Picture"));
      picture->set_parent(*this);
      children_.push_back(picture);
    }
  }
  ~MediaBlock() override {
    for (auto* c : children_) c->unparent();
  }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override { minimum = 48, natural = 400; }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    get_preferred_height_for_width_vfunc(400, minimum, natural);
  }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    double ratio = mediaSlotRatio(tweet_, cropImage_, width, workAreaHeight(*this)).value_or(16.0 / 9.0);
    if (!std::isfinite(ratio) || ratio <= 0.01) ratio = 16.0 / 9.0;
    minimum = natural = width > 0 ? static_cast<int>(std::lround(width / ratio)) : 0;
  }
  void get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const override {
    get_preferred_width_vfunc(minimum, natural);
  }
  void on_size_allocate(Gtk::Allocation& a) override {
    set_allocation(a);
    const auto cells = tweetImageCells(static_cast<int>(children_.size()), a.get_width(), a.get_height());
    for (std::size_t i = 0; i < children_.size() && i < cells.size(); ++i) {
      const CellRect& r = cells[i];
      Gtk::Allocation child(a.get_x() + static_cast<int>(std::lround(r.x)), a.get_y() + static_cast<int>(std::lround(r.y)),
                            static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height)));
      children_[i]->size_allocate(child);
    }
  }
  void forall_vfunc(gboolean, GtkCallback callback, gpointer data) override {
    for (auto* c : std::vector<Gtk::Widget*>(children_)) callback(c->gobj(), data);
  }
  void on_add(Gtk::Widget*) override {}
  void on_remove(Gtk::Widget* w) override {
    // Destroying a child removes it: it must leave for good, or a player view would outlive its widgets.
    if (std::erase(children_, w) > 0) w->unparent();
  }

  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double w = get_allocated_width(), h = get_allocated_height(), r = std::min(radius_, std::min(w, h) / 2);
    cr->save();
    if (r > 0) {
      ulo::roundedRectPath(cr, w, h, r);
    } else {
      cr->rectangle(0, 0, w, h);
    }
    cr->clip();
    Gtk::Container::on_draw(cr);
    // A picture draws itself whole: its focus ring goes over it here.
    for (Gtk::Widget* child : children_) {
      if (!child->has_visible_focus()) continue;
      const Gtk::Allocation a = child->get_allocation(), own = get_allocation();
      child->get_style_context()->render_focus(cr, a.get_x() - own.get_x(), a.get_y() - own.get_y(), a.get_width(),
                                               a.get_height());
    }
    const auto type = tweet_.mediaType();
    if (children_.size() == 1 && type && *type != data::MediaType::image && !playing_) drawBadge(cr, w, h, *type);
    if (children_.size() > 1) drawCellBadges(cr);
    if (coverOpacity_ > 0 && tweet_.possiblySensitive) drawCover(cr, w, h);
    cr->restore();
    return false;
  }
 public:
  // The first click on a sensitive cover lifts it (and is used up by that).
  // The cover fades out over the theme's short time, on an ease-out curve run backwards.
  bool uncover() {
    if (!covered()) return false;
    covered_ = false;
    const auto duration =
        std::chrono::duration_cast<std::chrono::milliseconds>(ulo::UloAnimationThemeExtension::animation(theme_()).short_);
    coverFade_.run(1, 0, duration, [this](double opacity) {
      coverOpacity_ = opacity;
      queue_draw();
    }, {}, ulo::switcherOutgoingCurve);
    return true;
  }
  // How strongly the cover is drawn: 1 while it covers, less while it fades out, 0 once gone.
  [[nodiscard]] double coverOpacity() const { return tweet_.possiblySensitive ? coverOpacity_ : 0; }
  [[nodiscard]] bool covered() const { return covered_ && tweet_.possiblySensitive; }
  // Picture `index` as it stands now, for its flight into the gallery and back: the picture, its box in
  // `layer`'s coordinates, and the block's corner radius on the corners it shares with the block.
  [[nodiscard]] std::optional<ulo::HeroEnd> heroEnd(int index, Gtk::Widget& layer) const {
    if (playing_ || covered() || index < 0 || index >= static_cast<int>(children_.size())) return std::nullopt;
    auto* picture = dynamic_cast<ulo::BrindleImage*>(children_[static_cast<std::size_t>(index)]);
    if (picture == nullptr || !picture->picture()) return std::nullopt;
    const auto rect = ulo::heroRectOf(*picture, layer);
    if (!rect) return std::nullopt;
    const Gtk::Allocation a = picture->get_allocation(), own = get_allocation();
    const bool left = a.get_x() <= own.get_x(), top = a.get_y() <= own.get_y();
    const bool right = a.get_x() + a.get_width() >= own.get_x() + own.get_width();
    const bool bottom = a.get_y() + a.get_height() >= own.get_y() + own.get_height();
    const ulo::BorderRadius radius{top && left ? radius_ : 0, top && right ? radius_ : 0, bottom && left ? radius_ : 0,
                                   bottom && right ? radius_ : 0};
    return ulo::HeroEnd{picture->picture(), *rect, radius};
  }
  // The pictures, one a cell; none while a player stands in their place.
  [[nodiscard]] std::vector<Gtk::Widget*> pictures() const {
    return playing_ ? std::vector<Gtk::Widget*>{} : children_;
  }
  // Expires with the block (the gallery asks for its pictures after the card may have gone).
  [[nodiscard]] std::weak_ptr<void> lifetime() const { return alive_; }

  // The picture under (x, y), -1 for none.
  [[nodiscard]] int pictureAt(double x, double y) const {
    for (std::size_t i = 0; i < children_.size(); ++i) {
      const Gtk::Allocation a = children_[i]->get_allocation(), own = get_allocation();
      const double cx = x - (a.get_x() - own.get_x()), cy = y - (a.get_y() - own.get_y());
      if (cx >= 0 && cy >= 0 && cx < a.get_width() && cy < a.get_height()) return static_cast<int>(i);
    }
    return -1;
  }

 private:
  // A video or GIF among several media: a smaller mark in the middle of its cell (it plays when opened).
  void drawCellBadges(const Cairo::RefPtr<Cairo::Context>& cr) {
    const Gtk::Allocation own = get_allocation();
    for (std::size_t i = 0; i < children_.size() && i < tweet_.media.size(); ++i) {
      const data::MediaType type = tweet_.media[i].type();
      if (type == data::MediaType::image) continue;
      const Gtk::Allocation a = children_[i]->get_allocation();
      drawMark(cr, a.get_x() - own.get_x() + a.get_width() / 2.0, a.get_y() - own.get_y() + a.get_height() / 2.0,
               2.0 / 3.0, type);
    }
  }

  // The play mark (or "GIF") in a dark disc centred on (cx, cy); `scale` 1 is a lone video's.
  void drawMark(const Cairo::RefPtr<Cairo::Context>& cr, double cx, double cy, double scale, data::MediaType type) {
    const double radius = 33 * scale;  // 42 + padding 12, halved
    cr->set_source_rgba(0, 0, 0, 0.45);
    cr->arc(cx, cy, radius, 0, 2 * std::numbers::pi);
    cr->fill();
    cr->set_source_rgb(1, 1, 1);
    if (type == data::MediaType::gif) {
      auto layout = create_pango_layout("GIF");
      Pango::FontDescription font("Sans Bold");
      font.set_size(static_cast<int>(15 * scale * PANGO_SCALE));
      layout->set_font_description(font);
      int tw = 0, th = 0;
      layout->get_pixel_size(tw, th);
      cr->move_to(cx - tw / 2.0, cy - th / 2.0);
      layout->show_in_cairo_context(cr);
    } else {
      cr->move_to(cx - 8 * scale, cy - 13 * scale);
      cr->line_to(cx + 14 * scale, cy);
      cr->line_to(cx - 8 * scale, cy + 13 * scale);
      cr->close_path();
      cr->fill();
    }
  }

  // A lone medium without its player (a video or GIF record without its stream): the mark alone.
  void drawBadge(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h, data::MediaType type) {
    drawMark(cr, w / 2, h / 2, 1, type);
  }
  void drawCover(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h) {
    cr->push_group();
    const ulo::ColorScheme& scheme = theme_().colorScheme;
    cr->set_source_rgba(scheme.primary.red() / 255.0, scheme.primary.green() / 255.0, scheme.primary.blue() / 255.0, 0.96);
    cr->paint();
    const auto icons = Gtk::IconTheme::get_default();
    Glib::RefPtr<Gdk::Pixbuf> icon;
    try {
      Gtk::IconInfo info = icons->lookup_icon("view-conceal-symbolic", 48, Gtk::ICON_LOOKUP_FORCE_SIZE);
      bool symbolic = false;
      if (info) {
        const Gdk::RGBA fg(css(scheme.onPrimary, 1));
        icon = info.load_symbolic(fg, fg, fg, fg, symbolic);
      }
    } catch (...) {
    }
    if (icon) {
      Gdk::Cairo::set_source_pixbuf(cr, icon, w / 2 - 24, h / 2 - 24);
      cr->paint();
    }
    cr->pop_group_to_source();
    cr->paint_with_alpha(coverOpacity_);
  }

  LegacyTweetData tweet_;
  double radius_;
  bool covered_;
  double coverOpacity_ = covered_ ? 1 : 0;
  ulo::ValueAnimation coverFade_{*this};
  bool cropImage_;
  bool playing_ = false;
  ThemeRead theme_;  // the cover takes its colours when drawn
  std::vector<Gtk::Widget*> children_;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

// The handle line: the handle, " · " and the time, absolute when the settings ask, else relative and
// refreshed by the shared ticker while the tweet is younger than an hour.
class TimeLabel : public ScaledToFit<ulo::TextLabel> {
 public:
  TimeLabel(TimeTicker& ticker, std::function<std::chrono::system_clock::time_point()> now, const LegacyTweetData& tweet,
            std::string handle, std::string locale, std::optional<bool> absolute24Hour)
      : created_(tweet.createdAt), now_(std::move(now)), handle_(std::move(handle)), locale_(std::move(locale)) {
    if (absolute24Hour) {
      showTime(absoluteTime(created_, *absolute24Hour, locale_));
      return;
    }
    refresh();
    if (now_() - created_ < std::chrono::hours(1)) tick_ = ticker.subscribe([this] { refresh(); });
  }

 private:
  void refresh() { showTime(relativeTime(created_, now_(), locale_)); }
  void showTime(const std::string& time) {
    if (get_direction() != Gtk::TEXT_DIR_RTL) {
      set_text(handle_ + " · " + time);
      ulo::nameForScreenReader(*this, get_text());
      return;
    }
    // A right-to-left paragraph (the mark), so the handle comes first from the right and the time
    // last on the left; each isolated, so "@ada" still reads left to right and the time in its own
    // script's direction.
    set_text("\u200F\u2066" + handle_ + "\u2069 · \u2068" + time + "\u2069");
    ulo::nameForScreenReader(*this, get_text());  // read without the marks
  }
  std::chrono::system_clock::time_point created_;
  std::function<std::chrono::system_clock::time_point()> now_;
  std::string handle_, locale_;
  std::shared_ptr<void> tick_;
};

// Keeps a part of a built body in step with the live copy, in place.
using LiveUpdate = std::function<void(const LegacyTweetData&)>;

struct BuildContext {
  state::ProviderContainer& container;
  const ulo::ThemeData& theme;  // while the body is built
  ThemeRead readTheme;
  const TweetCardOptions& options;
  const TweetCardSettings& settings;  // with the card's own options applied
  bool* revealed = nullptr;  // the card's sensitive media were uncovered: they stay so through rebuilds
  std::vector<LiveUpdate>* updates = nullptr;  // where the parts that follow the live copy register
  std::map<A, Gtk::Widget*>* buttons = nullptr;  // the card's own action buttons
  bool selectableText = false;  // a quote inside a card that opens nothing: its text is read there too
  CardBoundary boundary;  // the body being built: what its "Share as image" captures
  const LegacyTweetData* previous = nullptr;  // what the body built before showed (none: a first build)
};

// The account the card is shown to: a list made before a switch of accounts builds its new cards for the
// account signed in now.
std::string signedInOf(const BuildContext& c) {
  return c.options.signedInUserId.empty() ? c.container.read(signedInAccountProvider) : c.options.signedInUserId;
}

// How an action button shows the tweet: its count, whether it is on, and what pressing it does.
struct ActionLook {
  std::string count;
  bool active = false;
  std::string name;  // for a screen reader
};

// The translate button's done state: the tweet is translated or translating, or its quote is.
bool translateActive(state::ProviderContainer& ref, const LegacyTweetData& t, const std::string& target) {
  if (t.translation || t.isTranslating) return true;
  if (!t.quote || !t.quote->translatable(target)) return false;
  const std::optional<LegacyTweetData>& quote = ref.read(tweetProvider(t.quote->originalId));
  return quote && (quote->translation || quote->isTranslating);
}

// `target`: the language tweets are translated into.
ActionLook actionLook(A action, const LegacyTweetData& t, const std::string& locale, state::ProviderContainer& ref,
                      const std::string& target) {
  switch (action) {
    case A::showReplies: return {actionCount(t.replyCount, locale), false, catalogueText(&S::replies, "Replies")};
    case A::reply: return {actionCount(t.replyCount, locale), false, catalogueText(&S::reply, "Reply")};
    case A::retweet:
      return {actionCount(t.retweetCount, locale), t.retweeted,
              t.retweeted ? catalogueText(&S::unretweet, "Undo retweet") : catalogueText(&S::retweet, "Retweet")};
    case A::favorite:
      return {actionCount(t.favoriteCount, locale), t.favorited,
              t.favorited ? catalogueText(&S::unlike, "Unlike") : catalogueText(&S::like, "Like")};
    case A::bookmark:
      return {actionCount(t.bookMarkCount, locale), t.bookMarked,
              t.bookMarked ? catalogueText(&S::removeBookmark, "Remove bookmark") : catalogueText(&S::bookmark, "Bookmark")};
    case A::share: return {"", false, catalogueText(&S::share, "Share")};
    case A::translate: return {"", translateActive(ref, t, target), catalogueText(&S::translate, "Translate")};
  }
  return {};
}

// A button of the actions row. It keeps its widgets when the tweet changes (so the keyboard focus stays on
// it), and a press acts on the state it shows. A toggle with an `activeIcon` shows that glyph (filled)
// while on and `icon` (an outline) while off, so its state shows in its shape as well as its colour.
class ActionButton : public GlyphButton {
 public:
  using Tap = std::function<void(bool activeNow)>;

  ActionButton(ulo::UloIcon icon, int iconSize, std::string activeClass, Tap onTap,
               std::optional<ulo::UloIcon> activeIcon = std::nullopt)
      : GlyphButton(ulo::iconName(icon), iconSize), activeClass_(std::move(activeClass)), onTap_(std::move(onTap)),
        offIcon_(icon), activeIcon_(activeIcon) {
    get_style_context()->add_class("tweet-action");
  }
  void setTap(Tap onTap) { onTap_ = std::move(onTap); }
  void show(const ActionLook& look) {
    setCount(look.count);
    setName(look.name);
    active_ = look.active;
    if (!activeClass_.empty()) {
      auto style = get_style_context();
      active_ ? style->add_class(activeClass_) : style->remove_class(activeClass_);
    }
    if (activeIcon_) setIcon(ulo::iconName(active_ ? *activeIcon_ : offIcon_));
  }

 protected:
  void on_clicked() override {
    if (onTap_) onTap_(active_);
  }

 private:
  std::string activeClass_;
  Tap onTap_;
  bool active_ = false;
  ulo::UloIcon offIcon_;
  std::optional<ulo::UloIcon> activeIcon_;
};

// Calls `on` or `off` for a button that is off or on.
ActionButton::Tap toggleTap(ViewRef ref, const std::function<void(ViewRef)>& on, const std::function<void(ViewRef)>& off) {
  return [&ref, on, off](bool active) {
    const auto& call = active ? off : on;
    if (call) call(ref);
  };
}

ActionButton::Tap plainTap(ViewRef ref, const std::function<void(ViewRef)>& f) {
  if (!f) return nullptr;
  return [&ref, f](bool) { f(ref); };
}

// The glyphs of the actions row: 15 with the display's text size step, the retweet and share glyphs 14. A
// count is set in the large label style at four less than 15 and that step, whatever the glyph beside it.
constexpr double kActionIconSize = 15, kSmallActionIconSize = 14;

BoxLayout actionsRow(const BuildContext& c, const LegacyTweetData& t, const TweetDelegates& d,
                     const TweetCardConfig& config, const std::string& target) {
  // Each button takes an equal share of the card's width; the buttons pad themselves.
  BoxLayout row(Gtk::ORIENTATION_HORIZONTAL, 0);
  row.homogeneous(true);
  auto& ref = c.container;
  const double step = c.settings.fontSizeDelta;
  const int iconSize = static_cast<int>(kActionIconSize + step);
  const int smallIconSize = static_cast<int>(kSmallActionIconSize + step);
  const double rowDelta = style(E::actionsRow, config).sizeDelta;
  const int base = static_cast<int>(ulo::UloSpacingThemeExtension::spacing(c.theme).base);
  for (A a : config.actions) {
    ActionButton* b = nullptr;
    switch (a) {
      case A::showReplies:
        // The replies are on the tweet's page.
        b = Gtk::manage(new ActionButton(ulo::UloIcon::comment, iconSize, "", plainTap(ref, d.onShowTweet)));
        break;
      case A::reply:
        b = Gtk::manage(new ActionButton(ulo::UloIcon::reply, iconSize, "", plainTap(ref, d.onComposeReply)));
        break;
      case A::retweet: {
        // Retweet (or undo) and quote are offered in a menu under the button, for the tweet as it is then.
        auto* button = Gtk::manage(new ActionButton(ulo::UloIcon::retweet, smallIconSize, "retweet", nullptr));
        button->setTap([button, &ref, theme = c.readTheme, t, d](bool) {
          showRetweetMenu(*button, ref, theme(), currentOf(ref, t), d);
        });
        b = button;
        break;
      }
      case A::favorite:
        b = Gtk::manage(new ActionButton(ulo::UloIcon::favoriteOutline, iconSize, "favorite",
                                         toggleTap(ref, d.onFavorite, d.onUnfavorite), ulo::UloIcon::favorite));
        break;
      case A::bookmark:
        b = Gtk::manage(new ActionButton(ulo::UloIcon::bookmarkOutline, iconSize, "bookmark-active",
                                         toggleTap(ref, d.onBookMark, d.onUnBookMark), ulo::UloIcon::bookmarkFilled));
        break;
      case A::share: {
        auto* button = Gtk::manage(new ActionButton(ulo::UloIcon::share, smallIconSize, "", nullptr));
        button->setTap([button, &ref, theme = c.readTheme, t, d, boundary = c.boundary](bool) {
          showShareMenu(*button, ref, theme(), currentOf(ref, t), d, boundary);
        });
        b = button;
        break;
      }
      case A::translate:
        if (!t.translatable(target) && !t.quoteTranslatable(target)) break;
        // Active while translating and once translated (its own text or its quote's): pressing it then does nothing.
        b = Gtk::manage(new ActionButton(ulo::UloIcon::translate, iconSize, "translate",
                                         d.onTranslate ? ActionButton::Tap([&ref, f = d.onTranslate](bool active) {
                                           if (!active) f(ref, true);
                                         })
                                                       : nullptr));
        break;
    }
    if (b == nullptr) continue;
    // The count's padding: the row's size step before it and after it, and the base spacing after it too;
    // the two reply buttons take no step.
    const int delta = a == A::showReplies || a == A::reply ? 0 : static_cast<int>(rowDelta);
    b->setCountLook({.styleClass = "label-large", .pixelSize = kActionIconSize + step - 4, .startPadding = delta,
                     .endPadding = delta + base});
    b->show(actionLook(a, t, c.options.locale, ref, target));
    if (c.updates != nullptr) {
      c.updates->push_back([b, a, &ref, locale = c.options.locale, target](const LegacyTweetData& next) {
        b->show(actionLook(a, next, locale, ref, target));
      });
    }
    if (c.buttons != nullptr) (*c.buttons)[a] = b;
    row.add(*b, true);
  }
  return row;
}

Gtk::Widget* cardContent(const BuildContext& c, const LegacyTweetData& t, const TweetDelegates& d, Spacing s,
                         const TweetCardConfig& config);

BoxLayout topRow(const BuildContext& c, const LegacyTweetData& t, const TweetDelegates& d, Spacing s,
                 const TweetCardConfig& config) {
  const double delta = style(E::name, config).sizeDelta;
  // The author's picture grows with the display's text size, as its texts do; the pinned and retweeter
  // signs stand centred over it in a column of the card's picture width.
  const int avatarRadius = static_cast<int>(20 + c.settings.fontSizeDelta + style(E::avatar, config).sizeDelta);
  const int avatarColumn = static_cast<int>((20 + c.settings.fontSizeDelta) * 2);
  auto& ref = c.container;
  BoxLayout column(Gtk::ORIENTATION_VERTICAL, 0);
  const bool more = shouldBuild(E::actionsButton, t, config);
  column.margins(static_cast<int>(s.outer), more ? 0 : static_cast<int>(s.outer), static_cast<int>(s.outer),
                 static_cast<int>(s.inner));
  const bool author = shouldBuild(E::avatar, t, config) && shouldBuild(E::name, t, config) && shouldBuild(E::handle, t, config);
  const int base = static_cast<int>(ulo::UloSpacingThemeExtension::spacing(c.theme).base);
  // The pin and retweet signs are as large as the texts beside them (the theme's sizes carry the display's
  // text size step), with the line's own size step.
  const auto textSize = [](const ulo::TextStyle& style, double fallback) { return style.fontSize.value_or(fallback); };
  if (shouldBuild(E::pinned, t, config)) {
    const double pinDelta = style(E::pinned, config).sizeDelta;
    BoxLayout line(Gtk::ORIENTATION_HORIZONTAL, base);
    auto* icon = Gtk::manage(new Gtk::Image());
    icon->set_from_icon_name("view-pin-symbolic", Gtk::ICON_SIZE_BUTTON);
    icon->set_pixel_size(static_cast<int>(textSize(c.theme.textTheme.bodyMedium, 16) + pinDelta));
    icon->set_size_request(avatarColumn, -1);
    line.add(*icon);
    line.add(*label("pinned", "body-medium", 0.8), true);
    if (shouldBuild(E::retweeter, t, config) || author) line.marginBottom(static_cast<int>(s.inner));
    column.add(std::move(line));
  }
  if (shouldBuild(E::retweeter, t, config)) {
    auto* retweeter = clickable(d.onShowRetweeter ? std::function<void()>([&ref, f = d.onShowRetweeter] { f(ref); }) : nullptr);
    BoxLayout line(Gtk::ORIENTATION_HORIZONTAL, base);
    auto* icon = ulo::makeIcon(ulo::UloIcon::retweet, static_cast<int>(textSize(c.theme.textTheme.bodySmall, 12) +
                                                                       style(E::retweeter, config).sizeDelta));
    icon->set_size_request(avatarColumn, -1);
    icon->set_opacity(0.5);
    line.add(*icon);
    line.add(*label(retweeterLine(*t.retweeter, signedInOf(c)), "body-small", 0.7), true);
    // The gap under the line takes the retweeter's clicks too.
    if (author) line.marginBottom(static_cast<int>(s.inner));
    retweeter->setLayout(std::move(line));
    column.add(*retweeter);
  }
  // A click anywhere on the author's row, beside and between its parts too, opens the profile.
  auto* authorRow = clickable(d.onShowUser ? std::function<void()>([&ref, f = d.onShowUser] { f(ref); }) : nullptr);
  BoxLayout authorLine(Gtk::ORIENTATION_HORIZONTAL, static_cast<int>(s.outer));
  if (shouldBuild(E::avatar, t, config)) {
    const std::string url = t.user->profileImage ? t.user->profileImage->bigger().value_or("") : "";
    auto* avatar = Gtk::manage(new ulo::BrindleCircleAvatar(*c.container.read(pictureLoaderProvider), url, avatarRadius));
    avatar->set_size_request(2 * avatarRadius, 2 * avatarRadius);
    avatar->set_valign(Gtk::ALIGN_CENTER);
    avatar->set_name("tweet-avatar");
    // It draws in a window of its own, below the row's input window: a click on it that its window does not
    // ask for goes to the card's window, past the author's row, and opens the tweet. Asked for here, the
    // click reaches the picture and goes up to the row.
    avatar->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
    ulo::nameForScreenReader(*avatar, t.user->name.empty() ? "@" + t.user->screenName : t.user->name);
    authorLine.add(*avatar);
  }
  BoxLayout names(Gtk::ORIENTATION_VERTICAL, 0);
  names.valign(Gtk::ALIGN_CENTER);
  // The running text's face; a quoted tweet's two points smaller (14 px against the card's 16).
  const std::string nameStyle = delta < 0 ? "body-large" : "body-medium";
  if (shouldBuild(E::name, t, config) && !t.user->name.empty()) {
    Gtk::Label* name = label(t.user->name, nameStyle);
    name->set_halign(Gtk::ALIGN_START);
    if (t.user->isVerified) {
      auto* seal = ulo::makeIcon(ulo::UloIcon::check, static_cast<int>(16 + delta));
      seal->get_style_context()->add_class("tweet-verified");
      names.add(std::move(BoxLayout(Gtk::ORIENTATION_HORIZONTAL, 2).add(*name).add(*seal)));
    } else {
      names.add(*name);
    }
  }
  if (shouldBuild(E::handle, t, config)) {
    auto now = c.container.read(clockProvider);
    std::optional<bool> absolute;
    if (c.settings.absoluteTweetTime) absolute = c.settings.alwaysUse24HourFormat;
    auto* handle = Gtk::manage(new TimeLabel(*c.container.read(timeTickerProvider), now, t, "@" + t.user->screenName,
                                             c.options.locale, absolute));
    handle->get_style_context()->add_class(delta < 0 ? "body-small" : "body-large");
    handle->set_xalign(0);
    handle->set_halign(Gtk::ALIGN_START);
    handle->set_opacity(0.5);
    // The gap under the name stays when the author has no display name: the handle keeps its place.
    if (shouldBuild(E::name, t, config)) handle->set_margin_top(static_cast<int>(s.inner / 2));
    names.add(*handle);
  }
  authorLine.add(std::move(names), true);
  authorRow->setLayout(std::move(authorLine));
  column.add(*authorRow);
  BoxLayout header(Gtk::ORIENTATION_HORIZONTAL, 0);
  header.add(std::move(column), true);
  if (more) {
    // The icon theme's size with the button's size step, padded as the action buttons are, in a box 40 wide.
    auto* button = Gtk::manage(new GlyphButton(
        ulo::iconName(ulo::UloIcon::moreVertical),
        static_cast<int>(c.theme.iconTheme.size + style(E::actionsButton, config).sizeDelta)));
    button->get_style_context()->add_class("tweet-more");
    button->setName(catalogueText(&S::moreActions, "More"));
    button->set_valign(Gtk::ALIGN_START);
    button->set_size_request(40, -1);
    button->signal_clicked().connect([button, &ref, theme = c.readTheme, d, t, user = signedInOf(c), boundary = c.boundary] {
      // The sheet offers what holds now (a like or bookmark may have changed since the card was built).
      if (OverlayHost* host = overlayHostOf(*button)) {
        showTweetActionsBottomSheet(*host, ref, theme(), d, currentOf(ref, t), user, boundary);
      }
    });
    header.add(*button);
  }
  return header;
}

// A like, retweet or open button of the gallery's bar, white over the picture, following the live copy.
class GalleryTweetButton : public Gtk::Button {
 public:
  GalleryTweetButton(state::ProviderContainer& container, const LegacyTweetData& tweet, const TweetDelegates& d,
                     MediaOverlayActions action, const std::string& locale, ThemeRead theme)
      : container_(container), tweet_(tweet), delegates_(d), action_(action), locale_(locale), theme_(std::move(theme)) {
    set_relief(Gtk::RELIEF_NONE);
    set_focus_on_click(false);
    get_style_context()->add_class("media-button");
    row_.pack_start(icon_, Gtk::PACK_SHRINK);
    row_.pack_start(count_, Gtk::PACK_SHRINK);
    add(row_);
    const auto icon = action == MediaOverlayActions::retweet    ? ulo::UloIcon::retweet
                      : action == MediaOverlayActions::favorite ? ulo::UloIcon::favorite
                                                                : ulo::UloIcon::openExternal;
    icon_.set_from_icon_name(std::string(ulo::iconName(icon)), Gtk::ICON_SIZE_LARGE_TOOLBAR);
    icon_.set_pixel_size(20);  // the bar's buttons are two points larger than a card's
    subscription_ = container_.listen(tweetProvider(tweet.originalId),
                                      [this](const std::optional<LegacyTweetData>& live) { show(live.value_or(tweet_)); }, true);
    show_all();
  }

 protected:
  void on_clicked() override {
    auto& live = container_.read(tweetProvider(tweet_.originalId).notifier());
    const LegacyTweetData& t = live.state() ? *live.state() : tweet_;
    const auto call = [this](const std::function<void(ViewRef)>& f) {
      if (f) f(container_);
    };
    switch (action_) {
      // Retweet (or undo) and quote are offered in the card's menu, for the tweet as it is then.
      case MediaOverlayActions::retweet:
        showRetweetMenu(*this, container_, theme_ ? theme_() : container_.read(brindleThemeProvider).themeData(), t,
                        delegates_);
        break;
      case MediaOverlayActions::favorite: call(t.favorited ? delegates_.onUnfavorite : delegates_.onFavorite); break;
      default: call(delegates_.onShowTweet); break;
    }
  }

 private:
  void show(const LegacyTweetData& t) {
    if (action_ == MediaOverlayActions::retweet || action_ == MediaOverlayActions::favorite) {
      const bool retweet = action_ == MediaOverlayActions::retweet;
      const ActionLook look = actionLook(retweet ? A::retweet : A::favorite, t, locale_, container_, "");
      // The theme's retweet and like colours, as on the card (the window's theme sheet).
      const char* activeClass = retweet ? "retweet" : "favorite";
      if (!retweet) icon_.set_from_icon_name(std::string(ulo::iconName(look.active ? ulo::UloIcon::favorite : ulo::UloIcon::favoriteOutline)),
                                             Gtk::ICON_SIZE_LARGE_TOOLBAR);
      count_.set_text(look.count);
      ulo::nameControl(*this, look.name);  // what it does, not its count
      look.active ? get_style_context()->add_class(activeClass) : get_style_context()->remove_class(activeClass);
    } else {
      ulo::nameControl(*this, catalogueText(&S::showTweet, "Show tweet"));
    }
    count_.set_visible(!count_.get_text().empty());
  }

  state::ProviderContainer& container_;
  LegacyTweetData tweet_;
  TweetDelegates delegates_;
  MediaOverlayActions action_;
  std::string locale_;
  ThemeRead theme_;  // none: the program's theme of the moment
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Image icon_;
  Gtk::Label count_;
  state::Subscription subscription_;
};

}  // namespace

MediaActionDelegates mediaDelegates(state::ProviderContainer& ref, const std::string& locale, const LegacyTweetData& t,
                                    const TweetDelegates& d, const data::MediaData& m, ThemeRead theme) {
  MediaActionDelegates out;
  const auto bind = [&ref, m](const std::function<void(ViewRef, const data::MediaData&)>& f) -> std::function<void()> {
    if (!f) return nullptr;
    return [&ref, f, m] { f(ref, m); };
  };
  out.onOpenMediaExternally = bind(d.onOpenMediaExternally);
  out.onDownloadMedia = bind(d.onDownloadMedia);
  out.onShareMedia = bind(d.onShareMedia);
  out.versionCheck = appGlobals().isCheckVersion;
  if (theme) {
    out.theme = theme;
  } else {
    out.theme = [&ref]() -> const ulo::ThemeData& { return ref.read(brindleThemeProvider).themeData(); };
  }
  out.tweetButton = [&ref, t, d, locale, theme](MediaOverlayActions a) -> Gtk::Widget* {
    if (a == MediaOverlayActions::show && !d.onShowTweet) return nullptr;
    return Gtk::manage(new GalleryTweetButton(ref, t, d, a, locale, theme));
  };
  return out;
}

namespace {

// The media slot: the pictures (a click opens the gallery on that picture), or the video or GIF playing
// in place; a long press opens the media actions sheet for the item under it. A right click on a picture
// opens its own context menu (copy, open, download, share), which a still of a video does not have: there
// a right click stands for the long press.
Gtk::Widget* mediaSlot(const BuildContext& c, const LegacyTweetData& t, const TweetDelegates& d) {
  auto& ref = c.container;
  const auto type = t.mediaType();
  Gtk::Widget* player = nullptr;
  auto* events = Gtk::manage(new Gtk::EventBox());
  if (type && *type != data::MediaType::image && t.media.size() == 1 && t.media.front().video()) {
    const VideoMedia media = videoMediaFrom(*t.media.front().video());
    TweetVideoView::Options o;
    o.kind = *type == data::MediaType::gif ? TweetVideoView::Kind::gif : TweetVideoView::Kind::video;
    const MediaActionDelegates md = mediaDelegates(ref, c.options.locale, t, d, t.media.front(), c.readTheme);
    o.onOpenGallery = [events, &ref, media, md] {
      if (OverlayHost* host = overlayHostOf(*events)) openVideoGallery(*host, ref, media, md);
    };
    o.onLongPress = [events, md] {
      if (OverlayHost* host = overlayHostOf(*events)) showMediaActionsBottomSheet(*host, md);
    };
    o.onFullscreen = [events, &ref, media] {
      if (OverlayHost* host = overlayHostOf(*events)) openFullscreenVideo(*host, ref, media);
    };
    // The still comes through the cards' picture cache, like every other picture of the card.
    o.makeStill = [&ref, url = t.media.front().video()->thumbnail.medium(), gif = o.kind == TweetVideoView::Kind::gif]()
        -> Gtk::Widget* {
      ulo::BrindleImageOptions still;
      still.imageUrl = url;
      auto* picture = Gtk::manage(new ulo::BrindleImage(*ref.read(pictureLoaderProvider), still));
      // Read as the video it starts (the still's button takes this name).
      ulo::nameForScreenReader(*picture, gif ? catalogueText(&S::picture, "Picture") : catalogueText(&S::video, "Video"));
      return picture;
    };
    player = Gtk::manage(new TweetVideoView(ref, media, std::move(o)));
  }
  const bool revealed = c.revealed != nullptr && *c.revealed;
  const auto actionsFor = [&ref, locale = c.options.locale, t, d, theme = c.readTheme](std::size_t i) {
    return std::optional(mediaImageActions(ref, mediaDelegates(ref, locale, t, d, t.media[i], theme)));
  };
  auto* block = Gtk::manage(new MediaBlock(*ref.read(pictureLoaderProvider), t, c.readTheme,
                                           c.settings.hidePossiblySensitive && !revealed, c.settings.cropImage, player,
                                           actionsFor));
  events->set_visible_window(false);
  events->set_name("tweet-media");
  // A cover takes every click; uncovered, the pictures and a playing view get theirs first (a picture's
  // menu, its drag), and what they leave comes here.
  events->set_above_child(block->covered());
  events->add(*block);
  const auto openAt = [&ref, locale = c.options.locale, events, block, t, d, theme = c.readTheme](int i, bool sheet) {
    OverlayHost* host = overlayHostOf(*events);
    if (host == nullptr || i < 0 || i >= static_cast<int>(t.media.size())) return;
    const auto delegatesFor = [&ref, locale, t, d, theme](int index) {
      return mediaDelegates(ref, locale, t, d, t.media[static_cast<std::size_t>(index)], theme);
    };
    if (sheet) {
      showMediaActionsBottomSheet(*host, delegatesFor(i));
      return;
    }
    const data::MediaData& tapped = t.media[static_cast<std::size_t>(i)];
    if (const data::VideoMediaData* video = tapped.video()) {  // a video or GIF among pictures plays on its own
      openVideoGallery(*host, ref, videoMediaFrom(*video), delegatesFor(i));
      return;
    }
    // The gallery pages through the pictures; `pictures` maps its pages to the tweet's media.
    std::vector<int> pictures;
    std::vector<std::string> urls;
    for (std::size_t m = 0; m < t.media.size(); ++m) {
      if (t.media[m].image() == nullptr) continue;
      pictures.push_back(static_cast<int>(m));
      urls.push_back(t.media[m].bestUrl());
    }
    const int page = static_cast<int>(std::find(pictures.begin(), pictures.end(), i) - pictures.begin());
    // The tapped picture flies into the gallery, and the one shown at the end back into the card.
    GalleryHeroSource hero = [block, pictures, alive = block->lifetime()](int index, Gtk::Widget& layer) -> std::optional<ulo::HeroEnd> {
      if (alive.expired() || index < 0 || index >= static_cast<int>(pictures.size())) return std::nullopt;
      return block->heroEnd(pictures[static_cast<std::size_t>(index)], layer);
    };
    const auto pageDelegates = [delegatesFor, pictures](int index) {
      return delegatesFor(pictures.at(static_cast<std::size_t>(index)));
    };
    openPhotoGallery(*host, ref, *ref.read(pictureLoaderProvider), std::move(urls), page, pageDelegates,
                     std::move(hero));
  };
  // Each picture is a stop of the keyboard's focus, and a picture with an action to a screen reader; Enter
  // and its action open it as a click does.
  const std::vector<Gtk::Widget*> pictures = block->pictures();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const auto open = [block, openAt, i, revealedFlag = c.revealed] {
      if (block->uncover()) {
        if (revealedFlag != nullptr) *revealedFlag = true;
        return;
      }
      openAt(static_cast<int>(i), false);
    };
    ulo::makeFocusStop(*pictures[i], open);
    ulo::readAsControl(*pictures[i], "", {ATK_ROLE_IMAGE, open});
  }
  // Every click on the media is theirs, never the tweet's behind them.
  auto pressed = std::make_shared<bool>(false);
  ulo::LongPress& held = ulo::LongPress::attach(*events, [block, player, openAt, pressed](double x, double y) {
    if (block->covered()) return;
    *pressed = false;  // the release that ends it opens nothing
    openAt(player != nullptr ? 0 : block->pictureAt(x, y), true);
  });
  // A picture dragged out is not held: the drag ends the long press.
  for (Gtk::Widget* picture : block->pictures()) {
    picture->signal_drag_begin().connect([held = &held](const Glib::RefPtr<Gdk::DragContext>&) { held->cancel(); });
  }
  events->signal_button_press_event().connect([events, block, player, openAt, pressed](GdkEventButton* e) {
    if (e->button == 1) *pressed = e->type == GDK_BUTTON_PRESS;
    if (e->button == 3 && !block->covered()) {
      const auto at = pointIn(*events, e).value_or(std::pair{e->x, e->y});
      openAt(player != nullptr ? 0 : block->pictureAt(at.first, at.second), true);
    }
    return true;
  });
  events->signal_button_release_event().connect([events, block, player, openAt, pressed, revealedFlag = c.revealed](GdkEventButton* e) {
    if (e->button != 1 || !std::exchange(*pressed, false) || !over(*events, e)) return true;
    if (block->uncover()) {
      if (revealedFlag != nullptr) *revealedFlag = true;
      events->set_above_child(false);
      return true;
    }
    const auto at = pointIn(*events, e).value_or(std::pair{e->x, e->y});
    if (player == nullptr) openAt(block->pictureAt(at.first, at.second), false);
    return true;
  });
  return events;
}

// With "Select to copy tweet text" on, a list card's text is selected by a drag, and a click that selects
// nothing opens the tweet as a click beside the text does (the text takes its presses for the selection).
void selectableInList(const BuildContext& c, ulo::TwitterTextOptions& o) {
  if (!c.options.isFromList || !c.settings.listCopyMode) return;
  o.selectable = true;
  o.onTap = o.onShowTweet;
}

bool translationShown(const LegacyTweetData& t) { return t.translation && t.translation->isTranslated(); }

// The translated text of `t`, padded by the outer spacing at the sides and the inner one above.
Gtk::Widget* translatedText(const BuildContext& c, const LegacyTweetData& t, const TweetDelegates& d, Spacing s) {
  auto& ref = c.container;
  ulo::TwitterTextOptions o;
  o.text = t.translation->text;
  o.entities = textEntities(t.entities);
  setDefaultTextHandlers(o, ref, c.theme);
  o.selectable = !d.onShowTweet || c.selectableText;
  if (!o.selectable) {
    o.onShowTweet = [&ref, f = d.onShowTweet] { f(ref); };
    selectableInList(c, o);
  }
  auto* view = Gtk::manage(new ulo::TranslatedText(o, t.translation->languageCode.value_or(""), static_cast<int>(s.inner)));
  view->set_margin_start(static_cast<int>(s.outer));
  view->set_margin_end(static_cast<int>(s.outer));
  view->set_margin_top(static_cast<int>(s.inner));
  return view;
}

// The translation over a box as high as the gap under it; without one, that box alone. A change between the
// two (a translation come in, or gone) fades the text and glides the height over the theme's short duration.
class TranslationPart : public Gtk::Box {
 public:
  // `text`: the translation shown now, or the one shown before while it goes; null when there is none.
  TranslationPart(Gtk::Widget* text, bool shown, bool changed, int gap, std::chrono::milliseconds duration)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
    set_name("tweet-translation");
    if (text != nullptr) {
      reveal_.add(*text);
      // A revealer's slide eases out cubically; it also keeps the text inside the height it has reached.
      reveal_.set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_DOWN);
      reveal_.set_transition_duration(static_cast<guint>(duration.count()));
      const bool glide = changed && ulo::animationsEnabled() && duration.count() > 0;
      reveal_.set_reveal_child(glide ? !shown : shown);  // not shown yet: at once
      if (glide) {
        text->set_opacity(shown ? 0 : 1);
        fade_.setWidget(text);  // steps once the card is shown
        fade_.run(shown ? 0 : 1, shown ? 1 : 0, duration, [text](double v) { text->set_opacity(v); });
        start_ = reveal_.signal_map().connect([this, shown] {
          start_.disconnect();
          reveal_.set_reveal_child(shown);
        });
      }
      pack_start(reveal_, Gtk::PACK_SHRINK);
    }
    // No gap, no box: GTK gives even an empty one a pixel.
    if (gap > 0) {
      below_.set_size_request(-1, gap);
      pack_start(below_, Gtk::PACK_SHRINK);
    }
  }
  ~TranslationPart() override { start_.disconnect(); }

 private:
  Gtk::Revealer reveal_;
  Gtk::Box below_;
  ulo::ValueAnimation fade_;
  sigc::connection start_;
};

Gtk::Widget* translationPart(const BuildContext& c, const LegacyTweetData& t, const TweetDelegates& d, Spacing s,
                             int gap) {
  const bool shown = translationShown(t);
  const bool changed = c.previous != nullptr && translationShown(*c.previous) != shown;
  Gtk::Widget* text = nullptr;
  if (shown) {
    text = translatedText(c, t, d, s);
  } else if (changed) {
    text = translatedText(c, *c.previous, d, s);  // fades out
  }
  const auto duration = std::chrono::duration_cast<std::chrono::milliseconds>(
      ulo::UloAnimationThemeExtension::animation(c.theme).short_);
  return Gtk::manage(new TranslationPart(text, shown, changed, gap, duration));
}

Gtk::Widget* part(const BuildContext& c, E element, const LegacyTweetData& t, const TweetDelegates& d, Spacing s,
                  const TweetCardConfig& config) {
  auto& ref = c.container;
  const double delta = style(element, config).sizeDelta;
  switch (element) {
    case E::topRow: return nullptr;  // a layout of the body's, built by the caller
    case E::text: {
      ulo::TwitterTextOptions o;
      o.text = t.visibleText;
      o.entities = textEntities(t.entities);
      // The shown text has each link in its display form already (visibleTextOf): that is what marks it
      // as a link where its short form no longer stands.
      for (auto& e : o.entities) {
        if (e.kind == ulo::TextEntityKind::url && !e.displayUrl.empty() && t.visibleText.find(e.text) == std::string::npos) {
          e.text = e.displayUrl;
        }
      }
      o.maxLines = c.options.isFromList ? c.settings.listMaxLine : 0;
      setDefaultTextHandlers(o, ref, c.theme);
      // A card that opens nothing (the detail page's tweet) lets its text, and its quote's, be selected
      // and copied; a click there selects instead of opening the quote.
      o.selectable = !d.onShowTweet || c.selectableText;
      if (!o.selectable) {
        o.onShowTweet = [&ref, f = d.onShowTweet] { f(ref); };
        selectableInList(c, o);
      }
      auto* text = Gtk::manage(new ulo::TwitterText(o));
      text->label().get_style_context()->add_class(delta < 0 ? "body-large" : "body-medium");
      // The text places itself at its own start edge (the right one here, in either interface
      // direction); an alignment given here would be mirrored by the label's direction.
      if (t.isRtlLanguage()) text->label().set_direction(Gtk::TEXT_DIR_RTL);
      return text;
    }
    case E::media: return mediaSlot(c, t, d);
    case E::quote: {
      const LegacyTweetData shownQuote = currentOf(c.container, *t.quote);
      TweetDelegates qd = defaultTweetDelegates(shownQuote);
      auto* frame = Gtk::manage(new Gtk::EventBox());
      frame->get_style_context()->add_class("tweet-quote");
      BuildContext quoted = c;
      quoted.updates = nullptr;  // the quote follows its own live copy, not the card's
      quoted.buttons = nullptr;
      quoted.selectableText = c.selectableText || !d.onShowTweet;
      quoted.previous = nullptr;  // the quote's own copy: what it showed before is not known here
      frame->add(*cardContent(quoted, shownQuote, qd, {s.inner, s.inner / 2}, quotedTweetCardConfig()));
      if (qd.onShowTweet) takeClicks(*frame, [&ref, f = qd.onShowTweet] { f(ref); });
      return frame;
    }
    case E::linkPreview: {
      auto* box = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0));
      return box;
    }
    case E::details: {
      // When it was posted, with the full date: the one place a card says so in full.
      Gtk::Label* details =
          ulo::styledLabel(detailsTime(t.createdAt, c.settings.alwaysUse24HourFormat, c.options.locale), "body-small");
      details->set_opacity(0.5);
      // Its own gaps of the small spacing above and below, within the body's gaps around it.
      const int gap = static_cast<int>(ulo::UloSpacingThemeExtension::spacing(c.theme).small);
      details->set_margin_top(gap);
      details->set_margin_bottom(gap);
      auto* line = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0));
      line->pack_start(*details, Gtk::PACK_SHRINK);
      return line;
    }
    case E::actionsRow: return nullptr;  // built by the caller, which knows the actions
    default: return nullptr;
  }
}

Gtk::Widget* cardContent(const BuildContext& outer, const LegacyTweetData& t, const TweetDelegates& d, Spacing s,
                         const TweetCardConfig& config) {
  // The header and the actions are rows of the body's own layout, with no box of their own: every widget
  // shown is restyled on a change of theme.
  auto* body = Gtk::manage(new LaidOut<Gtk::Container>());
  // "Share as image" of this body's buttons captures this body (a quote's, the quote alone).
  BuildContext c = outer;
  c.boundary = CardBoundary(GTK_WIDGET(body->gobj()));
  BoxLayout rows(Gtk::ORIENTATION_VERTICAL, 0);
  // The language a translation would be in: the one chosen in the settings, else the interface's.
  const std::string target = c.settings.translate.activeTranslateLanguage(l10n::parseLocale(c.options.locale));
  const std::vector<CardSlot> slots = cardSlots(t, config, t.translatable(target), s.outer, s.inner);
  std::variant<std::monostate, Gtk::Widget*, BoxLayout> previous;
  const auto flush = [&rows, &previous] {
    if (auto* w = std::get_if<Gtk::Widget*>(&previous)) rows.add(**w);
    if (auto* layout = std::get_if<BoxLayout>(&previous)) rows.add(std::move(*layout));
    previous = std::monostate{};
  };
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const CardSlot& slot = slots[i];
    // A link preview draws nothing: between two rows it leaves its gaps under the row above instead of
    // an empty box. Last, it stays a box: a thread's line starts under the body's last row.
    if (slot.element == E::linkPreview && previous.index() != 0 && i + 1 < slots.size()) {
      const int gaps = static_cast<int>(slot.gapBefore) + static_cast<int>(slot.gapAfter);
      if (auto* w = std::get_if<Gtk::Widget*>(&previous)) (*w)->set_margin_bottom((*w)->get_margin_bottom() + gaps);
      if (auto* layout = std::get_if<BoxLayout>(&previous)) layout->marginBottom(layout->marginBottom() + gaps);
      continue;
    }
    if (slot.element == E::topRow || slot.element == E::actionsRow) {
      BoxLayout layout = slot.element == E::topRow ? topRow(c, t, d, s, config)
                                                   : actionsRow(c, t, d, config, target);
      if (slot.padded) {
        layout.margins(static_cast<int>(s.outer), static_cast<int>(s.outer), static_cast<int>(slot.gapBefore),
                       static_cast<int>(slot.gapAfter));
      }
      flush();
      previous = std::move(layout);
      continue;
    }
    Gtk::Widget* w =
        slot.element == E::translation
            ? translationPart(c, t, d, s, static_cast<int>(translationBottomGap(slots, i, s.outer, s.inner)))
            : part(c, slot.element, t, d, s, config);
    if (w == nullptr) continue;
    if (slot.padded) {
      w->set_margin_start(static_cast<int>(s.outer));
      w->set_margin_end(static_cast<int>(s.outer));
      w->set_margin_top(static_cast<int>(slot.gapBefore));
      w->set_margin_bottom(static_cast<int>(slot.gapAfter));
    }
    flush();
    previous = w;
  }
  flush();
  body->setLayout(std::move(rows));
  return body;
}

}  // namespace

const ulo::ThemeData& cardTheme(state::ProviderContainer& container, const TweetCardOptions& options) {
  return options.theme != nullptr ? *options.theme : container.read(brindleThemeProvider).themeData();
}

namespace {

// Two records that differ only in what the card updates in place (counts, on/off states) lay out alike.
bool sameLayout(LegacyTweetData a, LegacyTweetData b) {
  for (LegacyTweetData* t : {&a, &b}) {
    t->retweetCount = t->favoriteCount = t->replyCount = t->bookMarkCount = 0;
    t->retweeted = t->favorited = t->bookMarked = t->isTranslating = false;
  }
  return a == b;
}

}  // namespace

TweetCard::TweetCard(state::ProviderContainer& container, LegacyTweetData tweet, TweetCardOptions options)
    : Glib::ObjectBase("MurmelTweetCard"),
      Glib::ExtraClassInit(ulo::controlClassInit, ulo::controlClassData(ulo::AccessibleBase::container)),
      container_(container),
      tweet_(std::move(tweet)),
      options_(std::move(options)) {
  // A new interface language builds the pages again, and with them their cards.
  if (options_.locale.empty()) options_.locale = l10n::globalLocalizations().defaultLocale();
  get_style_context()->add_class("tweet-card");
  set_can_focus(true);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  pressWatch_ = Gtk::GestureMultiPress::create(*this);
  pressWatch_->set_button(0);
  pressWatch_->set_propagation_phase(Gtk::PHASE_CAPTURE);
  pressWatch_->signal_pressed().connect([this](int, double, double) { ownPress_.reset(); });
  subscription_ = container_.listen(tweetProvider(tweet_.originalId),
                                    [this](const std::optional<LegacyTweetData>& live) { onLive(live); });
  // Automatic translation is asked for once, as the card first shows: turning it on later leaves the
  // cards shown as they are.
  settingsSubscription_ = container_.listen(tweetCardSettingsProvider, [this](const TweetCardSettings&) { rebuildSoon(); });
  // The quote shows its own live copy: a like or a translation of it made anywhere shows here too.
  if (tweet_.quote) {
    quoteSubscription_ = container_.listen(tweetProvider(tweet_.quote->originalId),
                                           [this](const std::optional<LegacyTweetData>& live) {
                                             const auto& shownQuote = shownInBody_.quote;
                                             if (body_ == nullptr || !shownQuote || !live) return;
                                             if (shownQuote->originalId == tweet_.quote->originalId && *live != quoteInBody_) {
                                               rebuildSoon();
                                             }
                                           });
  }
  rebuild();
  // After the first frame: the first view to show the tweet hands it to the live copy.
  idle_ = Glib::signal_idle().connect([this] {
    if (!initialised_) {
      initialised_ = true;
      container_.read(tweetProvider(tweet_.originalId).notifier()).initialize(tweet_);
      // The quote shown hands itself to its own live copy as well.
      const LegacyTweetData& now = shown();
      if (now.quote && shouldBuild(E::quote, now, options_.config ? *options_.config : kDefaultTweetCardConfig())) {
        container_.read(tweetProvider(now.quote->originalId).notifier()).initialize(*now.quote);
      }
      translateIfAsked();
    }
    return false;
  });
}

TweetCard::~TweetCard() {
  idle_.disconnect();
  rebuild_.disconnect();
}

const LegacyTweetData& TweetCard::shown() const {
  const std::optional<LegacyTweetData>& live = container_.read(tweetProvider(tweet_.originalId));
  return live ? *live : tweet_;
}

CardBoundary TweetCard::boundary() const {
  return CardBoundary(body_ != nullptr ? body_->gobj() : nullptr);
}

void TweetCard::translateIfAsked() {
  if (!options_.autoTranslate.value_or(container_.read(tweetCardSettingsProvider).autoTranslateTweets)) return;
  // A translation the live copy has or is waiting for is not asked for again.
  const LegacyTweetData& live = shown();
  if (live.translation || live.isTranslating) return;
  // Only a tweet that can be translated into the active target, or whose quote can, is asked for.
  const std::string target = container_.read(tweetCardSettingsProvider)
                                 .translate.activeTranslateLanguage(l10n::parseLocale(options_.locale));
  if (!tweet_.translatable(target) && !tweet_.quoteTranslatable(target)) return;
  defaultTweetDelegates(tweet_).onTranslate(container_, false);
}

void TweetCard::onLive(const std::optional<LegacyTweetData>& live) {
  const LegacyTweetData& next = live ? *live : tweet_;
  if (body_ != nullptr && !rebuild_.connected() && sameLayout(shownInBody_, next)) {
    if (next == shownInBody_) return;
    shownInBody_ = next;
    for (const auto& update : updates_) update(next);
    return;
  }
  rebuildSoon();
}

void TweetCard::rebuildSoon() {
  if (rebuild_.connected()) return;
  // Never at once: the change may come from a press on a button of this very body, still in its handler.
  // Ahead of the next frame's layout, so the old body is not painted again.
  rebuild_ = Glib::signal_idle().connect(
      [this] {
        rebuild();
        return false;
      },
      Glib::PRIORITY_HIGH_IDLE);
}

void TweetCard::rebuild() {
  rebuild_.disconnect();
  const LegacyTweetData t = shown();
  delegates_ = options_.createDelegates ? options_.createDelegates(t) : defaultTweetDelegates(t);
  const TweetCardConfig& base = options_.config ? *options_.config : kDefaultTweetCardConfig();
  TweetCardSettings settings = container_.read(tweetCardSettingsProvider);
  settings.readStoredKeys(container_);
  if (options_.maxLines) settings.listMaxLine = *options_.maxLines;
  if (options_.hidePossiblySensitive) settings.hidePossiblySensitive = *options_.hidePossiblySensitive;
  if (options_.cropImage) settings.cropImage = *options_.cropImage;
  if (options_.listBottomActionButton) settings.listBottomActionButton = *options_.listBottomActionButton;
  TweetCardConfig config = effectiveCardConfig(base, settings.listBottomActionButton);
  const ulo::ThemeData& theme = cardTheme(container_, options_);
  const auto spacing = ulo::UloSpacingThemeExtension::spacing(theme);
  // The keyboard focus on an action button moves to the same action in the new body.
  std::optional<TweetCardActionElement> focused;
  for (const auto& [action, button] : actionButtons_) {
    if (button->has_focus()) focused = action;
  }
  updates_.clear();
  actionButtons_.clear();
  const bool rebuilt = body_ != nullptr;
  if (body_ != nullptr) {
    Gtk::Widget* old = body_;
    remove();
    delete old;  // at once: its relative times stop ticking with it
  }
  BuildContext context{container_, theme, [this]() -> const ulo::ThemeData& { return cardTheme(container_, options_); },
                       options_, settings, &revealed_, &updates_, &actionButtons_};
  if (rebuilt) context.previous = &shownInBody_;
  body_ = cardContent(context, t, delegates_, {spacing.base, spacing.small}, config);
  shownInBody_ = t;
  quoteInBody_ = t.quote ? std::optional(currentOf(container_, *t.quote)) : std::nullopt;
  // What a screen reader says on the card: who wrote it, and what; its click opens the tweet.
  ulo::readAsControl(*this, t.user->name.empty() ? t.visibleText : t.user->name + ": " + t.visibleText,
                     {ATK_ROLE_PUSH_BUTTON, [this] {
                        if (delegates_.onShowTweet) delegates_.onShowTweet(container_);
                      }});
  add(*body_);
  body_->show_all();
  if (focused) {
    if (auto it = actionButtons_.find(*focused); it != actionButtons_.end()) it->second->grab_focus();
  }
}

Gtk::Widget* tweetCardTopRow(state::ProviderContainer& container, const LegacyTweetData& tweet, TweetCardOptions options) {
  static const TweetCardConfig config = [] {
    TweetCardConfig c;
    c.elements = {E::avatar, E::name, E::handle};
    return c;
  }();
  if (options.locale.empty()) options.locale = l10n::globalLocalizations().defaultLocale();
  TweetCardSettings settings = container.read(tweetCardSettingsProvider);
  settings.readStoredKeys(container);
  const ulo::ThemeData& theme = cardTheme(container, options);
  const auto spacing = ulo::UloSpacingThemeExtension::spacing(theme);
  const BuildContext context{container, theme,
                             [&container, options]() -> const ulo::ThemeData& { return cardTheme(container, options); },
                             options, settings};
  return cardContent(context, tweet, TweetDelegates{}, {spacing.base, spacing.small}, config);
}

bool TweetCard::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const bool drawn = ulo::DeferredStyleBox::on_draw(cr);
  // The focus ring of the theme's sheet (an event box draws none of its own), over the content.
  if (has_visible_focus()) get_style_context()->render_focus(cr, 0, 0, get_allocated_width(), get_allocated_height());
  return drawn;
}

bool TweetCard::on_button_press_event(GdkEventButton* event) {
  if (event->button == 1 && event->type == GDK_BUTTON_PRESS) ownPress_.emplace(event->x_root, event->y_root);
  return ulo::DeferredStyleBox::on_button_press_event(event);
}

bool TweetCard::on_button_release_event(GdkEventButton* event) {
  if (event->button != 1) return false;
  const auto press = std::exchange(ownPress_, std::nullopt);
  // A press a control took, or a drag (a scroll, a selection begun beside the text), opens nothing.
  if (!press || !delegates_.onShowTweet) return false;
  if (gtk_drag_check_threshold(GTK_WIDGET(gobj()), static_cast<int>(press->first), static_cast<int>(press->second),
                               static_cast<int>(event->x_root), static_cast<int>(event->y_root))) {
    return false;
  }
  delegates_.onShowTweet(container_);
  return true;
}

bool TweetCard::on_focus(Gtk::DirectionType direction) {
  showContent();
  return ulo::focusRow(*this, direction);
}

bool TweetCard::on_key_press_event(GdkEventKey* event) {
  if (has_focus() && ulo::isActivationKey(event->keyval) && delegates_.onShowTweet) {
    delegates_.onShowTweet(container_);
    return true;
  }
  return ulo::DeferredStyleBox::on_key_press_event(event);
}

void TweetCard::on_size_allocate(Gtk::Allocation& allocation) {
  ulo::DeferredStyleBox::on_size_allocate(allocation);
  // The first height the card is laid out at is kept, for a list that builds it later again to reserve;
  // 300 stands in until the card has a height at all.
  if (measured_) return;
  measured_ = allocation.get_height() > 1;
  appGlobals().frameWidgetHightMapCache[tweet_.id] = measured_ ? allocation.get_height() : 300.0;
}

}  // namespace murmel::tweet
