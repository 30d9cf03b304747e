// The counts of an account row and what a paged user list shows after its cards in each state.

#include <gtest/gtest.h>

#include "murmel/l10n/s.h"
#include "murmel/user_rows/paginated_users_page.h"
#include "murmel/user_rows/user_rows.h"

namespace murmel::user_rows {
namespace {

TEST(ConnectionCount, CompactLabelWithTheFullNumberAsTooltipOnlyWhenTheyDiffer) {
  S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  struct Case {
    std::int64_t count;
    ConnectionCountText expected;
  };
  const std::vector<Case> cases = {
      {0, {"0 followers", ""}},
      {999, {"999 followers", ""}},
      {1000, {"1K followers", "1,000"}},
      {12345, {"12K followers", "12,345"}},
      {1234567, {"1.2M followers", "1,234,567"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(connectionCountText(c.count, Connections::followers, "en"), c.expected) << c.count;
  }
  EXPECT_EQ(connectionCountText(5, Connections::following, "en").label, "5 following");
}

// The counts of a row read in the interface language: its words around the number, and the number in the
// locale's own digits, separators and compact forms (never "1.2M" or "1,234,567" outside English); ICU
// joins a number to its compact unit with a no-break space.
TEST(ConnectionCount, WordsAndNumbersFollowTheInterfaceLanguage) {
  struct Case {
    const char* language;
    const char* country;
    Connections which;
    std::int64_t count;
    ConnectionCountText expected;
  };
  const std::vector<Case> cases = {
      {"de", "DE", Connections::followers, 1234567, {"1,2\u00A0Mio. Follower", "1.234.567"}},
      {"de", "DE", Connections::following, 12345, {"12.345 gefolgt", ""}},
      {"ja", "JP", Connections::followers, 12345, {"フォロワー1.2万人", "12,345"}},
      {"ar", "SA", Connections::following, 0, {"يتابع ٠", ""}},
      {"ar", "SA", Connections::followers, 1234, {"١٫٢\u00A0ألف متابِعين", "١٬٢٣٤"}},
  };
  for (const Case& c : cases) {
    const l10n::Locale locale{c.language, std::nullopt, c.country};
    S::load(locale);
    EXPECT_EQ(connectionCountText(c.count, c.which, l10n::localeName(locale)), c.expected) << c.language << " " << c.count;
  }
  S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
}

TEST(PaginatedUsersPage, WhatFollowsTheCardsByState) {
  using S = timeline::PaginatedUsersState;
  data::UserData ada;
  ada.id = "1";
  EXPECT_EQ(usersPageEndFor(S(S::Initial{})), UsersPageEnd::none);
  EXPECT_EQ(usersPageEndFor(S(S::Loading{})), UsersPageEnd::loading);
  EXPECT_EQ(usersPageEndFor(S(S::Data{{ada}, "c"})), UsersPageEnd::none);
  // The last page (cursor "0"): no end message, nothing more to load.
  EXPECT_EQ(usersPageEndFor(S(S::Data{{ada}, "0"})), UsersPageEnd::none);
  EXPECT_EQ(usersPageEndFor(S(S::LoadingMore{{ada}})), UsersPageEnd::loadingMore);
  EXPECT_EQ(usersPageEndFor(S(S::NoData{})), UsersPageEnd::noData);
  EXPECT_EQ(usersPageEndFor(S(S::Error{})), UsersPageEnd::error);
}

}  // namespace
}  // namespace murmel::user_rows
