/*
 * Carries one post from the press of the button to its outcome. The start method launches post,
 * which uploads the attached media, if there are any, and then creates the tweet with the ids it
 * got back. Each stage reports through the notifier's state, and that state is also how post
 * learns that the upload failed, since a failed upload returns just an empty list. The free
 * functions read the state's alternatives for the dialog and the log and word the messages. Once a
 * tweet was posted, applyPostResult adds it to the home timeline and empties the draft.
 */
#include "murmel/compose/post_tweet.h"

#include <boost/json/value.hpp>
#include <boost/system/system_error.hpp>

#include "murmel/api/media_preparation.h"
#include "murmel/api/twitter_api_v3.h"
#include "murmel/async/crash.h"
#include "murmel/http/error.h"
#include "murmel/l10n/s.h"
#include "murmel/log/logger.h"
#include "murmel/timeline/timelines.h"
#include "tarvix/api/media_api_utils.h"
#include "tarvix/runtime/reply_parse.h"
#include "ulo/misc/handle_error.h"

namespace murmel::compose {

namespace fs = std::filesystem;
using data::MediaType;

namespace {

log::Logger& logger() { return log::Logger::get("PostTweetNotifier"); }

// The quotes keep an empty text ("") apart from a missing one (null) in the log.
std::string text(const std::optional<std::string>& value) { return value ? "\"" + *value + "\"" : "null"; }

// Gives what follows the last dot, without the dot: "a.tar.gz" gives "gz", while "clip" and
// "clip." both give an empty string.
std::string extensionOf(const std::string& name) {
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Why an upload failed, in words for the log beside the raw error text.
std::string uploadFailureReason(const std::exception_ptr& error, const std::string& name) {
  // Rethrowing is how the type behind an exception_ptr is found, so the pointer must not be null.
  // Whatever is neither a request error nor a MediaUploadError gets the wording of the last
  // handler.
  try {
    std::rethrow_exception(error);
  } catch (const http::RequestError& e) {
    switch (e.kind()) {
      case http::ErrorKind::timeout:
        return "The upload of " + name + " timed out.";
      case http::ErrorKind::connection:
      case http::ErrorKind::tls:
        return "Could not reach the upload service.";
      case http::ErrorKind::status:
        // The status code is added only when a response came with the error, as in "The service
        // refused a.png (413)."
        return "The service refused " + name + (e.response() ? " (" + std::to_string(e.response()->statusCode) + ")." : ".");
      default:
        return "The service refused " + name + ".";
    }
  } catch (const tarvix::api::MediaUploadError&) {
    return "The service could not process " + name + ".";
  } catch (...) {
    return "Could not read " + name + ".";
  }
}

}  // namespace

// The result points into the given state, so it must not outlive it. The lambda spells out its
// reference return type because a deduced one would copy the message and leave a dangling
// reference.
const std::optional<std::string>& messageOf(const PostTweetState& state) {
  return std::visit([](const auto& s) -> const std::optional<std::string>& { return s.message; }, state);
}

std::optional<std::string> additionalInfoOf(const PostTweetState& state) {
  if (const auto* p = std::get_if<PostTweetInProgress>(&state)) return p->additionalInfo;
  if (const auto* e = std::get_if<PostTweetError>(&state)) return e->additionalInfo;
  return std::nullopt;
}

// Null unless the state is a success that carries a tweet. Otherwise the pointer leads into the
// state and is good only while that state lives.
const data::LegacyTweetData* tweetOf(const PostTweetState& state) {
  const auto* s = std::get_if<PostTweetSuccess>(&state);
  return s && s->tweet ? &*s->tweet : nullptr;
}

bool isInProgress(const PostTweetState& state) { return std::holds_alternative<PostTweetInProgress>(state); }
bool isError(const PostTweetState& state) { return std::holds_alternative<PostTweetError>(state); }

std::string toString(const PostTweetState& state) {
  if (const auto* p = std::get_if<PostTweetInProgress>(&state)) {
    return "PostTweetState.inProgress(message: " + text(p->message) + ", additionalInfo: " + text(p->additionalInfo) + ")";
  }
  if (const auto* s = std::get_if<PostTweetSuccess>(&state)) {
    return "PostTweetState.success(tweet: " + (s->tweet ? s->tweet->id : std::string("null")) +
           ", message: " + text(s->message) + ")";
  }
  // std::get throws on any other alternative, so a new kind of state needs its own branch above.
  const auto& e = std::get<PostTweetError>(state);
  return "PostTweetState.error(message: " + text(e.message) + ", additionalInfo: " + text(e.additionalInfo) + ")";
}

// Mixes the alternative's index, the message, the additional info and the tweet, in that order. A
// missing text counts as 0. The index starts at 1 here, so states without texts still differ by
// kind: the first alternative gives 1, 31, 961 and the second 2, 62, 1922.
std::size_t hashOf(const PostTweetState& state) {
  std::size_t h = state.index() + 1;
  const auto mix = [&h](const std::optional<std::string>& v) { h = h * 31 + (v ? std::hash<std::string>{}(*v) : 0); };
  mix(messageOf(state));
  mix(additionalInfoOf(state));
  if (const auto* t = tweetOf(state)) h = h * 31 + t->hashCode();
  return h;
}

// The index counts from 0 and the text from 1, so index 0 among several pictures reads "Uploading
// image 1..." in English. Videos, GIFs and a lone picture get no number.
std::string asMessage(MediaType type, std::size_t index, bool several) {
  S& s = S::current();
  switch (type) {
    case MediaType::video:
      return s.uploadingVideo() + "...";
    case MediaType::gif:
      return s.uploadingGif() + "...";
    case MediaType::image:
      break;
  }
  return (several ? s.uploadingImgIndex(static_cast<std::int64_t>(index) + 1) : s.uploadingImg()) + "...";
}

// Takes the message of the first entry in a reply shaped like {"errors":[{"message":"..."}]}. A
// body of another shape throws on the way, is logged below and gives nullopt, so the caller needs
// no handling of its own.
std::optional<std::string> responseErrorMessage(const std::string& body) {
  try {
    boost::system::error_code error;
    const boost::json::value reply = tarvix::codec::parseReplyValue(body, error);
    // The parser reports through an error code; throwing it sends bad JSON down the same path as a
    // missing key or a wrong type.
    if (error) throw boost::system::system_error(error);
    const auto& errors = reply.as_object().at("errors").as_array();
    // Calling front() on an empty array is undefined, so this check has to come first.
    if (errors.empty()) throw std::out_of_range("the reply's error list is empty");
    const auto& message = errors.front().as_object().at("message");
    return std::string(message.as_string());
  } catch (...) {
    ulo::logErrorHandler(std::current_exception());
    return std::nullopt;
  }
}

// uploadMedia takes its converters from here, so overriding this provider in a container replaces
// the conversion without touching the upload.
const state::Provider<MediaConverters> mediaConvertersProvider(
    [](state::Ref&) {
      return MediaConverters{[](std::string path, std::string ext) { return api::convertImage(std::move(path), std::move(ext)); },
                             [](std::string path, std::string ext) { return api::convertVideo(std::move(path), std::move(ext)); }};
    },
    {.name = "MediaConvertersProvider"});

// True means only that the post was launched; how it ended is told by the state. While another
// post runs, the arguments are dropped. The flag is set in post itself, not here.
bool PostTweetNotifier::start(PostTweetArgs args) {
  if (posting_) return false;
  tasks().fireAndForget(post(std::move(args)));
  return true;
}

async::Task<void> PostTweetNotifier::post(PostTweetArgs args) {
  // A second press while a post runs would send the tweet twice.
  if (posting_) co_return;
  posting_ = true;
  // Clears the flag on every way out of the coroutine, exceptions included. Without it, one failed
  // post would make start refuse all later ones.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{posting_};

  std::vector<std::string> mediaIds;
  if (args.media && !args.media->empty() && args.mediaType) {
    // The media list is copied into the call, because args is still needed for createTweet.
    auto uploading = uploadMedia(*args.media, *args.mediaType);
    mediaIds = co_await std::move(uploading);
    // An empty list alone would not tell a failure. uploadMedia sets an in-progress state first,
    // so an error seen here belongs to this upload and not to an earlier post.
    if (isError(state())) co_return;
  }
  auto creating = createTweet(std::move(args), std::move(mediaIds));
  co_await std::move(creating);
}

// Uploads the files one after another and returns their ids in the order picked. It is all or
// nothing: on a failure it sets the error state and returns an empty list, even if earlier files
// already have ids.
async::Task<std::vector<std::string>> PostTweetNotifier::uploadMedia(std::vector<PickedFile> media, MediaType type) {
  logger().fine("uploading media");
  const bool video = type == MediaType::video;
  setState(PostTweetInProgress{video ? "preparing video..." : "preparing image...", "this may take a moment"});

  // Prepare every file first: nothing goes up when one of them cannot be sent.
  const MediaConverters converters = container_.read(mediaConvertersProvider);
  const std::int64_t limit = video ? kVideoConversionBytes : kImageConversionBytes;
  std::vector<std::pair<std::string, std::string>> uploads;  // path, name
  // Converted copies are ours: they go once uploaded or given up.
  auto convertedCopies = std::make_shared<std::vector<fs::path>>();
  // The list is shared, so copies recorded after this guard was made are removed too. Files sent
  // as they are never enter it. The error_code overload keeps remove from throwing inside a
  // destructor.
  struct RemoveCopies {
    std::shared_ptr<std::vector<fs::path>> copies;
    ~RemoveCopies() {
      std::error_code ignored;
      for (const auto& copy : *copies) fs::remove(copy, ignored);
    }
  } removeCopies{convertedCopies};
  for (const auto& file : media) {
    // A file of exactly the limit is converted as well.
    if (file.size < limit) {
      uploads.emplace_back(file.path, file.name);
      continue;
    }
    const auto& convert = video ? converters.convertVideo : converters.convertImage;
    auto converting = ulo::handleError(convert(file.path, extensionOf(file.name)), ulo::logErrorHandler);
    std::optional<std::optional<fs::path>> converted = co_await std::move(converting);
    // Two ways to fail: the outer optional is empty when the conversion threw and the handler
    // logged it, the inner one when the converter gave no file.
    if (!converted || !*converted) {
      setState(PostTweetError{video ? "error preparing video" : "error preparing image",
                              video ? "The video format may not be supported." : "The image format may not be supported."});
      co_return std::vector<std::string>{};
    }
    convertedCopies->push_back(**converted);
    // The copy's path is uploaded, but messages keep the name the user picked.
    uploads.emplace_back((*converted)->string(), file.name);
  }

  std::shared_ptr<api::MediaUploadService> service = container_.read(api::mediaUploadServiceProvider);
  std::vector<std::string> ids;
  const bool several = uploads.size() > 1;
  for (std::size_t i = 0; i < uploads.size(); ++i) {
    // These are references into uploads, which must not grow during this loop, since they are used
    // again after the co_await.
    const auto& [path, name] = uploads[i];
    setState(PostTweetInProgress{asMessage(type, i, several), "uploading......"});
    std::optional<std::string> id;
    std::exception_ptr failure;
    try {
      auto uploading = service->upload(path, type);
      id = co_await std::move(uploading);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      // The dialog says only that the upload failed; why goes to the log.
      logger().severe("error while uploading media", uploadFailureReason(failure, name) + " " + async::describe(failure));
      setState(PostTweetError{S::current().errorUploading(), std::nullopt});
      co_return std::vector<std::string>{};
    }
    if (!id || id->empty()) {
      // Posting without it would publish a tweet the user did not write.
      logger().severe("no media id for " + name);
      setState(PostTweetError{S::current().errorUploading(), "The service gave no media id for " + name + "."});
      co_return std::vector<std::string>{};
    }
    ids.push_back(*id);
  }
  logger().fine(std::to_string(ids.size()) + " media uploaded");
  co_return ids;
}

// Only a reply that holds a tweet counts as success. A thrown error and a reply without a result
// both end in the error state, but only the first can bring the service's own words.
async::Task<void> PostTweetNotifier::createTweet(PostTweetArgs args, std::vector<std::string> mediaIds) {
  logger().fine("posting tweet");
  setState(PostTweetInProgress{S::current().posting(), std::nullopt});
  std::exception_ptr failure;
  std::optional<data::LegacyTweetData> posted;
  try {
    tarvix::TarvixClient client = co_await api::twitterApiV3(container_);
    auto sending = client.getPostApi().postCreateTweet(args.attachmentUrl.value_or(""), args.inReplyToId.value_or(""),
                                                       std::move(mediaIds), std::move(args.text));
    auto reply = co_await std::move(sending);
    const auto& body = reply.data;
    // Each level of the reply may be absent and is tested before the next is reached. A gap leaves
    // posted empty without throwing.
    if (body && body->data && body->data->createTweet && body->data->createTweet->tweetResults &&
        body->data->createTweet->tweetResults->result) {
      posted = data::LegacyTweetData::fromV3(*body->data->createTweet->tweetResults->result);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (posted) {
    setState(PostTweetSuccess{std::move(posted), S::current().tweetSendSuccessfully()});
    co_return;
  }
  std::optional<std::string> serviceMessage;
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const http::RequestError& e) {
      // Only these two kinds are searched for a reply body. A refusal saying "Status is a
      // duplicate." then shows that sentence under "Twitter error message:", while a timeout shows
      // no additional info.
      const bool carriesReply = e.kind() == http::ErrorKind::status || e.kind() == http::ErrorKind::unknown;
      if (carriesReply && e.response()) serviceMessage = responseErrorMessage(e.response()->body);
    } catch (...) {
    }
    if (serviceMessage) {
      logger().info("handling error while sending status with message " + *serviceMessage, async::describe(failure));
    } else {
      ulo::logErrorHandler(failure);
    }
  }
  setState(PostTweetError{"error sending tweet",
                          serviceMessage ? std::optional<std::string>("Twitter error message:\n" + *serviceMessage)
                                         : std::nullopt});
}

// A null tweet changes nothing, so after a failed post the draft stays for another try.
bool applyPostResult(state::ProviderContainer& composeScope, const data::LegacyTweetData* tweet) {
  if (tweet == nullptr) return false;
  composeScope.read(timeline::homeTimelineProvider.notifier()).addTweet(*tweet);
  composeScope.read(composeProvider.notifier()).clear();
  return true;
}

const state::StateNotifierProvider<PostTweetNotifier> postTweetProvider(
    [](state::Ref& ref) { return std::make_unique<PostTweetNotifier>(ref); }, {.name = "PostTweetProvider"});

}  // namespace murmel::compose
