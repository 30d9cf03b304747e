#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "murmel/secrets/secret_store.h"
#include "murmel/testing/temp_dir.h"

namespace murmel::secrets {

// A fallback store over a memory store the test can switch off or pause.
class FallbackSecretStoreTest : public ::testing::Test {
 protected:
  FallbackSecretStoreTest() {
    auto owned = std::make_unique<MemorySecretStore>();
    primary = owned.get();
    store.emplace(std::move(owned), file);
  }
  testing::TempDir dir;
  std::filesystem::path file = dir.path() / "secrets.json";
  MemorySecretStore* primary = nullptr;
  std::optional<FallbackSecretStore> store;
};

}  // namespace murmel::secrets
