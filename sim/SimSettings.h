#pragma once
// What the simulated device is told through its own environment. Read afresh at every open, so a test
// can change the device between opens in one process.

#include <optional>
#include <string>

namespace qzt_sim {

enum class SignalKind { Shapes, Dc };

// Ways a driver of unknown quality may misbehave, so the program can be shown to survive them.
enum class DescriptorFault { None, NoNul, BadBytes, Short };
enum class DataInFault { None, Error, Short, Extremes, Slow, Nothing };
// Usual texts; every text call writing all of its length bytes with no NUL; or an information text of
// many short lines, taller than a screen.
enum class TextKind { Usual, Fill, Lines };

struct SimSettings {
    int channels = 4;
    bool absent = false;
    // The raw text of QZT_SIM_UNPLUG_AFTER (unset: nullopt), kept so a change of it restarts the count.
    std::optional<std::string> unplugAfterText;
    // How many opens succeed before the device is gone; nullopt when it never goes.
    std::optional<long long> unplugAfter;
    bool realtime = true;
    SignalKind signal = SignalKind::Shapes;
    DescriptorFault descriptorFault = DescriptorFault::None;
    DataInFault dataInFault = DataInFault::None;
    TextKind texts = TextKind::Usual;

    static SimSettings fromEnvironment();
};

} // namespace qzt_sim
