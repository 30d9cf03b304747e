#include "ulo/widgets/shared_views.h"

#include <gdkmm/frameclock.h>
#include <glibmm/main.h>
#include <gtkmm/container.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/image.h>
#include <gtkmm/spinner.h>
#include <gtkmm/window.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "ulo/icons/icons.h"
#include "ulo/routes/curves.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/layout_rules.h"
#include "ulo/widgets/value_animation.h"
#include "support.h"

namespace ulo {
namespace {

using detail::spacingOf;

Gtk::Box* row(int spacing = 0) {
  auto* box = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, spacing));
  box->show();
  return box;
}

// The field's frame is the row's: a button after the entry sits inside it, at the field's end, and the
// row shows the focus ring while the entry has the focus.
void frameFieldWithSuffix(Gtk::Box& row, Gtk::Entry& entry) {
  row.get_style_context()->add_class("field-with-suffix");
  entry.signal_focus_in_event().connect([&row](GdkEventFocus*) {
    row.get_style_context()->add_class("focus-within");
    return false;
  });
  entry.signal_focus_out_event().connect([&row](GdkEventFocus*) {
    row.get_style_context()->remove_class("focus-within");
    return false;
  });
}

// Keeps the label as wide as its longest line, up to 40 Latin letters: measured in its own font and
// attributes, as GTK counts width_chars in a Latin letter's width, and a Chinese, Japanese or Georgian
// letter is wider ("読み込みエラー" broke inside its word with room to spare).
void keepLongestLineWidth(Gtk::Label& label) {
  PangoLayout* own = label.get_layout()->gobj();
  PangoLayout* whole = pango_layout_copy(own);
  pango_layout_set_width(whole, -1);
  PangoRectangle logical{};
  pango_layout_get_extents(whole, nullptr, &logical);
  g_object_unref(whole);
  PangoContext* context = pango_layout_get_context(own);
  PangoFontMetrics* metrics = pango_context_get_metrics(context, pango_context_get_font_description(context), nullptr);
  // GTK's own character width for width_chars.
  const int letter = std::max(pango_font_metrics_get_approximate_char_width(metrics),
                              pango_font_metrics_get_approximate_digit_width(metrics));
  pango_font_metrics_unref(metrics);
  if (letter <= 0) return;
  // One letter more than the text's width: a line exactly as wide as the count was still broken.
  const int letters = logical.width / letter + 1;
  label.set_width_chars(std::min(letters, 40));
}

Gtk::Label* centred(const std::string& text, const std::string& style) {
  Gtk::Label* label = styledLabel(text, style);
  label->set_xalign(0.5);
  label->set_justify(Gtk::JUSTIFY_CENTER);
  // A wrapping label asks GTK for a narrow, tall shape of its own: a centred message of two lines broke
  // after every other word ("Error loading" / "Query is" / "invalid"). Its longest line is the width it
  // keeps, measured again whenever its font may have changed.
  keepLongestLineWidth(*label);
  label->signal_style_updated().connect([label] { keepLongestLineWidth(*label); });
  return label;
}

// Shows its child cut to a share of its natural width, aligned to the end (a tab's folding label).
class FoldingBin : public Gtk::Bin {
 public:
  FoldingBin() { set_has_window(false); }
  void setShare(double share) {
    share = std::clamp(share, 0.0, 1.0);
    if (share == share_) return;
    share_ = share;
    queue_resize();
  }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_CONSTANT_SIZE; }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    minimum = natural = 0;
    if (const Gtk::Widget* child = get_child(); child && child->get_visible()) {
      int min = 0, nat = 0;
      child->get_preferred_width(min, nat);
      minimum = natural = static_cast<int>(std::lround(nat * share_));
    }
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    minimum = natural = 0;
    if (const Gtk::Widget* child = get_child(); child && child->get_visible()) child->get_preferred_height(minimum, natural);
  }
  void on_size_allocate(Gtk::Allocation& allocation) override {
    set_allocation(allocation);
    set_clip(allocation);
    Gtk::Widget* child = get_child();
    if (!child || !child->get_visible()) return;
    int min = 0, nat = 0;
    child->get_preferred_width(min, nat);
    Gtk::Allocation inner(allocation.get_x() + allocation.get_width() - nat, allocation.get_y(), nat,
                          allocation.get_height());
    child->size_allocate(inner);
  }
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    cr->rectangle(0, 0, get_allocated_width(), get_allocated_height());
    cr->clip();
    return Gtk::Bin::on_draw(cr);
  }

 private:
  double share_ = 1;
};

}  // namespace

