/*
 * Fetches a web page, cuts two JSON texts out of an embedded script and decodes the signed-in user
 * and the session from the first. A call goes from the page request to a worker thread, where the
 * static parse finds the script, splits it, checks both texts as JSON and decodes the two records.
 * Failures up to that point end the call with an exception, while a record that cannot be picked
 * or decoded is logged and left empty. The views and JSON elements in between borrow from the page
 * and the parsers, so the response gets its own copies.
 */
#include "tarvix/client/initial_state_api.h"

#include <simdjson.h>

#include <algorithm>

#include "murmel/ascii/ascii.h"
#include "murmel/async/worker_pool.h"
#include "murmel/log/debug_print.h"
#include "murmel/log/logger.h"
#include "tarvix/runtime/errors.h"
#include "tarvix/runtime/reply_parse.h"

namespace tarvix {

namespace http = murmel::http;
namespace async = murmel::async;

namespace {

murmel::log::Logger& initialStateLogger() { return murmel::log::Logger::get("InitialStateApi"); }

// The text of the first `<script type="text/javascript" charset="utf-8" nonce="<48 letters or digits>">`
// element, up to the first "</script>" after it.
std::optional<std::string_view> findStateScript(std::string_view page) {
  static constexpr std::string_view open = "<script type=\"text/javascript\" charset=\"utf-8\" nonce=\"";
  for (auto at = page.find(open); at != std::string_view::npos; at = page.find(open, at + 1)) {
    std::string_view rest = page.substr(at + open.size());
    // The first 50 characters are the nonce and the end of the tag; a shorter rest is rejected
    // before substr could go out of range.
    if (rest.size() < 50 || rest.substr(48, 2) != "\">") continue;
    auto nonce = rest.substr(0, 48);
    if (!std::all_of(nonce.begin(), nonce.end(), [](char c) {
          return murmel::ascii::isAlnum(c);
        })) {
      continue;
    }
    std::string_view body = rest.substr(50);
    auto end = body.find("</script>");
    if (end == std::string_view::npos) continue;
    return body.substr(0, end);
  }
  return std::nullopt;
}

// Both are views into the page text and are valid only as long as it is.
struct StateTexts {
  std::string_view initialState;
  std::string_view metaData;
};

// "window.__INITIAL_STATE__=<a>;window.__META_DATA__=<b>;" exactly, with nothing before or after.
StateTexts splitScript(std::string_view script) {
  static constexpr std::string_view head = "window.__INITIAL_STATE__=";
  static constexpr std::string_view middle = ";window.__META_DATA__=";
  if (!script.starts_with(head)) throw InitialStateError("the initial-state script does not start with the state");
  // Takes the first separator after the head. For
  // "window.__INITIAL_STATE__={};window.__META_DATA__={};" the head is 25 long, the separator is
  // found at 27 and is 22 long, and the whole is 52: the state is the 2 characters from 25, the
  // meta data the 52 - 1 - 27 - 22 = 2 from 49.
  auto split = script.find(middle, head.size());
  if (split == std::string_view::npos || !script.ends_with(";") || split + middle.size() > script.size() - 1) {
    throw InitialStateError("the initial-state script does not end with the meta data");
  }
  return {script.substr(head.size(), split - head.size()),
          script.substr(split + middle.size(), script.size() - 1 - split - middle.size())};
}

// The element points into the parser's document, so the parser must outlive it and must not parse
// another text while the element is in use.
simdjson::dom::element parseJson(simdjson::dom::parser& parser, std::string_view text, const char* what) {
  simdjson::dom::element element;
  if (auto error = codec::parseReply(parser, text, element)) {
    throw codec::formatError(std::string(what) + " is not JSON (" + simdjson::error_message(error) + ")", "");
  }
  return element;
}

std::optional<std::string> text(simdjson::dom::element element) {
  std::string_view value;
  // get returns an error code, so a true condition means failure here and in the similar tests
  // below. A value of another type, such as a number, gives no text.
  if (element.get_string().get(value)) return std::nullopt;
  return std::string(value);
}

// The users-table entry of the signed-in user: the one whose key or "id_str" is the session's user id, or
// the only entry when the state names no user id.
std::string pickUser(simdjson::dom::object state) {
  simdjson::dom::object users;
  if (state.at_pointer("/entities/users/entities").get_object().get(users)) {
    throw std::runtime_error("the initial state has no users table");
  }
  std::optional<std::string> userId;
  simdjson::dom::element id;
  // A user id that is absent or not a string leaves userId empty and leads to the lone-entry rule.
  if (!state.at_pointer("/session/user_id").get(id)) userId = text(id);
  if (!userId) {
    // An empty table fails here too, which keeps the dereference of begin() below valid.
    if (users.size() != 1) throw std::runtime_error("the initial state names no user id to pick one of its users");
    return simdjson::minify((*users.begin()).value);
  }
  for (auto [key, value] : users) {
    simdjson::dom::element idStr;
    // idStr is read only after the lookup succeeded. An entry without "id_str" can still match by
    // its key.
    bool idMatches = !value.at_key("id_str").get(idStr) && text(idStr) == userId;
    if (key == *userId || idMatches) return simdjson::minify(value);
  }
  throw std::runtime_error("no user of the initial state has the session's user id");
}

// The JSON comes from a function, not as a string, so that an exception thrown while picking it is
// caught here as well. Both a failed decode and an exception end as a warning and an empty result,
// which lets one record fail without the other.
template <class T>
std::optional<T> decodeOrLog(const Serializers& serializers, const std::function<std::string()>& json, const char* what) {
  try {
    Result<T> result = serializers.decode<T>(json());
    if (result.ok()) return std::move(result).value();
    initialStateLogger().warning(std::string("the home page's ") + what + " does not decode", result.error().text());
    murmel::log::debugPrint(result.error().text());
  } catch (const std::exception& error) {
    initialStateLogger().warning(std::string("the home page's ") + what + " is missing", error.what());
    murmel::log::debugPrint(error.what());
  }
  return std::nullopt;
}

}  // namespace

InitialStateApi::InitialStateApi(std::shared_ptr<http::HttpClient> dio, const Serializers& serializers, std::string homeUrl)
    : dio_(std::move(dio)), serializers_(&serializers), homeUrl_(std::move(homeUrl)) {}

async::Task<InitialStateApiUtilsResponse> InitialStateApi::getHome() const { return getInitialState(homeUrl_); }

async::Task<http::Response> InitialStateApi::request(std::string uri) const {
  // Written into the base options, which already hold these values: later requests are not changed.
  dio_->options().followRedirects = true;
  dio_->options().maxRedirects = 5;
  http::Options options;
  // Set in the options of this request alone, unlike the redirect settings above.
  options.headers.set("User-Agent", kUserAgent);
  return dio_->get(std::move(uri), std::move(options));
}

// A plain function that hands a copy to the static coroutine; a member coroutine would hold only
// the this pointer.
async::Task<InitialStateApiUtilsResponse> InitialStateApi::getInitialState(std::string uri) const {
  return load(*this, std::move(uri));
}

async::Task<InitialStateApiUtilsResponse> InitialStateApi::load(InitialStateApi api, std::string uri) {
  http::Response page = co_await api.request(std::move(uri));
  const Serializers* serializers = api.serializers_;
  // Shared with the job, so the text lives until the parse has ended without a second copy of a
  // large string. The serializers go along as a bare pointer and must live as long.
  auto body = std::make_shared<const std::string>(std::move(page.body));
  // A home page is large: it is read on a worker.
  // Named first: GCC 12 destroys a lambda temporary of a co_await expression twice when it throws.
  auto parsing = async::WorkerPool::shared().run([body, serializers] { return parse(*body, *serializers); });
  co_return co_await std::move(parsing);
}

// The order matters: the script, its split, both JSON checks and the object test can throw, and
// only then are the user and session decoded, where failures are merely logged.
InitialStateApiUtilsResponse InitialStateApi::parse(std::string_view page, const Serializers& serializers) {
  auto script = findStateScript(page);
  if (!script) throw InitialStateError("the page has no initial-state script");
  StateTexts texts = splitScript(*script);

  simdjson::dom::parser parser;
  simdjson::dom::element state = parseJson(parser, texts.initialState, "the initial state");
  {
    // The meta data is parsed only to reject a page where it is not JSON; its text is returned
    // raw. It needs its own parser because reusing the first one would invalidate the state
    // element.
    simdjson::dom::parser metaParser;
    (void)parseJson(metaParser, texts.metaData, "the meta data");
  }
  simdjson::dom::object stateObject;
  if (state.get_object().get(stateObject)) throw codec::typeError("the initial state as an object", "another JSON value");

  InitialStateApiUtilsResponse response;
  // Copied because the views end with the page, which the caller may drop after this returns.
  response.raw.initialState = std::string(texts.initialState);
  response.raw.metaData = std::string(texts.metaData);
  // Written back to JSON text by pickUser, since the serializers decode from text.
  response.user = decodeOrLog<UserLegacy>(serializers, [&] { return pickUser(stateObject); }, "user");
  response.session = decodeOrLog<Session>(
      serializers,
      [&] {
        simdjson::dom::element session;
        if (stateObject.at_key("session").get(session)) throw std::runtime_error("the initial state has no session");
        return simdjson::minify(session);
      },
      "session");
  return response;
}

}  // namespace tarvix
