#include "murmel/live/live_notifier.h"

#include "murmel/api/twitter_api_v3.h"
#include "murmel/async/crash.h"
#include "murmel/http/error.h"
#include "murmel/live_audio/live_audio_player.h"
#include "murmel/log/logger.h"
#include "murmel/services/twitter_error_handler.h"
#include "murmel/video_player/media_address.h"
#include "tarvix/api/rest_api_utils.h"
#include "tarvix/api/user_api_utils.h"
#include "tarvix/serializers/standard_serializers.h"

namespace murmel::live {
namespace {

log::Logger& logger() { return log::Logger::get("LiveNotifier"); }

const tarvix::User* userOf(const std::vector<tarvix::User>& users, const std::string& restId) {
  for (const auto& u : users)
    if (!restId.empty() && u.restId == restId) return &u;
  return nullptr;
}

// Whether the host lookup failed on a reply that names no user: an answer of errors alone, or one without
// data. The lookup refuses those so that a caller can tell a refusal from nobody; for the live list they
// are nobody, and the threads show without their hosts instead of all hiding behind the error state.
bool namesNoUser(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const http::RequestError& error) {
    if (error.kind() != http::ErrorKind::unknown || !error.response()) return false;
    const auto reply = tarvix::standardSerializers().decode<tarvix::UsersResponse>(error.response()->body);
    return reply && reply->data->users.empty();
  } catch (...) {
    return false;
  }
}

}  // namespace

std::optional<std::string> LiveState::nowPlayingTid() const {
  if (const auto* d = as<Data>()) return d->nowPlayingTid;
  return std::nullopt;
}

std::string LiveState::toString() const {
  if (const auto* d = as<Data>()) {
    return "LiveState.data(fleetLineListThreads: " + std::to_string(d->fleetLineListThreads.size()) +
           " threads, users: " + std::to_string(d->users.size()) + ", nowPlayingTid: " + d->nowPlayingTid + ")";
  }
  if (as<Loading>()) return "LiveState.loading()";
  if (as<NoData>()) return "LiveState.noData()";
  return "LiveState.error()";
}

LiveListItem liveListItemOf(const tarvix::FleetLineListThread& thread, const std::vector<tarvix::User>& users) {
  LiveListItem item;
  const tarvix::FleetLineListLiveContent* content = thread.liveContent.get();
  std::string hostId;
  if (content != nullptr && content->livevideo) {
    const auto& video = *content->livevideo;
    item.broadcast = true;
    item.title = video.userDisplayName.value_or("") + " Broadcast";
    item.id = video.mediaKey.value_or("");
    item.state = video.state.value_or("");
    item.audience = video.nTotalWatching.value_or(0);
    hostId = video.twitterId.value_or("");
  } else {
    static const tarvix::FleetLineListAudiospace kNone{};
    const auto& space = content != nullptr && content->audiospace ? *content->audiospace : kNone;
    const std::string creator = space.creatorTwitterUserId ? std::to_string(*space.creatorTwitterUserId) : "";
    // A space without a title is named by its host's id; a title the service sent, even empty, stands.
    item.title = (space.title ? *space.title : creator) + " Space";
    item.id = space.broadcastId.value_or("");
    item.state = space.state.value_or("");
    item.audience = space.totalParticipating.value_or(0);
    hostId = creator;
  }
  if (const tarvix::User* host = userOf(users, hostId); host != nullptr && host->legacy) {
    item.userName = host->legacy->name.value_or("");
    item.avatarUrl = host->legacy->profileImageUrlHttps.value_or("");
  }
  return item;
}

std::vector<std::string> participantIds(const std::vector<tarvix::FleetLineListThread>& threads) {
  std::vector<std::string> ids;
  for (const auto& thread : threads) {
    if (!thread.participantsStr) continue;
    const auto& p = *thread.participantsStr;
    ids.insert(ids.end(), p.begin(), p.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(3, p.size())));
  }
  return ids;
}

LiveNotifier::LiveNotifier(state::ProviderContainer& container)
    : StateNotifier(LiveState::Loading{}), container_(container) {
  // The floating player closed (its own close, or a switch to another space): no space plays any more.
  playerVisibility_ = container_.listen(playerVisibilityProvider, [this](const bool& visible) {
    if (visible) return;
    const auto* d = state().as<LiveState::Data>();
    if (d == nullptr || d->nowPlayingTid.empty()) return;
    for (const auto& thread : d->fleetLineListThreads) {
      const LiveListItem item = liveListItemOf(thread, d->users);
      if (item.id == d->nowPlayingTid && !item.broadcast) {
        updateNowPlayingTid("");
        return;
      }
    }
  });
}

