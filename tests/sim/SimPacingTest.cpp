// Pacing: a paced read returns no earlier than its frames take at the configured rate, counted from the
// start; one that would wait longer than the time-out gives up after the time-out; a slow device takes
// nearly the time-out over every read. Only lower bounds are tight; the upper bounds are generous, for a
// shared machine.

#include "SimLibrary.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

using namespace qzt_sim_test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int32_t kChannels = 4;

class SimPacingTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        unsetenv("QZT_SIM_REALTIME");
    }
};

struct Pace {
    int32_t rate;
    int32_t framesPerRead;
    int reads; // together a tenth of a second's worth
};

} // namespace

TEST_F(SimPacingTest, ReadsReturnNoEarlierThanTheirFramesTakeFromTheStart) {
    // Small reads too: a per-read rounding, say to whole milliseconds, would lose time here.
    const Pace paces[] = {{32000, 3200, 1}, {16000, 1600, 1}, {32000, 10, 320}};
    for (const Pace& pace : paces) {
        SCOPED_TRACE(std::to_string(pace.rate) + " per s, " + std::to_string(pace.framesPerRead) +
                     " frames per read");
        open();
        ASSERT_EQ(sim.configure(pace.rate, 0, handle_), 0);
        const auto before = Clock::now();
        ASSERT_EQ(sim.start(handle_), 0);
        for (int i = 0; i < pace.reads; ++i) {
            ASSERT_EQ(read(pace.framesPerRead * kChannels, 0).result, 0);
        }
        EXPECT_GE(Clock::now() - before, 100ms);
        // A second tenth: the clock counts every frame since the start.
        for (int i = 0; i < pace.reads; ++i) {
            ASSERT_EQ(read(pace.framesPerRead * kChannels, 0).result, 0);
        }
        const auto elapsed = Clock::now() - before;
        EXPECT_GE(elapsed, 200ms);
        EXPECT_LT(elapsed, 2s);
        close();
    }
}

TEST_F(SimPacingTest, AReadBeyondTheTimeOutWaitsTheTimeOutAndWritesNothing) {
    open();
    ASSERT_EQ(sim.timeOut(50, handle_), 0);
    ASSERT_EQ(sim.start(handle_), 0);
    const auto before = Clock::now();
    const Read refused = read(5 * 32000 * kChannels); // five seconds' worth
    const auto elapsed = Clock::now() - before;
    EXPECT_LT(refused.result, 0);
    EXPECT_TRUE(std::all_of(refused.entries.begin(), refused.entries.end(),
                            [](int32_t e) { return e == kUntouched; }));
    EXPECT_GE(elapsed, 50ms);
    EXPECT_LT(elapsed, 2s);
    // The refused frames were not delivered, so a read that fits comes at once.
    EXPECT_EQ(read(320 * kChannels).result, 0);
}

TEST_F(SimPacingTest, UnpacedReadsNeverWait) {
    setenv("QZT_SIM_REALTIME", "0", 1);
    open();
    ASSERT_EQ(sim.timeOut(50, handle_), 0);
    ASSERT_EQ(sim.start(handle_), 0);
    const auto before = Clock::now();
    EXPECT_EQ(read(5 * 32000 * kChannels).result, 0); // five seconds' worth
    EXPECT_LT(Clock::now() - before, 2s);
}

TEST_F(SimPacingTest, ASlowReadTakesItsTimeOutLessFiftyMillisecondsPacedOrNotThenDelivers) {
    setenv("QZT_SIM_DATAIN", "slow", 1);
    setenv("QZT_SIM_SIGNAL", "dc", 1);
    struct Case {
        const char* realtime; // nullptr: paced
        int32_t timeOutMs;
        int32_t count;
        std::chrono::milliseconds atLeast;
    };
    const Case cases[] = {
        {nullptr, 200, 5 * 32000 * kChannels, 150ms}, // five seconds' worth: paced, it would time out
        {"0", 200, 64, 150ms},
        {nullptr, 30, 64, 0ms}, // a time-out under the margin waits nothing, and still delivers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.realtime ? "unpaced" : "paced") + ", time-out " +
                     std::to_string(c.timeOutMs) + " ms, " + std::to_string(c.count) + " entries");
        if (c.realtime) {
            setenv("QZT_SIM_REALTIME", c.realtime, 1);
        } else {
            unsetenv("QZT_SIM_REALTIME");
        }
        open();
        ASSERT_EQ(sim.timeOut(c.timeOutMs, handle_), 0);
        ASSERT_EQ(sim.start(handle_), 0);
        const auto before = Clock::now();
        const Read got = read(c.count);
        const auto elapsed = Clock::now() - before;
        EXPECT_EQ(got.result, 0);
        EXPECT_GE(elapsed, c.atLeast);
        int32_t wrong = 0;
        for (int32_t i = 0; i < c.count; ++i) {
            wrong += got.entries[static_cast<std::size_t>(i)] != dcLevel(i % kChannels);
        }
        EXPECT_EQ(wrong, 0) << "entries not delivered normally";
        EXPECT_TRUE(std::all_of(got.entries.begin() + c.count, got.entries.end(), [](int32_t e) {
            return e == kUntouched;
        })) << "wrote past count";
        close();
    }
}
