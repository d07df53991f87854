#include "display/RangeCommands.h"

#include "StateRecords.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <string>

using namespace xscale::display;
using xscale::acquisition::AcquisitionState;
using xscale::fakes::makeState;

namespace {

// A state after start-up with a block of 1024 samples a channel.
AcquisitionState stateWith(int32_t channels) {
    return makeState(channels, channels * 1024);
}

struct SpanCase {
    const char* typed;
    int32_t channels;
    TimeSpanVerdict verdict;
    int32_t sampleCount;
    friend void PrintTo(const SpanCase& c, std::ostream* out) {
        *out << '"' << c.typed << "\" " << c.channels << " channels";
    }
};

constexpr auto Accepted = TimeSpanVerdict::Accepted;
constexpr auto NotANumber = TimeSpanVerdict::NotANumber;
constexpr auto Negative = TimeSpanVerdict::Negative;
constexpr auto TooLong = TimeSpanVerdict::TooLong;

const SpanCase kSpanCases[] = {
    // The usual span, for every channel count.
    {"0.1", 2, Accepted, 6400},
    {"0.1", 4, Accepted, 12800},
    {"0.1", 8, Accepted, 25600},
    {"0.1", 16, Accepted, 51200},
    // Nothing, or less than one step of 128 entries, gives one step.
    {"0", 4, Accepted, 128},
    {"0", 16, Accepted, 128},
    {"-0", 2, Accepted, 128},
    {"0.0001", 4, Accepted, 128},
    {"0.001", 2, Accepted, 128},
    {"1e-999", 8, Accepted, 128},
    // Beyond a double's range, by the size of the number and not by the sign of its exponent.
    {"1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000000000000e-2",
     4, TooLong, 0},
    {"0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000123e3",
     4, Accepted, 128},
    // To the nearest multiple of 128: 191 entries go down, 193 go up.
    {"0.0014921875", 4, Accepted, 128},
    {"0.0015078125", 4, Accepted, 256},
    {"0.001", 16, Accepted, 512},
    // With 2 and 4 channels the block, lead-in included, must arrive within the 5 s time-out less the
    // 0.5 s left for the device to start: 2248 steps (287744 entries, 4.496 s) and 4498 steps (575744
    // entries, 4.498 s), 4.5 s with the lead-in.
    {"4.496", 2, Accepted, 287744},
    {"4.4969", 2, Accepted, 287744},
    {"4.4971", 2, TooLong, 0},
    {"4.996", 2, TooLong, 0},
    {"5", 2, TooLong, 0},
    {"6", 2, TooLong, 0},
    {"15.62", 2, TooLong, 0},
    {"4.498", 4, Accepted, 575744},
    {"4.4985", 4, Accepted, 575744},
    {"4.4986", 4, TooLong, 0},
    {"4.998", 4, TooLong, 0},
    {"7.81", 4, TooLong, 0},
    // With 8 and 16 the buffers are the limit: 7810 steps, 999680 entries behind the 256 of the lead-in.
    {"3.905", 8, Accepted, 999680},
    {"3.9052", 8, Accepted, 999680},
    {"3.9053", 8, TooLong, 0},
    {"3.91", 8, TooLong, 0},
    {"1.9525", 16, Accepted, 999680},
    {"1.9526", 16, Accepted, 999680},
    {"1.9527", 16, TooLong, 0},
    {"1.953", 16, TooLong, 0},
    {"99999999999", 2, TooLong, 0},
    {"1e999", 4, TooLong, 0},
    // Accepted forms of a number.
    {"  0.1\t", 4, Accepted, 12800},
    {"1e-2", 4, Accepted, 1280},
    {"1E-2", 4, Accepted, 1280},
    {"+0.1", 4, Accepted, 12800},
    {".1", 4, Accepted, 12800},
    {"1.", 16, Accepted, 512000},
    // Below zero.
    {"-0.1", 4, Negative, 0},
    {"-1e-300", 16, Negative, 0},
    {"-1e999", 2, Negative, 0},
    // Not decimal numbers.
    {"", 4, NotANumber, 0},
    {"   ", 4, NotANumber, 0},
    {"abc", 4, NotANumber, 0},
    {"0.1s", 4, NotANumber, 0},
    {"nan", 4, NotANumber, 0},
    {"NaN", 4, NotANumber, 0},
    {"inf", 4, NotANumber, 0},
    {"-inf", 4, NotANumber, 0},
    {"infinity", 4, NotANumber, 0},
    {"0,1", 4, NotANumber, 0},
    {"1e", 4, NotANumber, 0},
    {"e5", 4, NotANumber, 0},
    {".", 4, NotANumber, 0},
    {"+", 4, NotANumber, 0},
    {"--1", 4, NotANumber, 0},
    {"+-1", 4, NotANumber, 0},
    {"0x10", 4, NotANumber, 0},
    {"1 2", 4, NotANumber, 0},
    {"\xef\xbc\x91", 4, NotANumber, 0}, // a full-width digit one
};

class TimeSpanText : public ::testing::TestWithParam<SpanCase> {};

} // namespace

