#pragma once
// What the time-span and range inputs accept, and what they turn into. A typed text is read as a
// decimal number with "." as the decimal point, whatever the locale; blanks around it and exponent
// forms ("1e-2") are accepted. Anything the program cannot use is refused, and the state is left as
// it was.

#include "acquisition/AcquisitionState.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace xscale::ui {

// The typed text as a number, or nothing when it is not a decimal number ("", "0.1s", "nan", "inf").
// A number too large for a double reads as +-infinity, one too small as zero.
std::optional<double> readDecimal(std::string_view text);

enum class TimeSpanVerdict { Accepted, NotANumber, Negative, TooLong };

struct TimeSpanResult {
    TimeSpanVerdict verdict = TimeSpanVerdict::NotANumber;
    // The block's entries for the span, when accepted.
    int32_t sampleCount = 0;
};

// seconds x SampleRate x ChannelCount entries, brought to the nearest multiple of 128 (so every channel
// has whole samples), at least 128, and refused when the lead-in and block would not fit the buffers.
TimeSpanResult sampleCountForTimeSpan(std::string_view text, const acquisition::AcquisitionState& state);

// The longest span the buffers hold for this state's channel count, in seconds.
double longestTimeSpan(const acquisition::AcquisitionState& state);

enum class RangeVerdict { Accepted, NotANumber, OutOfRange };

struct RangeResult {
    RangeVerdict verdict = RangeVerdict::NotANumber;
    double yRange = 0.0;
};

// Half the plot's height in volts: a finite number above zero; anything else is OutOfRange.
RangeResult rangeFromText(std::string_view text);

} // namespace xscale::ui
