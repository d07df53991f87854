/*
 * Turns typed text into a block size or a voltage range. Both conversions go through readDecimal,
 * which trims the text, checks its form and only then converts it; they then apply their own
 * limits and return a verdict with the value. Nothing here changes the state, which is only read
 * for its lead-in, sample rate and channel count.
 */
#include "ui/RangeCommands.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace xscale::ui {

namespace {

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
    // Digits are counted on both sides of the point, so "5." and ".5" pass but "." alone does not.
    std::size_t mantissaDigits = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissaDigits += digits();
    }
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
    return i == text.size();
}

} // namespace

std::optional<double> readDecimal(std::string_view text) {
    text = trimmed(text);
    // Checked first because from_chars would take "inf" and "nan" and stop quietly at the "s" of
    // "0.1s". Passing also means the text is not empty, which front() needs.
    if (!isDecimalNumber(text)) {
        return std::nullopt;
    }
    const bool negative = text.front() == '-';
    // from_chars accepts no leading plus, so the sign is taken off here and a minus put back at
    // the end.
    if (text.front() == '+' || negative) {
        text.remove_prefix(1);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves value untouched when out of range, so the exponent's sign decides:
        // "1e-400" becomes 0, "1e400" infinity.
        const std::size_t exponent = text.find_first_of("eE");
        const bool tiny = exponent != std::string_view::npos && text.substr(exponent + 1).starts_with('-');
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

double longestTimeSpan(const acquisition::AcquisitionState& state) {
    const int32_t room = acquisition::kBufferEntries - state.LeadInCount;
    // Integer division rounds down to whole steps: room for 1000 entries gives 7 * 128 = 896.
    const int32_t longestBlock = room / kEntriesPerStep * kEntriesPerStep;
    return static_cast<double>(longestBlock) / state.SampleRate / state.ChannelCount;
}

TimeSpanResult sampleCountForTimeSpan(std::string_view text, const acquisition::AcquisitionState& state) {
    const std::optional<double> seconds = readDecimal(text);
    if (!seconds) {
        return {TimeSpanVerdict::NotANumber, 0};
    }
    if (*seconds < 0.0) {
        return {TimeSpanVerdict::Negative, 0};
    }
    const double entries = *seconds * state.SampleRate * state.ChannelCount;
    // Compared as doubles first, so no value outside the 32-bit range is ever converted.
    const double steps = std::nearbyint(entries / kEntriesPerStep);
    const double limit = acquisition::kBufferEntries - state.LeadInCount;
    // Negated so that a NaN is refused along with infinity, before the cast below.
    if (!(steps * kEntriesPerStep <= limit)) {
        return {TimeSpanVerdict::TooLong, 0};
    }
    const int32_t sampleCount = static_cast<int32_t>(steps) * kEntriesPerStep;
    // 200 entries are 1.56 steps, so 2 steps or 256 entries; a span rounding to 0 steps gets one.
    return {TimeSpanVerdict::Accepted, sampleCount == 0 ? kEntriesPerStep : sampleCount};
}

RangeResult rangeFromText(std::string_view text) {
    const std::optional<double> volts = readDecimal(text);
    if (!volts) {
        return {RangeVerdict::NotANumber, 0.0};
    }
    if (!(*volts > 0.0) || !std::isfinite(*volts)) {
        return {RangeVerdict::OutOfRange, 0.0};
    }
    return {RangeVerdict::Accepted, *volts};
}

} // namespace xscale::ui