Gtk::Widget* loadingIndicator(const ThemeData& theme) {
  auto* spinner = Gtk::manage(new Gtk::Spinner());
  spinner->set_size_request(32, 32);
  spinner->start();
  spinner->set_halign(Gtk::ALIGN_CENTER);
  spinner->set_valign(Gtk::ALIGN_CENTER);
  const int base = px(spacingOf(theme).base);
  spinner->set_margin_top(base);
  spinner->set_margin_bottom(base);
  spinner->show();
  fadeIn(*spinner, theme);
  return spinner;
}

LoadingError::LoadingError(const ThemeData& theme, const std::string& message, std::function<void()> onRetry,
                           std::function<void()> onChangeFilter)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  get_style_context()->add_class("loading-error");
  set_border_width(static_cast<guint>(px(spacingOf(theme).base)));
  set_valign(Gtk::ALIGN_CENTER);
  set_halign(Gtk::ALIGN_CENTER);
  pack_start(*centred(message, "title-large"), Gtk::PACK_SHRINK);
  if (onRetry) {
    pack_start(*verticalSpacer(theme), Gtk::PACK_SHRINK);
    UloButton* retry = UloButton::text(theme, nullptr, "retry", std::move(onRetry));
    retry->set_halign(Gtk::ALIGN_CENTER);
    pack_start(*retry, Gtk::PACK_SHRINK);
  }
  if (onChangeFilter) {
    pack_start(*verticalSpacer(theme), Gtk::PACK_SHRINK);
    UloButton* change = UloButton::text(theme, nullptr, "change filter", std::move(onChangeFilter));
    change->set_halign(Gtk::ALIGN_CENTER);
    pack_start(*change, Gtk::PACK_SHRINK);
  }
  show_all();
  fadeIn(*this, theme);
}

InfoMessage::InfoMessage(const ThemeData& theme, const std::string& primary, const std::string& secondary)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  get_style_context()->add_class("info-message");
  set_border_width(static_cast<guint>(px(spacingOf(theme).base)));
  set_valign(Gtk::ALIGN_CENTER);
  set_halign(Gtk::ALIGN_CENTER);
  if (!primary.empty()) pack_start(*centred(primary, "title-large"), Gtk::PACK_SHRINK);
  if (!primary.empty() && !secondary.empty()) pack_start(*verticalSpacer(theme), Gtk::PACK_SHRINK);
  if (!secondary.empty()) pack_start(*centred(secondary, "title-small"), Gtk::PACK_SHRINK);
  show_all();
  fadeIn(*this, theme);
}

namespace {

// Paints the style sheet's placeholder block over `factor` of its width.
class PlaceholderBlock : public Gtk::DrawingArea {
 public:
  PlaceholderBlock(double width, double height, std::optional<double> factor, bool circle) : factor_(factor) {
    get_style_context()->add_class("placeholder-box");
    if (circle) get_style_context()->add_class("circle");
    set_size_request(factor ? -1 : px(width), px(height));
    set_valign(Gtk::ALIGN_CENTER);
    if (factor) set_hexpand(true);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double w = get_allocated_width() * factor_.value_or(1.0);
    get_style_context()->render_background(cr, 0, 0, w, get_allocated_height());
    return true;
  }

 private:
  std::optional<double> factor_;
};

}  // namespace

Gtk::Widget* placeholderBox(double width, double height, std::optional<double> widthFactor, bool circle) {
  auto* block = Gtk::manage(new PlaceholderBlock(width, height, widthFactor, circle));
  block->show();
  return block;
}

namespace {

// One placeholder card painted by a single widget: the blocks are laid out as rows and columns of boxes
// would lay them, but a loading list of them is a few widgets instead of dozens, which every frame of a
// page's slide-in would otherwise measure and draw.
class PlaceholderCard : public Gtk::DrawingArea {
 public:
  struct Block {
    int x, y, width, height;
    double factor;  // the share of the width painted, from the block's start
    bool circle;
  };

