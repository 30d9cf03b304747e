#pragma once
// A picture as a media host sends it, for the benchmarks that serve pictures. Header-only; needs cairomm.

#include <cairomm/context.h>
#include <cairomm/surface.h>

#include <string>

namespace murmel::bench {

// A PNG of `w` × `h` with a diagonal gradient.
inline std::string gradientPng(int w, int h) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, w, h);
  auto cr = Cairo::Context::create(surface);
  auto gradient = Cairo::LinearGradient::create(0, 0, w, h);
  gradient->add_color_stop_rgb(0, 0.2, 0.4, 0.7);
  gradient->add_color_stop_rgb(1, 0.9, 0.7, 0.3);
  cr->set_source(gradient);
  cr->paint();
  std::string out;
  surface->write_to_png_stream([&out](const unsigned char* data, unsigned int length) {
    out.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  });
  return out;
}

}  // namespace murmel::bench
