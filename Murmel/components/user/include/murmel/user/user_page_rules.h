#pragma once
// What a user page shows for its data, without a display: the relationship button's label and tone, the
// entries of its more menu, whether the account's timelines can be seen, the metadata rows (location,
// link, join date), the placeholder of a protected account and the page shown when loading failed.

#include <optional>
#include <string>
#include <vector>

#include "murmel/data/user_data.h"
#include "murmel/user/user_page_notifier.h"

namespace murmel::user {

enum class RelationshipLabel { blocked, following, pending, request, follow };
// The first that holds: blocking, following, a pending request, a protected account, else follow.
[[nodiscard]] RelationshipLabel resolveLabel(const UserPageData& page);
[[nodiscard]] std::string labelText(RelationshipLabel label);

// The error colour for a block, the button's own for a follow or request, the page's text colour else.
enum class LabelTone { error, button, onBackground };
[[nodiscard]] LabelTone resolveTone(const data::RelationshipData& relationship);

// What a tap on the relationship button does.
enum class RelationshipTap { askUnblock, unfollow, follow };
[[nodiscard]] RelationshipTap resolveTap(const data::RelationshipData& relationship);

// The signed-in user's own page (false when nobody is signed in).
[[nodiscard]] bool isOwnPage(const UserPageData& page, const data::UserData* signedIn);
// Own page, a public account, or one the signed-in user follows.
[[nodiscard]] bool timelinesVisible(const UserPageData& page, bool ownPage);

enum class MoreAction { toggleMute, toggleBlock };
struct MoreMenuEntry {
  std::string text;
  MoreAction action;
  bool operator==(const MoreMenuEntry&) const = default;
};
// Mute or Unmute, Block or Unblock, Report (which blocks, as the block entry does).
[[nodiscard]] std::vector<MoreMenuEntry> moreMenuEntries(const data::RelationshipData& relationship);

enum class MetadataKind { location, link, joined };
struct MetadataEntry {
  MetadataKind kind;
  std::string text;
  bool operator==(const MetadataEntry&) const = default;
};
// Only the entries whose data is there, in this order: location, link (its display text), join date.
[[nodiscard]] std::vector<MetadataEntry> metadataEntries(const data::UserData& user, const std::string& locale);
// "Joined" and the month and year of `time` in local time, as the locale writes them ("December 2013").
[[nodiscard]] std::string joinedText(data::Instant time, const std::string& locale);

// The second line of the protected placeholder.
[[nodiscard]] std::string protectedDetail(const std::string& screenName);

}  // namespace murmel::user
