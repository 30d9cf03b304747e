/*
 * Shows the pictures, GIFs and videos of a timeline as a masonry grid in a scrolling view, with
 * widgets only for the tiles near the visible part. Each timeline state goes through onState,
 * which derives the media entries and hands their aspect ratios to the grid. The grid computes the
 * positions and asks back, by index, for the widget of a tile that comes near. Tiles, their click
 * handlers and the grid therefore share one numbering, that of entries_, and tiles are dropped
 * when that numbering changes. The first load waits until the timeline is first mapped.
 */
#include "murmel/timeline_view/media_timeline_view.h"

#include <gtkmm/eventbox.h>
#include <gtkmm/overlay.h>

#include <algorithm>
#include <string>

#include "murmel/l10n/localizations.h"
#include "murmel/l10n/s.h"
#include "murmel/preferences/layout_preferences.h"
#include "murmel/tweet/media_delegates.h"
#include "murmel/services/picture_loader.h"
#include "murmel/settings/media_preferences.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/tweet/tweet_notifier.h"
#include "murmel/video_player/media_views.h"
#include "murmel/video_player/tweet_video.h"
#include "murmel/video_player/video_media.h"
#include "ulo/icons/icons.h"
#include "ulo/image/brindle_image.h"
#include "ulo/image/hero.h"
#include "ulo/image/photo_gallery.h"
#include "ulo/sliver/sliver_layout.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/long_press.h"
#include "ulo/widgets/shared_views.h"
#include "ulo/widgets/value_animation.h"
#include "ulo/theme/geometry.h"

