#include "murmel/tweet/glyph_button.h"

#include <gtkmm.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace murmel::tweet {
namespace {

// The shape of a symbolic glyph as a mask, one for each name, size, scale and direction in the whole
// program, painted in the button's colour when drawn: neither a new card nor a new theme loads and
// renders the icon again (five of them a card).
Cairo::RefPtr<Cairo::ImageSurface> glyphMask(const std::string& icon, int size, int scale, bool rtl) {
  using Key = std::tuple<std::string, int, int, bool>;
  static std::map<Key, Cairo::RefPtr<Cairo::ImageSurface>> masks;
  static const sigc::connection themeChanges =
      Gtk::IconTheme::get_default()->signal_changed().connect([] { masks.clear(); });
  const Key key{icon, size, scale, rtl};
  if (auto it = masks.find(key); it != masks.end()) return it->second;
  try {
    Gtk::IconInfo info = Gtk::IconTheme::get_default()->lookup_icon(
        icon, size, scale, Gtk::ICON_LOOKUP_FORCE_SIZE | (rtl ? Gtk::ICON_LOOKUP_DIR_RTL : Gtk::ICON_LOOKUP_DIR_LTR));
    if (!info) return {};
    const GdkRGBA ink{0, 0, 0, 1};
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gtk_icon_info_load_symbolic(info.gobj(), &ink, nullptr, nullptr, nullptr, nullptr, &error);
    if (error != nullptr) g_error_free(error);
    if (pixbuf == nullptr) return {};
    Cairo::RefPtr<Cairo::ImageSurface> mask;
    if (gdk_pixbuf_get_has_alpha(pixbuf) && gdk_pixbuf_get_n_channels(pixbuf) == 4) {
      const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
      const int rowstride = gdk_pixbuf_get_rowstride(pixbuf);
      const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
      mask = Cairo::ImageSurface::create(Cairo::FORMAT_A8, width, height);
      mask->flush();
      for (int y = 0; y < height; ++y) {
        unsigned char* row = mask->get_data() + y * mask->get_stride();
        for (int x = 0; x < width; ++x) row[x] = pixels[y * rowstride + x * 4 + 3];
      }
      mask->mark_dirty();
      cairo_surface_set_device_scale(mask->cobj(), scale, scale);
    }
    g_object_unref(pixbuf);
    if (mask) masks.emplace(key, mask);
    return mask;
  } catch (const Glib::Error&) {
    return {};  // a missing glyph leaves the count alone, as an image without its icon would
  }
}

}  // namespace

// The states a label takes over from the button it stands in.
constexpr int kInheritedStates = GTK_STATE_FLAG_BACKDROP | GTK_STATE_FLAG_INSENSITIVE;

// How a count reads in a button of some style classes: as a label of the count's text style inside such a
// button, under the window's text rules, in the sheet in use. One such label for each set of classes and
// text style in the whole program, in no window: it is never drawn, and is styled only when asked. A label
// in every button cost a style of its own, and a new text layout, on every change of theme.
class CountProbe {
 public:
  CountProbe(const std::vector<Glib::ustring>& classes, const std::string& textStyle) {
    page_.get_style_context()->add_class("background");  // the window's rules, which a label inherits
    for (const Glib::ustring& c : classes) button_.get_style_context()->add_class(c);
    label_.get_style_context()->add_class(textStyle);
    button_.add(label_);
    page_.add(button_);
  }
  CountProbe(const CountProbe&) = delete;
  CountProbe& operator=(const CountProbe&) = delete;

  // The probe for `button`'s classes and a count in `textStyle`.
  static CountProbe& of(Gtk::Widget& button, const std::string& textStyle) {
    std::vector<Glib::ustring> classes = button.get_style_context()->list_classes();
    std::sort(classes.begin(), classes.end());
    std::string key = textStyle + ':';
    for (const Glib::ustring& c : classes) key += c.raw() + ' ';
    // Kept for the whole run: the few sets of classes a card's buttons have.
    static auto* probes = new std::map<std::string, std::unique_ptr<CountProbe>>();
    auto& probe = (*probes)[key];
    if (!probe) probe = std::make_unique<CountProbe>(classes, textStyle);
    return *probe;
  }

