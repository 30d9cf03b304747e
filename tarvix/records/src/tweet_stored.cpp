// The stored form of TweetApiUtils: the models as JSON texts in their wire form, the nested records as
// nested objects.

#include <boost/json/serialize.hpp>
#include <simdjson.h>

#include "murmel/log/debug_print.h"
#include "murmel/log/logger.h"
#include "tarvix/records/tweet.h"
#include "tarvix/serializers/standard_serializers.h"

namespace tarvix {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// How many quoted or retweeted records below a stored tweet are kept. Real replies nest them at most two
// deep (a retweet of a quote); every level embeds the rest of the chain again in its texts, so a crafted
// chain of hundreds of quotes would grow the stored form with the square of its depth.
constexpr int kNestedRecords = 3;

template <class T>
boost::json::value modelText(const Ref<T>& model) {
  return boost::json::value(model ? standardSerializers().encode(*model) : std::string("null"));
}

// A stored record that cannot be read.
struct Unreadable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The member `key`, or none when the object lacks it.
std::optional<element> member(const element& object, std::string_view key) {
  element value;
  if (object.get_object().at_key(key).get(value)) return std::nullopt;
  return value;
}

// Missing, JSON null and the text "null" all mean "absent" for the optional members.
bool absent(const std::optional<element>& value) {
  if (!value || value->is_null()) return true;
  std::string_view text;
  return !value->get_string().get(text) && text == "null";
}

template <class T>
Ref<T> readModel(const element& object, std::string_view key) {
  const auto value = member(object, key);
  std::string_view text;
  if (!value || value->get_string().get(text)) throw Unreadable("\"" + std::string(key) + "\" is not a text");
  auto model = standardSerializers().decode<T>(text);
  if (!model) throw Unreadable("\"" + std::string(key) + "\": " + model.error().text());
  return Ref<T>(std::move(model).value());
}

TweetApiUtils readRecord(const element& object, int depth);

// A nested record that cannot be read leaves the field absent; the rest of the record still counts. So
// does one nested deeper than a stored form is written.
std::shared_ptr<const TweetApiUtils> readNested(const element& object, std::string_view key, int depth) {
  const auto value = member(object, key);
  if (absent(value) || depth > kNestedRecords) return nullptr;
  try {
    if (!value->is_object()) throw Unreadable("\"" + std::string(key) + "\" is not an object");
    return std::make_shared<const TweetApiUtils>(readRecord(*value, depth));
  } catch (const std::exception&) {
    return nullptr;
  }
}

// `depth` counts the quoted and retweeted records above this one (replies stay at their tweet's depth).
TweetApiUtils readRecord(const element& object, int depth) {
  if (!object.is_object()) throw Unreadable("a stored tweet is not an object");
  TweetApiUtilsBuilder builder;
  builder.raw = readModel<ItemResult>(object, "raw");
  builder.tweet = readModel<Tweet>(object, "tweet");
  builder.user = readModel<User>(object, "user");
  builder.quoted = readNested(object, "quoted", depth + 1);
  builder.retweeted = readNested(object, "retweeted", depth + 1);

  const auto promoted = member(object, "promotedMetadata");
  if (!absent(promoted)) {
    std::string_view text;
    if (promoted->get_string().get(text)) throw Unreadable("\"promotedMetadata\" is not a text");
    auto value = standardSerializers().decode("json", text);
    if (!value) throw Unreadable("\"promotedMetadata\": " + value.error().text());
    builder.promotedMetadata = std::any_cast<RawJson>(value.value());
  }

  // One unreadable reply makes the whole record unreadable: a thread with a gap would mislead.
  auto replies = std::make_shared<std::vector<TweetApiUtils>>();
  const auto reply = member(object, "reply");
  if (!absent(reply)) {
    simdjson::dom::array array;
    if (reply->get_array().get(array)) throw Unreadable("\"reply\" is not an array");
    for (element item : array) replies->push_back(readRecord(item, depth));
  }
  builder.reply = std::move(replies);
  return builder.build();
}

boost::json::object storedForm(const TweetApiUtils& record, int depth) {
  auto nested = [depth](const std::shared_ptr<const TweetApiUtils>& inner) {
    if (!inner || depth >= kNestedRecords) return boost::json::value(nullptr);
    return boost::json::value(storedForm(*inner, depth + 1));
  };
  boost::json::object stored;
  stored["raw"] = modelText(record.raw);
  stored["tweet"] = modelText(record.tweet);
  stored["user"] = modelText(record.user);
  boost::json::array replyArray;
  for (const auto& r : record.replies()) replyArray.push_back(storedForm(r, depth));
  stored["reply"] = std::move(replyArray);
  stored["quoted"] = nested(record.quoted);
  stored["retweeted"] = nested(record.retweeted);
  stored["promotedMetadata"] = record.promotedMetadata ? record.promotedMetadata->text() : std::string("null");
  return stored;
}

}  // namespace

boost::json::object TweetApiUtils::toJson() const { return storedForm(*this, 0); }

std::optional<TweetApiUtils> TweetApiUtils::fromJson(const boost::json::object& stored) {
  return fromJson(boost::json::serialize(stored));
}

std::optional<TweetApiUtils> TweetApiUtils::fromJson(std::string_view storedText) {
  // A parser of its own: the registry's decodes below reuse the thread's shared parser, which would
  // invalidate this document.
  thread_local simdjson::dom::parser parser;
  try {
    element root;
    if (auto error = parser.parse(storedText.data(), storedText.size()).get(root)) {
      throw Unreadable(std::string("not JSON: ") + simdjson::error_message(error));
    }
    return readRecord(root, 0);
  } catch (const std::exception& error) {
    murmel::log::Logger::get("TweetApiUtils").warning("a stored tweet cannot be read", error.what());
    murmel::log::debugPrint(error.what());
    return std::nullopt;
  }
}

}  // namespace tarvix