  PlaceholderCard(const ThemeData& theme, PlaceholderKind kind, double fontSizeDelta)
      : kind_(kind), base_(px(spacingOf(theme).base)), small_(px(spacingOf(theme).small)),
        avatarColumn_(px(2 * (20 + fontSizeDelta))) {
    get_style_context()->add_class("placeholder-box");
    static constexpr const char* kKinds[] = {"placeholder-tweet", "placeholder-user", "placeholder-trends",
                                             "placeholder-info-row"};
    get_style_context()->add_class(kKinds[static_cast<int>(kind)]);
    int minimum = 0;
    switch (kind_) {
      case PlaceholderKind::tweet: minimum = kTweetAvatar + base_; break;
      case PlaceholderKind::user: minimum = kTweetAvatar + base_; break;
      case PlaceholderKind::trends: minimum = kSmallAvatar + 2 * base_; break;
      case PlaceholderKind::infoRow: minimum = std::max(avatarColumn_, kSmallAvatar) + base_; break;
    }
    set_size_request(minimum, blocks(minimum).second);
  }

  // The blocks at `width`, and the card's height.
  [[nodiscard]] std::pair<std::vector<Block>, int> blocks(int width) const {
    std::vector<Block> out;
    // A column of bars, 15 high and `small_` apart, from `y`.
    const auto bars = [&](int x, int y, int w, std::initializer_list<double> factors) {
      for (double f : factors) {
        out.push_back({x, y, w, kBar, f, false});
        y += kBar + small_;
      }
    };
    const auto barsHeight = [&](int n) { return n * kBar + (n - 1) * small_; };
    switch (kind_) {
      case PlaceholderKind::tweet: {
        const int head = std::max(kTweetAvatar, barsHeight(2));
        out.push_back({0, (head - kTweetAvatar) / 2, kTweetAvatar, kTweetAvatar, 1, true});
        const int linesX = kTweetAvatar + base_;
        bars(linesX, (head - barsHeight(2)) / 2, width - linesX, {0.75, 0.5});
        const int body = head + base_;
        bars(0, body, width, {0.6, 1, 0.8});
        return {out, body + barsHeight(3)};
      }
      case PlaceholderKind::user: {
        const int height = std::max(kTweetAvatar, barsHeight(3));
        out.push_back({0, 0, kTweetAvatar, kTweetAvatar, 1, true});
        const int linesX = kTweetAvatar + base_;
        bars(linesX, 0, width - linesX, {0.75, 0.3, 1});
        return {out, height};
      }
      case PlaceholderKind::trends: {
        const int height = std::max(kSmallAvatar, barsHeight(2));
        out.push_back({0, (height - kSmallAvatar) / 2, kSmallAvatar, kSmallAvatar, 1, true});
        const int linesX = kSmallAvatar + 2 * base_;
        bars(linesX, (height - barsHeight(2)) / 2, width - linesX, {0.75, 0.3});
        return {out, height};
      }
      case PlaceholderKind::infoRow: {
        const int column = std::max(avatarColumn_, kSmallAvatar);
        const int height = std::max(kSmallAvatar, kBar);
        out.push_back({0, (height - kSmallAvatar) / 2, kSmallAvatar, kSmallAvatar, 1, true});
        const int barX = column + base_;
        bars(barX, (height - kBar) / 2, width - barX, {0.3});
        return {out, height};
      }
    }
    return {out, 0};
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const int width = get_allocated_width();
    const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
    auto style = get_style_context();
    for (const Block& b : blocks(width).first) {
      const int x = rtl ? width - b.x - b.width : b.x;
      if (b.circle) {
        style->context_save();
        style->add_class("circle");
      }
      style->render_background(cr, x, b.y, b.width * b.factor, b.height);
      if (b.circle) style->context_restore();
    }
    return true;
  }

 private:
  static constexpr int kBar = 15;
  static constexpr int kTweetAvatar = 42;
  static constexpr int kSmallAvatar = 28;
  PlaceholderKind kind_;
  int base_;
  int small_;
  int avatarColumn_;
};

}  // namespace

