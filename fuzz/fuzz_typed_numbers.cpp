// The two typed numbers, the time span and the range: whatever the keyboard gives, an accepted span fits
// the buffers in whole steps of 128 entries and arrives within the time-out, an accepted range lies
// within its bounds, and a decimal text is read exactly as the C library reads it.
//
// Input: byte 0 picks the channel count (2, 4, 8, 16); the rest is the typed text.

#include "FuzzCheck.h"
#include "acquisition/AcquisitionState.h"
#include "display/RangeCommands.h"

#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

using namespace xscale;

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Texts for which strtod is the yardstick: no letters but the exponent's, so no "nan", "inf" or hex.
bool madeOfDecimalCharacters(std::string_view text) {
    for (const char c : text) {
        if (std::string_view("0123456789.eE+-").find(c) == std::string_view::npos && !isBlank(c)) {
            return false;
        }
    }
    return true;
}

// strtod's reading of the text when it takes the whole text but blanks around it; nothing otherwise.
std::optional<double> strtodWhole(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) {
        return std::nullopt;
    }
    for (const char* rest = end; *rest != '\0'; ++rest) {
        if (!isBlank(*rest)) {
            return std::nullopt;
        }
    }
    return value;
}

bool sameDouble(double a, double b) {
    return a == b && std::signbit(a) == std::signbit(b);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::setlocale(LC_ALL, "C");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static constexpr int32_t kChannelCounts[] = {2, 4, 8, 16};
    // The state holds the two large buffers, so one serves every input.
    static acquisition::AcquisitionState state = [] {
        acquisition::AcquisitionState fresh;
        fresh.SampleRate = acquisition::kSampleRate;
        fresh.LeadInCount = acquisition::kLeadInCount;
        return fresh;
    }();
    state.ChannelCount = kChannelCounts[data[0] % 4];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::optional<double> value = display::readDecimal(text);
    if (madeOfDecimalCharacters(text)) {
        const std::optional<double> expected = strtodWhole(text);
        FUZZ_CHECK(value.has_value() == expected.has_value());
        if (value) {
            FUZZ_CHECK(sameDouble(*value, *expected));
        }
    }

    const display::TimeSpanResult span = display::sampleCountForTimeSpan(text, state);
    FUZZ_CHECK((span.verdict == display::TimeSpanVerdict::NotANumber) == !value.has_value());
    if (span.verdict == display::TimeSpanVerdict::Accepted) {
        FUZZ_CHECK(span.sampleCount % 128 == 0);
        FUZZ_CHECK(span.sampleCount >= 128);
        const int64_t entries = int64_t{acquisition::kLeadInCount} + span.sampleCount;
        FUZZ_CHECK(entries <= acquisition::kBufferEntries);
        // The whole block arrives within the driver's time-out.
        FUZZ_CHECK(entries * 1000 <=
                   int64_t{acquisition::kTimeOutMilliseconds} * state.SampleRate * state.ChannelCount);
    } else {
        FUZZ_CHECK(span.sampleCount == 0);
    }

    const display::RangeResult range = display::rangeFromText(text);
    FUZZ_CHECK((range.verdict == display::RangeVerdict::NotANumber) == !value.has_value());
    if (range.verdict == display::RangeVerdict::Accepted) {
        FUZZ_CHECK(range.yRange >= display::kSmallestRange && range.yRange <= display::kLargestRange);
    }
    return 0;
}