TEST_P(TimeSpanText, GivesTheBlockOrARefusal) {
    const SpanCase& c = GetParam();
    const TimeSpanResult result = sampleCountForTimeSpan(c.typed, stateWith(c.channels));
    EXPECT_EQ(result.verdict, c.verdict);
    if (c.verdict == Accepted) {
        EXPECT_EQ(result.sampleCount, c.sampleCount);
        EXPECT_EQ(result.sampleCount % 128, 0);
        EXPECT_LE(256 + result.sampleCount, 1000001);
    }
}

INSTANTIATE_TEST_SUITE_P(Typed, TimeSpanText, ::testing::ValuesIn(kSpanCases));

TEST(TimeSpan, TheLongestSpanInTheMessageIsAcceptedAndArrivesWithinTheTimeOut) {
    const struct {
        int32_t channels;
        double seconds;
        int32_t sampleCount;
        SpanLimit limit;
    } cases[] = {
        {2, 4.496, 287744, SpanLimit::TimeOut},
        {4, 4.498, 575744, SpanLimit::TimeOut},
        {8, 3.905, 999680, SpanLimit::Buffers},
        {16, 1.9525, 999680, SpanLimit::Buffers},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        const AcquisitionState state = stateWith(c.channels);
        const LongestBlock longest = longestBlock(state);
        EXPECT_EQ(longest.sampleCount, c.sampleCount);
        EXPECT_EQ(longest.limit, c.limit);
        // The block and its lead-in leave the device the allowance to start within the time-out.
        EXPECT_LE((256.0 + longest.sampleCount) / c.channels / 32000,
                  (xscale::acquisition::kTimeOutMilliseconds - kStartAllowanceMilliseconds) / 1000.0);
        EXPECT_DOUBLE_EQ(longestTimeSpan(state), c.seconds);
        // Typed as the box shows it (the shortest form that reads back the same), and in full.
        char shortest[64] = {};
        std::to_chars(shortest, shortest + sizeof shortest - 1, longestTimeSpan(state));
        char full[64];
        std::snprintf(full, sizeof full, "%.17g", longestTimeSpan(state));
        for (const char* typed : {static_cast<const char*>(shortest), static_cast<const char*>(full)}) {
            const TimeSpanResult result = sampleCountForTimeSpan(typed, state);
            EXPECT_EQ(result.verdict, Accepted) << typed;
            EXPECT_EQ(result.sampleCount, c.sampleCount) << typed;
        }
    }
}

TEST(TimeSpan, ReadsAPointWhateverTheLocaleSays) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "German_Germany.1252")) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    EXPECT_EQ(sampleCountForTimeSpan("0.1", stateWith(4)).sampleCount, 12800);
    EXPECT_EQ(sampleCountForTimeSpan("0,1", stateWith(4)).verdict, NotANumber);
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(Range, AcceptsOnlyANumberWithinTheBounds) {
    const struct {
        const char* typed;
        RangeVerdict verdict;
        double yRange;
    } cases[] = {
        {"5", RangeVerdict::Accepted, 5.0},
        {"2.5", RangeVerdict::Accepted, 2.5},
        {" 1e-2 ", RangeVerdict::Accepted, 0.01},
        // The bounds are accepted, and nothing beyond them: 1e308 volts would make the plot's height
        // in volts infinite.
        {"1e6", RangeVerdict::Accepted, 1e6},
        {"1000000.0001", RangeVerdict::OutOfRange, 0},
        {"1e308", RangeVerdict::OutOfRange, 0},
        {"1e999", RangeVerdict::OutOfRange, 0},
        {"0.000001", RangeVerdict::Accepted, 1e-6},
        {"0.00000099", RangeVerdict::OutOfRange, 0},
        {"1e-300", RangeVerdict::OutOfRange, 0},
        {"1e-999", RangeVerdict::OutOfRange, 0},
        {"0", RangeVerdict::OutOfRange, 0},
        {"-0", RangeVerdict::OutOfRange, 0},
        {"-2.5", RangeVerdict::OutOfRange, 0},
        {"", RangeVerdict::NotANumber, 0},
        {"5V", RangeVerdict::NotANumber, 0},
        {"inf", RangeVerdict::NotANumber, 0},
        {"nan", RangeVerdict::NotANumber, 0},
        {"2,5", RangeVerdict::NotANumber, 0},
    };
    for (const auto& c : cases) {
        const RangeResult result = rangeFromText(c.typed);
        EXPECT_EQ(result.verdict, c.verdict) << '"' << c.typed << '"';
        if (c.verdict == RangeVerdict::Accepted) {
            EXPECT_EQ(result.yRange, c.yRange) << c.typed;
        }
    }
}
