#pragma once
// The timeline side of a converted page: the cursor pair, and the undecoded part (the HTTP reply, the
// instructions it held and the entries made from them).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "murmel/http/response.h"
#include "tarvix/model/models.h"

namespace tarvix {

namespace codec {
class TextWriter;
}

// The first cursor of type "Top" and of type "Bottom" of a page; either may be absent.
struct CursorApiUtilsResponse {
  std::optional<TimelineTimelineCursor> bottom;
  std::optional<TimelineTimelineCursor> top;

  bool operator==(const CursorApiUtilsResponse&) const = default;
  [[nodiscard]] std::uint32_t hashCode() const;
  [[nodiscard]] std::string toString() const;
  void appendText(codec::TextWriter& w) const;
};

struct ApiUtilsRawBuilder;

// The reply a page came from (compared by identity), its instructions and the entries made from them
// (compared by content).
struct ApiUtilsRaw {
  std::shared_ptr<const murmel::http::Response> response;  // never null
  std::vector<InstructionUnion> instruction;
  std::vector<TimelineAddEntry> entry;

  friend bool operator==(const ApiUtilsRaw& a, const ApiUtilsRaw& b) {
    return a.response == b.response && a.instruction == b.instruction && a.entry == b.entry;
  }
  [[nodiscard]] std::uint32_t hashCode() const;
  // The reply shows as its status only: its headers may set cookies.
  [[nodiscard]] std::string toString() const;
  void appendText(codec::TextWriter& w) const;
  [[nodiscard]] ApiUtilsRawBuilder toBuilder() const;
};

struct ApiUtilsRawBuilder {
  std::shared_ptr<const murmel::http::Response> response;
  std::vector<InstructionUnion> instruction;
  std::vector<TimelineAddEntry> entry;

  // Throws CodecError (null field "ApiUtilsRaw"."response") without a reply.
  [[nodiscard]] ApiUtilsRaw build() const;
};

}  // namespace tarvix
