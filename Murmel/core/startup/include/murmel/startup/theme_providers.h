#pragma once
// The themes and the language the root view uses: the signed-in account's light and dark themes in the
// user's display settings, and the chosen interface language (the system's until one is chosen).

#include "murmel/settings/locale_preferences.h"
#include "murmel/settings/theme_providers.h"
