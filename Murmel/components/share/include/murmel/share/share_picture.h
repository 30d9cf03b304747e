#pragma once
// "Share as image": the tweet's card, with its action row, drawn off screen at a fixed width and scale 1
// in the theme in use, framed by the share-picture steps, written as "<id>_screenshot.png" to a private
// folder made new in the temporary folder and then saved where the user picks (the "Save File" dialog
// opens in the pictures folder).
//
//   container.read(sharePictureServicesProvider);             // tests override where it saves
//   co_await shareTweetToImage(container, tweet);

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "murmel/async/task.h"
#include "murmel/data/legacy_tweet_data.h"
#include "murmel/state/container.h"
#include "murmel/state/providers.h"

namespace murmel::share {

// The width the card is drawn at for the picture.
inline constexpr int kSharePictureCardWidth = 600;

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

// The card as the tweet list draws it, captured once its pictures have arrived; none when it could not
// be drawn.
[[nodiscard]] async::Task<std::optional<std::string>> captureTweetCard(state::ProviderContainer& container,
                                                                       data::LegacyTweetData tweet);

// The whole action: message, capture, frame, temporary file, save dialog, copy. Returns where the
// picture was saved, none when nothing was saved (capture or the temporary file failed, which is only
// logged, or the user cancelled).
async::Task<std::optional<std::filesystem::path>> shareTweetToImage(state::ProviderContainer& container,
                                                                     data::LegacyTweetData tweet);

// Makes the cards' "Share as image" run shareTweetToImage in the container it is given to.
[[nodiscard]] state::Override shareTweetToImageOverride();

}  // namespace murmel::share
