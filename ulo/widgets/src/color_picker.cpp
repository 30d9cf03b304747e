/*
 * Draws a colour picker by hand with cairo and wraps it in a dialog that hands back the chosen
 * colour. The picker holds one HSV colour, which the area, the sliders, the swatch and the
 * hexadecimal field all show. A press, a drag or a text that parses makes a changed copy of it,
 * and `set` stores that copy, refreshes the parts and then tells the listener. The conversions
 * ahead of the widgets turn the colour into a place on a slider's track and back. The dialog
 * passes each change on while it is open, and reports its end through a callback that is emptied
 * before it runs.
 */
#include "ulo/widgets/color_picker.h"

#include <gtkmm/settings.h>

#include <algorithm>
#include <cmath>

#include "ulo/widgets/layout_rules.h"
#include "support.h"

namespace ulo {
namespace {


constexpr double kPi = 3.14159265358979323846;

struct Rgb {
  double r, g, b;  // 0 … 1
};

// The hue, in degrees from 0 up, picks one of six sectors of 60°: one channel gets the full chroma
// `c`, a neighbour the partial `x`, the third nothing, and `m` then lifts all three to the wanted
// value. Hue 90, saturation 0.5, value 0.8: c = 0.4, hp = 1.5, x = 0.2, so {0.2, 0.4, 0} plus m =
// 0.4 gives (0.6, 0.8, 0.4).
Rgb hsvToRgb(double h, double s, double v) {
  const double c = v * s;
  const double hp = std::fmod(h, 360.0) / 60.0;
  const double x = c * (1 - std::abs(std::fmod(hp, 2.0) - 1));
  Rgb rgb{0, 0, 0};
  if (hp < 1) rgb = {c, x, 0};
  else if (hp < 2) rgb = {x, c, 0};
  else if (hp < 3) rgb = {0, c, x};
  else if (hp < 4) rgb = {0, x, c};
  else if (hp < 5) rgb = {x, 0, c};
  else rgb = {c, 0, x};
  const double m = v - c;
  return {rgb.r + m, rgb.g + m, rgb.b + m};
}

Rgb rgbOf(const HsvColor& c) { return hsvToRgb(c.hue, c.saturation, c.value); }

// HSL lightness and saturation of an HSV colour, and back.
std::pair<double, double> toHsl(const HsvColor& c) {
  // The pair is saturation first, lightness second. For saturation 0.5 and value 0.8 the lightness
  // is 0.8 × 0.75 = 0.6 and the HSL saturation 0.2 / 0.4 = 0.5. At lightness 0 or 1 the divisor
  // would be 0, so the saturation is set to 0 there.
  const double l = c.value * (1 - c.saturation / 2);
  const double s = (l <= 0 || l >= 1) ? 0 : (c.value - l) / std::min(l, 1 - l);
  return {s, l};
}

// Hue and alpha come from `c`, as both models share them. Saturation 0.5 and lightness 0.6 give
// value 0.6 + 0.5 × 0.4 = 0.8 and saturation 2 × (1 − 0.6 / 0.8) = 0.5, the reverse of toHsl.
// Black has no saturation to work out, and the check avoids dividing by its zero value.
HsvColor fromHsl(const HsvColor& c, double s, double l) {
  HsvColor out = c;
  out.value = l + s * std::min(l, 1 - l);
  out.saturation = out.value <= 0 ? 0 : 2 * (1 - l / out.value);
  return out;
}

// A grey has no hue of its own (`d` is 0), so it takes `keepHue`; without that a colour slider
// passing through grey would throw the hue back to red.
HsvColor fromRgb(double alpha, Rgb rgb, double keepHue) {
  const double max = std::max({rgb.r, rgb.g, rgb.b});
  const double min = std::min({rgb.r, rgb.g, rgb.b});
  const double d = max - min;
  double h = keepHue;
  if (d > 0) {
    // Adding 6 before the remainder keeps the hue from going negative when blue exceeds green: (1,
    // 0, 0.5) gives −0.5 + 6 = 5.5, which is 330°.
    if (max == rgb.r) h = 60 * std::fmod((rgb.g - rgb.b) / d + 6, 6.0);
    else if (max == rgb.g) h = 60 * ((rgb.b - rgb.r) / d + 2);
    else h = 60 * ((rgb.r - rgb.g) / d + 4);
  }
  return {alpha, h, max <= 0 ? 0 : d / max, max};
}

void setSource(const Cairo::RefPtr<Cairo::Context>& cr, const HsvColor& c, bool withAlpha = true) {
  const Rgb rgb = rgbOf(c);
  cr->set_source_rgba(rgb.r, rgb.g, rgb.b, withAlpha ? c.alpha : 1.0);
}

// Light and dark squares behind anything with opacity.
void checkerboard(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h) {
  // `paint` fills the whole clip, so callers clip to their shape first. Rows start at 0 and at one
  // square in turn, which staggers the dark squares, and a single fill at the end draws them all.
  constexpr double kSquare = 6;
  cr->set_source_rgb(1, 1, 1);
  cr->paint();
  cr->set_source_rgb(0.8, 0.8, 0.8);
  for (double y = 0; y < h; y += kSquare)
    for (double x = static_cast<int>(y / kSquare) % 2 == 0 ? 0 : kSquare; x < w; x += 2 * kSquare)
      cr->rectangle(x, y, kSquare, kSquare);
  cr->fill();
}

// The fill ignores alpha, so the thumb stays solid for a translucent colour. The same circle is
// then stroked twice, a wide white ring with a thin dark line along its middle, to stand out on
// light and dark tracks; the `_preserve` calls keep the path for the next step.
void thumb(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double radius, const HsvColor& fill) {
  cr->arc(x, y, radius, 0, 2 * kPi);
  setSource(cr, fill, false);
  cr->fill_preserve();
  cr->set_line_width(3);
  cr->set_source_rgb(1, 1, 1);
  cr->stroke_preserve();
  cr->set_line_width(1);
  cr->set_source_rgba(0, 0, 0, 0.35);
  cr->stroke();
}

}  // namespace

// A grey or black colour comes out with hue 0, since a plain Color carries none to keep.
HsvColor HsvColor::fromColor(Color color) {
  return fromRgb(color.alpha() / 255.0, {color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0}, 0);
}

// Each channel is clamped and then rounded, not cut off: 0.5 × 255 = 127.5 becomes 128. The hue of
// a grey is lost here, which is why the picker keeps its state as an HsvColor and converts only to
// show or report it.
Color HsvColor::toColor() const {
  const Rgb rgb = hsvToRgb(hue, saturation, value);
  const auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return Color::fromArgb(byte(alpha), byte(rgb.r), byte(rgb.g), byte(rgb.b));
}

// Chooses what the first slider changes. The switch has no default, so a compiler can warn when a
// new palette type is left out; a value outside the enumeration falls through to the hue.
SliderTrack sliderFor(PaletteType type) {
  switch (type) {
    case PaletteType::hsv:
    case PaletteType::hsvWithHue:
    case PaletteType::hsl:
    case PaletteType::hslWithHue:
      return SliderTrack::hue;
    case PaletteType::hsvWithValue:
    case PaletteType::hueWheel:
      return SliderTrack::value;
    case PaletteType::hsvWithSaturation:
      return SliderTrack::saturation;
    case PaletteType::hslWithLightness:
      return SliderTrack::lightness;
    case PaletteType::hslWithSaturation:
      return SliderTrack::hslSaturation;
    case PaletteType::rgbWithBlue:
      return SliderTrack::blue;
    case PaletteType::rgbWithGreen:
      return SliderTrack::green;
    case PaletteType::rgbWithRed:
      return SliderTrack::red;
  }
  return SliderTrack::hue;
}

// Where the thumb stands on the track, as a share from 0 to 1; withTrackPosition goes the other
// way. A new track needs a case in both, or its thumb will not follow the drag.
double trackPosition(SliderTrack track, const HsvColor& c) {
  const Rgb rgb = rgbOf(c);
  switch (track) {
    case SliderTrack::hue: return c.hue / 360;
    case SliderTrack::value: return c.value;
    case SliderTrack::saturation: return c.saturation;
    case SliderTrack::lightness: return toHsl(c).second;
    case SliderTrack::hslSaturation: return toHsl(c).first;
    case SliderTrack::red: return rgb.r;
    case SliderTrack::green: return rgb.g;
    case SliderTrack::blue: return rgb.b;
    case SliderTrack::alpha: return c.alpha;
  }
  return 0;
}

// Changes the one component the track stands for and returns a copy. `p` is clamped because a drag
// can run past the track's ends. The red, green and blue cases go through RGB and pass the present
// hue along for the moment the result is grey.
HsvColor withTrackPosition(SliderTrack track, const HsvColor& c, double p) {
  p = std::clamp(p, 0.0, 1.0);
  HsvColor out = c;
  Rgb rgb = rgbOf(c);
  switch (track) {
    // The hue stays below a full turn: p = 1 gives 359.999, which still puts the thumb at the
    // right end, where a hue wrapped to 0 would send it to the left one.
    case SliderTrack::hue: out.hue = std::min(p * 360, 359.999); break;
    case SliderTrack::value: out.value = p; break;
    case SliderTrack::saturation: out.saturation = p; break;
    case SliderTrack::lightness: out = fromHsl(c, toHsl(c).first, p); break;
    case SliderTrack::hslSaturation: out = fromHsl(c, p, toHsl(c).second); break;
    case SliderTrack::red: rgb.r = p; out = fromRgb(c.alpha, rgb, c.hue); break;
    case SliderTrack::green: rgb.g = p; out = fromRgb(c.alpha, rgb, c.hue); break;
    case SliderTrack::blue: rgb.b = p; out = fromRgb(c.alpha, rgb, c.hue); break;
    case SliderTrack::alpha: out.alpha = p; break;
  }
  return out;
}

// ---- the parts

class ColorPicker::Area : public Gtk::DrawingArea {
 public:
  Area(ColorPicker& picker, double size, double radius) : picker_(picker), radius_(radius) {
    set_size_request(px(size), px(size));
    // Button motion is reported only while a button is held, so the motion handler needs no flag
    // of its own to tell a drag from a passing pointer.
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_MOTION_MASK);
    get_style_context()->add_class("color-area");
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double w = get_allocated_width(), h = get_allocated_height();
    detail::roundedRect(cr, 0, 0, w, h, radius_);
    cr->clip();
    // Three layers build the plane: the pure hue, white fading out to the right, black growing
    // towards the bottom. Halfway along both for red, white gives (1, 0.5, 0.5) and black halves
    // it to (0.5, 0.25, 0.25), just what hsvToRgb returns for saturation 0.5 and value 0.5. Alpha
    // is set to 1 so that the plane stays opaque.
    HsvColor pure = picker_.current_;
    pure.saturation = pure.value = 1;
    pure.alpha = 1;
    setSource(cr, pure);
    cr->paint();
    auto white = Cairo::LinearGradient::create(0, 0, w, 0);
    white->add_color_stop_rgba(0, 1, 1, 1, 1);
    white->add_color_stop_rgba(1, 1, 1, 1, 0);
    cr->set_source(white);
    cr->paint();
    auto black = Cairo::LinearGradient::create(0, 0, 0, h);
    black->add_color_stop_rgba(0, 0, 0, 0, 0);
    black->add_color_stop_rgba(1, 0, 0, 0, 1);
    cr->set_source(black);
    cr->paint();
    // The rounded clip is dropped first, so that a thumb near a corner is not cut by it.
    cr->reset_clip();
    thumb(cr, picker_.current_.saturation * w, (1 - picker_.current_.value) * h, 8, picker_.current_);
    return true;
  }
  bool on_button_press_event(GdkEventButton* e) override { return pick(e->x, e->y); }
  bool on_motion_notify_event(GdkEventMotion* e) override { return pick(e->x, e->y); }

