#pragma once
// MediaTimeline: the pictures, GIFs and videos of a timeline as a masonry grid of one column, or two
// while "mediaTiled" is on, instead of the tweets. A medium that several tweets carry shows once. Tiles
// are built only near the visible part; older pages load at the end. GIFs and videos play in their tiles
// as in cards. A tap on a picture or a GIF opens the media gallery over every medium of the grid, starting
// at the tile, with the actions of the tweet shown; a tap on a playing video opens its own gallery; a
// right click or a long press opens the media actions sheet. A sensitive tile stays covered until clicked. It starts its timeline's first load after its first
// frame (which does nothing when the timeline has left its initial state).

#include <gtkmm/box.h>
#include <gtkmm/fixed.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "murmel/async/lifetime.h"
#include "murmel/media/media_gallery.h"
#include "murmel/state/container.h"
#include "murmel/timeline/media_timeline.h"
#include "murmel/timeline_view/timeline_content.h"
#include "murmel/timeline_view/timeline_view.h"
#include "ulo/sliver/load_more.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/theme/theme_data.h"

namespace murmel::timeline_view {

// The grid itself: places the tiles by masonryLayout and builds those near the viewport of `view`.
class MediaGrid : public Gtk::Fixed {
 public:
  using TileBuilder = std::function<Gtk::Widget*(std::size_t index)>;  // managed

  MediaGrid(ulo::LazySliverView& view, double gap, TileBuilder build);
  ~MediaGrid() override;

  // New entries (their aspect ratios) and columns; tiles already built for unchanged entries stay.
  void setTiles(std::vector<double> aspectRatios, int columns, bool entriesChanged);
  [[nodiscard]] const MasonryLayout& layout() const { return layout_; }
  [[nodiscard]] int columns() const { return columns_; }
  [[nodiscard]] std::size_t builtCount() const { return built_.size(); }
  // Tile `index` when it is built.
  [[nodiscard]] Gtk::Widget* builtTile(std::size_t index) const;

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;

 private:
  void relayout(int width);
  void updateBuilt();

  ulo::LazySliverView& view_;
  double gap_;
  TileBuilder build_;
  std::vector<double> ratios_;
  int columns_ = 2;
  int width_ = 0;
  MasonryLayout layout_;
  std::map<std::size_t, Gtk::Widget*> built_;
  sigc::connection scrolled_;
  sigc::connection idle_;
};

class MediaTimeline : public Gtk::Box {
 public:
  MediaTimeline(state::ProviderContainer& container, const ulo::ThemeData& theme, TimelineSource source,
                std::optional<double> scrollToTopOffset, std::vector<Gtk::Widget*> beginSlivers,
                std::vector<Gtk::Widget*> endSlivers);
  ~MediaTimeline() override;

  [[nodiscard]] const MediaGridContent& content() const { return content_; }
  [[nodiscard]] const std::vector<timeline::MediaTimelineEntry>& entries() const { return entries_; }
  [[nodiscard]] MediaGrid& grid() { return *grid_; }
  [[nodiscard]] ulo::LazySliverView& view() { return *view_; }

 protected:
  void on_map() override;

 private:
  void onState(const timeline::TimelineState& state);
  void showEnd(MediaGridEnd end);
  Gtk::Widget* tile(std::size_t index);
  void openGallery(std::size_t index);
  void openSheet(std::size_t index);
  // What the gallery and the sheet do with entry `index` of `entries`, for its tweet's live copy.
  static MediaActionDelegates delegatesFor(state::ProviderContainer& container,
                                           const timeline::MediaTimelineEntry& entry);

  state::ProviderContainer& container_;
  std::shared_ptr<const ulo::ThemeData> theme_;
  TimelineSource source_;
  MediaGridContent content_;
  bool contentShown_ = false;
  std::vector<timeline::MediaTimelineEntry> entries_;
  bool mediaTiled_ = true;
  ulo::LazySliverView* view_ = nullptr;
  MediaGrid* grid_ = nullptr;
  Gtk::Box gridSliver_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box endSliver_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<ulo::ScrollDirectionListener> direction_;
  std::unique_ptr<ulo::ScrollToTop> scrollToTop_;
  std::unique_ptr<ulo::LoadMoreListener> loadMore_;
  state::Subscription subscription_;
  state::Subscription layoutSubscription_;
  state::Subscription mediaSubscription_;
  bool loaded_ = false;
  sigc::connection firstFrame_;
  async::TaskScope tasks_;
  async::Lifetime lifetime_;
};

}  // namespace murmel::timeline_view
