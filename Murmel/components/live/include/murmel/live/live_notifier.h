#pragma once
// The live broadcasts and audio spaces of the service's fleet line, one item per thread, and which of
// them plays. A space plays in the floating live-audio player (its address handed over through the
// player's providers); a broadcast in the video pop-up that its card opens. The record of what plays
// (nowPlayingTid) is shared with the floating player: closing the player clears it.
//
//   auto& live = container.read(liveProvider.notifier());
//   LiveStart started = co_await live.start(item.id, item.broadcast);   // the play control of a card
//   if (started.ok() && item.broadcast) openVideoPopup(started.address);

#include <map>
#include <string>
#include <vector>

#include "murmel/async/task.h"
#include "murmel/state/providers.h"
#include "murmel/state/sealed_union.h"
#include "tarvix/model/models.h"

namespace murmel::live {

struct LiveLoading {
  bool operator==(const LiveLoading&) const = default;
};
struct LiveData {
  std::vector<tarvix::FleetLineListThread> fleetLineListThreads;  // never empty
  std::vector<tarvix::User> users;
  std::string nowPlayingTid;  // the item that plays; "" when none
  bool operator==(const LiveData&) const = default;
};
struct LiveNoData {
  bool operator==(const LiveNoData&) const = default;
};
struct LiveError {
  bool operator==(const LiveError&) const = default;
};

class LiveState : public state::SealedUnion<LiveLoading, LiveData, LiveNoData, LiveError> {
 public:
  using Loading = LiveLoading;
  using Data = LiveData;
  using NoData = LiveNoData;
  using Error = LiveError;
  using SealedUnion::SealedUnion;

  // The playing item's id; none outside the data state.
  [[nodiscard]] std::optional<std::string> nowPlayingTid() const;
  [[nodiscard]] std::string toString() const;
};

// What one card shows of a thread.
struct LiveListItem {
  std::string title;  // "<name> Broadcast" or "<title> Space"
  std::string id;     // the broadcast's media key or the space's broadcast id
  std::string state;
  std::string userName;  // "" when the host is not among the looked-up users
  std::int64_t audience = 0;
  std::string avatarUrl;
  bool broadcast = false;
  bool operator==(const LiveListItem&) const = default;
};
// A thread with a video is a broadcast (even when it has a space too); the host is the first of `users`
// whose rest id matches.
[[nodiscard]] LiveListItem liveListItemOf(const tarvix::FleetLineListThread& thread,
                                          const std::vector<tarvix::User>& users);
// The user ids to look up: the first three participants of each thread, in order, repeats kept.
[[nodiscard]] std::vector<std::string> participantIds(const std::vector<tarvix::FleetLineListThread>& threads);

// The outcome of a card's play control.
struct LiveStart {
  LiveStart() = default;  // not an aggregate: it comes back through co_await
  std::string address;  // what plays; "" when nothing does
  bool stopped = false;  // the tap stopped the item that played
  [[nodiscard]] bool ok() const { return !address.empty(); }
};

class LiveNotifier : public state::StateNotifier<LiveState> {
 public:
  explicit LiveNotifier(state::ProviderContainer& container);
  ~LiveNotifier() override;

  // Starts loading: loading, then data, noData or error. The provider calls it when it creates the
  // notifier; it is also the retry.
  void load();
  // The stream address of an item ("" when there is none to play); marks the item as playing.
  async::Task<std::string> play(std::string id, bool broadcast);
  // In the data state: `id` plays now ("" for nothing). Other states stay.
  void updateNowPlayingTid(const std::string& id);

  // A card's play control: stops the item that plays when it is this one; otherwise stops any other,
  // asks for this one's stream and, for a space, hands it to the floating player. An item whose stream
  // address is missing, or not one of the service's https media addresses, plays nothing and is not
  // marked as playing; so does a failed request. Neither shows a word.
  async::Task<LiveStart> start(std::string id, bool broadcast);
  // Stops what plays: the floating player goes, the record is cleared.
  void stop();

 private:
  async::Task<void> run();

  state::ProviderContainer& container_;
  state::Subscription playerVisibility_;
  async::TaskScope loading_;  // last: a load under way goes before what it writes
};

// "LiveProvider": loads when created; disposed when nothing watches it.
extern const state::StateNotifierProvider<LiveNotifier> liveProvider;

}  // namespace murmel::live
