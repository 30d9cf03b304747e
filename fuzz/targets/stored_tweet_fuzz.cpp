// The stored tweet form (offline bookmarks, likes and own tweets, read back from the database): any text
// reads as a record or as none, without throwing, and a record read back writes a form that reads back
// as a record with the same form.

#include <boost/json/serialize.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tarvix/records/tweet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tarvix::TweetApiUtils;
  const std::string_view stored(reinterpret_cast<const char*>(data), size);
  const auto record = TweetApiUtils::fromJson(stored);
  if (!record) return 0;
  (void)record->toString();
  (void)record->hashCode();
  const std::string again = boost::json::serialize(record->toJson());
  const auto back = TweetApiUtils::fromJson(again);
  // Records compare their reply lists by identity, so the texts are compared.
  if (!back || boost::json::serialize(back->toJson()) != again) std::abort();
  return 0;
}
