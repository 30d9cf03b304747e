/*
 * Decides when two provider objects count as the same provider and when an override applies.
 * Outside a family, identity is the object's address; family members match by family pointer and
 * equal argument.
 */
#include "murmel/state/provider_base.h"

#include <functional>

namespace murmel::state {

std::size_t ProviderBase::identityHash() const {
  if (family_ == nullptr) return std::hash<const void*>{}(this);
  // Uses the same two parts that sameIdentity() compares, so the two functions must be changed
  // together.
  return std::hash<const void*>{}(family_) * 31u ^ arg_->hash();
}

bool ProviderBase::sameIdentity(const ProviderBase& other) const {
  if (family_ == nullptr || other.family_ == nullptr) return this == &other;
  return family_ == other.family_ && arg_->equals(*other.arg_);
}

Override::Override(ProviderPtr target, ProviderPtr replacement)
    : target_(std::move(target)), replacement_(std::move(replacement)) {}

Override::Override(const void* family, std::function<ProviderPtr(const ProviderBase& member)> replace)
    : family_(family), replace_(std::move(replace)) {}

bool Override::matches(const ProviderBase& provider) const {
  if (target_) return target_->sameIdentity(provider);
  return family_ != nullptr && provider.family() == family_;
}

// Call it only after matches() returned true: without a target it relies on replace_ being set.
ProviderPtr Override::replacementFor(const ProviderBase& provider) const {
  return target_ ? replacement_ : replace_(provider);
}

}  // namespace murmel::state
