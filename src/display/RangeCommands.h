#pragma once
// What the time-span and range inputs accept, and what they turn into. A typed text is read as a
// decimal number with "." as the decimal point, whatever the locale; blanks around it and exponent
// forms ("1e-2") are accepted. Anything the program cannot use is refused, and the state is left as
// it was.

#include <cstdint>
#include <optional>
#include <string_view>

namespace xscale::acquisition {
struct AcquisitionState;
}

namespace xscale::display {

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
// has whole samples), at least 128, and refused when longer than longestBlock.
TimeSpanResult sampleCountForTimeSpan(std::string_view text, const acquisition::AcquisitionState& state);

// What bounds a block: the buffers, or the driver's time-out, within which the whole block, lead-in
// included, must arrive, less the allowance below.
enum class SpanLimit { Buffers, TimeOut };

// The part of the time-out that no block fills. A device needs a moment after QZT_Start before its
// first sample; and with the open, the close and the drawing, a tick stays this far inside the 5 s after
// which Windows marks a window that has not taken its messages as not responding.
inline constexpr int32_t kStartAllowanceMilliseconds = 500;

struct LongestBlock {
    int32_t sampleCount = 0; // a multiple of 128
    SpanLimit limit = SpanLimit::Buffers;
};

// The longest block that fits the buffers and arrives within the time-out less the allowance.
LongestBlock longestBlock(const acquisition::AcquisitionState& state);

// The longest block's span, in seconds.
double longestTimeSpan(const acquisition::AcquisitionState& state);

enum class RangeVerdict { Accepted, NotANumber, OutOfRange };

struct RangeResult {
    RangeVerdict verdict = RangeVerdict::NotANumber;
    double yRange = 0.0;
};

// The ranges accepted, both ends included. Wider than any signal of the device spans (its converter
// reads up to 5.16 V, its 32-bit entries up to 1321 V) and not much finer than one step of its
// converter (5.16 / 2^23 V, about 0.6 uV), so the plot maps every volt to a finite height.
inline constexpr double kSmallestRange = 1e-6;
inline constexpr double kLargestRange = 1e6;

// Half the plot's height in volts, from kSmallestRange to kLargestRange; anything else is OutOfRange.
RangeResult rangeFromText(std::string_view text);

} // namespace xscale::display
