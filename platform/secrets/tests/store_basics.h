#pragma once

#include <gtest/gtest.h>

#include "murmel/secrets/secret_store.h"

namespace murmel::secrets {

// Exercises one store through the common interface.
inline void checkStoreBasics(SecretStore& store) {
  EXPECT_EQ(store.lookup("cookie"), std::nullopt);
  store.store("cookie", "auth_token=abc; ct0=def");
  store.store("42.cookies", "auth_token=xyz");
  EXPECT_EQ(store.lookup("cookie"), "auth_token=abc; ct0=def");
  store.store("cookie", "auth_token=new");
  EXPECT_EQ(store.lookup("cookie"), "auth_token=new");
  store.remove("cookie");
  store.remove("cookie");  // already gone: no error
  EXPECT_EQ(store.lookup("cookie"), std::nullopt);
  EXPECT_EQ(store.lookup("42.cookies"), "auth_token=xyz");
}

}  // namespace murmel::secrets
