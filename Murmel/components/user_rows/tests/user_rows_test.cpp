// The counts of an account row and what a paged user list shows after its cards in each state.

#include <gtest/gtest.h>

#include "murmel/user_rows/paginated_users_page.h"
#include "murmel/user_rows/user_rows.h"

namespace murmel::user_rows {
namespace {

TEST(ConnectionCount, CompactLabelWithTheFullNumberAsTooltipOnlyWhenTheyDiffer) {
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
  for (const Case& c : cases) EXPECT_EQ(connectionCountText(c.count, "followers"), c.expected) << c.count;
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
