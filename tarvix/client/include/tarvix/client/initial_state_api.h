#pragma once
// InitialStateApi: who is signed in, read from the service's home page. The page embeds the web client's
// initial state in a script; its "session" gives the session facts and its users table the profile of the
// signed-in user — the entry whose id is the session's user id (a lone entry when the page names no user
// id). A page without the script fails the call; a user or session that cannot be read is left absent.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "murmel/async/task.h"
#include "murmel/http/client.h"
#include "tarvix/records/initial_state.h"
#include "tarvix/runtime/serializers.h"

namespace tarvix {

// A page without the initial-state script, or a script of another form.
struct InitialStateError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class InitialStateApi {
 public:
  static constexpr const char* kUserAgent =
      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/113.0.0.0 "
      "Safari/537.36";

  // `serializers` must outlive the object and its calls (the standard registry does).
  InitialStateApi(std::shared_ptr<murmel::http::HttpClient> dio, const Serializers& serializers, std::string homeUrl);

  [[nodiscard]] murmel::async::Task<InitialStateApiUtilsResponse> getHome() const;
  [[nodiscard]] murmel::async::Task<InitialStateApiUtilsResponse> getInitialState(std::string uri) const;
  // The page request alone: no auth descriptors, so only the session's cookies go with it.
  [[nodiscard]] murmel::async::Task<murmel::http::Response> request(std::string uri) const;

  // Reads a page. Throws InitialStateError for a page without the script or with a script of another form,
  // and CodecError (format) for JSON that does not parse.
  [[nodiscard]] static InitialStateApiUtilsResponse parse(std::string_view page, const Serializers& serializers);

 private:
  // A copy of the object runs the call, so the task does not depend on the caller's one.
  static murmel::async::Task<InitialStateApiUtilsResponse> load(InitialStateApi api, std::string uri);

  std::shared_ptr<murmel::http::HttpClient> dio_;
  const Serializers* serializers_;
  std::string homeUrl_;
};

}  // namespace tarvix
