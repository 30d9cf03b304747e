#pragma once
// ApiUtilsHeader: the typed view of a reply's headers — rate-limit counters, response time and the
// service's diagnostic headers — beside the raw header object, which it shares with the reply. A text
// header the reply lacks (proxies and error pages drop them) leaves its value absent; it never fails a call.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "murmel/http/headers.h"

namespace tarvix {

struct ApiUtilsHeaderBuilder;

struct ApiUtilsHeader {
  std::shared_ptr<const murmel::http::Headers> raw;
  std::optional<std::string> connectionHash;       // x-connection-hash
  std::optional<std::string> contentTypeOptions;   // x-content-type-options
  std::optional<std::string> frameOptions;         // x-frame-options
  // 0 when the header is missing or not a whole integer.
  std::int64_t rateLimitLimit = 0;                 // x-rate-limit-limit
  std::int64_t rateLimitRemaining = 0;             // x-rate-limit-remaining
  std::int64_t rateLimitReset = 0;                 // x-rate-limit-reset (seconds since the epoch)
  std::int64_t responseTime = 0;                   // x-response-time
  bool tfePreserveBody = false;                    // x-tfe-preserve-body
  std::optional<std::string> transactionId;        // x-transaction-id
  std::optional<std::string> twitterResponseTags;  // x-twitter-response-tags
  std::int64_t xssProtection = 0;                  // x-xss-protection; 0 when missing or not an integer

  // Same header object (identity) and equal fields.
  friend bool operator==(const ApiUtilsHeader& a, const ApiUtilsHeader& b);
  // "ApiUtilsHeader {...}" for debugging; the raw headers appear only as their count, since a reply's
  // Set-Cookie values are credentials.
  [[nodiscard]] std::string toString() const;
  [[nodiscard]] ApiUtilsHeaderBuilder toBuilder() const;
};

[[nodiscard]] std::size_t hashValue(const ApiUtilsHeader& header);

struct ApiUtilsHeaderBuilder {
  std::shared_ptr<const murmel::http::Headers> raw;
  std::optional<std::string> connectionHash;
  std::optional<std::string> contentTypeOptions;
  std::optional<std::string> frameOptions;
  std::optional<std::int64_t> rateLimitLimit;
  std::optional<std::int64_t> rateLimitRemaining;
  std::optional<std::int64_t> rateLimitReset;
  std::optional<std::int64_t> responseTime;
  std::optional<bool> tfePreserveBody;
  std::optional<std::string> transactionId;
  std::optional<std::string> twitterResponseTags;
  std::optional<std::int64_t> xssProtection;

  // Throws CodecError (null field, naming "ApiUtilsHeader" and the field) without `raw`, one of the
  // five integers or `tfePreserveBody`; the texts may stay absent.
  [[nodiscard]] ApiUtilsHeader build() const;
};

// Fills a record from a reply's headers: texts as they are, integers parsed (0 when missing or not a
// whole integer), "x-tfe-preserve-body" true only for "true". Throws
// MultipleHeaderValues when one of the twelve comes more than once.
[[nodiscard]] ApiUtilsHeader buildHeader(std::shared_ptr<const murmel::http::Headers> headers);

}  // namespace tarvix
