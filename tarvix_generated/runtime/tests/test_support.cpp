/*
 * Builds the registry once, on first use, adding plain codecs before models; later calls share it.
 */
#include "test_support.h"

#include "tarvix/runtime/registry_support.h"

namespace tarvix::testmodel {

const Serializers& testSerializers() {
  static const Serializers serializers = [] {
    Serializers s;
    codec::addPlainCodecs(s);
    registerTestModels(s);
    return s;
  }();
  return serializers;
}


}  // namespace tarvix::testmodel
