// A long post's own entities (its links, mentions and hashtags) come inside the note's result in the
// service's replies; the model keeps them beside the result, where stored tweets have always had them.
// Where a reply has them in both places, the one beside the result stands. Entities that do not read
// are left out: they cost the note its links, never the tweet.

#include "tarvix/model/models.h"
#include "tarvix/runtime/decode.h"

namespace tarvix {

void noteEntitiesBesideResult(NoteTweetNoteTweetResults& value, const simdjson::dom::element& json) {
  if (value.entitySet) return;
  simdjson::dom::element entities;
  if (json.at_pointer("/result/entity_set").get(entities) || entities.is_null()) return;
  try {
    value.entitySet = codec::decodeAs<Ref<Entities>>(entities);
  } catch (const CodecError&) {
  }
}

}  // namespace tarvix
