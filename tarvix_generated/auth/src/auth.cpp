/*
 * Reads the descriptor list that a request carries, and single members out of it, on behalf of the
 * auth interceptors.
 */
#include "tarvix/generated/auth/auth.h"

#include "murmel/ascii/ascii.h"

#include <algorithm>
#include <any>

namespace tarvix {

AuthDescriptors getAuthInfo(const murmel::http::RequestOptions& options,
                            const std::function<bool(const AuthDescriptor&)>& filter) {
  auto found = options.extra.find(kSecureKey);
  if (found == options.extra.end()) return {};
  // The pointer form of any_cast gives null on another type instead of throwing std::bad_any_cast,
  // so the mismatch can be reported as AuthTypeError.
  const auto* all = std::any_cast<AuthDescriptors>(&found->second);
  if (!all) throw AuthTypeError("the request's \"secure\" value is not a list of auth descriptors");
  // The matches are copied out, so a caller can change the request while it walks them.
  AuthDescriptors out;
  std::copy_if(all->begin(), all->end(), std::back_inserter(out), filter);
  return out;
}

const std::string& requireMember(const AuthDescriptor& descriptor, const char* key) {
  auto found = descriptor.find(key);
  if (found == descriptor.end()) throw AuthTypeError(std::string("auth descriptor without \"") + key + "\"");
  // The reference points into the descriptor and is valid only as long as that entry lives.
  return found->second;
}

std::string lowerMember(const AuthDescriptor& descriptor, const char* key) {
  auto found = descriptor.find(key);
  if (found == descriptor.end()) return {};
  return murmel::ascii::toLower(found->second);
}

}  // namespace tarvix
