#pragma once
// What a draft holds besides its text: the tweet it replies to, the tweet it quotes, and the attached
// files with their one kind. The notifier keeps the attachment rules (up to four pictures, or one GIF, or
// one video) for files picked in the file chooser.
//
//   auto& compose = scope.read(composeProvider.notifier());
//   compose.initialize(parent, std::nullopt);
//   co_await compose.pickMedia();                 // the desktop's file chooser
//   compose.addFiles({PickedFile::of("/tmp/a.png")});
//
// Every compose page reads composeProvider in a scope of its own (composeScope), so a new page never
// starts with the media of an earlier draft.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "murmel/async/task.h"
#include "murmel/data/legacy_tweet_data.h"
#include "murmel/data/media_data.h"
#include "murmel/state/providers.h"

namespace murmel::compose {

// One picked file as the file chooser gives it.
struct PickedFile {
  std::string path;
  std::string name;
  std::int64_t size = 0;

  // The file at `path` with its name and its size now (0 when it cannot be read).
  [[nodiscard]] static PickedFile of(const std::string& path);
  bool operator==(const PickedFile&) const = default;
};

struct ComposeState {
  std::optional<data::LegacyTweetData> parentTweet;
  std::optional<data::LegacyTweetData> quotedTweet;
  std::optional<std::vector<PickedFile>> media;
  std::optional<data::MediaType> type;

  // Media are attached; with a text that is not blank it is what allows posting.
  [[nodiscard]] bool hasMedia() const { return media && !media->empty(); }

  bool operator==(const ComposeState&) const = default;
  [[nodiscard]] std::size_t hashCode() const;
  // "ComposeState(parentTweet: …, quotedTweet: …, media: […], type: …)"
  [[nodiscard]] std::string toString() const;
};

// The texts of refused choices.
inline constexpr const char* kInvalidSelection = "invalid selection\nadd up to 4 images, 1 gif or 1 video";
inline constexpr const char* kOnlyFourImages = "only up to 4 images can be attached";
inline constexpr const char* kOnlyOneGif = "only one gif can be attached";
inline constexpr const char* kOnlyOneVideo = "only one video can be attached";
inline constexpr std::size_t kMaxImages = 4;

// What becomes of `state` when `picked` is added, and the message to show (none when silent). Pure.
struct AddResult {
  ComposeState state;
  std::optional<std::string> message;
};
[[nodiscard]] AddResult addPickedFiles(const ComposeState& state, const std::vector<PickedFile>& picked);

// The length counter: the service's weighted count of the text against its limit of 280.
inline constexpr std::int64_t kMaxTweetLength = 280;
struct LengthCount {
  std::int64_t count = 0;
  [[nodiscard]] bool over() const { return count > kMaxTweetLength; }
  // "23 / 280"
  [[nodiscard]] std::string text() const { return std::to_string(count) + " / " + std::to_string(kMaxTweetLength); }
};
[[nodiscard]] LengthCount lengthCount(std::string_view text);

// Whether the post button is on: media are attached or the text is not blank. The length does not
// decide it (the service says so when a text is too long).
[[nodiscard]] bool canPost(const ComposeState& state, std::string_view text);

// The desktop's file chooser for pictures and videos, several files allowed. None when cancelled.
class MediaPicker {
 public:
  virtual ~MediaPicker() = default;
  [[nodiscard]] virtual async::Task<std::optional<std::vector<PickedFile>>> pick() = 0;
};

// "MediaPickerProvider": a GtkFileChooserNative (the portal where there is one) over the active window.
extern const state::Provider<std::shared_ptr<MediaPicker>> mediaPickerProvider;

// "ComposeMessagesProvider": shows a one-line message (the message service's bar by default).
extern const state::Provider<std::function<void(const std::string&)>> composeMessagesProvider;

class ComposeNotifier : public state::StateNotifier<ComposeState> {
 public:
  explicit ComposeNotifier(state::Ref& ref) : StateNotifier(ComposeState{}), container_(ref.container()) {}

  // The draft of a reply or a quote (either may be none), without media.
  void initialize(std::optional<data::LegacyTweetData> parentTweet, std::optional<data::LegacyTweetData> quotedTweet);
  // Lets the user pick files and attaches them; a failing chooser is logged and changes nothing.
  async::Task<void> pickMedia();
  // Attaches picked files by the rules; a refused choice is a message.
  void addFiles(const std::vector<PickedFile>& files);
  // Keeps the replied-to and the quoted tweet, drops the media.
  void clear();

 private:
  state::ProviderContainer& container_;
};

// "ComposeProvider": auto-disposing; a compose page reads it in its own scope.
extern const state::StateNotifierProvider<ComposeNotifier> composeProvider;

// A scope below `parent` in which composeProvider lives for one compose page only.
[[nodiscard]] std::unique_ptr<state::ProviderContainer> composeScope(state::ProviderContainer& parent);

}  // namespace murmel::compose
