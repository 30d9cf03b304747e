#pragma once
// Parsing a reply of the service into simdjson's document, for the generated decoders and for the
// readers that walk a reply by hand:
//   simdjson::dom::parser parser;
//   simdjson::dom::element root;
//   if (tarvix::codec::parseReply(parser, reply.body, root)) ...   // not JSON
//
// simdjson refuses a whole document for one number it cannot hold (an integer beyond 64 bits, a value
// beyond a double). A reply is read as simdjson reads it, except that such a number is read as the text
// of its digits: where nothing reads it, it costs nothing; where a member reads it, it fails that member
// as a value of another kind does.

#include <simdjson.h>

#include <string_view>

namespace tarvix::codec {

// The document of `json` in `root` (valid until the parser reads again), or simdjson's error for a text
// that is not JSON. The parser copies the text into its own padded buffer.
simdjson::error_code parseReply(simdjson::dom::parser& parser, std::string_view json, simdjson::dom::element& root);
// The same for bytes already padded for simdjson (no copy unless a number is beyond range).
simdjson::error_code parsePaddedReply(simdjson::dom::parser& parser, const simdjson::padded_string& json,
                                      simdjson::dom::element& root);

}  // namespace tarvix::codec
