#pragma once
// Who is signed in, as the router and the shells see it: the signed-in user, or none. Core owns this
// view so that it depends on no feature; the authentication component supplies it (setSignedInSource,
// when its library loads), reading its own state. Without a source nobody is signed in.
//
//   if (container.read(signedInProvider).isAuthenticated()) ...
//   const data::UserData* user = container.read(signedInProvider).user();

#include <functional>
#include <optional>

#include "murmel/data/user_data.h"
#include "murmel/state/providers.h"

namespace murmel {

struct SignedIn {
  std::optional<data::UserData> signedInUser;

  [[nodiscard]] bool isAuthenticated() const noexcept { return signedInUser.has_value(); }
  [[nodiscard]] const data::UserData* user() const noexcept { return signedInUser ? &*signedInUser : nullptr; }
  bool operator==(const SignedIn&) const = default;
};

// Builds the value inside the provider's creation: watch what it is made from, so it follows changes.
using SignedInSource = std::function<SignedIn(state::Ref& ref)>;

// Replaces the source. Call it before the first read (the authentication library does so when loaded).
void setSignedInSource(SignedInSource source);

// "SignedInProvider": rebuilt whenever what the source watches changes.
extern const state::Provider<SignedIn> signedInProvider;

}  // namespace murmel
