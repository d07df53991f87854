// The conversion and a whole tick against the floor of reading the block once.
//   xscale_bench --benchmark_filter='Convert|PlainPass|Tick'
// BM_ConvertBlock (the conversion, the channel sums and the counts at full scale) vs BM_PlainPass at the
// largest block, BM_ConvertClippedBlock the same with a channel at full scale throughout, and BM_Tick
// at the start-up and the largest blocks on a driver that answers at once, against the same plain pass.
// The tick includes filling the read's entries before the read, which BM_MarkNotDelivered measures on its
// own, finding the ones that came, which the conversion's pass does on its way, and the device's pace
// (each call timed, the read noted, the figures handed to the plot), which BM_PaceBookkeeping measures.

#include "QuietDriver.h"
#include "StateRecords.h"
#include "TestValues.h"
#include "acquisition/DevicePace.h"
#include "acquisition/StartUp.h"
#include "acquisition/Tick.h"
#include "display/ChannelAverages.h"
#include "display/ChannelColours.h"
#include "display/PlotState.h"
#include "display/WaveformRenderer.h"
#include "driver/TimedDriver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace xscale;

constexpr int kPlotWidth = 737;
constexpr int kPlotHeight = 369;
using fakes::kLargestBlock;

// A device that has its block ready: every call returns at once, and QZT_DataIn writes the entries it
// holds, as a driver writes every entry it delivers.
class InstantDriver final : public fakes::QuietDriver {
public:
    explicit InstantDriver(std::vector<int32_t> entries) : entries_(std::move(entries)) {}
    int32_t openDevice(int32_t) override { return 1; }
    int32_t dataIn(int32_t* samples, int32_t count, int32_t) override {
        std::copy_n(entries_.begin(), std::min<std::size_t>(static_cast<std::size_t>(count), entries_.size()),
                    samples);
        benchmark::DoNotOptimize(samples[count - 1]);
        return 0;
    }

private:
    std::vector<int32_t> entries_;
};

// A state after start-up, its raw block a sine plus noise on every channel.
std::unique_ptr<acquisition::AcquisitionState> stateWithBlock(int32_t channels, int32_t sampleCount) {
    auto state = std::make_unique<acquisition::AcquisitionState>(fakes::makeState(channels, sampleCount));
    state->YRange = 5.0;
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.2);
    for (int32_t i = 0; i < state->LeadInCount + sampleCount; ++i) {
        const int32_t c = i % channels;
        const double volts =
            3.0 * std::sin(2.0 * std::numbers::pi * (i / channels) / (400.0 + 37 * c)) + noise(random);
        state->RawSamples[static_cast<std::size_t>(i)] =
            fakes::rawFromVolts(volts);
    }
    return state;
}

void BM_PlainPass(benchmark::State& bench) {
    const auto state = stateWithBlock(2, kLargestBlock);
    const int32_t* raw = state->RawSamples.data() + state->LeadInCount;
    double* volts = state->Volts.data();
    for (auto _ : bench) {
        for (int32_t i = 0; i < state->SampleCount; ++i) {
            volts[i] = static_cast<double>(raw[i]);
        }
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations() * state->SampleCount);
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMicrosecond);

// The conversion with the channel sums it adds on its way. At 2 channels the sums are bound by the
// chain of dependent additions that sums bitwise equal to one channel at a time require.
void BM_ConvertBlock(benchmark::State& bench) {
    const auto state = stateWithBlock(static_cast<int32_t>(bench.range(0)), kLargestBlock);
    state->FullScaleVolts = acquisition::kFullScaleVolts;
    for (auto _ : bench) {
        acquisition::convertBlock(*state);
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations() * state->SampleCount);
}
BENCHMARK(BM_ConvertBlock)->ArgName("channels")->Arg(2)->Arg(16)->Unit(benchmark::kMicrosecond);

// The same with channel 0 held at full scale, as an input the converter clips: every stretch is looked
// through exactly and every sample of channel 0 counted.
void BM_ConvertClippedBlock(benchmark::State& bench) {
    const auto channels = static_cast<int32_t>(bench.range(0));
    const auto state = stateWithBlock(channels, kLargestBlock);
    state->FullScaleVolts = acquisition::kFullScaleVolts;
    for (int32_t i = state->LeadInCount; i < state->LeadInCount + state->SampleCount; i += channels) {
        state->RawSamples[static_cast<std::size_t>(i)] = acquisition::kHighestSample;
    }
    for (auto _ : bench) {
        acquisition::convertBlock(*state);
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations() * state->SampleCount);
}
BENCHMARK(BM_ConvertClippedBlock)->ArgName("channels")->Arg(2)->Arg(16)->Unit(benchmark::kMicrosecond);

// What the tick adds to be sure of what arrived: the read's entries set to the fill value before it. The
// search for the ones that still hold it afterwards is part of the conversion's pass, in BM_Tick.
void BM_MarkNotDelivered(benchmark::State& bench) {
    const auto state = stateWithBlock(2, kLargestBlock);
    const int32_t entries = state->LeadInCount + state->SampleCount;
    int32_t* raw = state->RawSamples.data();
    for (auto _ : bench) {
        std::fill_n(raw, entries, acquisition::kNotDelivered);
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations() * entries);
}
BENCHMARK(BM_MarkNotDelivered)->Unit(benchmark::kMicrosecond);