Gtk::Widget* placeholder(const ThemeData& theme, PlaceholderKind kind, double fontSizeDelta) {
  auto* card = Gtk::manage(new PlaceholderCard(theme, kind, fontSizeDelta));
  card->show();
  return card;
}

namespace {

// Paints its children in a gradient sweeping left to right, one sweep every 1500 ms: the card colour at
// 30 % with the secondary colour as the moving highlight. Only the children's own pixels take it.
class ShimmerBox : public Gtk::Box {
 public:
  ShimmerBox(const ThemeData& theme)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), base_(theme.cardTheme.color.withOpacity(0.3)),
        highlight_(theme.colorScheme.secondary) {
    get_style_context()->add_class("loading-shimmer");
    if (animationsEnabled()) {
      add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>& clock) {
        phase_ = shimmerPhase(std::chrono::microseconds(clock->get_frame_time()));
        queue_draw();
        return true;
      });
    }
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    cr->push_group();
    Gtk::Box::on_draw(cr);
    auto shapes = cr->pop_group();
    const double w = get_allocated_width();
    const double shift = (2 * phase_ - 1) * w;  // the band enters at the left and leaves at the right
    auto gradient = Cairo::LinearGradient::create(shift, 0, shift + w, 0);
    const auto stop = [&](double at, Color c) {
      gradient->add_color_stop_rgba(at, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.opacity());
    };
    stop(0.0, base_);
    stop(0.35, base_);
    stop(0.5, highlight_);
    stop(0.65, base_);
    stop(1.0, base_);
    gradient->set_extend(Cairo::EXTEND_PAD);
    cr->set_source(gradient);
    cr->mask(shapes);
    return true;
  }

 private:
  Color base_;
  Color highlight_;
  double phase_ = 0.5;  // without animations the highlight rests in the middle
};

}  // namespace

double shimmerPhase(std::chrono::microseconds time) {
  constexpr std::int64_t kPeriod = 1'500'000;
  return static_cast<double>(((time.count() % kPeriod) + kPeriod) % kPeriod) / kPeriod;
}

Gtk::Widget* loadingShimmer(const ThemeData& theme, PlaceholderKind kind, int count) {
  const int base = px(spacingOf(theme).base);
  auto* list = Gtk::manage(new ShimmerBox(theme));
  list->set_margin_start(2 * base);
  list->set_margin_end(2 * base);
  list->set_margin_top(kind == PlaceholderKind::tweet || kind == PlaceholderKind::trends ? base : 0);
  list->set_margin_bottom(kind == PlaceholderKind::trends ? base : 0);
  // The icon theme is 20 plus the display font-size delta: the info row's avatar column follows it.
  const double fontSizeDelta = theme.iconTheme.size - 20;
  for (int i = 0; i < count; ++i) {
    Gtk::Widget* item = placeholder(theme, kind, fontSizeDelta);
    item->set_margin_bottom(kind == PlaceholderKind::infoRow ? 0 : 2 * base);
    list->pack_start(*item, Gtk::PACK_SHRINK);
  }
  list->show();
  fadeIn(*list, theme);
  return list;
}

Gtk::Widget* tweetListLoadingSliver(const ThemeData& theme) {
  return loadingShimmer(theme, PlaceholderKind::tweet, kTweetListPlaceholders);
}

Gtk::Widget* tweetListInfoMessageLoadingShimmer(const ThemeData& theme) {
  const int small = px(spacingOf(theme).small);
  Gtk::Widget* row = loadingShimmer(theme, PlaceholderKind::infoRow, 1);
  row->set_margin_top(small);
  row->set_margin_bottom(small);
  return row;
}

Gtk::Widget* userListLoadingSliver(const ThemeData& theme) {
  return loadingShimmer(theme, PlaceholderKind::user, kUserListPlaceholders);
}

Gtk::Widget* trendsListLoadingSliver(const ThemeData& theme) {
  return loadingShimmer(theme, PlaceholderKind::trends, kTrendsListPlaceholders);
}