namespace murmel::timeline_view {
namespace {

using ulo::px;

// The sensitive cover of a tile; null for a tile without one.
Gtk::Widget* coverOfTile(Gtk::Widget& tile) {
  // Relies on the nesting that MediaTimeline::tile builds: an event box holding an overlay, whose
  // main child is the media and whose extra child is the cover. Change both together, or the casts
  // give null and the cover is no longer found.
  auto* box = dynamic_cast<Gtk::EventBox*>(&tile);
  auto* overlay = box ? dynamic_cast<Gtk::Overlay*>(box->get_child()) : nullptr;
  if (overlay == nullptr) return nullptr;
  for (Gtk::Widget* child : overlay->get_children()) {
    if (child->get_style_context()->has_class("sensitive-cover")) return child;
  }
  return nullptr;
}

// The still picture of a picture tile (not of a covered or playing one).
ulo::BrindleImage* stillOfTile(Gtk::Widget& tile) {
  auto* box = dynamic_cast<Gtk::EventBox*>(&tile);
  auto* overlay = box ? dynamic_cast<Gtk::Overlay*>(box->get_child()) : nullptr;
  if (overlay == nullptr) return nullptr;
  // A cover counts until it is hidden, so a tile whose cover is still fading out has no still yet.
  if (Gtk::Widget* cover = coverOfTile(tile); cover != nullptr && cover->get_visible()) return nullptr;
  // A GIF or video tile has a video view as the overlay's main child, so this cast gives null for
  // it.
  return dynamic_cast<ulo::BrindleImage*>(overlay->get_child());
}

}  // namespace

// Keeps a reference to the view, which must outlive the grid's use of it. Each scroll checks again
// which tiles are near enough to exist.
MediaGrid::MediaGrid(ulo::LazySliverView& view, double gap, TileBuilder build)
    : view_(view), gap_(gap), build_(std::move(build)) {
  get_style_context()->add_class("media-grid");
  scrolled_ = view_.signalScrolled().connect([this](const ulo::ScrollMetrics&) { updateBuilt(); });
}

// Null for an index whose tile is not built at the moment, which is normal for tiles far from the
// visible part; callers must check.
Gtk::Widget* MediaGrid::builtTile(std::size_t index) const {
  const auto it = built_.find(index);
  return it == built_.end() ? nullptr : it->second;
}

MediaGrid::~MediaGrid() {
  // Both handlers capture this grid, so neither may run once it is gone.
  scrolled_.disconnect();
  idle_.disconnect();
}

Gtk::SizeRequestMode MediaGrid::get_request_mode_vfunc() const { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

void MediaGrid::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  // Computed afresh for the width asked about, leaving layout_ alone: GTK may ask about widths
  // that it then does not allocate.
  minimum = natural = px(masonryLayout(ratios_, columns_, width, gap_).height);
}

// `entriesChanged` tells what the ratios cannot: different media may have equal ratios, and their
// old tiles must still go.
void MediaGrid::setTiles(std::vector<double> aspectRatios, int columns, bool entriesChanged) {
  // Built tiles survive only if the old ratios are a prefix of the new ones in the same number of
  // columns. From {1.0, 1.5} to {1.0, 1.5, 0.8} they stay; to {0.8, 1.0, 1.5} they are all
  // destroyed. The size test must come before std::equal, which would otherwise read past the end
  // of a shorter new list.
  const bool grew = !entriesChanged && aspectRatios.size() >= ratios_.size() && columns == columns_ &&
                    std::equal(ratios_.begin(), ratios_.end(), aspectRatios.begin());
  if (!grew) {
    for (auto& [index, widget] : built_) ulo::destroyChild(*this, *widget);
    built_.clear();
  }
  ratios_ = std::move(aspectRatios);
  columns_ = columns;
  // Uses the last allocated width. Until there is one, updateBuilt builds nothing, and the first
  // allocation of another width lays the tiles out again.
  relayout(width_);
  queue_resize();
}

void MediaGrid::relayout(int width) {
  width_ = width;
  layout_ = masonryLayout(ratios_, columns_, width, gap_);
  for (auto& [index, widget] : built_) {
    // In range because setTiles empties built_ unless the list kept its old start, so a built
    // index has a place in the new layout.
    const MasonryTile& t = layout_.tiles.at(index);
    widget->set_size_request(px(t.width), px(t.height));
    move(*widget, px(t.x), px(t.y));
  }
  // Tiles are created and destroyed from an idle rather than here, since this also runs inside a
  // size allocation. Several layouts before the idle runs share one pass; returning false ends the
  // connection, so the next layout can queue another.
  if (!idle_.connected()) {
    idle_ = Glib::signal_idle().connect([this] {
      updateBuilt();
      return false;
    });
  }
}

void MediaGrid::on_size_allocate(Gtk::Allocation& allocation) {
  // Must come before the base class's allocation, which places the children at the positions that
  // relayout sets.
  if (allocation.get_width() != width_) relayout(allocation.get_width());
  Gtk::Fixed::on_size_allocate(allocation);
}

// Only the tiles within the view's cache window above and below the visible part are built.
void MediaGrid::updateBuilt() {
  // Without a realized widget and a width, neither the positions nor the visible part are known.
  // Nothing is lost by returning: a later scroll or layout comes back here.
  if (!get_realized() || width_ <= 0) return;
  int gridTop = 0, unused = 0;
  if (!translate_coordinates(view_, 0, 0, unused, gridTop)) return;
  const double viewport = view_.metrics().viewport;
  // gridTop is the grid's top edge in the view's coordinates, negative once scrolled past. With
  // gridTop -1000 and a viewport of 800, the visible part of the grid is 1000 to 1800, widened by
  // the cache extent at both ends. A tile at y 900 with height 200 ends at 1100 and so counts as
  // near.
  const double from = -gridTop - ulo::SliverLayout::kCacheExtent;
  const double to = -gridTop + viewport + ulo::SliverLayout::kCacheExtent;
  for (std::size_t i = 0; i < layout_.tiles.size(); ++i) {
    const MasonryTile& t = layout_.tiles[i];
    const bool near = t.y + t.height >= from && t.y <= to;
    auto it = built_.find(i);
    if (near && it == built_.end()) {
      Gtk::Widget* widget = build_(i);
      widget->set_size_request(px(t.width), px(t.height));
      put(*widget, px(t.x), px(t.y));
      widget->show_all();
      built_.emplace(i, widget);
    } else if (!near && it != built_.end()) {
      ulo::destroyChild(*this, *it->second);
      // Erasing is fine here because the loop runs over the layout's indices, not over built_.
      built_.erase(it);
    }
  }
}

MediaTimeline::MediaTimeline(state::ProviderContainer& container, const ulo::ThemeData& theme, TimelineSource source,
                             std::optional<double> scrollToTopOffset, std::vector<Gtk::Widget*> beginSlivers,
                             std::vector<Gtk::Widget*> endSlivers)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      container_(container),
      theme_(std::make_shared<const ulo::ThemeData>(theme)),
      source_(std::move(source)) {
  get_style_context()->add_class("media-timeline");
  const auto& spacing = ulo::UloSpacingThemeExtension::spacing(*theme_);
  // The view's own row builder yields nothing: all the content is added as leading and trailing
  // slivers, in the order begin slivers, grid, end state, end slivers.
  view_ = Gtk::manage(new ulo::LazySliverView([](std::size_t) { return std::unique_ptr<Gtk::Widget>(); }));
  for (Gtk::Widget* sliver : beginSlivers) view_->addLeadingSliver(*sliver);
  grid_ = Gtk::manage(new MediaGrid(*view_, spacing.small, [this](std::size_t i) { return tile(i); }));
  gridSliver_.pack_start(*grid_, Gtk::PACK_SHRINK);
  gridSliver_.set_border_width(static_cast<guint>(px(spacing.base)));
  grid_->show();
  view_->addTrailingSliver(gridSliver_);
  view_->addTrailingSliver(endSliver_);
  endSliver_.show();
  for (Gtk::Widget* sliver : endSlivers) {
    view_->addTrailingSliver(*sliver);
    sliver->show();
  }
  direction_ = std::make_unique<ulo::ScrollDirectionListener>(*view_);
  scrollToTop_ = std::make_unique<ulo::ScrollToTop>(*view_, direction_.get(), px(scrollToTopOffset.value_or(spacing.base)),
                                                    16);
  pack_start(*scrollToTop_, Gtk::PACK_EXPAND_WIDGET);
  scrollToTop_->show();
  view_->show();
  loadMore_ = std::make_unique<ulo::LoadMoreListener>(
      *view_, [this]() { return source_.notifier().loadOlder(); }, false);

  // Read before the first onState, which takes the number of columns from it. loadMore_ must exist
  // by then too, since onState switches it on or off.
  mediaTiled_ = container_.read(layoutPreferencesProvider).mediaTiled;
  onState(source_.state());
  subscription_ = source_.listen([this](const timeline::TimelineState& s) { onState(s); });
  // The setting applies at once to the tiles built; a cover lifted stays away.
  mediaSubscription_ = container_.listen(mediaPreferencesProvider, [this](const MediaPreferences& p) {
    // Only built tiles have a cover to change; a tile built later reads the setting itself in
    // tile().
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      Gtk::Widget* tile = grid_->builtTile(i);
      if (tile == nullptr) continue;
      Gtk::Widget* cover = coverOfTile(*tile);
      if (cover != nullptr) cover->set_visible(p.hidePossiblySensitive && !cover->get_style_context()->has_class("uncovered"));
    }
  });
  // One column or two: the same entries, placed again.
  layoutSubscription_ = container_.listen(layoutPreferencesProvider, [this](const LayoutPreferences& p) {
    // The listener also hears of other layout preferences, which must not rebuild the grid.
    if (p.mediaTiled == mediaTiled_) return;
    mediaTiled_ = p.mediaTiled;
    std::vector<double> ratios;
    for (const auto& e : entries_) ratios.push_back(e.media.aspectRatioDouble());
    grid_->setTiles(std::move(ratios), mediaGridColumns(mediaTiled_), true);
  });
}

