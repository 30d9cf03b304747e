#pragma once
// Small helpers shared by the wrapper's records: identity hashes of shared lists and replies, the text
// of a reply without its headers, and nested builds that name the field that failed.

#include <cstdint>
#include <memory>
#include <string>

#include "murmel/http/response.h"
#include "tarvix/runtime/errors.h"
#include "tarvix/runtime/hash.h"

namespace tarvix::records {

template <class T>
std::uint32_t identityHash(const std::shared_ptr<T>& p) {
  const auto bits = reinterpret_cast<std::uintptr_t>(p.get());
  return codec::kHashMask & static_cast<std::uint32_t>((bits >> 4) ^ (bits >> 33));
}

inline std::string responseText(const std::shared_ptr<const murmel::http::Response>& response) {
  return response ? "<reply " + std::to_string(response->statusCode) + ">" : "null";
}

// `builder.build()`, its failure reported as a nested-field failure of `record`.`field`.
template <class Builder>
auto buildNested(const Builder& builder, const char* record, const char* field) {
  try {
    return builder.build();
  } catch (const CodecError& error) {
    throw codec::nestedFieldError(record, field, error.text());
  }
}

}  // namespace tarvix::records