BrindleTab::BrindleTab(const ThemeData& theme, Gtk::Widget* icon, const std::string& text, bool enabled,
                       std::string palette)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL), icon_(icon), palette_(std::move(palette)), colors_(Gtk::CssProvider::create()) {
  get_style_context()->add_class("card");
  get_style_context()->add_class("brindle-tab");
  // Above the theme's rules for cards, labels and icons: the blend is the tab's own.
  get_style_context()->add_provider(colors_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 10);
  icon_->get_style_context()->add_provider(colors_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 10);
  const int base = px(spacingOf(theme).base);
  // The tab padding on all sides of the row; the label sits inside it, so folding it is smooth.
  icon_->set_margin_start(base);
  icon_->set_margin_top(base);
  icon_->set_margin_bottom(base);
  icon_->show();
  pack_start(*icon_, Gtk::PACK_SHRINK);
  if (!text.empty()) {
    label_ = styledLabel(text, "title-large", false);
    label_->get_style_context()->add_provider(colors_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 10);
    label_->set_margin_start(px(spacingOf(theme).small));
    auto* fold = Gtk::manage(new FoldingBin());
    fold->add(*label_);
    fold_ = fold;
    fold_->set_no_show_all(true);  // folded away while not selected, also after show_all()
    pack_start(*fold_, Gtk::PACK_SHRINK);
  }
  auto* endPadding = Gtk::manage(new Gtk::Box());
  endPadding->set_size_request(base, -1);
  endPadding->show();
  pack_start(*endPadding, Gtk::PACK_SHRINK);
  set_opacity(enabled ? 1.0 : 0.5);
  // Unselected, the label is folded away: the name says what the icon stands for.
  if (!text.empty()) nameForScreenReader(*this, text);
  setSelectionValue(0);
  show();
}

double BrindleTab::height(const ThemeData& theme) { return 2 * spacingOf(theme).base + theme.iconTheme.size; }

void BrindleTab::setSelectionValue(double value) {
  value = std::clamp(value, 0.0, 1.0);
  if (value == value_) return;
  value_ = value;
  // The card and the foreground blend from their selected colours to the unselected ones as the value
  // grows (the palette's colours follow the theme, so a theme change recolours the tab too).
  const auto mix = [&](const char* selected, const std::string& unselected) {
    return fmt::format("mix(@{}_{}, {}, {:.3f})", palette_, selected, unselected, value);
  };
  const std::string foreground = mix("selected_foreground", "@" + palette_ + "_foreground");
  colors_->load_from_data(fmt::format(".brindle-tab {{ background-color: {}; color: {}; }} label, image {{ color: {}; }}",
                                      mix("selected_card", "alpha(@" + palette_ + "_card, 0.8)"), foreground,
                                      foreground));
  auto context = get_style_context();
  if (value < 0.5) {
    context->add_class("selected");
  } else {
    context->remove_class("selected");
  }
  if (label_) {
    // The label is cut to (1 − value) of its width and fades out over the first half. Folded away it is
    // not drawn: its opacity waits until it shows, as a new opacity computes the style of a label not yet
    // in a window, which is computed anew once it is (a tab bar of five cost a page a millisecond or more).
    if (value < 1.0) label_->set_opacity(std::max(0.0, 1 - 2 * value));
    static_cast<FoldingBin*>(fold_)->setShare(1 - value);
    fold_->set_visible(value < 1.0);
  }
}

FilterSwitchTile::FilterSwitchTile(const ThemeData& theme, const std::string& text, bool value,
                                   std::function<void(bool)> onChanged, bool enabled)
    : Glib::ObjectBase("FilterSwitchTile"),
      UloSwitchTile(theme, value, text, "", enabled ? std::move(onChanged) : std::function<void(bool)>([](bool) {}),
                    false, nullptr,
                    // Filter options stack tightly: nothing above or below the title.
                    EdgeInsetsDirectional{spacingOf(theme).base, 0, std::max(spacingOf(theme).base - 8, 0.0), 0}) {
  toggle().set_sensitive(enabled);
  get_style_context()->add_class("filter-switch-tile");
  if (titleLabel()) {
    titleLabel()->get_style_context()->add_class("title-medium");
    titleLabel()->set_sensitive(enabled);
  }
}

