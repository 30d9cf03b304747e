/*
 * Serves the signed-in user through a replaceable source function, looked up when the provider
 * computes; without one it gives a default SignedIn.
 */
#include "murmel/app_router/signed_in.h"

namespace murmel {
namespace {

SignedInSource& source() {
  static SignedInSource chosen;
  return chosen;
}

}  // namespace

void setSignedInSource(SignedInSource next) { source() = std::move(next); }

const state::Provider<SignedIn> signedInProvider(
    [](state::Ref& ref) { return source() ? source()(ref) : SignedIn{}; }, {.name = "SignedInProvider"});

}  // namespace murmel
