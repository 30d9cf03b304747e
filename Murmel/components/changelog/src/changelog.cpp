/*
 * Turns a reply of the update service into a record and keeps it in the notifier's state and in
 * the local database. load() spawns fetchAndKeep(), which awaits getAppVersion() and goes on only
 * with a record whose version is not empty. Reading and writing JSON both walk
 * db::changelogFields(), so that table alone decides the keys, their order and their types. The
 * conversions throw ChangelogFormatError; the notifier catches and logs it, as it does failures of
 * the request and the database. getLastChangelogData() reads the database and not the state, so it
 * can answer before a fetch has ended.
 */
#include "murmel/changelog/changelog.h"

#include <boost/json.hpp>
#include <fmt/format.h>

#include "murmel/api/twitter_api_v3.h"
#include "murmel/async/crash.h"
#include "murmel/http/client.h"
#include "murmel/http/url.h"
#include "murmel/log/debug_print.h"
#include "murmel/log/logger.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/timeline/local_database_provider.h"

namespace murmel::changelog {
namespace {

log::Logger& logger() {
  static log::Logger& named = log::Logger::get("CurrentChangelogNotifier");
  return named;
}

// Joins several lambdas into one object whose call operators overload each other, so std::visit
// picks the branch by the type of the member pointer.
template <typename... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

}  // namespace

db::ChangelogData changelogFromJson(simdjson::dom::element json) {
  simdjson::dom::object object;
  if (json.get_object().get(object) != simdjson::SUCCESS) throw ChangelogFormatError("the record is not an object");
  db::ChangelogData record;
  // The loop runs over the known fields and not over the object's keys, so an unknown key is
  // ignored whatever its value.
  for (const db::ChangelogField& field : db::changelogFields()) {
    simdjson::dom::element value;
    if (object.at_key(field.name).get(value) != simdjson::SUCCESS || value.is_null()) continue;
    std::visit(Overloaded{[&](std::optional<std::string> db::ChangelogData::*text) {
                            std::string_view got;
                            if (value.get_string().get(got) != simdjson::SUCCESS)
                              throw ChangelogFormatError(fmt::format("{} is not a text", field.name));
                            // The view points into the parser's memory, which the next parse
                            // reuses, so the record needs its own copy.
                            record.*text = std::string(got);
                          },
                          [&](std::optional<bool> db::ChangelogData::*flag) {
                            bool got = false;
                            // No conversion takes place: the text "true" or the number 1 is
                            // refused.
                            if (value.get_bool().get(got) != simdjson::SUCCESS)
                              throw ChangelogFormatError(fmt::format("{} is not a flag", field.name));
                            record.*flag = got;
                          }},
               field.member);
  }
  return record;
}

std::string changelogToJson(const db::ChangelogData& record) {
  boost::json::object out;
  for (const db::ChangelogField& field : db::changelogFields()) {
    boost::json::value value;  // null when empty
    // The visitor is generic because text and flag members are written alike: the pointer selects
    // the optional, and its value, if present, replaces the null.
    std::visit([&](auto member) {
      if (const auto& present = record.*member) value = *present;
    }, field.member);
    out[field.name] = std::move(value);
  }
  return boost::json::serialize(out);
}

db::ChangelogData changelogFromReply(int status, std::string_view body) {
  // The status is checked before the body is parsed, so an error page is reported by its status
  // and not as bad JSON.
  if (status != 200) throw ChangelogFormatError(fmt::format("Error {}", status));
  // The elements below point into this parser, so it has to outlive changelogFromJson(); being
  // kept per thread, it also reuses its buffers.
  thread_local simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (const auto error = parser.parse(simdjson::padded_string(body)).get(root); error != simdjson::SUCCESS) {
    throw ChangelogFormatError(fmt::format("the reply is not JSON: {}", simdjson::error_message(error)));
  }
  simdjson::dom::element data;
  // The order of the tests counts: data is looked at only after the lookup has filled it.
  if (!root.is_object() || root.at_key("data").get(data) != simdjson::SUCCESS || !data.is_object()) {
    throw ChangelogFormatError("the reply has no \"data\" object");
  }
  return changelogFromJson(data);
}

std::optional<std::string> updateServiceBase(std::string_view setting) {
  const auto url = http::Url::parse(setting);
  if (!url || url->host.empty()) return std::nullopt;
  // The record names the download the user is offered: it comes over https only (plain http reaches
  // only this machine, where tests serve it).
  if (url->scheme != "https" && !(url->scheme == "http" && url->isLoopback())) return std::nullopt;
  std::string base(setting);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

CurrentChangelogNotifier::CurrentChangelogNotifier(state::ProviderContainer& container)
    : StateNotifier(std::nullopt), container_(container) {}

async::Task<std::optional<db::ChangelogData>> CurrentChangelogNotifier::getAppVersion() {
  std::string setting;
  try {
    setting = container_.read(preferencesProvider(std::nullopt)).getString(kUpdateServiceUrlKey, "");
  } catch (const std::exception&) {  // no store loaded
  }
  const std::optional<std::string> base = updateServiceBase(setting);
  if (!base) {
    // An unset address is an ordinary state and stays silent; only a refused one is worth a
    // warning.
    if (!setting.empty()) logger().warning("the update service address is not an https address; no check");
    co_return std::nullopt;
  }
  std::shared_ptr<http::HttpClient> client = container_.read(api::sharedHttpClientProvider);
  std::string url = *base + "/api/info";
  try {
    http::Options options;  // named: no temporary beside a co_await
    options.maxReplyBytes = kMaxUpdateReplyBytes;  // a longer reply fails, and the log says it was too large
    http::QueryParameters query;
    http::Response reply = co_await client->get(std::move(url), std::move(options), std::move(query));
    // Converting inside the try sends a malformed reply down the same path as a failed request.
    co_return changelogFromReply(reply.statusCode, reply.body);
  } catch (...) {
    const std::string why = async::describe(std::current_exception());
    log::debugPrint(why);
    logger().info("no update information", why);
  }
  co_return std::nullopt;
}

void CurrentChangelogNotifier::load() { tasks().spawn(fetchAndKeep()); }

async::Task<void> CurrentChangelogNotifier::fetchAndKeep() {
  std::optional<db::ChangelogData> fetched = co_await getAppVersion();
  if (!fetched || !fetched->version || fetched->version->empty()) co_return;
  // The state is set before the record is stored, so a database failure still leaves the fetched
  // record readable for this run.
  setState(fetched);
  try {
    db::keepChangelog(container_.read(timeline::localDatabaseProvider).changelogs(), *fetched);
  } catch (...) {
    logger().warning("the update information was not stored", async::describe(std::current_exception()));
  }
}

std::optional<db::Changelog> CurrentChangelogNotifier::getLastChangelogData() const {
  try {
    return db::newestChangelog(container_.read(timeline::localDatabaseProvider).changelogs());
  } catch (...) {
    const std::string why = async::describe(std::current_exception());
    log::debugPrint(why);
    logger().info("no stored update information", why);
    return std::nullopt;
  }
}

const state::StateNotifierProvider<CurrentChangelogNotifier> currentChangelogProvider(
    [](state::Ref& ref) {
      return std::make_unique<CurrentChangelogNotifier>(ref.container());  // the provider starts load()
    },
    {.name = "CurrentChangelogProvider"});

}  // namespace murmel::changelog
