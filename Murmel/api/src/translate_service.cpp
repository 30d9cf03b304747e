/*
 * Translates text over HTTP with one of two engines and brings their different JSON answers into
 * one data::Translation. The notifier holds the chosen engine as its state and mirrors it in the
 * preferences. On each call it reads the hosts afresh and passes the request to the matching
 * engine function. Those functions keep nothing between calls, and an answer of the wrong shape
 * ends in an exception rather than an empty translation.
 */
#include "murmel/api/translate_service.h"

#include <boost/json.hpp>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "murmel/http/client.h"
#include "murmel/preferences/preferences_provider.h"

namespace murmel::api {

namespace {

constexpr std::chrono::seconds kTimeout{10};

std::shared_ptr<http::HttpClient> plainClient(std::string baseUrl) {
  http::BaseOptions options;
  options.baseUrl = std::move(baseUrl);
  options.connectTimeout = kTimeout;
  options.receiveTimeout = kTimeout;
  return http::HttpClient::create(std::move(options));
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Tolerates short arrays and null or non-string entries by giving an empty string, so one odd
// segment adds nothing instead of failing the whole translation.
std::string textAt(const boost::json::array& list, std::size_t index) {
  if (index >= list.size() || !list[index].is_string()) return "";
  return std::string(list[index].get_string());
}

}  // namespace

TranslateHosts TranslateHosts::from(const ulo::Preferences& preferences) {
  TranslateHosts hosts;
  hosts.google = preferences.getString(kGoogleHostKey, hosts.google);
  hosts.deeplx = preferences.getString(kDeeplxUrlKey, hosts.deeplx);
  // Tested last so that it wins over the stored settings. A variable that is set but empty is
  // ignored.
  if (const char* url = std::getenv("MURMEL_SERVICE_URL"); url != nullptr && *url != '\0') {
    hosts.google = url;
    hosts.deeplx = url;
  }
  return hosts;
}

async::Task<data::Translation> translateWithGoogle(std::string host, std::string text, std::string target) {
  auto client = plainClient(std::move(host));
  http::QueryParameters query = {{"client", "gtx"}, {"sl", "auto"}, {"tl", target}, {"dt", "t"},
                                 {"q", text},       {"ie", "UTF-8"}, {"oe", "UTF-8"}};
  http::Options options;  // named: a braced temporary in a co_await statement is the GCC 12 double-destroy trap
  http::Response reply = co_await client->get("/translate_a/single", std::move(options), std::move(query));
  const boost::json::value root = boost::json::parse(reply.body);
  if (!root.is_array() || root.as_array().empty() || !root.as_array()[0].is_array()) {
    throw std::runtime_error("the translation answer has no segments");
  }
  const auto& all = root.as_array();
  data::Translation out;
  std::string translated;
  // The answer comes in pieces, each with the translation at index 0 and the source at index 1.
  // [["Hallo. ","Hello. "],["Welt","World"]] gives the original "Hello. World" and the translation
  // "Hallo. Welt".
  for (const auto& segment : all[0].as_array()) {
    if (!segment.is_array()) continue;
    const std::string source = textAt(segment.as_array(), 1);
    const std::string target_ = textAt(segment.as_array(), 0);
    out.original += source;
    translated += target_;
  }
  out.text = translated + "\n\n";
  // The detected source language is read from the first entry of the first list in the last
  // element. It is optional: without it the translation is still returned.
  const auto& last = all.back();
  if (last.is_array() && !last.as_array().empty() && last.as_array()[0].is_array()) {
    const std::string code = textAt(last.as_array()[0].as_array(), 0);
    if (!code.empty()) {
      out.languageCode = code;
      // The code is kept even when the table has no name for it; language is then none.
      out.language = translationLanguageName(code);
    }
  }
  co_return out;
}

async::Task<data::Translation> translateWithDeeplx(std::string url, std::string text, std::string target) {
  // Both Chinese table codes, "zh-cn" and "zh-tw", are sent as plain "zh".
  if (lowerAscii(target).starts_with("zh")) target = "zh";
  auto client = plainClient(std::move(url));
  boost::json::object body;
  body["text"] = text;
  body["source_lang"] = "auto";
  body["target_lang"] = target;
  http::Options options;
  options.headers.set("Content-Type", "text/plain; charset=utf-8");
  http::Response reply =
      co_await client->post("/translate", http::Body::bytes(boost::json::serialize(body), "text/plain; charset=utf-8"),
                            std::move(options));
  const boost::json::value root = boost::json::parse(reply.body);
  // A null pointer stands both for a root that is not an object and for a missing key, so one test
  // covers both.
  const auto* data = root.is_object() ? root.as_object().if_contains("data") : nullptr;
  if (data == nullptr || !data->is_string()) throw std::runtime_error("the translation answer has no \"data\"");
  co_return data::Translation{text, std::string(data->get_string()) + "\n", std::string("auto"), target};
}

// The base class is initialised before the member, so the engine is read from preferences before
// the object is moved away.
TranslateServiceNotifier::TranslateServiceNotifier(ulo::Preferences preferences)
    : StateNotifier(TranslateServicePreferences{preferences.getString(kTranslateTypeKey, "google")}),
      preferences_(std::move(preferences)) {}

async::Task<data::Translation> TranslateServiceNotifier::translate(std::string text, std::string target) const {
  const TranslateHosts hosts = TranslateHosts::from(preferences_);
  // Any value other than "deepl" selects Google. The engine functions take their arguments by
  // value, so the returned task does not refer to this notifier.
  if (state().translateType == "deepl") return translateWithDeeplx(hosts.deeplx, std::move(text), std::move(target));
  return translateWithGoogle(hosts.google, std::move(text), std::move(target));
}

// The type is stored first because the state then takes the string by move.
void TranslateServiceNotifier::setTranslateType(std::string type) {
  (void)preferences_.setString(kTranslateTypeKey, type);
  setState(TranslateServicePreferences{std::move(type)});
}

// Watches the preference store, so the notifier is built from the store that is current.
const state::StateNotifierProvider<TranslateServiceNotifier> translateServiceProvider(
    [](state::Ref& ref) { return std::make_unique<TranslateServiceNotifier>(ref.watch(preferencesProvider(std::nullopt))); },
    {.name = "TranslateServiceProvider"});

}  // namespace murmel::api
