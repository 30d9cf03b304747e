#pragma once
// "Share as image": the tweet card's body exactly as it is drawn on screen (at its size, scale 1), framed
// by the share-picture steps, written as "<id>_screenshot.png" to a private folder made new in the
// temporary folder and then saved where the user picks (the "Save File" dialog opens in the pictures folder).
//
//   container.read(sharePictureServicesProvider);             // tests override where it saves
//   co_await shareTweetToImage(container, tweet, boundary);   // the boundary the card's button was given

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "murmel/async/task.h"
#include "murmel/data/legacy_tweet_data.h"
#include "murmel/state/container.h"
#include "murmel/state/providers.h"
#include "murmel/tweet/tweet_delegates.h"

namespace murmel::share {

struct SharePictureServices {
  std::filesystem::path temporaryFolder;
  std::filesystem::path dataFolder;  // where the share card's pictures are kept
  // The folder the user picks in; an empty answer means cancelled.
  std::function<async::Task<std::optional<std::filesystem::path>>(std::string suggestedName)> chooseSavePath;
  std::function<void(const std::string&)> print;
};

// "SharePictureServicesProvider": the system's temporary folder, the save dialog in the user's pictures
// folder (XDG), the console.
extern const state::Provider<SharePictureServices> sharePictureServicesProvider;

// The logo drawn at the bottom right of the picture (the application's own logo, 96 × 96), as PNG.
[[nodiscard]] std::string shareLogoPng();

// The card body within `boundary` as it is drawn now, as PNG; none when it is gone from the screen or
// has no size.
[[nodiscard]] std::optional<std::string> captureCardBody(const tweet::CardBoundary& boundary);

// The whole action: message, capture, frame, temporary file, save dialog, copy. Returns where the
// picture was saved, none when nothing was saved (nothing to capture, or the temporary file failed, which
// is only logged, or the user cancelled).
async::Task<std::optional<std::filesystem::path>> shareTweetToImage(state::ProviderContainer& container,
                                                                     data::LegacyTweetData tweet,
                                                                     tweet::CardBoundary boundary);

// Makes the cards' "Share as image" run shareTweetToImage in the container it is given to.
[[nodiscard]] state::Override shareTweetToImageOverride();

}  // namespace murmel::share
