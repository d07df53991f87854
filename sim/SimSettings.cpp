/*
 * Builds a SimSettings from the QZT_SIM_ environment variables, starting from the struct's
 * defaults. Each variable is compared with a few exact, case-sensitive texts or, for the unplug
 * count, parsed as a number. Text that is not recognised raises no error: the setting keeps its
 * default.
 */
#include "SimSettings.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace qzt_sim {
namespace {

// Tells an unset variable (nullopt) from an empty one. The view points into the environment's own
// storage, so text that must outlive a later change of the environment has to be copied.
std::optional<std::string_view> variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) {
        return std::nullopt;
    }
    return std::string_view(value);
}

// A whole-text non-negative integer, or nothing.
std::optional<long long> count(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "3x" stops before the end, "-1" parses but is negative, and a number too large for long long
    // sets error: all three give nullopt, as does empty text.
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace

SimSettings SimSettings::fromEnvironment() {
    SimSettings settings;
    if (const auto channels = variable("QZT_SIM_CHANNELS")) {
        if (*channels == "2" || *channels == "4" || *channels == "8" || *channels == "16") {
            // The dereference cannot meet an empty optional: the four texts accepted above all
            // parse.
            settings.channels = static_cast<int>(*count(*channels));
        }
    }
    settings.absent = variable("QZT_SIM_ABSENT") == "1";
    if (const auto unplug = variable("QZT_SIM_UNPLUG_AFTER")) {
        // Copied even where count refuses it: "abc" leaves unplugAfter empty, so the device never
        // goes, yet still differs from the previous text and restarts the count of opens.
        settings.unplugAfterText = std::string(*unplug);
        settings.unplugAfter = count(*unplug);
    }
    // An unset variable compares unequal to any text, so pacing stays on unless the text is
    // exactly "0".
    settings.realtime = variable("QZT_SIM_REALTIME") != "0";
    settings.signal = variable("QZT_SIM_SIGNAL") == "dc" ? SignalKind::Dc : SignalKind::Shapes;

    const auto descriptor = variable("QZT_SIM_DESCRIPTOR");
    if (descriptor == "nonul") {
        settings.descriptorFault = DescriptorFault::NoNul;
    } else if (descriptor == "badbytes") {
        settings.descriptorFault = DescriptorFault::BadBytes;
    } else if (descriptor == "short") {
        settings.descriptorFault = DescriptorFault::Short;
    }
    const auto dataIn = variable("QZT_SIM_DATAIN");
    if (dataIn == "error") {
        settings.dataInFault = DataInFault::Error;
    } else if (dataIn == "short") {
        settings.dataInFault = DataInFault::Short;
    } else if (dataIn == "extremes") {
        settings.dataInFault = DataInFault::Extremes;
    } else if (dataIn == "slow") {
        settings.dataInFault = DataInFault::Slow;
    } else if (dataIn == "nothing") {
        settings.dataInFault = DataInFault::Nothing;
    }
    const auto texts = variable("QZT_SIM_TEXT");
    if (texts == "fill") {
        settings.texts = TextKind::Fill;
    } else if (texts == "lines") {
        settings.texts = TextKind::Lines;
    }
    return settings;
}

} // namespace qzt_sim
