/*
 * Hashes, prints and rebuilds the cursor pair and the undecoded part of a page. Hashing follows
 * equality: the reply counts by address, the instructions and entries by content.
 */
#include "tarvix/records/timeline.h"

#include "record_support.h"
#include "tarvix/runtime/text.h"

namespace tarvix {

std::uint32_t CursorApiUtilsResponse::hashCode() const {
  codec::Jenkins j;
  j.add(codec::hashOf(bottom));
  j.add(codec::hashOf(top));
  return j.finish();
}

void CursorApiUtilsResponse::appendText(codec::TextWriter& w) const {
  w.open("CursorApiUtilsResponse");
  // An absent cursor is left out of the text instead of being shown as null.
  if (bottom) w.field("bottom", *bottom);
  if (top) w.field("top", *top);
  w.close();
}

std::string CursorApiUtilsResponse::toString() const { return codec::textOf(*this); }

std::uint32_t ApiUtilsRaw::hashCode() const {
  codec::Jenkins j;
  j.add(records::identityHash(response));
  j.add(codec::hashOf(instruction));
  j.add(codec::hashOf(entry));
  return j.finish();
}

void ApiUtilsRaw::appendText(codec::TextWriter& w) const {
  w.open("ApiUtilsRaw");
  w.field("response", records::responseText(response));
  // Only counts are written for the two lists, which keeps the text short however large the page
  // is.
  w.field("instruction", std::string("<") + std::to_string(instruction.size()) + " instructions>");
  w.field("entry", std::string("<") + std::to_string(entry.size()) + " entries>");
  w.close();
}

std::string ApiUtilsRaw::toString() const { return codec::textOf(*this); }

ApiUtilsRawBuilder ApiUtilsRaw::toBuilder() const { return ApiUtilsRawBuilder{response, instruction, entry}; }

ApiUtilsRaw ApiUtilsRawBuilder::build() const {
  if (!response) throw codec::nullFieldError("ApiUtilsRaw", "response");
  // Copies both lists, so the builder stays usable and later changes to it do not reach the
  // record.
  return ApiUtilsRaw{response, instruction, entry};
}

}  // namespace tarvix