 private:
  bool pick(double x, double y) {
    // The value grows upwards while y grows downwards, hence the 1 − y. Positions outside the
    // area, as a drag past its edge gives, are clamped by pickInArea; the `max` avoids dividing by
    // zero before the widget has a size.
    picker_.pickInArea(x / std::max(1, get_allocated_width()), 1 - y / std::max(1, get_allocated_height()));
    return true;
  }
  ColorPicker& picker_;
  double radius_;
};

class ColorPicker::Slider : public Gtk::DrawingArea {
 public:
  // `index` must be the slider's place in the picker's list, because pickOnSlider finds the track
  // by it.
  Slider(ColorPicker& picker, SliderTrack track, int index) : picker_(picker), track_(track), index_(index) {
    set_size_request(-1, 40);  // each slider is 40 high
    set_hexpand(true);
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_MOTION_MASK);
    get_style_context()->add_class("color-slider");
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double w = get_allocated_width(), h = get_allocated_height();
    // Half the height is left free at both ends so that the thumb fits whole at 0 and at 1. With a
    // height of 40 and a width of 240 the track runs from x = 20 to 220. `pick` must use the same
    // inset, or the thumb would stand beside the pointer.
    const double inset = h / 2, trackH = 12, y = (h - trackH) / 2;
    const HsvColor& c = picker_.current_;
    cr->save();
    detail::roundedRect(cr, inset, y, w - 2 * inset, trackH, trackH / 2);
    cr->clip();
    if (track_ == SliderTrack::alpha) checkerboard(cr, w, h);
    auto gradient = Cairo::LinearGradient::create(inset, 0, w - inset, 0);
    // Cairo blends linearly between stops. With 24 steps a hue track has one every 15°, so the
    // multiples of 60°, where a channel turns from rising or falling to level, fall on stops.
    constexpr int kStops = 24;
    for (int i = 0; i <= kStops; ++i) {
      const double p = static_cast<double>(i) / kStops;
      // Each stop is the current colour with only this track's component replaced, so the track
      // changes with the other sliders and the area. On tracks other than alpha the opacity is
      // left out, or a translucent colour would make the track fade.
      HsvColor at = withTrackPosition(track_, c, p);
      if (track_ != SliderTrack::alpha) at.alpha = 1;
      const Rgb rgb = rgbOf(at);
      gradient->add_color_stop_rgba(p, rgb.r, rgb.g, rgb.b, at.alpha);
    }
    cr->set_source(gradient);
    cr->paint();
    // The clip ends here: the thumb, 18 across, is taller than the 12 pixel track.
    cr->restore();
    // The thumb shows the current colour, not the track's full colour.
    thumb(cr, inset + trackPosition(track_, c) * (w - 2 * inset), h / 2, 9, c);
    return true;
  }
  bool on_button_press_event(GdkEventButton* e) override { return pick(e->x); }
  bool on_motion_notify_event(GdkEventMotion* e) override { return pick(e->x); }

 private:
  bool pick(double x) {
    const double inset = get_allocated_height() / 2.0;
    // Turns x into a share of the track: with height 40 and width 240, x = 120 gives (120 − 20) /
    // 200 = 0.5. The `max` covers a slider no wider than its two insets.
    picker_.pickOnSlider(index_, (x - inset) / std::max(1.0, get_allocated_width() - 2 * inset));
    return true;
  }
  friend class ColorPicker;
  ColorPicker& picker_;
  SliderTrack track_;
  int index_;
};