  // The count's font and text attributes (letter spacing, font features) for a button in `state`, asked
  // in frame `frame` of the button's clock (-1 for a button not on screen yet). The attributes are made
  // again once a frame at most, and whenever the font changed: a new sheet restyles every button shown
  // in one frame, and a button asks again as it comes on screen.
  void look(GtkStateFlags state, gint64 frame, PangoFontDescription*& font, PangoAttrList*& attributes) {
    setState(state);
    GtkStyleContext* style = gtk_widget_get_style_context(GTK_WIDGET(label_.gobj()));
    PangoFontDescription* now = nullptr;
    gtk_style_context_get(style, gtk_style_context_get_state(style), "font", &now, nullptr);
    if (font_ == nullptr || !pango_font_description_equal(now, font_) || (frame >= 0 && frame != frame_)) {
      if (font_ != nullptr) pango_font_description_free(font_);
      font_ = now;
      now = nullptr;
      // A label makes its attributes from its style when it makes its layout: a text set anew does.
      label_.set_text("0");
      PangoAttrList* made = pango_layout_get_attributes(gtk_label_get_layout(label_.gobj()));
      if (attributes_ != nullptr) pango_attr_list_unref(attributes_);
      attributes_ = made != nullptr ? pango_attr_list_copy(made) : nullptr;
      frame_ = frame;
    }
    if (now != nullptr) pango_font_description_free(now);
    font = font_;
    attributes = attributes_;
  }

  [[nodiscard]] Gdk::RGBA color(GtkStateFlags state) {
    setState(state);
    GtkStyleContext* style = gtk_widget_get_style_context(GTK_WIDGET(label_.gobj()));
    GdkRGBA color;
    gtk_style_context_get_color(style, gtk_style_context_get_state(style), &color);
    return Gdk::RGBA(&color, true);
  }

 private:
  void setState(GtkStateFlags state) {
    const auto inherited = static_cast<GtkStateFlags>(state & kInheritedStates);
    if (inherited == state_) return;
    state_ = inherited;
    gtk_widget_set_state_flags(GTK_WIDGET(page_.gobj()), inherited, TRUE);
  }

  Gtk::Box page_;
  Gtk::Button button_;
  Gtk::Label label_{"0"};
  GtkStateFlags state_ = GTK_STATE_FLAG_NORMAL;
  PangoFontDescription* font_ = nullptr;
  PangoAttrList* attributes_ = nullptr;
  gint64 frame_ = -1;
};

GlyphButton::GlyphButton(std::string_view icon, int iconSize) : iconSize_(iconSize), icon_(icon) {
  set_relief(Gtk::RELIEF_NONE);
}

void GlyphButton::setCountLook(CountLook look) {
  if (look == look_) return;
  look_ = std::move(look);
  probe_ = nullptr;
  if (layout_) followStyle();
  queue_resize();
}

void GlyphButton::setCount(const std::string& count) {
  if (count == count_) return;
  count_ = count;
  describe();
  if (count.empty()) {
    layout_.reset();
  } else if (layout_) {
    layout_->set_text(count);
  } else {
    if (!text_) text_ = create_pango_context();
    layout_ = Pango::Layout::create(text_);
    layout_->set_text(count);
    followStyle();
  }
  queue_resize();  // a count of another width, or none
}

void GlyphButton::setName(const std::string& name) {
  if (name_ == name) return;
  name_ = name;
  if (auto accessible = get_accessible()) accessible->set_name(name);
  describe();
}

void GlyphButton::describe() {
  // Left to the toolkit until a count is given; once one was, kept here (none again without a count).
  if (!hasCount() && !described_) return;
  described_ = true;
  if (auto accessible = get_accessible()) accessible->set_description(count_);
}

void GlyphButton::setIcon(std::string_view icon) {
  if (icon_ == icon) return;
  icon_ = icon;
  queue_draw();
}

