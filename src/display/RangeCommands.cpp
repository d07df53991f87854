/*
 * Turns typed text into a block length or a plot range, each returned with a verdict for the
 * caller to act on. Both inputs go through readDecimal, which checks the form of the number before
 * converting it, so that form errors and size errors stay apart. A time span is then rounded to
 * whole steps and held against longestBlock, worked out from the same acquisition state. That
 * state is only read here; storing an accepted result is left to the caller.
 */
#include "display/RangeCommands.h"

#include "acquisition/AcquisitionState.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace xscale::display {

namespace {

// The typed span and the longest block are both counted in whole steps of this, so the two compare
// without a fractional remainder.
constexpr int32_t kEntriesPerStep = 128;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// sign? digits ("." digits?)? | "." digits, then (e|E sign? digits)? — nothing else.
bool isDecimalNumber(std::string_view text) {
    std::size_t i = 0;
    // Moves i past a run of digits and returns how many there were, which may be none.
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
        }
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::size_t mantissaDigits = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissaDigits += digits();
    }
    // Digits on either side of the point will do: "5." and ".5" pass, "." and "+" do not.
    if (mantissaDigits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (digits() == 0) {
            return false;
        }
    }
    // Anything left over, such as the unit in "0.1s", refuses the text.
    return i == text.size();
}

// The power of ten of a well-formed unsigned number's first significant digit (1234.5 -> 3,
// 0.00123e2 -> -1), saturated far beyond any double's range. Only the sign matters to the caller: a
// number beyond a double's range is either too large or too small.
long long decimalExponent(std::string_view text) {
    const std::size_t exponentAt = std::min(text.find_first_of("eE"), text.size());
    const std::string_view mantissa = text.substr(0, exponentAt);
    // Without a point, the mantissa's end stands in for it, so "1234" is measured like "1234.".
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) {
        return 0;
    }
    // In 1234.5 the point is at index 4 and the first digit at 0, giving 3; in 0.00123 they are at
    // 1 and 4, giving -3.
    long long exponent =
        first < point ? static_cast<long long>(point - first) - 1 : -static_cast<long long>(first - point);
    constexpr long long kFar = 1'000'000'000;
    if (exponentAt < text.size()) {
        std::string_view written = text.substr(exponentAt + 1);
        const bool negative = written.starts_with('-');
        if (written.starts_with('-') || written.starts_with('+')) {
            written.remove_prefix(1);
        }
        long long magnitude = 0;
        for (const char digit : written) {
            // Capped at every digit, so an exponent of any length cannot overflow the sum.
            magnitude = std::min(magnitude * 10 + (digit - '0'), kFar);
        }
        exponent += negative ? -magnitude : magnitude;
    }
    return std::clamp(exponent, -kFar, kFar);
}

} // namespace

std::optional<double> readDecimal(std::string_view text) {
    text = trimmed(text);
    // std::from_chars would also read "inf" and "nan", which this check keeps out. It refuses
    // empty text too, so front() below has a character to read.
    if (!isDecimalNumber(text)) {
        return std::nullopt;
    }
    const bool negative = text.front() == '-';
    // std::from_chars takes no leading plus, so the sign is removed here and a minus is put back
    // at the end.
    if (text.front() == '+' || negative) {
        text.remove_prefix(1);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // The same error reports numbers too large and too small, and value is not set: "1e999"
        // becomes infinity and "1e-999" zero.
        value = decimalExponent(text) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

LongestBlock longestBlock(const acquisition::AcquisitionState& state) {
    const int64_t bufferRoom = int64_t{acquisition::kBufferEntries} - state.LeadInCount;
    // Whole entries only: a part of one is not delivered within the time-out.
    const int64_t entriesInTimeOut =
        int64_t{acquisition::kTimeOutMilliseconds - kStartAllowanceMilliseconds} * state.SampleRate *
        state.ChannelCount / 1000;
    // The lead-in takes its share of the time as well as of the buffers, so it is subtracted from
    // both.
    const int64_t timeOutRoom = entriesInTimeOut - state.LeadInCount;
    const SpanLimit limit = timeOutRoom < bufferRoom ? SpanLimit::TimeOut : SpanLimit::Buffers;
    // A lead-in that uses up either limit leaves no room, and the result is 0 rather than
    // negative.
    const int64_t room = std::max<int64_t>(std::min(bufferRoom, timeOutRoom), 0);
    // Rounded down, so the block stays within the limit: room for 1000 entries gives 7 steps, or
    // 896.
    return {static_cast<int32_t>(room / kEntriesPerStep * kEntriesPerStep), limit};
}

double longestTimeSpan(const acquisition::AcquisitionState& state) {
    return static_cast<double>(longestBlock(state).sampleCount) / state.SampleRate / state.ChannelCount;
}

TimeSpanResult sampleCountForTimeSpan(std::string_view text, const acquisition::AcquisitionState& state) {
    const std::optional<double> seconds = readDecimal(text);
    if (!seconds) {
        return {TimeSpanVerdict::NotANumber, 0};
    }
    // Negative zero is not below zero, so "-0" goes on as a span of zero.
    if (*seconds < 0.0) {
        return {TimeSpanVerdict::Negative, 0};
    }
    // At 10000 samples a second on 4 channels, 0.01 s is 400 entries, or 3.125 steps, which become
    // 3 steps and 384 entries.
    const double entries = *seconds * state.SampleRate * state.ChannelCount;
    // Compared as doubles first, so no value outside the 32-bit range is ever converted.
    const double steps = std::nearbyint(entries / kEntriesPerStep);
    const double limit = longestBlock(state).sampleCount;
    // Compared after rounding, so a span less than half a step over the limit still fits. The
    // negated form refuses a NaN along with infinity.
    if (!(steps * kEntriesPerStep <= limit)) {
        return {TimeSpanVerdict::TooLong, 0};
    }
    const int32_t sampleCount = static_cast<int32_t>(steps) * kEntriesPerStep;
    // A span that rounds to no steps, zero included, is given one step.
    return {TimeSpanVerdict::Accepted, sampleCount == 0 ? kEntriesPerStep : sampleCount};
}

RangeResult rangeFromText(std::string_view text) {
    const std::optional<double> volts = readDecimal(text);
    if (!volts) {
        return {RangeVerdict::NotANumber, 0.0};
    }
    // Zero, negative numbers and those read as infinity end here as out of range, since their text
    // was a well-formed number.
    if (!(*volts >= kSmallestRange && *volts <= kLargestRange)) {
        return {RangeVerdict::OutOfRange, 0.0};
    }
    return {RangeVerdict::Accepted, *volts};
}

} // namespace xscale::display