LiveNotifier::~LiveNotifier() { playerVisibility_.close(); }

void LiveNotifier::load() {
  logger().fine("loading live lists");
  setState(LiveState::Loading{});
  loading_.cancelAll();  // a retry replaces a load still under way
  loading_.fireAndForget(run());
}

async::Task<void> LiveNotifier::run() {
  std::exception_ptr failure;
  std::optional<LiveState> next;
  try {
    tarvix::TarvixClient client = co_await api::twitterApiV3(container_);
    auto fleets = client.getV1FleetsGetApi();
    auto reply = co_await fleets.getFleetLineList();
    if (!reply.data || !reply.data->threads) {
      next = LiveState::Error{};
    } else if (reply.data->threads->empty()) {
      next = LiveState::NoData{};
    } else {
      std::vector<tarvix::FleetLineListThread> threads = *reply.data->threads;
      std::vector<std::string> ids = participantIds(threads);
      // Asked for even when no thread names a participant.
      auto lookup = client.getUserApi();
      std::vector<tarvix::User> users;
      std::exception_ptr lookupFailure;
      try {
        const tarvix::UsersApiUtilsResponse found = co_await lookup.getUsersByRestIds(std::move(ids));
        users = *found.data;
      } catch (...) {
        lookupFailure = std::current_exception();
      }
      if (lookupFailure && !namesNoUser(lookupFailure)) std::rethrow_exception(lookupFailure);
      logger().fine(std::to_string(threads.size()) + " subscriptions");
      next = LiveState::Data{std::move(threads), std::move(users), ""};
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (async::isCancelled(failure)) co_return;
    setState(LiveState::Error{});
    co_return;
  }
  setState(std::move(*next));
}

async::Task<std::string> LiveNotifier::play(std::string id, bool broadcast) {
  tarvix::TarvixClient client = co_await api::twitterApiV3(container_);
  std::string mediaKey = id;
  if (!broadcast) {
    auto spaces = client.getSpaceApi();
    const tarvix::AudioSpaceResponse space = co_await spaces.getAudioSpaceById(id);
    mediaKey.clear();
    if (space.data && space.data->audioSpace && space.data->audioSpace->metadata) {
      mediaKey = space.data->audioSpace->metadata->mediaKey.value_or("");
    }
    if (mediaKey.empty()) co_return std::string();
  }
  auto v11 = client.getV11GetApi();
  const tarvix::GetLiveVideoStreamStatusResponse status = co_await v11.getLiveVideoStreamStatus(mediaKey);
  const std::string address = status.source_ ? status.source_->noRedirectPlaybackUrl.value_or("") : "";
  if (address.empty()) co_return std::string();
  updateNowPlayingTid(id);
  co_return address;
}

void LiveNotifier::updateNowPlayingTid(const std::string& id) {
  const auto* d = state().as<LiveState::Data>();
  if (d == nullptr || d->nowPlayingTid == id) return;
  LiveState::Data next = *d;
  next.nowPlayingTid = id;
  setState(std::move(next));
}

void LiveNotifier::stop() {
  container_.read(playerVisibilityProvider.notifier()).set(false);
  container_.read(isPlayingProvider.notifier()).set(false);
  updateNowPlayingTid("");
}

async::Task<LiveStart> LiveNotifier::start(std::string id, bool broadcast) {
  LiveStart out;
  const std::optional<std::string> playing = state().nowPlayingTid();
  if (playing && !playing->empty() && *playing == id) {
    stop();
    out.stopped = true;
    co_return out;
  }
  if (!playing || !playing->empty()) stop();
  std::exception_ptr failure;
  std::string address;
  try {
    address = co_await play(id, broadcast);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // A failed request plays nothing and says nothing.
    co_return out;
  }
  // Nothing to play, or an address that is not one of the service's https media addresses: the item is
  // not marked as playing and no player gets it. The card stays as it was.
  if (address.empty() || !isServiceMediaAddress(address)) {
    updateNowPlayingTid("");
    co_return out;
  }
  out.address = address;
  if (!broadcast) {
    container_.read(currentAudioUrlProvider.notifier()).set(address);
    container_.read(playerVisibilityProvider.notifier()).set(true);
    container_.read(isPlayingProvider.notifier()).set(true);
  }
  co_return out;
}

const state::StateNotifierProvider<LiveNotifier> liveProvider(
    [](state::Ref& ref) {
      // The provider starts its load() once it holds it.
      return std::make_unique<LiveNotifier>(ref.container());
    },
    {.name = "LiveProvider", .autoDispose = true});

}  // namespace murmel::live
