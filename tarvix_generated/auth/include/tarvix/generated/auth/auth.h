#pragma once
// Authentication descriptors and the base of the generated auth interceptors. Every generated operation
// lists the credentials it accepts under the request's extra key "secure"; the interceptors add only what
// is listed there and stored with them.

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "murmel/http/interceptor.h"

namespace tarvix {

// {"type": "apiKey", "name": .., "keyName": .., "where": "header" | "query" | ""} or
// {"type": "http", "scheme": "bearer" | "basic", "name": ..}
using AuthDescriptor = std::map<std::string, std::string>;
using AuthDescriptors = std::vector<AuthDescriptor>;

inline constexpr const char* kSecureKey = "secure";

// A "secure" value that is not a descriptor list, or a descriptor without a member it needs.
struct AuthTypeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The request's descriptors for which `filter` holds, in their order; none when "secure" is absent.
// Throws AuthTypeError when "secure" holds something else than descriptors.
[[nodiscard]] AuthDescriptors getAuthInfo(const murmel::http::RequestOptions& options,
                                          const std::function<bool(const AuthDescriptor&)>& filter);

// The member `key` of `descriptor`; throws AuthTypeError when it is missing.
[[nodiscard]] const std::string& requireMember(const AuthDescriptor& descriptor, const char* key);

// Lower-cased member, "" when missing.
[[nodiscard]] std::string lowerMember(const AuthDescriptor& descriptor, const char* key);

class AuthInterceptor : public murmel::http::Interceptor {};

}  // namespace tarvix
