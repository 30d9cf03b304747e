/*
 * A counter notifier that can tally its construction and destruction, so tests can see when a
 * container replaces or drops it.
 */
#pragma once
// Small notifiers shared by the state tests.

#include <string>

#include "murmel/state/state.h"

namespace murmel::state::test {

struct Counts {
  int created = 0;
  int destroyed = 0;
};

class CounterNotifier : public StateNotifier<int> {
 public:
  explicit CounterNotifier(int start = 0, Counts* counts = nullptr) : StateNotifier(start), counts_(counts) {
    if (counts_ != nullptr) ++counts_->created;
  }
  ~CounterNotifier() override {
    if (counts_ != nullptr) ++counts_->destroyed;
  }
  void increment() { setState(state() + 1); }
  void set(int value) { setState(value); }

 private:
  // Not owned; must outlive the notifier, whose destructor writes to it.
  Counts* counts_;
};

}  // namespace murmel::state::test
