#pragma once
// Everything of the reactive state layer: containers, providers, notifiers, async values, observers.

#include "murmel/state/async_value.h"
#include "murmel/state/container.h"
#include "murmel/state/describe.h"
#include "murmel/state/keep_alive.h"
#include "murmel/state/observer.h"
#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "murmel/state/subscription.h"