class ColorPicker::Swatch : public Gtk::DrawingArea {
 public:
  explicit Swatch(ColorPicker& picker) : picker_(picker) {
    set_size_request(50, 50);
    set_valign(Gtk::ALIGN_CENTER);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double d = std::min(get_allocated_width(), get_allocated_height());
    cr->arc(d / 2, d / 2, d / 2, 0, 2 * kPi);
    cr->clip();
    // The squares go under the colour, which is painted with its alpha, so the swatch shows how
    // translucent it is.
    checkerboard(cr, d, d);
    setSource(cr, picker_.current_);
    cr->paint();
    return true;
  }

 private:
  ColorPicker& picker_;
};

// ---- ColorPicker

ColorPicker::ColorPicker(const ThemeData& theme, ColorPickerOptions options)
    : Gtk::Box(options.landscape ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL),
      options_(std::move(options)),
      current_(HsvColor::fromColor(options_.color)) {
  (void)theme;
  get_style_context()->add_class("color-picker");
  const int gap = px(options_.spacing);
  area_ = Gtk::manage(new Area(*this, options_.areaSize, options_.borderRadius));
  swatch_ = Gtk::manage(new Swatch(*this));
  // The number given to each slider matches the order of the pushes; a slider added between them
  // must shift the later numbers.
  sliders_.push_back(Gtk::manage(new Slider(*this, sliderFor(options_.paletteType), 0)));
  if (options_.enableAlpha) sliders_.push_back(Gtk::manage(new Slider(*this, SliderTrack::alpha, 1)));
  auto* sliderColumn = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  for (Slider* slider : sliders_) sliderColumn->pack_start(*slider, Gtk::PACK_SHRINK);
  sliderColumn->set_valign(Gtk::ALIGN_CENTER);

  // Beside the area the sliders follow the swatch at once; under it a gap parts them.
  auto* swatchRow = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, options_.landscape ? 0 : gap));
  swatchRow->pack_start(*swatch_, Gtk::PACK_SHRINK);
  swatchRow->pack_start(*sliderColumn, Gtk::PACK_EXPAND_WIDGET);

  // The hexadecimal field: dense, 8 pixels inside, monospace digits.
  hex_.get_style_context()->add_class("hex-field");
  hex_.set_max_length(9);
  hex_.set_width_chars(10);
  hex_.set_margin_start(gap);
  hex_.set_margin_end(gap);
  hex_.signal_changed().connect([this] {
    // `set_text` emits this signal again, so text written by the code is skipped; otherwise each
    // refresh would be parsed as typing and lead back into `set`.
    if (writing_) return;
    const std::string typed = hex_.get_text();
    const std::string filtered = filterHexInput(typed);
    if (filtered != typed) {
      // Filtering can shorten the text, so the cursor is held within the new length: at 5 in a
      // text cut to 4 characters it goes to 4.
      const int cursor = std::min<int>(hex_.get_position(), static_cast<int>(filtered.size()));
      writing_ = true;
      hex_.set_text(filtered);
      hex_.set_position(cursor);
      writing_ = false;
    }
    // Text that does not parse yet, such as a half-typed colour, leaves the current colour alone.
    // `lastTyped_` is set before `set`, because the refresh inside it compares with it to decide
    // whether to rewrite the field.
    if (const auto parsed = parseHexInput(filtered)) {
      lastTyped_ = parsed->value;
      set(HsvColor::fromColor(*parsed));
    }
  });

  if (options_.landscape) {
    pack_start(*area_, Gtk::PACK_SHRINK);
    auto* side = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, gap));
    // The sliders fill what the area leaves, and a slider has no width of its own: without this the
    // dialog, as wide as its content asks, left them too short to drag.
    side->set_size_request(px(std::max(240.0, options_.areaSize)), -1);
    side->set_margin_top(gap);
    side->set_margin_bottom(gap);
    swatchRow->set_margin_start(gap);
    swatchRow->set_margin_end(gap);
    side->pack_start(*swatchRow, Gtk::PACK_SHRINK);
    side->pack_start(hex_, Gtk::PACK_SHRINK);
    pack_start(*side, Gtk::PACK_EXPAND_WIDGET);
    set_margin_bottom(gap);
  } else {
    set_spacing(gap);
    pack_start(*area_, Gtk::PACK_SHRINK);
    swatchRow->set_margin_start(gap);
    swatchRow->set_margin_end(gap);
    pack_start(*swatchRow, Gtk::PACK_SHRINK);
    hex_.set_margin_bottom(gap);
    pack_start(hex_, Gtk::PACK_SHRINK);
  }
  // `refresh` and not `set`: the field gets its first text without a call to `onColorChanged`.
  // ColorPickerDialog relies on this, as its callback points to a dialog that is still being
  // built.
  refresh();
  show_all();
}

