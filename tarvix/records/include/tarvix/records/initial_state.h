#pragma once
// What the service's home page tells about the signed-in account: the two JSON texts embedded in the page
// and, decoded from them, the user's legacy profile and the session facts.

#include <optional>
#include <string>

#include "tarvix/model/models.h"

namespace tarvix {

struct InitialStateApiUtilsRaw {
  std::string initialState;  // JSON text of window.__INITIAL_STATE__
  std::string metaData;      // JSON text of window.__META_DATA__

  bool operator==(const InitialStateApiUtilsRaw&) const = default;
  // Names and sizes only: the page's state is not for logs.
  [[nodiscard]] std::string toString() const;
};

struct InitialStateApiUtilsResponse {
  InitialStateApiUtilsRaw raw;
  std::optional<UserLegacy> user;   // the signed-in user's profile
  std::optional<Session> session;   // the session facts

  bool operator==(const InitialStateApiUtilsResponse&) const = default;
  [[nodiscard]] std::string toString() const;
};

}  // namespace tarvix