// The read noted in the pace and its figures handed to the plot, as the window does after each read.
void notePace(const driver::TimedDriver& timed, acquisition::DevicePace& pace,
              const acquisition::AcquisitionState& state, display::PlotState& plot) {
    if (const std::optional<driver::CallSpan>& read = timed.lastCall(driver::DriverFunction::QZT_DataIn)) {
        pace.noteRead(read->from, read->to, state.LastRead, state.ChannelCount, state.SampleRate);
        plot.takePace(pace.figures());
    }
}

// What the pace adds to a tick: its seven calls on a driver that answers at once and has nothing to
// deliver, straight (0) or through the timing layer with the read noted and the figures handed to the
// plot's state, its line hidden (1). The difference is the bookkeeping's cost in a tick.
void BM_PaceBookkeeping(benchmark::State& bench) {
    const bool paced = bench.range(0) != 0;
    class AtOnce final : public fakes::QuietDriver {
    public:
        int32_t openDevice(int32_t) override { return 1; }
    } atOnce;
    driver::TimedDriver timed(atOnce, driver::steadyClock());
    driver::DriverApi& driver = paced ? static_cast<driver::DriverApi&>(timed) : atOnce;
    acquisition::DevicePace pace;
    display::PlotState plot;
    acquisition::AcquisitionState state = fakes::makeState(4, 4 * 1024);
    for (auto _ : bench) {
        const int32_t handle = driver.openDevice(0);
        driver.configure(acquisition::kSampleRate, 0, handle);
        driver.timeOut(acquisition::kTimeOutMilliseconds, handle);
        driver.start(handle);
        benchmark::DoNotOptimize(driver.dataIn(state.RawSamples.data(), 0, handle));
        driver.stop(handle);
        driver.closeDevice(handle);
        if (paced) {
            notePace(timed, pace, state, plot);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaceBookkeeping)->ArgName("paced")->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// One tick as the window runs it, less the screen: the driver's calls, timed, and the conversion, the
// read noted in the pace, the block handed to the plot's state, clearing and drawing the plot, and each
// channel's mean as its box shows it.
void tick(benchmark::State& bench, bool triggered) {
    const auto channels = static_cast<int32_t>(bench.range(0));
    const auto state = stateWithBlock(channels, static_cast<int32_t>(bench.range(1)));
    InstantDriver driver(std::vector<int32_t>(
        state->RawSamples.begin(), state->RawSamples.begin() + state->LeadInCount + state->SampleCount));
    driver::TimedDriver timed(driver, driver::steadyClock());
    acquisition::DevicePace pace;
    std::vector<uint32_t> pixels(kPlotWidth * kPlotHeight);
    const display::PixelView view{pixels.data(), kPlotWidth, kPlotHeight, kPlotWidth};
    display::WaveformRenderer renderer;
    display::PlotState plot;
    plot.setWhole(display::plotCoordinates(state->SampleCount, channels, state->YRange));
    if (triggered) {
        // At the top of the range, which no sample reaches: the search goes through the whole block.
        display::Trigger trigger;
        trigger.level = state->YRange;
        trigger.hysteresis = 0.1;
        plot.setTrigger(trigger);
    }
    std::vector<uint32_t> colours(static_cast<std::size_t>(channels), 0xff000000);
    std::string shown[acquisition::kMaxChannels];
    for (auto _ : bench) {
        state->TriggerSearch = plot.crossingSearch();
        acquisition::acquireBlock(timed, *state);
        notePace(timed, pace, *state, plot);
        plot.takeRead(display::ReadBlock{state->LastRead, channels, acquisition::samplesPerChannel(*state),
                                         colours.data(), display::WallClock::now()},
                      state->Volts, state->VoltSums);
        std::fill(pixels.begin(), pixels.end(), display::kPlotBackground);
        renderer.render(view, plot.pictured(), plot.block().drawn(), plot.block().colours.data());
        display::ChannelMeans means;
        display::channelMeans(plot.block().converted(), means);
        for (int32_t c = 0; c < channels; ++c) {
            shown[c] = display::formatVolts(means[static_cast<std::size_t>(c)]);
        }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::DoNotOptimize(shown);
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations() * state->SampleCount);
}

void BM_Tick(benchmark::State& bench) {
    tick(bench, false);
}
BENCHMARK(BM_Tick)
    ->ArgNames({"channels", "entries"})
    ->Args({4, 4 * 1024})
    ->Args({2, kLargestBlock})
    ->Args({16, kLargestBlock})
    ->Unit(benchmark::kMicrosecond);

// The same with the trigger on and no crossing in the block, its search's worst case.
void BM_TickTriggered(benchmark::State& bench) {
    tick(bench, true);
}
BENCHMARK(BM_TickTriggered)
    ->ArgNames({"channels", "entries"})
    ->Args({2, kLargestBlock})
    ->Args({16, kLargestBlock})
    ->Unit(benchmark::kMicrosecond);

} // namespace