// Hue and alpha are kept, so dragging to black or grey and back returns to the same hue.
void ColorPicker::pickInArea(double saturation, double value) {
  HsvColor next = current_;
  next.saturation = std::clamp(saturation, 0.0, 1.0);
  next.value = std::clamp(value, 0.0, 1.0);
  set(next);
}

void ColorPicker::pickOnSlider(int index, double position) {
  // An index without a slider is ignored, for instance 1 when alpha is off.
  if (index < 0 || index >= static_cast<int>(sliders_.size())) return;
  set(withTrackPosition(sliders_[static_cast<std::size_t>(index)]->track_, current_, position));
}

// The one way a new colour gets in after construction. The parts are refreshed before the listener
// runs, so it finds the picker already up to date; it is called even when the colour equals the
// old one.
void ColorPicker::set(const HsvColor& color) {
  current_ = color;
  refresh();
  if (options_.onColorChanged) options_.onColorChanged(current_.toColor());
}

void ColorPicker::refresh() {
  // The field shows the colour unless the user typed this very colour: then their text stays.
  const Color color = current_.toColor();
  if (static_cast<std::int64_t>(color.value) != lastTyped_) {
    writing_ = true;
    hex_.set_text(hexText(color, options_.enableAlpha));
    writing_ = false;
  }
  area_->queue_draw();
  swatch_->queue_draw();
  for (Slider* slider : sliders_) slider->queue_draw();
}

