// The device's pace from the reads' times on a steady clock: the recent figures, the counts since the
// start, when the device falls behind and when it is back, and memory that stays the same whatever the
// driver answers.

#include "acquisition/DevicePace.h"

#include "ControlledClock.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace xscale::acquisition {
namespace {

using fakes::ms;

// The start-up block of 4 channels: 256 entries of lead-in and 1024 samples a channel, 34 ms of signal.
constexpr int32_t kChannels = 4;
constexpr int32_t kRequested = 256 + kChannels * 1024;

struct Read {
    double idleBefore = 0.6; // ms since the last read ended, the program's own work and the other calls
    double took = 34.2;      // ms
    Arrival arrival = Arrival::Whole;
    int32_t notDelivered = 0;
    int32_t result = 0;
    double pausedBefore = 0; // ms of the idle time before it in a box or held
};

// Runs `reads` on a clock of their own, as the window notes them.
PaceFigures afterReads(const std::vector<Read>& reads) {
    DevicePace pace;
    fakes::ControlledClock clock;
    for (const Read& read : reads) {
        clock.advance(ms(read.idleBefore));
        if (read.pausedBefore > 0) {
            pace.setPaused(true, clock.at);
            clock.advance(ms(read.pausedBefore));
            pace.setPaused(false, clock.at);
        }
        const Nanoseconds from = clock.at;
        clock.advance(ms(read.took));
        BlockArrival arrival;
        arrival.arrival = read.arrival;
        arrival.requested = kRequested;
        arrival.notDelivered = read.notDelivered;
        arrival.result = read.result;
        pace.noteRead(from, clock.at, arrival, kChannels, kSampleRate);
    }
    return pace.figures();
}

double milliseconds(Nanoseconds time) {
    return std::chrono::duration<double, std::milli>(time).count();
}

TEST(DevicePace, TheFiguresOfATableOfReads) {
    const Read onTime;
    Read slow;
    slow.took = 50; // 3 x 50 ms against 1.25 x 102 ms + 3 x 5 ms: beyond the margin
    Read withinTheMargin;
    withinTheMargin.took = 47;
    Read half; // the second half of the block never came: 2304 entries, 18 ms of signal, in 34.2 ms
    half.arrival = Arrival::Partial;
    half.notDelivered = 2048;
    Read emptyAtOnce; // nothing delivered, answered at once: the block's notice tells of it
    emptyAtOnce.idleBefore = 10;
    emptyAtOnce.took = 0.1;
    emptyAtOnce.arrival = Arrival::None;
    emptyAtOnce.notDelivered = kRequested;
    Read failing = emptyAtOnce;
    failing.result = -6;
    Read timedOut = failing;
    timedOut.result = -5;
    Read gap = onTime;
    gap.idleBefore = 20; // 40 ms of 142.6 idle, 28 %; signal 71.5 %
    Read shorterGap = onTime;
    shorterGap.idleBefore = 10; // 20 ms of 122.6: 16 %
    Read boxBetween = onTime;
    boxBetween.pausedBefore = 3000; // a box up for 3 s is no idle time

    const struct {
        const char* name;
        std::vector<Read> reads;
        double lastRead, lastSignal;
        std::optional<double> lastIdle;
        double readsPerSecond, delivering, idleShare;
        bool slow, idle;
        int64_t whole, partial, empty;
        std::vector<ResultCount> codes;
    } cases[] = {
        // clang-format off
        // name; reads; the last read, its signal and the idle time before it (ms); reads a second, the
        // share delivering and idle; slow, idle; whole, partial, empty; the result codes.
        {"on time", {onTime, onTime, onTime},
         34.2, 34.0, 0.6, 3 / 0.1038, 102 / 103.8, 1.2 / 103.8, false, false, 3, 0, 0, {{0, 3}}},
        {"the first read has no idle time", {onTime},
         34.2, 34.0, std::nullopt, 1 / 0.0342, 34 / 34.2, 0, false, false, 1, 0, 0, {{0, 1}}},
        {"slow", {slow, slow, slow},
         50, 34.0, 0.6, 3 / 0.1512, 102 / 151.2, 1.2 / 151.2, true, false, 3, 0, 0, {{0, 3}}},
        {"within the margin", {withinTheMargin, withinTheMargin, withinTheMargin},
         47, 34.0, 0.6, 3 / 0.1422, 102 / 142.2, 1.2 / 142.2, false, false, 3, 0, 0, {{0, 3}}},
        {"incomplete", {half},
         34.2, 18.0, std::nullopt, 1 / 0.0342, 18 / 34.2, 0, true, false, 0, 1, 0, {{0, 1}}},
        {"empty at once", {emptyAtOnce, emptyAtOnce},
         0.1, 0, 10, 2 / 0.0102, 0, 10 / 10.2, false, false, 0, 0, 2, {{0, 2}}},
        // Idle 37 % of the time, but the last read brought nothing, which the block's notice tells;
        {"failing with several result codes, commonest first", {timedOut, failing, onTime, failing},
         0.1, 0, 10, 4 / 0.0551, 34 / 55.1, 20.6 / 55.1, false, false, 1, 0, 3, {{-6, 2}, {-5, 1}, {0, 1}}},
        // once one brings signal again, the idle time before it is behind.
        {"a read after failing ones", {timedOut, failing, failing, onTime},
         34.2, 34.0, 0.6, 4 / 0.0551, 34 / 55.1, 20.6 / 55.1, false, true, 1, 0, 3, {{-6, 2}, {-5, 1}, {0, 1}}},
        {"an idle gap", {gap, gap, gap},
         34.2, 34.0, 20, 3 / 0.1426, 102 / 142.6, 40 / 142.6, false, true, 3, 0, 0, {{0, 3}}},
        {"a shorter idle gap", {shorterGap, shorterGap, shorterGap},
         34.2, 34.0, 10, 3 / 0.1226, 102 / 122.6, 20 / 122.6, false, false, 3, 0, 0, {{0, 3}}},
        {"a box between two reads", {onTime, boxBetween},
         34.2, 34.0, 0.6, 2 / 0.069, 68 / 69.0, 0.6 / 69.0, false, false, 2, 0, 0, {{0, 2}}},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PaceFigures figures = afterReads(c.reads);
        EXPECT_NEAR(milliseconds(figures.lastRead), c.lastRead, 1e-6);
        EXPECT_NEAR(milliseconds(figures.lastSignal), c.lastSignal, 1e-6);
        ASSERT_EQ(figures.lastIdle.has_value(), c.lastIdle.has_value());
        if (c.lastIdle) {
            EXPECT_NEAR(milliseconds(*figures.lastIdle), *c.lastIdle, 1e-6);
        }
        EXPECT_EQ(figures.recentReads, static_cast<int64_t>(c.reads.size()));
        EXPECT_NEAR(figures.readsPerSecond(), c.readsPerSecond, 1e-6);
        EXPECT_NEAR(figures.deliveringShare(), c.delivering, 1e-9);
        EXPECT_NEAR(figures.idleShare(), c.idleShare, 1e-9);
        EXPECT_EQ(figures.slow(), c.slow);
        EXPECT_EQ(figures.idle(), c.idle);
        EXPECT_EQ(figures.behind(), c.slow || c.idle);
        EXPECT_EQ(figures.reads, static_cast<int64_t>(c.reads.size()));
        EXPECT_EQ(figures.whole, c.whole);
        EXPECT_EQ(figures.partial, c.partial);
        EXPECT_EQ(figures.empty, c.empty);
        EXPECT_EQ(std::vector<ResultCount>(figures.codes.begin(), figures.codes.begin() + figures.codeCount),
                  c.codes);
        EXPECT_EQ(figures.otherCodes, 0);
    }
}

// A read near the driver's 5 s time-out among reads on time: behind until the reads after it cover the
// recent two seconds on their own, and back with the first that does.
TEST(DevicePace, BehindUntilTheReadsOnTimeCoverTheRecentSpan) {
    Read late;
    late.took = 4950;
    std::vector<Read> reads = {Read{}, late};
    EXPECT_TRUE(afterReads(reads).slow());
    // 57 reads of 34.8 ms with their idle time make 1983.6 ms, 58 make 2018.4.
    for (int i = 0; i < 57; ++i) {
        reads.push_back(Read{});
    }
    const PaceFigures stillBehind = afterReads(reads);
    EXPECT_TRUE(stillBehind.behind());
    EXPECT_EQ(stillBehind.recentReads, 58);
    reads.push_back(Read{});
    const PaceFigures back = afterReads(reads);
    EXPECT_FALSE(back.behind());
    EXPECT_EQ(back.recentReads, 58);
    EXPECT_NEAR(milliseconds(back.recentWall), 58 * 34.8, 1e-6);
    EXPECT_EQ(back.reads, 60);
}

// A driver that answers a new code every read: the first codes are counted apart, the rest together, and
// what is kept stays as it is.
TEST(DevicePace, ANewResultCodeEveryReadIsCountedTogether) {
    std::vector<Read> reads(1000);
    for (std::size_t i = 0; i < reads.size(); ++i) {
        reads[i].result = -static_cast<int32_t>(i);
    }
    reads.push_back(Read{}); // 0 again, counted in its place
    const PaceFigures figures = afterReads(reads);
    EXPECT_EQ(figures.codeCount, kResultCodesKept);
    EXPECT_EQ(figures.codes[0], (ResultCount{0, 2}));
    EXPECT_EQ(figures.codes[kResultCodesKept - 1], (ResultCount{-7, 1}));
    EXPECT_EQ(figures.otherCodes, 1000 - static_cast<int64_t>(kResultCodesKept));
    EXPECT_EQ(figures.reads, 1001);
}

} // namespace
} // namespace xscale::acquisition