FilterListEntry::FilterListEntry(const ThemeData& theme, const std::string& labelText,
                                 std::vector<std::string> activeFilters,
                                 std::function<void(const std::string&)> onSubmitted,
                                 std::function<void(std::size_t)> onDeleted)
    : FilterListEntry([kept = std::make_shared<ThemeData>(theme)]() -> const ThemeData& { return *kept; }, labelText,
                      std::move(activeFilters), std::move(onSubmitted), std::move(onDeleted)) {}

FilterListEntry::FilterListEntry(std::function<const ThemeData&()> themeOfMoment, const std::string& labelText,
                                 std::vector<std::string> activeFilters,
                                 std::function<void(const std::string&)> onSubmitted,
                                 std::function<void(std::size_t)> onDeleted)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), onSubmitted_(std::move(onSubmitted)) {
  const ThemeData& theme = themeOfMoment();
  const int base = px(spacingOf(theme).base);
  const int small = px(spacingOf(theme).small);
  set_margin_start(base);
  set_margin_end(base);
  nameForScreenReader(entry_, labelText);
  entry_.signal_activate().connect([this] { submit(); });
  add_ = UloButton::transparent(theme, makeIcon(UloIcon::add, px(theme.iconTheme.size)), "", [this] { submit(); });
  // The button fades in once there is text to add and out again when the field is emptied.
  suffix_ = Gtk::make_managed<UloAnimatedSwitcher>(theme);
  suffix_->keep(*add_);
  suffix_->show();
  entry_.signal_changed().connect([this] { suffix_->setChild(entry_.get_text().empty() ? nullptr : add_); });
  entry_.show();
  field_ = Gtk::make_managed<OutlinedField>(entry_, labelText, "", std::move(themeOfMoment), suffix_);
  field_->label().get_style_context()->add_class("filter-entry-label");
  field_->show();
  pack_start(*field_, Gtk::PACK_SHRINK);
  if (!activeFilters.empty()) {
    pack_start(*smallVerticalSpacer(theme), Gtk::PACK_SHRINK);
    auto* chips = Gtk::manage(new Gtk::FlowBox());
    chips->set_selection_mode(Gtk::SELECTION_NONE);
    chips->set_column_spacing(static_cast<guint>(small));
    chips->set_row_spacing(static_cast<guint>(small));
    chips->set_homogeneous(false);
    chips->set_halign(Gtk::ALIGN_START);
    chips->set_max_children_per_line(32);
    for (std::size_t i = 0; i < activeFilters.size(); ++i) {
      Gtk::Box* chip = row(small / 2);
      chip->get_style_context()->add_class("chip");
      chip->pack_start(*styledLabel(activeFilters[i], "", false), Gtk::PACK_SHRINK);
      auto* remove = UloButton::transparent(theme, makeIcon(UloIcon::close, 14), "",
                                            [onDeleted, i] { onDeleted(i); }, 0.0);
      remove->get_style_context()->add_class("compact");
      chip->pack_start(*remove, Gtk::PACK_SHRINK);
      chip->set_halign(Gtk::ALIGN_START);
      chips->add(*chip);
      fadeIn(*chip, theme);
    }
    chips->show_all();
    pack_start(*chips, Gtk::PACK_SHRINK);
  }
  show();
}

void FilterListEntry::submit() {
  const std::string text = entry_.get_text();
  entry_.set_text("");
  if (onSubmitted_) onSubmitted_(text);
}

ClearableTextField::ClearableTextField(const ThemeData& theme, const std::string& text, const std::string& hint,
                                       const std::string& clearName,
                                       std::function<void(const std::string&)> onChanged,
                                       std::function<void(const std::string&)> onSubmitted,
                                       std::function<void()> onClear)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL), lastText_(text), onClear_(std::move(onClear)) {
  frameFieldWithSuffix(*this, entry_);
  entry_.set_text(text);
  entry_.set_placeholder_text(hint);
  nameForScreenReader(entry_, hint);
  pack_start(entry_, Gtk::PACK_EXPAND_WIDGET);
  clear_ = UloButton::transparent(theme, makeIcon(UloIcon::clear, px(theme.iconTheme.size)), "", [this] { clear(); });
  clear_->set_sensitive(!text.empty());
  clear_->set_valign(Gtk::ALIGN_CENTER);
  nameControl(*clear_, clearName);
  pack_start(*clear_, Gtk::PACK_SHRINK);
  entry_.signal_changed().connect([this, onChanged] {
    const std::string now = entry_.get_text();
    clear_->set_sensitive(!now.empty());
    if (onChanged) onChanged(now);
  });
  entry_.signal_activate().connect([this, onSubmitted] {
    if (onSubmitted) onSubmitted(entry_.get_text());
  });
  show_all();
}

