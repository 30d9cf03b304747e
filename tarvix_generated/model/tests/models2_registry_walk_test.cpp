// Walks the registry against the descriptions: every declared type has a codec under its name, the
// smallest valid value of each decodes, writes and decodes again to the same JSON, and the models of
// users and sessions, lists, live video, audio spaces and fleets, the request bodies, the replies of
// mutations and media uploads, mentions, and the guide with its trends each exist by their service name.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "model_test_support.h"

namespace tarvix::test {
namespace {

// name → smallest valid JSON, made from the descriptions at build time.
std::vector<std::pair<std::string, std::string>> minimalSamples() {
  std::ifstream in(MODELS2_SAMPLES);
  std::vector<std::pair<std::string, std::string>> samples;
  for (std::string line; std::getline(in, line);) {
    const auto tab = line.find('\t');
    if (tab != std::string::npos) samples.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return samples;
}

TEST(RegistryWalk, EveryDeclaredTypeHasACodecAndItsSmallestValueRoundTrips) {
  const auto& serializers = standardSerializers();
  const auto samples = minimalSamples();
  ASSERT_GE(samples.size(), 237u);
  for (const auto& [name, json] : samples) {
    SCOPED_TRACE(name + " " + json);
    const auto* entry = serializers.find(name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, name);
    auto first = serializers.decode(name, json);
    ASSERT_TRUE(first) << first.error().text();
    const std::string written = serializers.encode(name, *first);
    auto second = serializers.decode(name, written);
    ASSERT_TRUE(second) << second.error().text();
    EXPECT_EQ(serializers.encode(name, *second), written);
  }

  // Nothing is registered that the descriptions do not declare, but the plain types.
  std::set<std::string> declared;
  for (const auto& [name, json] : samples) declared.insert(name);
  for (const auto& name : {"string", "int64", "number", "bool", "json", "datetime", "Date"}) declared.insert(name);
  for (const auto name : serializers.names()) EXPECT_TRUE(declared.contains(std::string(name))) << name;
}

TEST(RegistryWalk, TheUsersListsSpacesAndOperationModelsExistByName) {
  const std::vector<const char*> names = {
      // users, sessions, user replies
      "User", "UserProfessional", "UserResults", "UserResultCore", "UserLegacy", "UserLegacyEntities", "Session",
      "CommunitiesActions", "UserFeatures", "UserResponse", "UserResponseData", "UsersResponse", "UsersResponseData",
      "ProfileResponse", "ProfileResponseData", "UserResultByScreenName", "UserResultByScreenNameResult",
      "UserResultByScreenNameLegacy", "OtherResponse",
      // live video status, lists
      "GetLiveVideoStreamStatus200Response", "GetLiveVideoStreamStatusResponse", "GetLiveVideoStreamStatusResponseSource",
      "TimelineTwitterList", "TimelineTwitterListList", "TimelineTwitterListListCustomBannerMedia",
      "TimeLineTwitterListMediaResult", "TimeLineTwitterListMediaResultResult", "TimelineTwitterListListUserResults",
      "TimelineTwitterListMediaInfo", "TimelineTwitterListMediaInfoColorInfo", "TimelineTwitterListMediaInfoSalientRect",
      // audio spaces
      "AudioSpaceResponse", "AudioSpaceResponseData", "AudioSpaceResponseDataAudioSpace",
      "AudioSpaceResponseDataAudioSpaceMetadata", "AudioSpaceResponseDataAudioSpaceParticipants", "AudioSpaceUser",
      "AudioSpaceParticipantUserResults", "AudioSpaceParticipant", "AudioSpaceResponseDataAudioSpaceMetadataCreatorResults",
      "AudioSpaceTweetCore", "AudioSpaceTweet", "AudioSpaceResponseDataAudioSpaceMetadataTweetResults",
      "AudioSpaceResponseDataAudioSpaceSharings", "AudioSpaceSharing", "AudioSpaceSharingSharedItem",
      // fleet line
      "FleetLineListResponse", "FleetLineListThread", "FleetLineListLiveContent", "FleetLineListAudiospace",
      "FleetLineListGuest", "FleetLineListSocialProof", "FleetLineListLiveVideo",
      // request bodies
      "PostHomeTimelineRequest", "PostHomeTimelineRequestVariables", "PostHomeLatestTimelineRequest",
      "PostHomeLatestTimelineRequestVariables", "PostHomeLatestTimelineRequestFeatures", "CreateBookmarkRequest",
      "DeleteBookmarkRequest", "CreateBookmarkRequestVariables", "PostUnfavoriteTweetRequest", "PostFavoriteTweetRequest",
      "PostDeleteTweetRequest", "PostDeleteRetweetRequest", "PostDeleteRetweetRequestVariables", "PostCreateTweetRequest",
      "PostCreateTweetRequestFeatures", "PostCreateRetweetRequest", "PostCreateRetweetRequestVariables",
      // mutation replies
      "CreateTweetResponse", "CreateTweetResponseData", "CreateTweetResponseResult", "CreateTweet",
      "CreateRetweetResponse", "CreateRetweetResponseData", "CreateRetweetResponseResult", "CreateRetweet",
      "DeleteTweetResponse", "DeleteTweetResponseData", "DeleteTweetResponseResult", "DeleteRetweetResponse",
      "DeleteRetweetResponseData", "FavoriteTweetResponseData", "FavoriteTweet", "UnfavoriteTweetResponseData",
      "UnfavoriteTweet", "CreateBookmarkResponse", "CreateBookmarkResponseData", "DeleteBookmarkResponse",
      "DeleteBookmarkResponseData",
      // media upload, mentions
      "MediaUploadResponse", "MediaUploadResponseProcessingInfo", "GetMentionsResponse",
      "GetMentionsResponseGlobalObjects", "GetMentionsTimeline", "GetMentionsTimelineInstructionAddEntries",
      "GetMentionsTimelineInstructionAddEntriesAddEntries", "GetMentionsTimelineInstructionClearCache",
      "GetMentionsTimelineInstructionClearEntriesUnreadState",
      "GetMentionsTimelineInstructionMarkEntriesUnreadGreaterThanSortIndex",
      // guide and trends
      "GuideResponse", "GuideTimelineData", "GuideAddEntriesInstruction", "GuideAddEntriesInstructionAddEntries",
      "GuideAddEntriesInstructionTerminateTimeline", "GuideTimelineEntry", "GuideTimelineEntryContent",
      "GuideTimelineModule", "GuideTimelineModuleItem", "GuideTimelineItem", "GuideTrendTimelineItemContent",
      "GuideTrend", "GuideTrendMetadata", "GuideGroupedTrend", "GuideURL", "GuideURLUrtEndpointOptions",
      "GuideExploreSettingsResponse", "GuideExploreSettingsResponsePlacesInner", "GuideExploreLocationsWithAutoCompleteItem",
  };
  EXPECT_EQ(names.size(), 53u + 67u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  for (const char* name : names) EXPECT_NE(standardSerializers().find(name), nullptr) << name;
}

}  // namespace
}  // namespace tarvix::test
