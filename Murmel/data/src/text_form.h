/*
 * Builds a record's text by appending fields to a buffer; the field calls return the builder
 * itself, so they chain and the fields appear in call order.
 */
#pragma once
// The text form of the records: "Name(field: value, field: value)".

#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>

namespace murmel::data {

class TextForm {
 public:
  explicit TextForm(std::string_view name) : text_(std::string(name) + "(") {}

  template <class T>
  TextForm& field(std::string_view name, const T& value) {
    sep();
    text_ += fmt::format("{}: {}", name, value);
    return *this;
  }
  template <class T>
  TextForm& field(std::string_view name, const std::optional<T>& value) {
    // An empty optional prints as null without quotes, just as the text "null" would.
    sep();
    if (value) {
      text_ += fmt::format("{}: {}", name, *value);
    } else {
      text_ += fmt::format("{}: null", name);
    }
    return *this;
  }
  TextForm& raw(std::string_view name, const std::string& text) {
    sep();
    text_ += fmt::format("{}: {}", name, text);
    return *this;
  }
  // Adds the closing bracket to a copy, so the buffer stays open for more fields.
  [[nodiscard]] std::string str() const { return text_ + ")"; }

 private:
  void sep() {
    if (!first_) text_ += ", ";
    first_ = false;
  }
  std::string text_;
  bool first_ = true;
};

}  // namespace murmel::data
