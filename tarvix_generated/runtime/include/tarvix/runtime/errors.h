#pragma once
// Failures of the model codecs. One exception type carries the whole chain as text: each level of a
// decode by declared type prepends "Deserializing to 'T' failed due to: ", so the outermost text names
// the root model and reads inwards to the first failure. kind() and message() describe that first
// failure, which tests and callers branch on.

#include <exception>
#include <string>
#include <string_view>

namespace tarvix {

class CodecError : public std::exception {
 public:
  enum class Kind {
    nullField,    // a required member was unset when building
    nestedField,  // a nested builder failed when building
    oneOf,        // a union discriminator named no variant
    argument,     // an enumeration name outside the table; a date-time not in UTC when encoding
    type,         // a JSON value of the wrong kind
    index,        // an odd flat sequence, a union object without members
    format,       // a text that is no date-time, or bytes that are no JSON
    state,        // a declared type without a codec; a value that cannot be encoded
  };

  CodecError(Kind kind, std::string message, std::string text);

  [[nodiscard]] Kind kind() const { return kind_; }
  // The first failure's own message (the enumeration name, the discriminator value, the member...).
  [[nodiscard]] const std::string& message() const { return message_; }
  // The full chain, outermost first.
  [[nodiscard]] const std::string& text() const { return text_; }
  [[nodiscard]] const char* what() const noexcept override { return text_.c_str(); }

  // Format failures of date-time texts pass through the registry's layers unchanged.
  [[nodiscard]] bool layered() const { return kind_ != Kind::format; }
  // The same failure one decode level further out.
  [[nodiscard]] CodecError wrapped(std::string_view declaredType) const;

 private:
  Kind kind_;
  std::string message_;
  std::string text_;
};

namespace codec {

[[nodiscard]] std::string nullFieldText(std::string_view model, std::string_view member);
[[nodiscard]] std::string nestedFieldText(std::string_view model, std::string_view member, std::string_view inner);
[[nodiscard]] CodecError nullFieldError(std::string_view model, std::string_view member);
[[nodiscard]] CodecError nestedFieldError(std::string_view model, std::string_view member, std::string_view inner);
[[nodiscard]] CodecError oneOfError(std::string_view discriminatorValue);
[[nodiscard]] CodecError argumentError(std::string_view message);
[[nodiscard]] CodecError typeError(std::string_view expected, std::string_view got);
[[nodiscard]] CodecError indexError(std::string_view what);
[[nodiscard]] CodecError formatError(std::string_view what, std::string_view input);
[[nodiscard]] CodecError stateError(std::string_view what);

}  // namespace codec
}  // namespace tarvix
