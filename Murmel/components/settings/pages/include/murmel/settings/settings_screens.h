#pragma once
// Registers the views of the settings routes: the settings page ("settings" and "/mysetting") and the
// pages below it.

namespace murmel {

void registerSettingsScreens();

}  // namespace murmel
