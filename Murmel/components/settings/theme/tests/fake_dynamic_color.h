#pragma once
// A desktop whose accent colour a test chooses (none: the desktop publishes none).

#include <optional>

#include "plugins/dynamic_color.h"

namespace murmel::test {

class FakeDynamicColor : public plugins::DynamicColor {
 public:
  explicit FakeDynamicColor(std::optional<plugins::AccentColor> accent) : accent_(accent) {}
  bool available() const override { return true; }
  void requestAccentColor(AccentColorCallback done) override {
    ++requests;
    done(accent_);
  }
  int requests = 0;

 private:
  std::optional<plugins::AccentColor> accent_;
};

}  // namespace murmel::test
