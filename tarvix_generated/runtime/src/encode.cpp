/*
 * Turns runtime values into boost::json values, and a boost::json value into JSON text. The encode
 * functions each replace `out` with one value; toText walks a value through appendValue, which
 * calls itself for nested values and appends to one string. Doubles go through appendDouble, so a
 * whole one keeps its fraction in the text.
 */
#include "tarvix/runtime/encode.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <charconv>
#include <cmath>

namespace tarvix::codec {

void encodeNumber(const Number& v, boost::json::value& out) {
  // An integer stays an int64, since a double cannot hold every whole number beyond 2^53.
  if (v.isInteger()) {
    out = v.asInteger();
    return;
  }
  const double d = v.asDouble();
  // JSON has no literal for NaN or the infinities, so they go out as the strings that decodeNumber
  // reads back.
  if (std::isnan(d))
    out = "NaN";
  else if (std::isinf(d))
    out = d > 0 ? "INF" : "-INF";
  else
    out = d;
}

void encodeRawJson(const RawJson& v, boost::json::value& out) { out = boost::json::parse(v.text()); }

void encodeDateTime(const DateTime& v, boost::json::value& out) {
  if (!v.isUtc) throw argumentError("Must be in utc for serialization.");
  out = boost::json::string_view(v.toIso8601());
}

namespace {

void appendDouble(std::string& out, double d) {
  // The shortest text of a double is at most 24 characters, so the buffer suffices and `res.ec`
  // needs no check.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, d);
  const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  out.append(text);
  // Keep a floating value floating when read back ("2.0", not "2").
  if (text.find_first_of(".eE") == std::string_view::npos) out.append(".0");
}

void appendValue(std::string& out, const boost::json::value& v) {
  switch (v.kind()) {
    case boost::json::kind::null: out.append("null"); break;
    case boost::json::kind::bool_: out.append(v.get_bool() ? "true" : "false"); break;
    case boost::json::kind::int64: out.append(std::to_string(v.get_int64())); break;
    case boost::json::kind::uint64: out.append(std::to_string(v.get_uint64())); break;
    case boost::json::kind::double_: appendDouble(out, v.get_double()); break;
    case boost::json::kind::string: out.append(boost::json::serialize(v)); break;
    case boost::json::kind::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& e : v.get_array()) {
        if (!first) out.push_back(',');
        first = false;
        appendValue(out, e);
      }
      out.push_back(']');
      break;
    }
    case boost::json::kind::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& member : v.get_object()) {
        if (!first) out.push_back(',');
        first = false;
        // A key is serialized as a string of its own to get its quotes and escapes.
        out.append(boost::json::serialize(boost::json::string_view(member.key())));
        out.push_back(':');
        appendValue(out, member.value());
      }
      out.push_back('}');
      break;
    }
  }
}

}  // namespace

std::string toText(const boost::json::value& value) {
  std::string out;
  appendValue(out, value);
  return out;
}

}  // namespace tarvix::codec