bool GlyphButton::followStyle() {
  GtkWidget* self = Gtk::Widget::gobj();
  GdkFrameClock* clock = gtk_widget_get_frame_clock(self);
  PangoFontDescription* font = nullptr;
  PangoAttrList* attributes = nullptr;
  probe().look(gtk_widget_get_state_flags(self), clock != nullptr ? gdk_frame_clock_get_frame_counter(clock) : -1,
               font, attributes);
  // The style's face and weight at the count's own size.
  std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)> sized(nullptr,
                                                                                       pango_font_description_free);
  if (look_.pixelSize > 0) {
    sized.reset(pango_font_description_copy(font));
    pango_font_description_set_absolute_size(sized.get(), look_.pixelSize * PANGO_SCALE);
    font = sized.get();
  }
  PangoLayout* layout = layout_->gobj();
  const PangoFontDescription* held = pango_layout_get_font_description(layout);
  PangoAttrList* heldAttributes = pango_layout_get_attributes(layout);
  const bool sameFont = held != nullptr && pango_font_description_equal(held, font);
  const bool sameAttributes = heldAttributes == attributes ||
                              (heldAttributes != nullptr && attributes != nullptr &&
                               pango_attr_list_equal(heldAttributes, attributes));
  if (sameFont && sameAttributes) return false;
  if (!sameFont) pango_layout_set_font_description(layout, font);
  if (!sameAttributes) {
    PangoAttrList* copy = attributes != nullptr ? pango_attr_list_copy(attributes) : nullptr;
    pango_layout_set_attributes(layout, copy);
    if (copy != nullptr) pango_attr_list_unref(copy);
  }
  return true;
}

CountProbe& GlyphButton::probe() {
  if (probe_ == nullptr) probe_ = &CountProbe::of(*this, look_.styleClass);
  return *probe_;
}

bool GlyphButton::followContext() {
  if (!text_) return false;
  // Kept as the toolkit keeps a widget's own context, from one it makes for the button now.
  const Glib::RefPtr<Pango::Context> now = create_pango_context();
  PangoContext* held = text_->gobj();
  PangoContext* fresh = now->gobj();
  const guint before = pango_context_get_serial(held);
  pango_context_set_font_map(held, pango_context_get_font_map(fresh));
  pango_context_set_font_description(held, pango_context_get_font_description(fresh));
  pango_context_set_base_dir(held, pango_context_get_base_dir(fresh));
  pango_context_set_language(held, pango_context_get_language(fresh));
  pango_cairo_context_set_resolution(held, pango_cairo_context_get_resolution(fresh));
  pango_cairo_context_set_font_options(held, pango_cairo_context_get_font_options(fresh));
  return pango_context_get_serial(held) != before;
}

void GlyphButton::on_style_updated() {
  Gtk::Button::on_style_updated();
  probe_ = nullptr;  // the classes may have changed: a like, a retweet
  // A change of colour alone keeps the count's layout and size; the colour is read when drawn.
  const bool contextChanged = followContext();
  if (layout_ && (followStyle() || contextChanged)) queue_resize();
}

void GlyphButton::on_direction_changed(Gtk::TextDirection previous) {
  Gtk::Button::on_direction_changed(previous);
  followContext();
}

void GlyphButton::on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) {
  Gtk::Button::on_screen_changed(previous);
  if (followContext()) queue_resize();
}

void GlyphButton::countSize(int& width, int& height) const {
  // As a label measures a line: its logical box, whole pixels up.
  PangoRectangle logical;
  pango_layout_get_extents(layout_->gobj(), nullptr, &logical);
  width = PANGO_PIXELS_CEIL(logical.width);
  height = PANGO_PIXELS_CEIL(logical.height);
}

GlyphButton::Line GlyphButton::countLine() const {
  if (!layout_) return {};
  auto style = get_style_context();
  const Gtk::StateFlags state = style->get_state();
  const Gtk::Border margin = style->get_margin(state), border = style->get_border(state),
                    padding = style->get_padding(state);
  const int left = margin.get_left() + border.get_left() + padding.get_left();
  const int top = margin.get_top() + border.get_top() + padding.get_top();
  const int contentWidth = get_allocated_width() - left - margin.get_right() - border.get_right() - padding.get_right();
  const int contentHeight = get_allocated_height() - top - margin.get_bottom() - border.get_bottom() - padding.get_bottom();
  int width = 0, height = 0;
  countSize(width, height);
  // The glyph's room comes first, on the start side, and the count's padding last; the count's line stands
  // centred in what is left.
  const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
  const int room = iconSize_ + gap();
  int x = rtl ? left + look_.endPadding : left + room;
  int available = contentWidth - room - look_.endPadding;
  if (available > width) {
    x += (available - width) / 2;
    available = width;
  }
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout_->gobj(), nullptr, &logical);
  Line line;
  line.box = Gdk::Rectangle(x, top, available, contentHeight);
  line.x = static_cast<int>(std::floor(x + 0.5 * (available - logical.width) - logical.x));
  line.y = static_cast<int>(std::floor(top + (contentHeight - logical.height) * 0.5));
  return line;
}