// ---- ColorPickerDialog

namespace {

ColorPickerOptions dialogPickerOptions(const ThemeData& theme, Color color, bool enableAlpha, double contentWidth,
                                       bool landscape, std::function<void(Color)> onColorChanged) {
  ColorPickerOptions options;
  options.color = color;
  options.paletteType = PaletteType::hsvWithHue;
  options.enableAlpha = enableAlpha;
  // Side by side the area has a fixed size and leaves the rest of the width to the sliders;
  // stacked, it takes the whole content width.
  options.areaSize = landscape ? 200 : contentWidth;
  options.borderRadius = UloShapeThemeExtension::shape(theme).radius();
  options.spacing = UloSpacingThemeExtension::spacing(theme).base;
  options.landscape = landscape;
  options.onColorChanged = std::move(onColorChanged);
  return options;
}

}  // namespace

// The picker is made before the dialog's base, because the base needs it as content and the member
// has to point to the same one. Its callback captures `this` early, so the picker must not report
// a colour from its own constructor.
ColorPickerDialog::ColorPickerDialog(const ThemeData& theme, Color color, bool enableAlpha, double contentWidth,
                                     bool landscape, std::function<void(Color)> onChanged,
                                     std::function<void(std::optional<Color>)> onClose)
    : ColorPickerDialog(theme,
                        Gtk::manage(new ColorPicker(theme, dialogPickerOptions(theme, color, enableAlpha, contentWidth,
                                                                               landscape,
                                                                               [this](Color c) { picked(c); }))),
                        color, std::move(onChanged), std::move(onClose)) {}

