#pragma once
// The trends of the search page and the place they are asked for. The place is the preference
// "trendsLocation" (the JSON of a TrendsLocationData; unprefixed, read once), Worldwide when it is not
// set or cannot be read. The trends loader follows the place: another place is another load.
//
//   const auto& trends = container.read(trendsProvider);    // loading, data (the trends) or error
//   if (const auto* list = trends.valueOrNull()) show(*list);

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "murmel/state/async_value.h"
#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "tarvix/model/models.h"
#include "ulo/misc/logger_mixin.h"

namespace murmel::search {

inline constexpr const char* kTrendsLocationKey = "trendsLocation";

struct TrendsLocationData {
  std::int64_t woeid = 1;  // the place's id; 1 is the whole world
  std::string name;
  std::string placeType;
  std::optional<std::string> country;

  bool operator==(const TrendsLocationData&) const = default;

  // woeid 1, "Worldwide", "Supername", country "".
  [[nodiscard]] static TrendsLocationData worldwide();
  // {"woeid": number, "name": text, "placeType": text, "country": text or null}.
  [[nodiscard]] std::string toJson() const;
  // Any JSON number as woeid (a fraction cut off), texts for name and placeType, a missing or null
  // country as none; none for any other shape.
  [[nodiscard]] static std::optional<TrendsLocationData> fromJson(std::string_view text);
};

struct TrendsLocationPreferences {
  std::string trendsLocationData;  // the stored JSON text, "" when none
  bool operator==(const TrendsLocationPreferences&) const = default;
};

extern const state::Provider<TrendsLocationPreferences> trendsLocationPreferencesProvider;
// The stored place, or Worldwide.
extern const state::Provider<TrendsLocationData> userTrendsLocationProvider;

using Trends = std::vector<tarvix::GuideTrend>;

class TrendsNotifier : public state::StateNotifier<state::AsyncValue<Trends>>, public ulo::LoggerMixin {
 public:
  TrendsNotifier(state::Ref& ref, TrendsLocationData location);

  // Loads the trends once: loading, then the trends (possibly none) or the failure. Also the retry.
  // (Not named load(): the provider would start a bare load() by itself.)
  async::Task<void> loadTrends();

 private:
  async::Task<void> loadImpl();
  state::Ref& ref_;
  TrendsLocationData location_;
  std::uint64_t generation_ = 0;
};

// Loads when created and stays 300 s from then, afterwards while watched; another place makes another.
extern const state::StateNotifierProvider<TrendsNotifier> trendsProvider;

}  // namespace murmel::search