// The pending idle captures this timeline.
MediaTimeline::~MediaTimeline() { firstFrame_.disconnect(); }

void MediaTimeline::on_map() {
  Gtk::Box::on_map();
  // Mapping happens again whenever a hidden timeline is shown; only the first time starts the
  // load.
  if (loaded_) return;
  loaded_ = true;
  // A grid built and dropped within one turn of the loop never loads.
  firstFrame_ = Glib::signal_idle().connect([this] {
    tasks_.fireAndForget(source_.notifier().loadInitial());
    return false;
  });
}

void MediaTimeline::onState(const timeline::TimelineState& state) {
  std::vector<timeline::MediaTimelineEntry> next = timeline::mediaTimelineEntries(state.tweets());
  const bool changed = next != entries_;
  if (changed) {
    // Entries added at the end keep the tiles: [a, b] to [a, b, c] has grown. [n, a, b] has not,
    // because the handlers of a's tile hold index 0, which now means n.
    const bool grew = next.size() >= entries_.size() && std::equal(entries_.begin(), entries_.end(), next.begin());
    entries_ = std::move(next);
    std::vector<double> ratios;
    ratios.reserve(entries_.size());
    for (const auto& e : entries_) ratios.push_back(e.media.aspectRatioDouble());
    grid_->setTiles(std::move(ratios), mediaGridColumns(mediaTiled_), !grew);
  }
  const MediaGridContent content = mediaGridContentFor(state, entries_.size());
  loadMore_->setListen(content.loadMore);
  gridSliver_.set_visible(content.showTiles);
  // With the same end state the widget below the grid is kept, so a running loading indicator is
  // not replaced at each state. contentShown_ lets the very first state through, whatever its end.
  if (contentShown_ && content.end == content_.end) {
    content_ = content;
    return;
  }
  content_ = content;
  contentShown_ = true;
  showEnd(content.end);
}