ColorPickerDialog::ColorPickerDialog(const ThemeData& theme, ColorPicker* picker, Color color,
                                     std::function<void(Color)> onChanged,
                                     std::function<void(std::optional<Color>)> onClose)
    : UloDialog(theme, frame(theme, picker, this)),
      picker_(picker),
      start_(color),
      color_(color),
      onChanged_(std::move(onChanged)),
      onClose_(std::move(onClose)) {
  get_style_context()->add_class("color-picker-dialog");
}

// Runs while the base is still to be constructed, so `self` may only be stored in the button
// callbacks here, not used.
UloDialogOptions ColorPickerDialog::frame(const ThemeData& theme, ColorPicker* picker, ColorPickerDialog* self) {
  UloDialogOptions options;
  options.content = picker;
  options.contentPadding = EdgeInsetsDirectional{};
  options.actions = {UloButton::text(theme, nullptr, "discard", [self] { self->discard(); }),
                     UloButton::elevated(theme, "select", [self] { self->select(); })};
  return options;
}

void ColorPickerDialog::picked(Color color) {
  color_ = color;  // no rebuild: the picker shows it already
  if (onChanged_) onChanged_(color);
}

void ColorPickerDialog::discard() {
  // Discarding reports the starting colour, not an empty result, so a caller that applied the live
  // changes can put the old one back. Moving the callback out first limits it to one run and keeps
  // it alive should closing destroy the dialog.
  if (auto close = std::exchange(onClose_, nullptr)) close(start_);
}

