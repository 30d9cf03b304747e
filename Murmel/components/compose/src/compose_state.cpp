/*
 * Keeps a draft's attachments with the tweet it replies to or quotes, and decides what may be
 * attached and when posting is allowed. A pick travels from pickMedia through addFiles to
 * addPickedFiles, which changes nothing itself but returns the next state and perhaps a message;
 * the notifier then shows the one and publishes the other. The text is not part of the state, so
 * canPost and lengthCount take it from the caller. ComposePage reads the notifier through its own
 * composeScope and calls initialize before it builds or listens.
 */
#include "murmel/compose/compose_state.h"

#include <glib.h>

#include <algorithm>
#include <filesystem>

#include "murmel/api/media_preparation.h"
#include "murmel/data/tweet_text_count.h"
#include "murmel/services/message_service.h"
#include "ulo/misc/handle_error.h"

namespace murmel::compose {

namespace fs = std::filesystem;

// Does not throw for a missing or unreadable file: the size is then 0, the same as for an empty
// file.
PickedFile PickedFile::of(const std::string& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return PickedFile{path, fs::path(path).filename().string(), error ? 0 : static_cast<std::int64_t>(size)};
}

std::size_t ComposeState::hashCode() const {
  std::size_t h = 17;
  const auto mix = [&h](std::size_t v) { h = h * 31 + v; };
  mix(parentTweet ? parentTweet->hashCode() : 0);
  mix(quotedTweet ? quotedTweet->hashCode() : 0);
  if (media) {
    for (const auto& f : *media) mix(std::hash<std::string>{}(f.path) ^ std::hash<std::int64_t>{}(f.size));
  }
  // The +1 keeps the enum's zero value apart from no type at all. An empty state hashes to 17 * 31
  // * 31 * 31 = 506447.
  mix(type ? static_cast<std::size_t>(*type) + 1 : 0);
  return h;
}

std::string ComposeState::toString() const {
  std::string files;
  if (media) {
    for (const auto& f : *media) files += (files.empty() ? "" : ", ") + f.name;
  }
  return "ComposeState(parentTweet: " + (parentTweet ? parentTweet->id : std::string("null")) +
         ", quotedTweet: " + (quotedTweet ? quotedTweet->id : std::string("null")) +
         ", media: " + (media ? "[" + files + "]" : std::string("null")) +
         ", type: " + (type ? std::string(data::toString(*type)) : std::string("null")) + ")";
}

namespace {

bool allOf(const std::vector<std::optional<data::MediaType>>& kinds, data::MediaType kind) {
  return std::all_of(kinds.begin(), kinds.end(), [kind](const auto& k) { return k == kind; });
}

// Media and type are set together here, and the copy carries the parent and quoted tweets over.
ComposeState withMedia(const ComposeState& state, std::vector<PickedFile> files, data::MediaType type) {
  ComposeState next = state;
  next.media = std::move(files);
  next.type = type;
  return next;
}

// Pictures add to pictures already attached, skipping paths already in the list, but replace a GIF
// or video.
AddResult addImages(const ComposeState& state, const std::vector<PickedFile>& picked) {
  std::vector<PickedFile> files;
  if (state.type == data::MediaType::image && state.media) {
    files = *state.media;
    for (const auto& file : picked) {
      const bool attached = std::any_of(files.begin(), files.end(), [&](const PickedFile& f) { return f.path == file.path; });
      if (!attached) files.push_back(file);
    }
  } else {
    files = picked;
  }
  std::optional<std::string> message;
  // With one place left and three new pictures picked, the first of the three is attached and the
  // message goes along with the new state.
  if (files.size() > kMaxImages) {
    message = kOnlyFourImages;
    files.resize(kMaxImages);  // what was attached first stays
  }
  return {withMedia(state, std::move(files), data::MediaType::image), message};
}

// A single file replaces whatever was attached; several leave the state as it was and give only
// the message.
AddResult addSingle(const ComposeState& state, const std::vector<PickedFile>& picked, data::MediaType type) {
  if (picked.size() > 1) return {state, type == data::MediaType::gif ? kOnlyOneGif : kOnlyOneVideo};
  return {withMedia(state, picked, type), std::nullopt};
}

}  // namespace

AddResult addPickedFiles(const ComposeState& state, const std::vector<PickedFile>& picked) {
  // Must come first: allOf is true for an empty list, so an empty pick would pass as images.
  if (picked.empty()) return {state, std::nullopt};
  std::vector<std::optional<data::MediaType>> kinds;
  for (const auto& file : picked) kinds.push_back(api::mediaTypeFromPath(file.path));
  if (allOf(kinds, data::MediaType::image)) return addImages(state, picked);
  if (allOf(kinds, data::MediaType::gif)) return addSingle(state, picked, data::MediaType::gif);
  if (allOf(kinds, data::MediaType::video)) return addSingle(state, picked, data::MediaType::video);
  // Reached by mixed kinds, such as a picture with a video, and by a file of no known type, whose
  // empty kind matches none of the three.
  return {state, kInvalidSelection};
}

LengthCount lengthCount(std::string_view text) { return LengthCount{data::tweetTextCount(text)}; }

bool canPost(const ComposeState& state, std::string_view text) {
  if (state.hasMedia()) return true;
  // Blank is any Unicode white space (no-break and ideographic spaces too), as the service trims it.
  const std::string copy(text);
  // The loop below needs valid UTF-8 to step safely. Text that fails the check, also one with a
  // NUL inside, counts as not blank.
  if (!g_utf8_validate(copy.data(), static_cast<gssize>(copy.size()), nullptr)) return true;
  for (const char* p = copy.c_str(); *p != '\0'; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    // GLib does not class U+FEFF as a space, hence the extra test.
    if (!g_unichar_isspace(c) && c != 0xFEFF) return true;
  }
  return false;
}

void ComposeNotifier::initialize(std::optional<data::LegacyTweetData> parentTweet,
                                 std::optional<data::LegacyTweetData> quotedTweet) {
  setState(ComposeState{std::move(parentTweet), std::move(quotedTweet), std::nullopt, std::nullopt});
}

async::Task<void> ComposeNotifier::pickMedia() {
  // Taken before the wait, because afterwards this object may be gone; the expiry test therefore
  // comes before any use of a member.
  std::weak_ptr<void> alive = lifetime();
  std::shared_ptr<MediaPicker> picker = container_.read(mediaPickerProvider);
  auto picking = ulo::handleError(picker->pick(), ulo::logErrorHandler);
  std::optional<std::optional<std::vector<PickedFile>>> picked = co_await std::move(picking);
  // The page may have closed while the chooser was open.
  if (alive.expired() || !picked || !*picked || (*picked)->empty()) co_return;
  addFiles(**picked);
}

void ComposeNotifier::addFiles(const std::vector<PickedFile>& files) {
  AddResult result = addPickedFiles(state(), files);
  if (result.message) container_.read(composeMessagesProvider)(*result.message);
  setState(std::move(result.state));
}

// Drops the attachments but keeps the reply or quote, so the draft still answers the same tweet.
void ComposeNotifier::clear() {
  // Built anew (not copied and emptied): GCC 12 takes the emptied media of a copy for uninitialised.
  setState(ComposeState{state().parentTweet, state().quotedTweet, std::nullopt, std::nullopt});
}

const state::StateNotifierProvider<ComposeNotifier> composeProvider(
    [](state::Ref& ref) { return std::make_unique<ComposeNotifier>(ref); },
    {.name = "ComposeProvider", .autoDispose = true});

// The override makes the child container build its own notifier instead of sharing the parent's,
// so two open pages keep separate drafts.
std::unique_ptr<state::ProviderContainer> composeScope(state::ProviderContainer& parent) {
  return std::make_unique<state::ProviderContainer>(
      parent, std::vector<state::Override>{
                  composeProvider.overrideWith([](state::Ref& ref) { return std::make_unique<ComposeNotifier>(ref); })});
}

const state::Provider<std::function<void(const std::string&)>> composeMessagesProvider(
    [](state::Ref& ref) -> std::function<void(const std::string&)> {
      auto messages = ref.read(messageServiceProvider);
      return [messages](const std::string& text) { messages->showText(text); };
    },
    {.name = "ComposeMessagesProvider"});

}  // namespace murmel::compose
