/*
 * Builds the text in one string. textOf hands a fresh TextWriter to the value's appendText, and
 * overload resolution on write picks the form of each member by its static type. A nested model
 * gets the same writer, so buffer and indentation carry through the whole tree. Every open needs
 * its close, and take comes last because it moves the text out.
 */
#pragma once
// The diagnostic text form of model values:
//   Model {
//     member=value,
//     nested=Inner {
//       member=value,
//     },
//   }
// Members without a value are left out; enumeration members print their name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tarvix/runtime/enum_support.h"
#include "tarvix/runtime/ref.h"
#include "tarvix/runtime/values.h"

namespace tarvix::codec {

class TextWriter {
 public:
  void open(std::string_view model) {
    out_.append(model).append(" {\n");
    indent_ += 2;
  }
  // The brace goes back to the column of the enclosing member: with one model nested in another,
  // members inside stand at column 4 and this brace at 2. No newline follows, since field adds the
  // comma and line end after a nested value.
  void close() {
    indent_ -= 2;
    out_.append(indent_, ' ').push_back('}');
  }

  // Writes whatever it is given, so an empty optional passed here prints "null"; leaving a member
  // out is up to the caller.
  template <class T>
  void field(std::string_view member, const T& value) {
    out_.append(indent_, ' ').append(member).push_back('=');
    write(value);
    out_.append(",\n");
  }

  // Texts go in without quotes or escapes, so the result is for reading and cannot be parsed back.
  void write(const std::string& v) { out_.append(v); }
  void write(std::int64_t v) { out_.append(std::to_string(v)); }
  void write(bool v) { out_.append(v ? "true" : "false"); }
  void write(const RawJson& v) { out_.append(v.text()); }
  void write(const Number& v) { out_.append(v.toString()); }
  void write(const DateTime& v) { out_.append(v.toIso8601()); }
  void write(const Date& v) { out_.append(v.toString()); }

  template <class E>
    requires std::is_enum_v<E>
  void write(E v) {
    out_.append(enumName(v));
  }

  template <class T>
    requires requires(const T& t, TextWriter& w) { t.appendText(w); }
  void write(const T& v) {
    v.appendText(*this);
  }

  template <class T>
  void write(const Ref<T>& v) {
    if (v)
      v->appendText(*this);
    else
      out_.append("null");
  }

  template <class T>
  void write(const std::optional<T>& v) {
    if (v)
      write(*v);
    else
      out_.append("null");
  }

  template <class T>
  void write(const std::vector<T>& v) {
    out_.push_back('[');
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i) out_.append(", ");
      write(v[i]);
    }
    out_.push_back(']');
  }

  template <class T>
  void write(const OrderedMap<T>& v) {
    out_.push_back('{');
    bool first = true;
    for (const auto& [k, e] : v) {
      if (!first) out_.append(", ");
      first = false;
      out_.append(k).append(": ");
      write(e);
    }
    out_.push_back('}');
  }

  [[nodiscard]] std::string take() { return std::move(out_); }

 private:
  std::string out_;
  int indent_ = 0;
};

// The text form of any model or union value.
template <class T>
[[nodiscard]] std::string textOf(const T& value) {
  TextWriter w;
  value.appendText(w);
  return w.take();
}

}  // namespace tarvix::codec
