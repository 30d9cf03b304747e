/*
 * Turns a reply's headers into a typed record that can be compared, hashed, printed and rebuilt.
 * buildHeader looks each header up by name, parses the integers and fills a builder, whose build()
 * checks the required fields and copies them into the record. Integers that are missing or
 * unreadable become 0 before that check, so it passes for a builder filled this way. The raw
 * header object is shared by pointer, and equality and hash both go by its address.
 */
#include "tarvix/records/header.h"

#include <charconv>
#include <functional>

#include "tarvix/runtime/errors.h"

namespace tarvix {

namespace {

// Returns a reference into the builder's optional, which build() copies at once; `field` serves
// only to name the gap in the error.
template <typename T>
const T& require(const std::optional<T>& value, const char* field) {
  if (!value) throw codec::nullFieldError("ApiUtilsHeader", field);
  return *value;
}

// Gives a value only when the whole text is one integer: " +15 " becomes 15, while "1; mode=block"
// stops at the semicolon and gives none.
std::optional<std::int64_t> parseInteger(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string_view digits = *text;
  while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t')) digits.remove_prefix(1);
  while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t')) digits.remove_suffix(1);
  // std::from_chars accepts a leading minus but no plus, so one plus is dropped first.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // A number too large for 64 bits shows in `error`; trailing characters show as `end` stopping
  // short of the text's end.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::string shown(const std::optional<std::string>& text) { return text ? *text : "-"; }

}  // namespace

bool operator==(const ApiUtilsHeader& a, const ApiUtilsHeader& b) {
  return a.raw == b.raw && a.connectionHash == b.connectionHash && a.contentTypeOptions == b.contentTypeOptions &&
         a.frameOptions == b.frameOptions && a.rateLimitLimit == b.rateLimitLimit &&
         a.rateLimitRemaining == b.rateLimitRemaining && a.rateLimitReset == b.rateLimitReset &&
         a.responseTime == b.responseTime && a.tfePreserveBody == b.tfePreserveBody &&
         a.transactionId == b.transactionId && a.twitterResponseTags == b.twitterResponseTags &&
         a.xssProtection == b.xssProtection;
}

// Covers the same fields as operator==, so equal headers hash alike; a field taken out of the
// comparison must leave here too. The raw object enters by address, so the value differs between
// runs and is not fit for storing.
std::size_t hashValue(const ApiUtilsHeader& h) {
  std::size_t seed = std::hash<const void*>()(h.raw.get());
  auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
  std::hash<std::optional<std::string>> text;
  std::hash<std::int64_t> number;
  for (const auto* s : {&h.connectionHash, &h.contentTypeOptions, &h.frameOptions, &h.transactionId, &h.twitterResponseTags}) {
    mix(text(*s));
  }
  for (auto n : {h.rateLimitLimit, h.rateLimitRemaining, h.rateLimitReset, h.responseTime, h.xssProtection}) {
    mix(number(n));
  }
  mix(std::hash<bool>()(h.tfePreserveBody));
  return seed;
}

std::string ApiUtilsHeader::toString() const {
  return "ApiUtilsHeader {raw=<" + std::to_string(raw ? raw->size() : 0) + " headers>, connectionHash=" +
         shown(connectionHash) + ", contentTypeOptions=" + shown(contentTypeOptions) + ", frameOptions=" +
         shown(frameOptions) + ", rateLimitLimit=" + std::to_string(rateLimitLimit) + ", rateLimitRemaining=" +
         std::to_string(rateLimitRemaining) + ", rateLimitReset=" + std::to_string(rateLimitReset) +
         ", responseTime=" + std::to_string(responseTime) + ", tfePreserveBody=" + (tfePreserveBody ? "true" : "false") + ", transactionId=" +
         shown(transactionId) + ", twitterResponseTags=" + shown(twitterResponseTags) +
         ", xssProtection=" + std::to_string(xssProtection) + "}";
}

ApiUtilsHeaderBuilder ApiUtilsHeader::toBuilder() const {
  // The values go in by position and must follow the builder's declaration order: two swapped
  // integers would still compile.
  return ApiUtilsHeaderBuilder{raw,           connectionHash,  contentTypeOptions, frameOptions,
                               rateLimitLimit, rateLimitRemaining, rateLimitReset,  responseTime,
                               tfePreserveBody, transactionId,  twitterResponseTags, xssProtection};
}

ApiUtilsHeader ApiUtilsHeaderBuilder::build() const {
  // Fields are checked in the order below, so with several missing the error names the first one.
  if (!raw) throw codec::nullFieldError("ApiUtilsHeader", "raw");
  ApiUtilsHeader out;
  out.raw = raw;
  out.connectionHash = connectionHash;
  out.contentTypeOptions = contentTypeOptions;
  out.frameOptions = frameOptions;
  out.rateLimitLimit = require(rateLimitLimit, "rateLimitLimit");
  out.rateLimitRemaining = require(rateLimitRemaining, "rateLimitRemaining");
  out.rateLimitReset = require(rateLimitReset, "rateLimitReset");
  out.responseTime = require(responseTime, "responseTime");
  out.tfePreserveBody = require(tfePreserveBody, "tfePreserveBody");
  out.transactionId = transactionId;
  out.twitterResponseTags = twitterResponseTags;
  out.xssProtection = require(xssProtection, "xssProtection");
  return out;
}

ApiUtilsHeader buildHeader(std::shared_ptr<const murmel::http::Headers> headers) {
  // `headers` must not be null: it is read here, before build() could report a missing `raw`.
  const auto& h = *headers;
  ApiUtilsHeaderBuilder builder;
  builder.connectionHash = h.value("x-connection-hash");
  builder.contentTypeOptions = h.value("x-content-type-options");
  builder.frameOptions = h.value("x-frame-options");
  builder.rateLimitLimit = parseInteger(h.value("x-rate-limit-limit")).value_or(0);
  builder.rateLimitRemaining = parseInteger(h.value("x-rate-limit-remaining")).value_or(0);
  builder.rateLimitReset = parseInteger(h.value("x-rate-limit-reset")).value_or(0);
  builder.responseTime = parseInteger(h.value("x-response-time")).value_or(0);
  // The match is exact: "True" gives false, and so does a missing header, since an empty optional
  // never equals one that holds a value.
  builder.tfePreserveBody = h.value("x-tfe-preserve-body") == std::optional<std::string>("true");
  builder.transactionId = h.value("x-transaction-id");
  builder.twitterResponseTags = h.value("x-twitter-response-tags");
  builder.xssProtection = parseInteger(h.value("x-xss-protection")).value_or(0);
  builder.raw = std::move(headers);
  return builder.build();
}

}  // namespace tarvix
