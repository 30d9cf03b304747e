/*
 * Fills the registry inside a static's initialiser, so concurrent first callers wait and never see
 * it half built.
 */
#include "tarvix/serializers/standard_serializers.h"

#include "tarvix/runtime/registry_support.h"

namespace tarvix {

const Serializers& standardSerializers() {
  static const Serializers serializers = [] {
    Serializers s;
    codec::addPlainCodecs(s);
    registerModels(s);
    return s;
  }();
  return serializers;
}

}  // namespace tarvix
