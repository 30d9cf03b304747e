#pragma once
// Parsing a reply of the service into simdjson's document, for the generated decoders and for the
// readers that walk a reply by hand:
//   simdjson::dom::parser parser;
//   simdjson::dom::element root;
//   if (tarvix::codec::parseReply(parser, reply.body, root)) ...   // not JSON
//
// simdjson refuses a whole document for one number it cannot hold (an integer beyond 64 bits, a value
// beyond a double). A reply is read as simdjson reads it, except that such a number is read as the text
// of its digits: where nothing reads it, it costs nothing; where a member reads it, it is that text (a
// text member takes the digits, a raw member holds them quoted, any other member fails on it as on a
// text). So too a broken character (a byte that is no UTF-8, a \u escape of
// half a surrogate pair, as a text cut inside a pair has): simdjson refuses the whole reply for it, and it
// is read as U+FFFD in its own string. A reply without either is read once, as it stands.

#include <boost/json/value.hpp>
#include <simdjson.h>

#include <optional>
#include <string>
#include <string_view>

namespace tarvix::codec {

// The document of `json` in `root` (valid until the parser reads again), or simdjson's error for a text
// that is not JSON. The parser copies the text into its own padded buffer.
simdjson::error_code parseReply(simdjson::dom::parser& parser, std::string_view json, simdjson::dom::element& root);
// The same for bytes already padded for simdjson (no copy unless the reply is mended as above).
simdjson::error_code parsePaddedReply(simdjson::dom::parser& parser, const simdjson::padded_string& json,
                                      simdjson::dom::element& root);

// The same reading into a Boost.JSON value, for the few replies read that way (Boost.JSON refuses a broken
// character too): `error` is set, and null returned, for a text that is not JSON.
boost::json::value parseReplyValue(std::string_view json, boost::system::error_code& error);

// `json` with each broken character replaced by U+FFFD (an escape of half a pair by the escape \ufffd,
// the longest valid start of a cut UTF-8 sequence by its character), or none when it has none. For the
// replies parsed by other parsers, which refuse them too.
std::optional<std::string> brokenCharactersReplaced(std::string_view json);

}  // namespace tarvix::codec
