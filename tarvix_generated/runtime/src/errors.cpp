/*
 * Builds the errors that the codec throws, each with a kind, a short message and a full text. The
 * factories only return the error: the caller throws it, if need be after adding context with
 * `wrapped`, which makes a new error and leaves the first as it was.
 */
#include "tarvix/runtime/errors.h"

#include <utility>

namespace tarvix {

CodecError::CodecError(Kind kind, std::string message, std::string text)
    : kind_(kind), message_(std::move(message)), text_(std::move(text)) {}

// Kind and message pass through unchanged, so only the text grows. Wrapping again puts the newer
// type in front, so the text reads from the outermost type to the innermost cause.
CodecError CodecError::wrapped(std::string_view declaredType) const {
  std::string text;
  // The fixed words take 35 characters, so 40 leaves room for the whole text in one allocation.
  text.reserve(text_.size() + declaredType.size() + 40);
  text.append("Deserializing to '").append(declaredType).append("' failed due to: ").append(text_);
  return CodecError(kind_, message_, std::move(text));
}

namespace codec {

std::string nullFieldText(std::string_view model, std::string_view member) {
  std::string text = "Tried to construct class \"";
  text.append(model).append("\" with null for non-nullable field \"").append(member).append("\".");
  return text;
}

std::string nestedFieldText(std::string_view model, std::string_view member, std::string_view inner) {
  std::string text = "Tried to build class \"";
  text.append(model).append("\" but nested builder for field \"").append(member).append("\" threw: ").append(inner);
  return text;
}

// The message is the member name alone, the text the whole sentence.
CodecError nullFieldError(std::string_view model, std::string_view member) {
  return CodecError(CodecError::Kind::nullField, std::string(member), nullFieldText(model, member));
}

CodecError nestedFieldError(std::string_view model, std::string_view member, std::string_view inner) {
  return CodecError(CodecError::Kind::nestedField, std::string(member), nestedFieldText(model, member, inner));
}

CodecError oneOfError(std::string_view discriminatorValue) {
  std::string text = "Couldn't deserialize oneOf for the discriminator value: ";
  text.append(discriminatorValue);
  return CodecError(CodecError::Kind::oneOf, std::string(discriminatorValue), std::move(text));
}

CodecError argumentError(std::string_view message) {
  std::string text = "Invalid argument(s): ";
  text.append(message);
  return CodecError(CodecError::Kind::argument, std::string(message), std::move(text));
}

// Message and text are the same sentence here, such as "Expected a string, got null".
CodecError typeError(std::string_view expected, std::string_view got) {
  std::string text = "Expected ";
  text.append(expected).append(", got ").append(got);
  return CodecError(CodecError::Kind::type, text, text);
}

CodecError indexError(std::string_view what) {
  std::string text = "Index out of range: ";
  text.append(what);
  return CodecError(CodecError::Kind::index, std::string(what), std::move(text));
}

// The message is the rejected input, not `what`, unlike in indexError and stateError. The input
// "abc" with "Invalid date format" gives the text "Invalid date format: abc".
CodecError formatError(std::string_view what, std::string_view input) {
  std::string text(what);
  text.append(": ").append(input);
  return CodecError(CodecError::Kind::format, std::string(input), std::move(text));
}

CodecError stateError(std::string_view what) {
  std::string text = "Bad state: ";
  text.append(what);
  return CodecError(CodecError::Kind::state, std::string(what), std::move(text));
}

}  // namespace codec
}  // namespace tarvix
