/*
 * Decides what a user page shows from its data: the relationship button's label, tone and tap,
 * whether timelines are visible, the menu entries and the metadata lines. The functions keep no
 * state of their own; texts come from the current S. Label, tone and tap each test blocking first,
 * then following or requested, so the three agree for any mix of flags and must be changed
 * together.
 */
#include "murmel/user/user_page_rules.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <memory>

#include "murmel/l10n/s.h"

namespace murmel::user {

// The first match wins, so a protected account already asked reads pending, not request.
RelationshipLabel resolveLabel(const UserPageData& page) {
  const auto& r = page.relationship;
  if (r.blocking) return RelationshipLabel::blocked;
  if (r.following) return RelationshipLabel::following;
  if (r.followingRequested) return RelationshipLabel::pending;
  if (page.user.isProtected) return RelationshipLabel::request;
  return RelationshipLabel::follow;
}

std::string labelText(RelationshipLabel label) {
  const S& s = S::current();
  switch (label) {
    case RelationshipLabel::blocked: return s.blocked();
    case RelationshipLabel::following: return s.following();
    case RelationshipLabel::pending: return s.pending();
    case RelationshipLabel::request: return s.request();
    case RelationshipLabel::follow: return s.follow();
  }
  return s.follow();
}

LabelTone resolveTone(const data::RelationshipData& r) {
  if (r.blocking) return LabelTone::error;
  if (r.following || r.followingRequested) return LabelTone::button;
  return LabelTone::onBackground;
}

// A pending request also maps to unfollow, which withdraws it.
RelationshipTap resolveTap(const data::RelationshipData& r) {
  if (r.blocking) return RelationshipTap::askUnblock;
  if (r.following || r.followingRequested) return RelationshipTap::unfollow;
  return RelationshipTap::follow;
}

// The empty check keeps a signed-in user without an id from matching a page without one.
bool isOwnPage(const UserPageData& page, const data::UserData* signedIn) {
  return signedIn != nullptr && !signedIn->id.empty() && signedIn->id == page.user.id;
}

// A pending request is not enough: a protected account's timelines stay hidden until following is
// true.
bool timelinesVisible(const UserPageData& page, bool ownPage) {
  return ownPage || !page.user.isProtected || page.relationship.following;
}

std::vector<MoreMenuEntry> moreMenuEntries(const data::RelationshipData& r) {
  const S& s = S::current();
  return {{r.muting ? s.unmute() : s.mute(), MoreAction::toggleMute},
          {r.blocking ? s.unblock() : s.block(), MoreAction::toggleBlock},
          {s.report(), MoreAction::toggleBlock}};
}

// Gives the label and the month with its year in the locale's own order, such as "March 2015"
// after the label in English.
std::string joinedText(data::Instant time, const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale loc(locale.c_str());
  std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(loc, status));
  icu::UnicodeString pattern = U_SUCCESS(status) ? generator->getBestPattern(u"yMMMM", status) : icu::UnicodeString(u"MMMM y");
  // Covers both a generator that could not be made and a pattern that was not found. The status
  // must be reset, as ICU calls do nothing when handed a failed one.
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    pattern = u"MMMM y";
  }
  icu::SimpleDateFormat format(pattern, loc, status);
  icu::UnicodeString out;
  // If the formatter could not be made, out stays empty and the result is the label with a
  // trailing space.
  if (U_SUCCESS(status)) format.format(static_cast<UDate>(time.time_since_epoch().count()), out);
  std::string text;
  out.toUTF8String(text);
  return S::current().joined() + " " + text;
}

// The order here is the order of the result; a missing or empty field adds no entry.
std::vector<MetadataEntry> metadataEntries(const data::UserData& user, const std::string& locale) {
  std::vector<MetadataEntry> out;
  if (user.location && !user.location->empty()) out.push_back({MetadataKind::location, *user.location});
  if (user.url && !user.url->displayUrl.empty()) out.push_back({MetadataKind::link, user.url->displayUrl});
  if (user.createdAt) out.push_back({MetadataKind::joined, joinedText(*user.createdAt, locale)});
  return out;
}

std::string protectedDetail(const std::string& screenName) {
  return "only confirmed followers have access to @" + screenName + "'s Tweets and complete profile";
}

}  // namespace murmel::user
