// The service's web root as the client reads it: the cookie script that sets the first cookies of a
// session, and the initial-state script of the home page (who is signed in). A page without them, or
// with a script of another form, fails with the errors the client reports; anything else is a fault.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "murmel/http/cookie_jar.h"
#include "tarvix/client/initial_state_api.h"
#include "tarvix/client/tarvix.h"
#include "tarvix/serializers/standard_serializers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  try {
    (void)tarvix::scrapeCookieScript(page, {"ct0", "auth_token"});
  } catch (const murmel::http::CookieFormatError&) {
  } catch (const std::runtime_error&) {  // no cookie script
  }
  try {
    (void)tarvix::InitialStateApi::parse(page, tarvix::standardSerializers()).toString();
  } catch (const tarvix::InitialStateError&) {
  } catch (const tarvix::CodecError&) {
  }
  return 0;
}
