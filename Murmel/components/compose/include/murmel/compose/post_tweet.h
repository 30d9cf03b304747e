#pragma once
// Posting a draft: the media are prepared (a picture or GIF too large is compressed, a video too large is
// re-encoded), uploaded one after another in chunks, then the tweet is created with their ids. Each step
// is a state the posting dialog shows; the last one is success (with the new tweet) or an error.
//
//   PostTweetArgs args;
//   args.text = "hello";
//   args.media = files;
//   args.mediaType = data::MediaType::image;
//   co_await container.read(postTweetProvider.notifier()).post(args);
//
// One post runs at a time; the state of the last post stays until the next one starts. A medium that
// cannot be prepared or uploaded stops the post before anything is created: a tweet never goes out
// without a picture the user attached.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "murmel/async/task.h"
#include "murmel/compose/compose_state.h"
#include "murmel/data/legacy_tweet_data.h"
#include "murmel/state/providers.h"

namespace murmel::compose {

// Files at or above these sizes are converted before they are uploaded.
inline constexpr std::int64_t kVideoConversionBytes = 522'240'000;
inline constexpr std::int64_t kImageConversionBytes = 5'237'760;

struct PostTweetInProgress {
  std::optional<std::string> message;
  std::optional<std::string> additionalInfo;
  bool operator==(const PostTweetInProgress&) const = default;
};
struct PostTweetSuccess {
  std::optional<data::LegacyTweetData> tweet;
  std::optional<std::string> message;
  bool operator==(const PostTweetSuccess&) const = default;
};
struct PostTweetError {
  std::optional<std::string> message;
  std::optional<std::string> additionalInfo;
  bool operator==(const PostTweetError&) const = default;
};
using PostTweetState = std::variant<PostTweetInProgress, PostTweetSuccess, PostTweetError>;

[[nodiscard]] const std::optional<std::string>& messageOf(const PostTweetState& state);
// Always none for a success.
[[nodiscard]] std::optional<std::string> additionalInfoOf(const PostTweetState& state);
// The new tweet of a success; null otherwise.
[[nodiscard]] const data::LegacyTweetData* tweetOf(const PostTweetState& state);
[[nodiscard]] bool isInProgress(const PostTweetState& state);
[[nodiscard]] bool isError(const PostTweetState& state);
// "PostTweetState.inProgress(message: …, additionalInfo: …)" and the like.
[[nodiscard]] std::string toString(const PostTweetState& state);
[[nodiscard]] std::size_t hashOf(const PostTweetState& state);

// The progress text of one upload: "Uploading video...", "Uploading GIF...", "Uploading image 2..." when
// several files go, "Uploading image..." for one.
[[nodiscard]] std::string asMessage(data::MediaType type, std::size_t index, bool several);

// The "message" of the first entry of a reply's "errors"; none (logged) for anything else.
[[nodiscard]] std::optional<std::string> responseErrorMessage(const std::string& body);

struct PostTweetArgs {
  PostTweetArgs() = default;  // a constructor keeps GCC 12 from destroying a temporary twice in co_await
  std::string text;
  std::optional<std::string> attachmentUrl;  // the quoted tweet's link
  std::optional<std::string> inReplyToId;
  std::optional<std::vector<PickedFile>> media;
  std::optional<data::MediaType> mediaType;
};

// Preparing files that are too large; the program's converters by default.
struct MediaConverters {
  using Convert = std::function<async::Task<std::optional<std::filesystem::path>>(std::string path, std::string ext)>;
  Convert convertImage;
  Convert convertVideo;
};
// "MediaConvertersProvider"
extern const state::Provider<MediaConverters> mediaConvertersProvider;

class PostTweetNotifier : public state::StateNotifier<PostTweetState> {
 public:
  explicit PostTweetNotifier(state::Ref& ref)
      : StateNotifier(PostTweetInProgress{}), container_(ref.container()) {}

  // Prepares, uploads and posts; the outcome is the final state. Does nothing while a post runs.
  async::Task<void> post(PostTweetArgs args);
  // Starts post() in this notifier's own scope (it outlives the dialog that asked). False while a post runs.
  bool start(PostTweetArgs args);
  [[nodiscard]] bool posting() const { return posting_; }

 private:
  async::Task<std::vector<std::string>> uploadMedia(std::vector<PickedFile> media, data::MediaType type);
  async::Task<void> createTweet(PostTweetArgs args, std::vector<std::string> mediaIds);

  state::ProviderContainer& container_;
  bool posting_ = false;
};

// What the compose page does once the posting dialog closed. With the new tweet: it goes on top of the home
// timeline and the draft's media go (true: the page empties its text and closes). Without one (an error):
// the draft stays as it is for another try.
bool applyPostResult(state::ProviderContainer& composeScope, const data::LegacyTweetData* tweet);

// "PostTweetProvider": lives as long as the application.
extern const state::StateNotifierProvider<PostTweetNotifier> postTweetProvider;

}  // namespace murmel::compose