void ClearableTextField::setText(const std::string& text) {
  if (text == lastText_) return;
  lastText_ = text;
  if (entry_.get_text() == text) return;  // typed already: keep the cursor
  entry_.set_text(text);
}

void ClearableTextField::clear() {
  entry_.set_text("");
  if (onClear_) onClear_();
  // Take the focus away from the field.
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) window->unset_focus();
}

// The two remainders of an AnimatedNumber, stacked and clipped to the box: the new one slides in while
// the old one slides out and fades. It steps on its own frame clock, linear in time; the curves shape it.
class NumberRoll : public Gtk::Container {
 public:
  explicit NumberRoll(std::chrono::milliseconds duration) : duration_(duration) {
    set_has_window(false);
    incoming_.set_parent(*this);
    outgoing_.set_parent(*this);
    incoming_.show();
    outgoing_.set_no_show_all(true);  // shown only while a roll runs
  }
  ~NumberRoll() override {
    for (Gtk::Label* face : {&incoming_, &outgoing_}) {
      if (face->get_parent() == this) face->unparent();
    }
  }
  Gtk::Label& incoming() { return incoming_; }
  Gtk::Label& outgoing() { return outgoing_; }
  [[nodiscard]] const Gtk::Label& incoming() const { return incoming_; }
  [[nodiscard]] const Gtk::Label& outgoing() const { return outgoing_; }
  [[nodiscard]] bool running() const { return tick_ != 0; }
  [[nodiscard]] double progress() const { return progress_; }
  void setDecreased(bool decreased) {
    if (decreased == decreased_) return;
    decreased_ = decreased;
    placeFaces();
  }
  // Starts a roll from 0; `onDone` runs when it ends (at once where nothing is shown or animations are off).
  void run(std::function<void()> onDone) {
    onDone_ = std::move(onDone);
    progress_ = 0;
    start_ = -1;
    placeFaces();
    if (!get_mapped() || !animationsEnabled() || duration_.count() <= 0) {
      finish();
      return;
    }
    tick_ = add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>& clock) {
      const gint64 now = clock->get_frame_time();
      if (start_ < 0) start_ = now;
      progress_ = std::min(1.0, static_cast<double>(now - start_) /
                                    static_cast<double>(std::chrono::microseconds(duration_).count()));
      placeFaces();
      if (progress_ < 1.0) return true;
      tick_ = 0;
      finish();
      return false;
    });
  }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_CONSTANT_SIZE; }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    int min = 0, in = 0, out = 0;
    incoming_.get_preferred_width(min, in);
    outgoing_.get_preferred_width(min, out);
    // The width glides from the old text's to the new one's along an ease-out-cubic curve over the roll
    // (the faces stand at their own widths, cut to it).
    minimum = natural =
        progress_ < 1.0 ? static_cast<int>(std::lround(out + (in - out) * transform(Curve::easeOutCubic, progress_)))
                        : in;
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    int min = 0, in = 0, out = 0;
    incoming_.get_preferred_height(min, in);
    outgoing_.get_preferred_height(min, out);
    minimum = natural = std::max(in, out);
  }
  void on_size_allocate(Gtk::Allocation& allocation) override {
    set_allocation(allocation);
    allocation_ = allocation;
    allocateFaces();
  }
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    cr->rectangle(0, 0, get_allocated_width(), get_allocated_height());
    cr->clip();
    return Gtk::Container::on_draw(cr);
  }
  void forall_vfunc(gboolean, GtkCallback callback, gpointer data) override {
    for (Gtk::Label* face : {&incoming_, &outgoing_}) {
      if (face->get_parent() == this) callback(GTK_WIDGET(face->gobj()), data);
    }
  }
  void on_add(Gtk::Widget*) override {}
  // The faces are the roll's own; taken out only as the roll is destroyed.
  void on_remove(Gtk::Widget* child) override {
    if (child == &incoming_ || child == &outgoing_) child->unparent();
  }
  void on_unmap() override {
    // Nothing shows the roll any more: it ends where it would have. While the number itself is being
    // destroyed (its own members first), it is not told.
    if (tick_ != 0) {
      remove_tick_callback(tick_);
      tick_ = 0;
      const Gtk::Widget* owner = get_parent();
      if (owner == nullptr || owner->_cpp_destruction_is_in_progress() ||
          gtk_widget_in_destruction(const_cast<GtkWidget*>(owner->gobj()))) {
        onDone_ = nullptr;
      }
      finish();
    }
    Gtk::Container::on_unmap();
  }

 private:
  // The new text comes in from above when the number decreased, else from below; the old one leaves the
  // other way and fades out.
  void placeFaces() {
    outgoing_.set_opacity(1 - transform(Curve::easeOut, progress_));
    const bool leaving = progress_ < 1.0;
    if (outgoing_.get_visible() != leaving) outgoing_.set_visible(leaving);
    queue_resize();  // the width follows the roll
  }
  void allocateFaces() {
    const double slide = transform(Curve::easeInOut, progress_);
    const int height = allocation_.get_height();
    const double direction = decreased_ ? 1 : -1;
    const auto place = [&](Gtk::Label& face, double offset) {
      int min = 0, nat = 0;
      face.get_preferred_width(min, nat);
      Gtk::Allocation at(allocation_.get_x(), allocation_.get_y() + static_cast<int>(std::lround(offset * height)),
                         nat, height);
      face.size_allocate(at);
    };
    place(incoming_, direction * (slide - 1));
    if (outgoing_.get_visible()) place(outgoing_, direction * slide);
    set_clip(allocation_);
  }
  void finish() {
    progress_ = 1;
    placeFaces();
    if (auto done = std::move(onDone_)) done();
  }

  std::chrono::milliseconds duration_;
  Gtk::Label incoming_;
  Gtk::Label outgoing_;
  Gtk::Allocation allocation_;
  double progress_ = 1;
  gint64 start_ = -1;
  guint tick_ = 0;
  bool decreased_ = false;
  std::function<void()> onDone_;
};