void ColorPickerDialog::select() {
  if (auto close = std::exchange(onClose_, nullptr)) close(color_);
}

std::shared_ptr<UloOpenDialog> showColorPickerDialog(Gtk::Widget& from, const ThemeData& theme, Color color,
                                                     bool enableAlpha, std::function<void(Color)> onChanged,
                                                     std::function<void(std::optional<Color>)> onClose) {
  Gtk::Widget* top = from.get_toplevel();
  const int hostW = top != nullptr ? top->get_allocated_width() : UloDialog::kMaxWidth;
  const int hostH = top != nullptr ? top->get_allocated_height() : UloDialog::kMaxHeight;
  const bool landscape = hostW > hostH;
  // Leaves 64 pixels of the host's width free but does not go below 280, with kMaxWidth as the
  // upper bound: a host 360 wide gives 296, one 300 wide gives 280.
  const double width = std::min(UloDialog::kMaxWidth, std::max(280, hostW - 64));
  // Both ways of closing share this callback, and whichever comes first takes it and leaves it
  // empty, so the caller hears one result.
  auto result = std::make_shared<std::function<void(std::optional<Color>)>>(std::move(onClose));
  // The dialog's callback needs the open handle, which exists only once the dialog is shown, so it
  // gets a holder filled afterwards. The pointer is weak so that the dialog does not keep its own
  // handle alive.
  auto open = std::make_shared<std::weak_ptr<UloOpenDialog>>();
  auto* dialog = Gtk::manage(new ColorPickerDialog(theme, color, enableAlpha, width, landscape, std::move(onChanged),
                                                   [result, open](std::optional<Color> chosen) {
                                                     // The callback must be taken before `close`: closing
                                                     // can run the handler below, which would otherwise
                                                     // report no colour in place of the chosen one. The
                                                     // caller is told last, after the dialog was asked to
                                                     // close.
                                                     auto done = std::exchange(*result, nullptr);
                                                     if (auto shown = open->lock()) shown->close();
                                                     if (done) done(chosen);
                                                   }));
  // Closed any other way (Escape, a click outside, the host going): no colour.
  auto shown = showUloDialog(from, *dialog, [result] {
    if (auto done = std::exchange(*result, nullptr)) done(std::nullopt);
  });
  *open = shown;
  return shown;
}

}  // namespace ulo
