/*
 * Keeps the first null-field and the first nested-builder failure of a model build apart, so that
 * a nested one is thrown first whichever came earlier.
 */
#include "tarvix/runtime/model_support.h"

namespace tarvix::codec {

void BuildFailures::nullField(std::string_view model, std::string_view member) {
  if (!null_) null_ = nullFieldError(model, member);
}

void BuildFailures::nested(std::string_view model, std::string_view member, std::string_view innerText) {
  if (!nested_) nested_ = nestedFieldError(model, member, innerText);
}

void BuildFailures::throwIfAny() const {
  if (nested_) throw *nested_;
  if (null_) throw *null_;
}

}  // namespace tarvix::codec
