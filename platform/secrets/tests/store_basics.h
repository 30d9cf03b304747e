#pragma once

#include <gtest/gtest.h>

#include "murmel/secrets/secret_store.h"
#include "murmel/testing/main_loop.h"

namespace murmel::secrets {

// Exercises one store through the common interface, each call run to its end on the main loop.
inline void checkStoreBasics(SecretStore& store) {
  using testing::runSync;
  EXPECT_EQ(runSync(store.lookup("cookie")), std::nullopt);
  runSync(store.store("cookie", "auth_token=abc; ct0=def"));
  runSync(store.store("42.cookies", "auth_token=xyz"));
  EXPECT_EQ(runSync(store.lookup("cookie")), "auth_token=abc; ct0=def");
  runSync(store.store("cookie", "auth_token=new"));
  EXPECT_EQ(runSync(store.lookup("cookie")), "auth_token=new");
  runSync(store.clear("cookie"));
  runSync(store.clear("cookie"));  // already gone: no error
  EXPECT_EQ(runSync(store.lookup("cookie")), std::nullopt);
  EXPECT_EQ(runSync(store.lookup("42.cookies")), "auth_token=xyz");
}

}  // namespace murmel::secrets