AnimatedNumber::AnimatedNumber(const ThemeData& theme, long long number, Format format)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL),
      format_(std::move(format)),
      number_(number),
      oldNumber_(number),
      oldText_(format_(number)),
      newText_(oldText_) {
  get_style_context()->add_class("animated-number");
  set_halign(Gtk::ALIGN_CENTER);
  roll_ = Gtk::manage(new NumberRoll(std::chrono::duration_cast<std::chrono::milliseconds>(
      UloAnimationThemeExtension::animation(theme).short_)));
  pack_start(prefix_, Gtk::PACK_SHRINK);
  pack_start(*roll_, Gtk::PACK_SHRINK);
  rebuild();
  show_all();
}

void AnimatedNumber::setNumber(long long number) {
  if (number == number_) return;
  number_ = number;
  newText_ = format_(number);
  rebuild();
  if (!roll_->running()) roll_->run([this] { finishRoll(); });
}

void AnimatedNumber::rebuild() {
  prefixText_ = unchangedPrefix(oldText_, newText_);
  prefix_.set_text(prefixText_);
  roll_->incoming().set_text(newText_.substr(prefixText_.size()));
  roll_->outgoing().set_text(oldText_.substr(prefixText_.size()));
  roll_->setDecreased(number_ < oldNumber_);
}

void AnimatedNumber::finishRoll() {
  oldText_ = newText_;
  oldNumber_ = number_;
  rebuild();
}

std::string AnimatedNumber::incoming() const { return roll_->incoming().get_text(); }
std::string AnimatedNumber::outgoing() const { return roll_->outgoing().get_text(); }
bool AnimatedNumber::rolling() const { return roll_->running(); }
double AnimatedNumber::rollProgress() const { return roll_->progress(); }

}  // namespace ulo