// Replaces what stands below the grid. The message and the first loading indicator fill the
// remaining height, while the indicator under existing tiles takes only its own; with nothing to
// show, the fill is off as well.
void MediaTimeline::showEnd(MediaGridEnd end) {
  ulo::destroyChildren(endSliver_);
  Gtk::Widget* shown = nullptr;
  bool fill = true;
  switch (end) {
    case MediaGridEnd::none:
      break;
    case MediaGridEnd::noMedia:
      shown = Gtk::manage(new ulo::InfoMessage(*theme_, "", kNoMedia));
      break;
    case MediaGridEnd::fillLoading:
      shown = ulo::loadingIndicator(*theme_);
      break;
    case MediaGridEnd::loadingBelow:
      shown = ulo::loadingIndicator(*theme_);
      fill = false;
      break;
  }
  if (shown != nullptr) {
    endSliver_.pack_start(*shown, Gtk::PACK_EXPAND_WIDGET);
    shown->show_all();
  }
  view_->setTrailingFill(endSliver_, fill && shown != nullptr);
}

MediaActionDelegates MediaTimeline::delegatesFor(state::ProviderContainer& container,
                                                 const timeline::MediaTimelineEntry& entry) {
  // Prefers the live tweet, so that the actions start from its current state, and falls back to
  // the entry's copy while there is none.
  const std::optional<data::LegacyTweetData>& live = container.read(tweet::tweetProvider(entry.tweet.originalId));
  const data::LegacyTweetData& shown = live ? *live : entry.tweet;
  // The gallery's counts in the interface language, as a card's.
  return tweet::mediaDelegates(container, l10n::globalLocalizations().defaultLocale(), shown,
                               tweet::defaultTweetDelegates(shown), entry.media);
}

// The handlers made here keep the index and look the entry up when clicked. This holds because
// onState drops the built tiles unless the old entries remain at the same indices.
Gtk::Widget* MediaTimeline::tile(std::size_t index) {
  const timeline::MediaTimelineEntry& entry = entries_.at(index);
  // After the first frame the tile's tweet gets its live copy, which the gallery's buttons act on.
  Glib::signal_idle().connect_once([alive = lifetime_.weak(), container = &container_, tweet = entry.tweet] {
    // The tweet is captured by value, as entries_ may have been replaced by the time this runs.
    // The weak lifetime keeps the idle from touching the container after the timeline is gone.
    if (!alive.expired()) container->read(tweet::tweetProvider(tweet.originalId).notifier()).initialize(tweet);
  });
  const double radius = ulo::UloShapeThemeExtension::shape(*theme_).radius();
  auto& loader = *container_.read(pictureLoaderProvider);
  const data::MediaData& media = entry.media;
  const auto picture = [&loader, radius, name = S::current().picture()](const std::string& url) {
    ulo::BrindleImageOptions options;
    options.imageUrl = url;
    options.radius = radius;
    auto* image = Gtk::manage(new ulo::BrindleImage(loader, options));
    ulo::nameForScreenReader(*image, name);
    return image;
  };
  auto* overlay = Gtk::manage(new Gtk::Overlay());
  const data::VideoMediaData* video = media.video();
  if (video == nullptr) {
    overlay->add(*picture(media.image()->medium()));
  } else {
    // GIFs and videos play in the tile, as in a card.
    TweetVideoView::Options options;
    options.kind = media.type() == data::MediaType::gif ? TweetVideoView::Kind::gif : TweetVideoView::Kind::video;
    options.compact = true;
    options.onLongPress = [this, index] { openSheet(index); };
    if (options.kind == TweetVideoView::Kind::gif) {
      options.onOpenGallery = [this, index] { openGallery(index); };
    } else {
      options.onOpenGallery = [this, index, media = videoMediaFrom(*video)] {
        OverlayHost* host = overlayHostOf(*this);
        if (host != nullptr) openVideoGallery(*host, container_, media, delegatesFor(container_, entries_.at(index)));
      };
    }
    options.makeStill = [picture, url = video->thumbnail.medium()]() -> Gtk::Widget* { return picture(url); };
    auto* view = Gtk::manage(new TweetVideoView(container_, videoMediaFrom(*video), std::move(options)));
    // The tile's shape, which the grid laid out, rather than the stream's: the tile is filled.
    view->set(0.5F, 0.5F, static_cast<float>(media.aspectRatioDouble()), false);
    overlay->add(*view);
  }
  if (entry.tweet.possiblySensitive) {
    // Sensitive media stay covered, while the setting asks for it, until a click lifts the cover.
    auto* cover = Gtk::manage(new Gtk::EventBox());
    cover->get_style_context()->add_class("sensitive-cover");
    Gtk::Widget* icon = ulo::makeIcon(ulo::UloIcon::hidden, 48);
    icon->set_halign(Gtk::ALIGN_CENTER);
    icon->set_valign(Gtk::ALIGN_CENTER);
    cover->add(*icon);
    icon->show();
    // updateBuilt calls show_all on each new tile, which would show the cover even with the
    // setting off. Since show_all now skips the cover and its contents, the icon is shown by hand.
    cover->set_no_show_all(true);
    cover->set_visible(container_.read(mediaPreferencesProvider).hidePossiblySensitive);
    // Lifted, it fades out over the theme's short time and is gone.
    auto fade = std::make_shared<ulo::ValueAnimation>(*cover);
    const auto duration =
        std::chrono::duration_cast<std::chrono::milliseconds>(ulo::UloAnimationThemeExtension::animation(*theme_).short_);
    cover->signal_button_release_event().connect([cover, fade, duration](GdkEventButton* e) {
      // Other buttons pass on to the tile. The left button's release is consumed, so the click
      // that lifts the cover does not also open the gallery.
      if (e->button != 1) return false;
      if (cover->get_style_context()->has_class("uncovered")) return true;  // already on its way
      cover->get_style_context()->add_class("uncovered");
      fade->run(1, 0, duration, [cover](double opacity) { cover->set_opacity(opacity); }, [cover] { cover->hide(); },
                ulo::switcherOutgoingCurve);
      return true;
    });
    overlay->add_overlay(*cover);
  }
  auto* tap = Gtk::manage(new Gtk::EventBox());
  tap->add(*overlay);
  // Only picture tiles need handlers on the outer box: a video view was given its gallery and long
  // press callbacks in its options.
  if (video == nullptr) {
    tap->signal_button_press_event().connect([this, index](GdkEventButton* e) {
      if (e->button != 3) return false;
      openSheet(index);
      return true;
    });
    ulo::LongPress* held = &ulo::LongPress::attach(*tap, [this, index](double, double) { openSheet(index); });
    tap->signal_button_release_event().connect([this, index, held](GdkEventButton* e) {
      // The release that ends a long press has already opened the sheet and must not open the
      // gallery too.
      if (e->button != 1 || held->endedHeld()) return false;
      openGallery(index);
      return true;
    });
  }
  return tap;
}

