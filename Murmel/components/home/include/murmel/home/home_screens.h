#pragma once
// Registers the home screens with the router: the navigation shells of both editions, the home pages and
// the home tab customisation page.

namespace murmel::home {

void registerHomeScreens();

}  // namespace murmel::home
