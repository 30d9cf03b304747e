/*
 * Gives the home page records debug texts that reveal no content: byte counts for the two JSON
 * texts, and only present or absent for the decoded parts.
 */
#include "tarvix/records/initial_state.h"

namespace tarvix {

std::string InitialStateApiUtilsRaw::toString() const {
  return "InitialStateApiUtilsRaw {initialState=<" + std::to_string(initialState.size()) + " bytes>, metaData=<" +
         std::to_string(metaData.size()) + " bytes>}";
}

std::string InitialStateApiUtilsResponse::toString() const {
  return "InitialStateApiUtilsResponse {raw=" + raw.toString() + ", user=" + (user ? "present" : "absent") +
         ", session=" + (session ? "present" : "absent") + "}";
}

}  // namespace tarvix
