/*
 * Reads trend records straight from the JSON of a timeline reply, without the typed timeline.
 * `trendsOf` walks the instructions and their entries, and `collect` appends what `trendOf`
 * accepts, in document order. The elements point into the parser's memory, so the parser lives in
 * `trendsOf` for the whole walk and strings are copied out.
 */
#include "tarvix/api/trends.h"

#include <simdjson.h>

#include <memory>
#include <optional>
#include <string>

#include "tarvix/api/operation_table.h"
#include "tarvix/runtime/reply_parse.h"

namespace tarvix::api {

namespace {

using simdjson::dom::element;

// `get` returns an error code that is true on failure, so an absent key, a null and a value that
// is not a string all give none.
std::optional<std::string> text(element parent, const char* key) {
  std::string_view value;
  if (parent.at_key(key).get_string().get(value)) return std::nullopt;
  return std::string(value);
}

// A trend record from an item's content; none for any other kind of content.
std::optional<GuideTrend> trendOf(element content) {
  if (text(content, "__typename") != "TimelineTrend") return std::nullopt;
  auto name = text(content, "name");
  if (!name || name->empty()) return std::nullopt;
  GuideTrend trend;
  trend.name = std::move(*name);
  auto metadata = std::make_shared<GuideTrendMetadata>();
  element meta;
  if (!content.at_key("trend_metadata").get(meta) && meta.is_object()) {
    metadata->metaDescription = text(meta, "meta_description");
    metadata->domainContext = text(meta, "domain_context");
  }
  element social;
  // The social text stands in only when the metadata gave no description; an empty description
  // counts as given.
  if (!metadata->metaDescription && !content.at_key("social_context").get(social) && social.is_object()) {
    metadata->metaDescription = text(social, "text");
  }
  if (metadata->metaDescription || metadata->domainContext) trend.trendMetadata = Ref<GuideTrendMetadata>(metadata);
  return trend;
}

void collect(element entry, std::vector<GuideTrend>& out) {
  element content;
  if (entry.at_key("content").get(content) || !content.is_object()) return;
  element single;
  // An entry with `itemContent` ends here, whether or not it is a trend; `items` is read only
  // without it.
  if (!content.at_key("itemContent").get(single)) {
    if (auto trend = trendOf(single)) out.push_back(std::move(*trend));
    return;
  }
  simdjson::dom::array items;
  if (content.at_key("items").get_array().get(items)) return;
  for (element item : items) {
    element itemContent;
    if (item.at_pointer("/item/itemContent").get(itemContent)) continue;
    if (auto trend = trendOf(itemContent)) out.push_back(std::move(*trend));
  }
}

}  // namespace

std::vector<GuideTrend> trendsOf(const murmel::http::Response& reply) {
  simdjson::dom::parser parser;
  element root;
  simdjson::dom::array instructions;
  if (codec::parseReply(parser, reply.body, root) ||
      root.at_pointer("/data/timeline/timeline/instructions").get_array().get(instructions)) {
    throw replyFailure(reply, "the reply holds no trends timeline");
  }
  std::vector<GuideTrend> trends;
  for (element instruction : instructions) {
    simdjson::dom::array entries;
    // Instructions without entries are skipped, so a readable timeline without trends gives an
    // empty vector, not a failure.
    if (instruction.at_key("entries").get_array().get(entries)) continue;
    for (element entry : entries) collect(entry, trends);
  }
  return trends;
}

}  // namespace tarvix::api