Gdk::Rectangle GlyphButton::iconBox() const {
  const int y = (get_allocated_height() - iconSize_) / 2;
  if (!hasCount()) return {(get_allocated_width() - iconSize_) / 2, y, iconSize_, iconSize_};
  const Gdk::Rectangle count = countLine().box;
  const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
  const int x = rtl ? count.get_x() + count.get_width() + gap() : count.get_x() - gap() - iconSize_;
  return {x, y, iconSize_, iconSize_};
}

Gdk::Rectangle GlyphButton::countBox() const { return hasCount() ? countLine().box : Gdk::Rectangle(); }

Pango::FontDescription GlyphButton::countFont() const {
  if (!layout_) return {};
  const PangoFontDescription* font = pango_layout_get_font_description(layout_->gobj());
  return font != nullptr ? Pango::FontDescription(const_cast<PangoFontDescription*>(font), true) : Pango::FontDescription();
}

void GlyphButton::get_preferred_width_vfunc(int& minimum, int& natural) const {
  Gtk::Button::get_preferred_width_vfunc(minimum, natural);
  if (!hasCount()) {
    minimum += iconSize_, natural += iconSize_;  // the glyph alone needs the room
    return;
  }
  // The glyph's room and the count's line take the place of the content the style sheet gives a least
  // width to.
  int least = 0, width = 0, height = 0;
  auto* style = gtk_widget_get_style_context(const_cast<GlyphButton*>(this)->Gtk::Widget::gobj());
  gtk_style_context_get(style, gtk_style_context_get_state(style), "min-width", &least, nullptr);
  countSize(width, height);
  const int content = std::max(least, iconSize_ + gap() + width + look_.endPadding);
  minimum += content - least, natural += content - least;
}

void GlyphButton::get_preferred_height_vfunc(int& minimum, int& natural) const {
  Gtk::Button::get_preferred_height_vfunc(minimum, natural);
  if (!hasCount()) {
    minimum += iconSize_, natural += iconSize_;
    return;
  }
  // A line of small text may be lower than the glyph.
  int least = 0, width = 0, height = 0;
  auto* style = gtk_widget_get_style_context(const_cast<GlyphButton*>(this)->Gtk::Widget::gobj());
  gtk_style_context_get(style, gtk_style_context_get_state(style), "min-height", &least, nullptr);
  countSize(width, height);
  const int content = std::max(least, std::max(iconSize_, height));
  minimum += content - least, natural += content - least;
}

void GlyphButton::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void GlyphButton::get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const {
  get_preferred_height_vfunc(minimum, natural);
}

bool GlyphButton::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const bool drawn = Gtk::Button::on_draw(cr);
  auto style = get_style_context();
  // Right to left, the mirrored glyph where the icon theme has one (as an image picks it).
  const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
  if (const auto mask = glyphMask(icon_, iconSize_, get_scale_factor(), rtl)) {
    const Gdk::RGBA color = style->get_color(style->get_state());
    const Gdk::Rectangle box = iconBox();
    cr->save();
    cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), color.get_alpha());
    cr->mask(mask, box.get_x(), box.get_y());
    cr->restore();
  }
  if (layout_) {
    const Gdk::RGBA color = probe().color(gtk_widget_get_state_flags(Gtk::Widget::gobj()));
    const Line line = countLine();
    cr->save();
    cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), color.get_alpha());
    cr->move_to(line.x, line.y);
    layout_->show_in_cairo_context(cr);
    cr->restore();
  }
  return drawn;
}

}  // namespace murmel::tweet
