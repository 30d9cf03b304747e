#pragma once
// Whether the version check is switched off, which is what makes the downloads destination and the
// download buttons exist. Its first state is the negation of the start-up flag `isCheckVersion`, so it
// is true after start-up. The full client's router watches it.

#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"

namespace murmel {

class MacCheckVersionNotifier : public state::StateNotifier<bool> {
 public:
  MacCheckVersionNotifier();
  void set(bool value) { setState(value); }
};

// "MacCheckVersionNotifierProvider"
extern const state::StateNotifierProvider<MacCheckVersionNotifier> macCheckVersionNotifierProvider;

}  // namespace murmel
