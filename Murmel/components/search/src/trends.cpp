/*
 * Reads the stored trends location and loads trends into an asynchronous state. The location is
 * kept in the preferences as JSON text; userTrendsLocationProvider parses it and falls back to the
 * worldwide one when the text is empty or unusable. trendsProvider watches that location, builds
 * the notifier with it and starts the load at once.
 */
#include "murmel/search/trends.h"

#include <boost/json.hpp>

#include <chrono>
#include <cmath>

#include "murmel/api/twitter_api_v3.h"
#include "murmel/async/crash.h"
#include "murmel/misc/cache_for.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/timeline/block_lists.h"

namespace murmel::search {

TrendsLocationData TrendsLocationData::worldwide() { return TrendsLocationData{1, "Worldwide", "Supername", ""}; }

std::string TrendsLocationData::toJson() const {
  boost::json::object o;
  o["woeid"] = woeid;
  o["name"] = name;
  o["placeType"] = placeType;
  // An absent country is written as null, which fromJson reads back as absent.
  o["country"] = country ? boost::json::value(*country) : boost::json::value(nullptr);
  return boost::json::serialize(o);
}

// Gives nullopt instead of throwing for malformed text, a root that is no object, or a required
// field that is missing or of the wrong type. country may be absent or null, but another
// non-string value there rejects the whole record.
std::optional<TrendsLocationData> TrendsLocationData::fromJson(std::string_view text) {
  boost::system::error_code error;
  const boost::json::value root = boost::json::parse(text, error);
  if (error || !root.is_object()) return std::nullopt;
  const auto& o = root.get_object();
  const auto* woeid = o.if_contains("woeid");
  const auto* name = o.if_contains("name");
  const auto* placeType = o.if_contains("placeType");
  if (!woeid || !name || !name->is_string() || !placeType || !placeType->is_string()) return std::nullopt;
  TrendsLocationData out;
  // The parser picks the number kind by how the value is written: 44418 is an int64, 44418.7 is a
  // double and truncates to 44418, and 1e30 fails the range check and is rejected.
  if (woeid->is_int64()) {
    out.woeid = woeid->get_int64();
  } else if (woeid->is_uint64() && woeid->get_uint64() <= static_cast<std::uint64_t>(INT64_MAX)) {
    out.woeid = static_cast<std::int64_t>(woeid->get_uint64());
  } else if (woeid->is_double() && std::isfinite(woeid->get_double()) && std::fabs(woeid->get_double()) < 9.2e18) {
    // The 9.2e18 bound lies just below 2^63 (about 9.223e18), so this cast stays in range; casting
    // a double beyond it would be undefined behaviour.
    out.woeid = static_cast<std::int64_t>(std::trunc(woeid->get_double()));
  } else {
    return std::nullopt;
  }
  out.name = std::string(name->get_string());
  out.placeType = std::string(placeType->get_string());
  if (const auto* country = o.if_contains("country"); country && !country->is_null()) {
    if (!country->is_string()) return std::nullopt;
    out.country = std::string(country->get_string());
  }
  return out;
}

const state::Provider<TrendsLocationPreferences> trendsLocationPreferencesProvider(
    [](state::Ref& ref) {
      return TrendsLocationPreferences{ref.watch(preferencesProvider(std::nullopt)).getString(kTrendsLocationKey, "")};
    },
    {.name = "TrendsLocationPreferences"});

const state::Provider<TrendsLocationData> userTrendsLocationProvider(
    [](state::Ref& ref) {
      const std::string& stored = ref.watch(trendsLocationPreferencesProvider).trendsLocationData;
      if (stored.empty()) return TrendsLocationData::worldwide();
      return TrendsLocationData::fromJson(stored).value_or(TrendsLocationData::worldwide());
    },
    {.name = "CustomTrendsLocationProvider"});

TrendsNotifier::TrendsNotifier(state::Ref& ref, TrendsLocationData location)
    : StateNotifier(state::AsyncValue<Trends>::loading()), ref_(ref), location_(std::move(location)) {}

async::Task<void> TrendsNotifier::loadTrends() { return timeline::runOwned(tasks(), loadImpl()); }

async::Task<void> TrendsNotifier::loadImpl() {
  log().fine("finding trends for " + location_.name);
  setState(state::AsyncValue<Trends>::loading());
  // Numbers this load. If a second load starts while this one waits, generation_ moves on, and the
  // older one finds mine out of date and publishes neither its data nor its error.
  const std::uint64_t mine = ++generation_;
  std::exception_ptr failure;
  try {
    tarvix::TarvixClient client = co_await api::twitterApiV3(ref_.container());
    auto loading = client.getTweetApi().getTrends();
    Trends trends = co_await std::move(loading);
    if (mine != generation_) co_return;
    setState(state::AsyncValue<Trends>::data(std::move(trends)));
  } catch (...) {
    failure = std::current_exception();
  }
  // Cancellation is not an error to show, and the failure of an overtaken load must not replace
  // the state of the newer one.
  if (failure && !async::isCancelled(failure) && mine == generation_) {
    log().info("trends request failed", async::describe(failure));
    setState(state::AsyncValue<Trends>::error(failure));
  }
}

const state::StateNotifierProvider<TrendsNotifier> trendsProvider(
    [](state::Ref& ref) {
      cacheFor(ref, std::chrono::seconds(300));
      auto notifier = std::make_unique<TrendsNotifier>(ref, ref.watch(userTrendsLocationProvider));
      notifier->tasks().fireAndForget(notifier->loadTrends());
      return notifier;
    },
    {.name = "TrendsProvider", .autoDispose = true});

}  // namespace murmel::search
