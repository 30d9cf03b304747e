#pragma once
// The colour picker: a saturation-and-value area for the current hue, one slider chosen by the palette
// type (plus an opacity slider with alpha), a round swatch of the colour and a hexadecimal field; and the
// dialog that opens it on the window's dialog host with "discard" and "select" and yields the chosen colour.
//
//   ulo::showColorPickerDialog(row, theme, start, false, [](ulo::Color c) { preview(c); },
//                              [](std::optional<ulo::Color> chosen) { if (chosen) save(*chosen); });

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/entry.h>
#include <gtkmm/window.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ulo/color/color.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/controls.h"

namespace ulo {

// A colour as hue (0 … 360), saturation, value and alpha (0 … 1).
struct HsvColor {
  double alpha = 1, hue = 0, saturation = 0, value = 0;
  [[nodiscard]] static HsvColor fromColor(Color color);
  [[nodiscard]] Color toColor() const;
  friend bool operator==(const HsvColor&, const HsvColor&) = default;
};

enum class PaletteType {
  hsv, hsvWithHue, hsvWithValue, hsvWithSaturation,
  hsl, hslWithHue, hslWithLightness, hslWithSaturation,
  rgbWithBlue, rgbWithGreen, rgbWithRed, hueWheel,
};

enum class SliderTrack { hue, value, saturation, lightness, hslSaturation, red, green, blue, alpha };

[[nodiscard]] SliderTrack sliderFor(PaletteType type);
// The thumb's place on a track (0 … 1) for a colour, and the colour with the thumb at `position`.
[[nodiscard]] double trackPosition(SliderTrack track, const HsvColor& color);
[[nodiscard]] HsvColor withTrackPosition(SliderTrack track, const HsvColor& color, double position);

struct ColorPickerOptions {
  ColorPickerOptions() = default;
  Color color{0xFFFFFFFF};
  std::function<void(Color)> onColorChanged;
  PaletteType paletteType = PaletteType::hsvWithHue;
  bool enableAlpha = false;
  double areaSize = 200;
  double borderRadius = 0;
  double spacing = 16;
  bool landscape = false;  // the window is wider than high: the area beside the controls
};

class ColorPicker : public Gtk::Box {
 public:
  ColorPicker(const ThemeData& theme, ColorPickerOptions options);

  [[nodiscard]] Color color() const { return current_.toColor(); }
  [[nodiscard]] const HsvColor& hsv() const { return current_; }
  [[nodiscard]] Gtk::Entry& hexField() { return hex_; }
  [[nodiscard]] int sliderCount() const { return static_cast<int>(sliders_.size()); }

  // What dragging does, for tests: the area at (saturation, value), slider `index` at `position`.
  void pickInArea(double saturation, double value);
  void pickOnSlider(int index, double position);

 private:
  class Area;
  class Slider;
  class Swatch;
  void set(const HsvColor& color);
  void refresh();

  ColorPickerOptions options_;
  HsvColor current_;
  Area* area_ = nullptr;
  std::vector<Slider*> sliders_;
  Swatch* swatch_ = nullptr;
  Gtk::Entry hex_;
  std::int64_t lastTyped_ = -1;  // the colour last typed, whose text stays as the user wrote it
  bool writing_ = false;
};

// The picker in a dialog frame: each change goes to `onChanged`; "discard" closes with the starting
// colour, "select" with the latest one.
class ColorPickerDialog : public UloDialog {
 public:
  ColorPickerDialog(const ThemeData& theme, Color color, bool enableAlpha, double contentWidth, bool landscape,
                    std::function<void(Color)> onChanged, std::function<void(std::optional<Color>)> onClose);
  [[nodiscard]] ColorPicker& picker() { return *picker_; }
  void discard();
  void select();

 private:
  ColorPickerDialog(const ThemeData& theme, ColorPicker* picker, Color color, std::function<void(Color)> onChanged,
                    std::function<void(std::optional<Color>)> onClose);
  static UloDialogOptions frame(const ThemeData& theme, ColorPicker* picker, ColorPickerDialog* self);
  void picked(Color color);

  ColorPicker* picker_;
  Color start_;
  Color color_;
  std::function<void(Color)> onChanged_;
  std::function<void(std::optional<Color>)> onClose_;
};

// Opens the dialog on the dialog host of `from`'s window (null when there is none). `onClose` gets the
// chosen colour, or none when the dialog was closed otherwise (Escape, a click outside).
std::shared_ptr<UloOpenDialog> showColorPickerDialog(Gtk::Widget& from, const ThemeData& theme, Color color,
                                                     bool enableAlpha, std::function<void(Color)> onChanged,
                                                     std::function<void(std::optional<Color>)> onClose);

}  // namespace ulo
