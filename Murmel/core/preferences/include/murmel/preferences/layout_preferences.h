#pragma once
// The layout preferences: whether the media timeline shows tiles. Stored as "mediaTiled" (plain key),
// default true.

#include <cstddef>
#include <functional>
#include <string>

#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "ulo/misc/preferences.h"

namespace murmel {

struct LayoutPreferences {
  bool mediaTiled = true;

  bool operator==(const LayoutPreferences&) const = default;
  [[nodiscard]] std::string toString() const;  // "LayoutPreferences(mediaTiled: true)"
};

class LayoutPreferencesNotifier : public state::StateNotifier<LayoutPreferences> {
 public:
  explicit LayoutPreferencesNotifier(ulo::Preferences preferences);

  // The state changes at once; the write is not awaited.
  void setMediaTiled(bool mediaTiled);

 private:
  ulo::Preferences preferences_;
};

// "LayoutPreferencesProvider": lives for the whole process; watches the unprefixed view.
extern const state::StateNotifierProvider<LayoutPreferencesNotifier> layoutPreferencesProvider;

}  // namespace murmel

template <>
struct std::hash<murmel::LayoutPreferences> {
  std::size_t operator()(const murmel::LayoutPreferences& p) const noexcept {
    return std::hash<bool>{}(p.mediaTiled);
  }
};
