#pragma once
// standardSerializers(): the registry through which every endpoint and every stored tweet decodes and
// encodes web-API models. It holds every generated model, union and enumeration under its wire name,
// the plain types ("string", "int64", "number", "bool", "json", "datetime") and the generated
// client's calendar date "Date". Made once on first use; immutable and shared by all threads.
//
// Typical use:
//   const auto& serializers = tarvix::standardSerializers();
//   tarvix::Result<tarvix::TimelineResponse> page = serializers.decode<tarvix::TimelineResponse>(body);
//   if (!page) log(page.error().text());                      // the chain, root type first
//   std::string stored = serializers.encode(tweet);           // compact JSON, keys in wire order
//
// A reply that carries only the service's "errors" decodes like an empty page: callers read those errors
// from the reply itself (ReplyErrors, replyErrors()) before taking it as one.

#include "tarvix/model/models.h"
#include "tarvix/runtime/serializers.h"

namespace tarvix {

[[nodiscard]] const Serializers& standardSerializers();

}  // namespace tarvix
