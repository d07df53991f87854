#pragma once
// The simulated device's settings, which it reads from the environment at every open. Tests unset them
// all around each test, so a test that fails halfway leaves none behind for the next.

#include "TestEnvironment.h"

namespace xscale::fakes {

inline constexpr const char* kSimSettings[] = {
    "QZT_SIM_CHANNELS", "QZT_SIM_ABSENT",     "QZT_SIM_UNPLUG_AFTER", "QZT_SIM_REALTIME",
    "QZT_SIM_SIGNAL",   "QZT_SIM_DESCRIPTOR", "QZT_SIM_DATAIN",       "QZT_SIM_TEXT",
};

// With `unset`: by default the platform's own, or in a Qt test qunsetenv, which takes Qt's lock on the environment, as Qt Test's
// watchdog thread reads the environment while the first test function runs.
template <typename Unset> void unsetSimSettings(Unset unset) {
    for (const char* name : kSimSettings) {
        unset(name);
    }
}
inline void unsetSimSettings() {
    unsetSimSettings(unsetVariable);
}

} // namespace xscale::fakes
