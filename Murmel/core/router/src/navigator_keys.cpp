/*
 * Creates the shared navigator keys on first call, then reuses them.
 */
#include "murmel/app_router/navigator_keys.h"

namespace murmel {

const AppNavigatorKeys& navigatorKeys() {
  static const AppNavigatorKeys keys;
  return keys;
}

}  // namespace murmel