void MediaTimeline::openSheet(std::size_t index) {
  if (OverlayHost* host = overlayHostOf(*this)) showMediaActionsBottomSheet(*host, delegatesFor(container_, entries_.at(index)));
}

void MediaTimeline::openGallery(std::size_t index) {
  OverlayHost* host = overlayHostOf(*this);
  if (host == nullptr) return;
  // The gallery may outlive the grid and its entries: it keeps its own copy.
  auto entries = std::make_shared<const std::vector<timeline::MediaTimelineEntry>>(entries_);
  auto& loader = *container_.read(pictureLoaderProvider);
  state::ProviderContainer* container = &container_;
  // Captures the copied entries and the container but not this timeline, so pages can still be
  // made after the grid is gone.
  const auto page = [entries, &loader, host, container](int i) -> Gtk::Widget* {
    const data::MediaData& media = entries->at(static_cast<std::size_t>(i)).media;
    if (const data::VideoMediaData* video = media.video()) return videoGalleryPage(*host, *container, videoMediaFrom(*video));
    return Gtk::manage(new ulo::ZoomablePicture(loader, media.image()->bestUrl(), true));
  };
  // A picture tile flies into the gallery and back, while it is on screen.
  GalleryHeroSource hero = [alive = lifetime_.weak(), this](int i, Gtk::Widget& layer) -> std::optional<ulo::HeroEnd> {
    // Unlike the other callbacks, this one needs the grid itself, so it first checks that the
    // timeline still exists. Without a built, uncovered picture tile whose picture is there, it
    // returns nothing and there is no tile to fly from or to.
    if (alive.expired()) return std::nullopt;
    Gtk::Widget* tile = grid_->builtTile(static_cast<std::size_t>(i));
    auto* image = tile ? stillOfTile(*tile) : nullptr;
    if (image == nullptr || !image->picture()) return std::nullopt;
    const auto rect = ulo::heroRectOf(*image, layer);
    if (!rect) return std::nullopt;
    const double r = ulo::UloShapeThemeExtension::shape(*theme_).radius();
    return ulo::HeroEnd{image->picture(), *rect, {r, r, r, r}};
  };
  openMediaGallery(*host, container_, page, static_cast<int>(entries->size()), static_cast<int>(index),
                   [entries, container](int i) { return delegatesFor(*container, entries->at(static_cast<std::size_t>(i))); },
                   mediaGridGalleryActions(), std::move(hero));
}

}  // namespace murmel::timeline_view
