#pragma once
// Drawing a window of views in the program's themes for a display test, the way the galleries and the
// card sheets do it: apply a built-in theme, lay the window out in it, wait until its pictures have
// loaded and it has painted, then draw the window (only it, not the screen) to
// build/test-artifacts/<file>.
//
//   testing::ThemedSheet sheet(window);
//   sheet.drawLightAndDark("toolkit-gallery", [&](const BrindleTheme& theme) { build(theme); });
//
// Test pictures come from the test itself, never from the network: gradientPng() draws one and
// pictureLoader() serves them through the real image layer. Header-only (it reports through GoogleTest);
// link murmel_testing_display.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "murmel/async/delay.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/theme/brindle_theme.h"
#include "murmel/theme/brindle_theme_css.h"
#include "murmel/theme/default_themes.h"
#include "ulo/image/brindle_image.h"
#include "ulo/image/image_loader.h"

namespace murmel::testing {

struct Rgb {
  double r = 0;
  double g = 0;
  double b = 0;
};

// A diagonal two-colour gradient of width × height, encoded as PNG; `disc` adds a light circle so that
// cropping and scaling show.
[[nodiscard]] std::string gradientPng(int width, int height, Rgb from, Rgb to, bool disc = false);

// The picture the service would send for `url`, drawn here: a gradient whose colours come from the
// address, so that pictures differ as on the service; a profile picture is 96 × 96, any other 640 × 400.
[[nodiscard]] std::string addressPicturePng(const std::string& url);

// An image loader whose pictures are `picture(url)` (throw for a missing one), cached in `cacheFolder`.
// The answer arrives on a later turn of the main loop, as from the network.
[[nodiscard]] std::shared_ptr<ulo::ImageLoader> pictureLoader(
    const std::filesystem::path& cacheFolder, std::function<std::string(const std::string& url)> picture);

// Runs the main loop until no picture below `root` is loading any more; false at the loop's limit.
[[nodiscard]] bool waitForPictures(Gtk::Widget& root);

// The built-in light and dark themes (Fresh Sky and Dark Ocean, regular spacing, default fonts).
[[nodiscard]] const BrindleTheme& builtInLightTheme();
[[nodiscard]] const BrindleTheme& builtInDarkTheme();

class ThemedSheet {
 public:
  explicit ThemedSheet(Gtk::Window& window) : window_(window) {}

  // Restyles the running program in `theme`; false when GTK refused the sheet.
  [[nodiscard]] bool apply(const BrindleTheme& theme) { return provider_.apply(theme); }

  // Waits for the pictures and the paint, shows every control at rest (no focus) and draws the window.
  Cairo::RefPtr<Cairo::ImageSurface> draw(const std::string& file);

  // For the light and then the dark built-in theme: applies it, lets `build` lay the window out in it and
  // draws <name>-light.png and <name>-dark.png. The dark theme stays applied.
  void drawLightAndDark(const std::string& name, const std::function<void(const BrindleTheme&)>& build);

 private:
  Gtk::Window& window_;
  BrindleThemeCssProvider provider_;
};

// ---- inline definitions

inline std::string gradientPng(int width, int height, Rgb from, Rgb to, bool disc) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, width, height);
  auto cr = Cairo::Context::create(surface);
  auto gradient = Cairo::LinearGradient::create(0, 0, width, height);
  gradient->add_color_stop_rgb(0, from.r, from.g, from.b);
  gradient->add_color_stop_rgb(1, to.r, to.g, to.b);
  cr->set_source(gradient);
  cr->paint();
  if (disc) {
    cr->set_source_rgba(1, 1, 1, 0.35);
    cr->arc(width * 0.7, height * 0.35, std::min(width, height) * 0.18, 0, 6.2832);
    cr->fill();
  }
  std::string out;
  surface->write_to_png_stream([&out](const unsigned char* data, unsigned int length) {
    out.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  });
  return out;
}

inline std::string addressPicturePng(const std::string& url) {
  const auto hash = std::hash<std::string>{}(url);
  const double r = (hash & 0xFF) / 255.0, g = ((hash >> 8) & 0xFF) / 255.0, b = ((hash >> 16) & 0xFF) / 255.0;
  const bool avatar = url.find("profile_images") != std::string::npos;
  return gradientPng(avatar ? 96 : 640, avatar ? 96 : 400, {r, g, b}, {1 - r * 0.6, 1 - g * 0.6, b * 0.5});
}

namespace detail {
// A coroutine of its own, so that it holds copies and not the closure that started it.
inline async::Task<std::string> servePicture(std::function<std::string(const std::string&)> picture, std::string url) {
  co_await async::delay(std::chrono::milliseconds(0));
  co_return picture(url);
}
}  // namespace detail

inline std::shared_ptr<ulo::ImageLoader> pictureLoader(const std::filesystem::path& cacheFolder,
                                                       std::function<std::string(const std::string& url)> picture) {
  ulo::ImageLoader::Options options;
  options.cacheFolder = cacheFolder;
  options.fetch = [picture = std::move(picture)](std::string url) { return detail::servePicture(picture, std::move(url)); };
  return std::make_shared<ulo::ImageLoader>(std::move(options));
}

inline bool waitForPictures(Gtk::Widget& root) {
  // Pictures decode on the worker pool; the loop turns until the last one has arrived.
  return runUntil([&] {
    bool loading = false;
    gtk::find<ulo::BrindleImage>(root, [&](ulo::BrindleImage& image) {
      loading = loading || image.state() == ulo::BrindleImage::State::loading;
      return false;
    });
    return !loading;
  });
}

inline const BrindleTheme& builtInLightTheme() {
  static const BrindleTheme theme(freshSkyThemeData(), false, 0, "", "");
  return theme;
}

inline const BrindleTheme& builtInDarkTheme() {
  static const BrindleTheme theme(darkOceanThemeData(), false, 0, "", "");
  return theme;
}

inline Cairo::RefPtr<Cairo::ImageSurface> ThemedSheet::draw(const std::string& file) {
  EXPECT_TRUE(waitForPictures(window_)) << file << ": pictures still loading";
  runUntilIdle();
  window_.unset_focus();
  gtk::waitForPaint(window_);
  return gtk::drawToPng(window_, file);
}

inline void ThemedSheet::drawLightAndDark(const std::string& name, const std::function<void(const BrindleTheme&)>& build) {
  for (const auto& [theme, variant] : {std::pair{&builtInLightTheme(), "light"}, {&builtInDarkTheme(), "dark"}}) {
    EXPECT_TRUE(apply(*theme)) << theme->name();
    build(*theme);
    draw(name + "-" + variant + ".png");
  }
}

}  // namespace murmel::testing
