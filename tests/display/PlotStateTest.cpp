// The plot's state: a block taken by swapping buffers and never overwritten by a newer read, a read that
// delivered nothing keeping the last block, the facts of the notices, and what each command tells its
// listeners.

#include "display/PlotState.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace xscale::display {
namespace {

using acquisition::Arrival;

constexpr int32_t kChannels = 4;
constexpr int32_t kSamples = 1024;
constexpr acquisition::Colour kColours[acquisition::kMaxChannels] = {0xff000000, 0xff000080, 0xff008000,
                                                                     0xff008080};
const WallClock::time_point kNoon = WallClock::time_point(std::chrono::hours(12));

// A plot's state after start-up, and everything it has told its listener.
struct Plot {
    Plot() {
        state.listen([this](PlotChanges changes) { told.push_back(changes); });
        state.setWhole(PlotCoordinates{0.0, 5.0, kSamples, -5.0});
        told.clear();
    }
    // Hands the state a read of `samples` whole samples a channel, each volt `level` + its index, in a
    // buffer as long as the record's, with channel 1's samples at full scale and channel 2's past it;
    // returns the buffer as the state left it.
    std::vector<double> read(int32_t samples, double level, WallClock::time_point at = kNoon,
                             int32_t atFullScale = 0, int32_t beyondFullScale = 0,
                             std::optional<double> crossing = std::nullopt) {
        std::vector<double> volts(kChannels * kSamples + 1);
        std::iota(volts.begin(), volts.end(), level);
        acquisition::ChannelSums sums;
        sums.samples = samples;
        sums.perChannel[0] = level;
        sums.atFullScale[1] = atFullScale;
        sums.beyondFullScale[2] = beyondFullScale;
        sums.crossing = crossing;
        acquisition::BlockArrival arrival;
        arrival.samplesPerChannel = samples;
        arrival.requested = 256 + kChannels * kSamples;
        arrival.delivered = samples == kSamples ? arrival.requested : 256 + kChannels * samples;
        arrival.notDelivered = arrival.requested - arrival.delivered;
        arrival.arrival = samples == kSamples ? Arrival::Whole : samples > 0 ? Arrival::Partial : Arrival::None;
        state.takeRead(ReadBlock{arrival, kChannels, kSamples, kColours, at}, volts, sums);
        return volts;
    }
    PlotState state;
    std::vector<PlotChanges> told;
};

TEST(PlotStateBlock, IsTakenBySwappingAndNeverOverwrittenByTheNextConversion) {
    Plot plot;
    std::vector<double> record(kChannels * kSamples + 1);
    std::iota(record.begin(), record.end(), 100.0);
    const double* converted = record.data();
    acquisition::ChannelSums sums;
    sums.samples = kSamples;
    sums.perChannel[3] = 7.0;
    acquisition::BlockArrival whole;
    whole.samplesPerChannel = kSamples;
    plot.state.takeRead(ReadBlock{whole, kChannels, kSamples, kColours, kNoon}, record, sums);

    const ShownBlock& block = plot.state.block();
    EXPECT_EQ(block.volts.data(), converted) << "taken without a copy";
    ASSERT_EQ(record.size(), block.volts.size()) << "the buffer handed back has the room of the one taken";
    EXPECT_NE(record.data(), converted);
    EXPECT_EQ(block.sums.perChannel[3], 7.0);
    EXPECT_EQ(sums.samples, 0) << "the record's sums are the ones handed back";
    EXPECT_EQ(block.samplesCame(), kSamples);
    EXPECT_EQ(block.channelCount, kChannels);
    EXPECT_EQ(block.colours[3], kColours[3]);
    EXPECT_EQ(block.readAt, kNoon);
    EXPECT_EQ(plot.told, std::vector<PlotChanges>{kPictureChanged});

    // The next read converts into what was handed back: the block shown stays as it came.
    std::fill(record.begin(), record.end(), -1.0);
    EXPECT_EQ(block.volts[0], 100.0);
    EXPECT_EQ(block.volts[kChannels * kSamples - 1], 100.0 + kChannels * kSamples - 1);
    EXPECT_EQ(block.drawn().volts, converted);
    EXPECT_EQ(block.drawn().samplesPerChannel, kSamples);
}

TEST(PlotStateBlock, ReadsThatDeliverNothingKeepTheLastBlockAndSaySinceWhen) {
    Plot plot;
    plot.read(kSamples, 1.0);
    const double* shown = plot.state.block().volts.data();
    plot.told.clear();

    const std::vector<double> untouched = plot.read(0, 50.0, kNoon + std::chrono::seconds(1));
    EXPECT_EQ(untouched[0], 50.0) << "a read without samples swaps nothing";
    EXPECT_EQ(plot.state.block().volts.data(), shown);
    EXPECT_EQ(plot.state.block().readAt, kNoon);
    EXPECT_EQ(plot.state.lastRead().arrival.arrival, Arrival::None);
    EXPECT_EQ(plot.state.lastRead().nothingSince, kNoon + std::chrono::seconds(1));
    EXPECT_EQ(plot.told, std::vector<PlotChanges>{kNoticesChanged});

    plot.read(0, 60.0, kNoon + std::chrono::seconds(2));
    EXPECT_EQ(plot.state.lastRead().nothingSince, kNoon + std::chrono::seconds(1)) << "since the first";
    EXPECT_EQ(plot.told.size(), 1u) << "the same notice is not told again";

    plot.read(512, 70.0);
    EXPECT_EQ(plot.state.block().samplesCame(), 512);
    EXPECT_EQ(plot.state.lastRead().arrival.arrival, Arrival::Partial);
    EXPECT_FALSE(plot.state.lastRead().nothingSince);
    EXPECT_EQ(plot.told.back(), kPictureChanged | kNoticesChanged);

    plot.read(kSamples, 80.0);
    plot.told.clear();
    plot.read(kSamples, 90.0);
    EXPECT_EQ(plot.told, std::vector<PlotChanges>{kPictureChanged}) << "a whole block has no notice";
}

// The counts at and past full scale are the block's: the samples' notice changes with them, stays through
// reads that deliver nothing, and goes with the next block that has none.
TEST(PlotStateBlock, TheSamplesAtFullScaleGoWithTheBlockShown) {
    Plot plot;
    plot.read(kSamples, 1.0, kNoon, 3, 0);
    EXPECT_EQ(plot.state.block().sums.atFullScale[1], 3);
    EXPECT_EQ(plot.told, std::vector<PlotChanges>{kPictureChanged | kNoticesChanged});
    plot.told.clear();
    plot.read(kSamples, 2.0, kNoon, 3, 0);
    EXPECT_EQ(plot.told, std::vector<PlotChanges>{kPictureChanged}) << "the same counts, the same notice";

    plot.read(kSamples, 3.0, kNoon, 3, 1024);
    EXPECT_EQ(plot.state.block().sums.beyondFullScale[2], 1024);
    EXPECT_EQ(plot.told.back(), kPictureChanged | kNoticesChanged);
    plot.read(0, 4.0);
    EXPECT_EQ(plot.state.block().sums.atFullScale[1], 3) << "kept with the block shown";
    EXPECT_EQ(plot.state.block().sums.beyondFullScale[2], 1024);

    plot.read(kSamples, 5.0);
    plot.told.clear();
    plot.read(kSamples, 6.0, kNoon, 0, 1);
    EXPECT_EQ(plot.told, std::vector<PlotChanges>{kPictureChanged | kNoticesChanged});
    plot.told.clear();
    plot.read(kSamples, 7.0);
    EXPECT_EQ(plot.told, std::vector<PlotChanges>{kPictureChanged | kNoticesChanged});
    EXPECT_EQ(plot.state.block().sums.beyondFullScale[2], 0);
}

// Each command against what it tells, and whether the picture is to be drawn anew in the view.
TEST(PlotStateCommands, TellWhatTheyChangedAndNothingWhenNothingChanged) {
    Plot plot;
    plot.read(kSamples, 0.0);
    PlotState& state = plot.state;
    const auto after = [&plot](auto&& command) {
        plot.told.clear();
        command();
        return plot.told;
    };
    using Told = std::vector<PlotChanges>;
    EXPECT_EQ(after([&] { state.zoomTime(512, 0.5); }), (Told{kPictureChanged | kViewChanged}));
    EXPECT_EQ(state.pictured(), state.view().shown());
    EXPECT_EQ(after([&] { state.panTime(0); }), Told{}) << "a pan that moves nothing";
    // The whole block's coordinates and the end of a volts zoom wait for the next picture.
    const PlotCoordinates pictured = state.pictured();
    EXPECT_EQ(after([&] { state.setWhole(PlotCoordinates{0.0, 2.5, kSamples, -2.5}); }), Told{kViewChanged});
    EXPECT_EQ(state.pictured(), pictured);
    EXPECT_EQ(after([&] { state.redrawPicture(); }), Told{kPictureChanged});
    EXPECT_EQ(state.pictured().top, 2.5);
    EXPECT_EQ(after([&] { state.fitVolts(); }), (Told{kPictureChanged | kViewChanged}));
    EXPECT_EQ(after([&] { state.endVoltsZoom(); }), Told{kViewChanged});
    EXPECT_EQ(after([&] { state.showWholeBlock(); }), (Told{kPictureChanged | kViewChanged}));

    EXPECT_EQ(after([&] { state.setChannelShown(2, false); }), (Told{kPictureChanged | kHiddenChanged}));
    EXPECT_EQ(state.hidden(), 0b100u);
    EXPECT_EQ(after([&] { state.setChannelShown(2, false); }), Told{});
    EXPECT_EQ(after([&] { state.setChannelShown(acquisition::kMaxChannels, false); }), Told{});
    EXPECT_EQ(after([&] { state.setChannelShown(-1, false); }), Told{});

    EXPECT_EQ(after([&] { state.setCursor(10); }), Told{kCursorChanged});
    EXPECT_EQ(after([&] { state.setCursor(10); }), Told{});
    EXPECT_EQ(after([&] { state.setCursor(std::nullopt); }), Told{kCursorChanged});
}

// The hold, and a span applied while held, kept for the moment the display goes on.
TEST(PlotStateHold, KeepsASpanForWhenItGoesOn) {
    Plot plot;
    PlotState& state = plot.state;
    state.keepSpanForResume(HeldSpan{12800, "0.1"});
    EXPECT_FALSE(state.held());
    EXPECT_TRUE(plot.told.empty()) << "no span is kept while live";
    EXPECT_FALSE(state.resume());

    state.holdSince(kNoon);
    ASSERT_TRUE(state.held());
    EXPECT_EQ(state.hold()->since, kNoon);
    EXPECT_FALSE(state.hold()->span);
    state.keepSpanForResume(HeldSpan{12800, "0.1"});
    state.keepSpanForResume(HeldSpan{25600, "0.2"});
    EXPECT_EQ(plot.told, (std::vector<PlotChanges>(3, kNoticesChanged)));
    const std::optional<HeldSpan> span = state.resume();
    ASSERT_TRUE(span);
    EXPECT_EQ(span->sampleCount, 25600);
    EXPECT_EQ(span->typed, "0.2");
    EXPECT_FALSE(state.held());
    state.holdSince(kNoon);
    EXPECT_FALSE(state.resume()) << "a span goes with the hold it was kept for";
}

TEST(PlotStateListeners, HearUntilTheyStop) {
    PlotState state;
    int first = 0;
    int second = 0;
    const int id = state.listen([&first](PlotChanges) { ++first; });
    state.listen([&second](PlotChanges) { ++second; });
    state.setCursor(1);
    state.stopListening(id);
    state.setCursor(2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

// Switched on with the whole block in view, the trigger shows half of it, from the first shown channel's
// middle, rising, in Auto; it asks the next read for a crossing where that view fits.
TEST(PlotStateTrigger, SwitchedOnShowsHalfTheBlockFromTheFirstShownChannelsMiddle) {
    Plot plot;
    PlotState& state = plot.state;
    state.setChannelShown(0, false);
    plot.read(kSamples, 0.0); // channel 1 runs 1, 5, 9 ... 4093
    state.toggleTrigger();
    ASSERT_TRUE(state.trigger());
    EXPECT_EQ(state.trigger()->source, 1);
    EXPECT_EQ(state.trigger()->edge, acquisition::TriggerEdge::Rising);
    EXPECT_EQ(state.trigger()->mode, TriggerMode::Auto);
    EXPECT_DOUBLE_EQ(state.trigger()->level, 5.0) << "1 .. 4093, kept within the volts shown";
    EXPECT_DOUBLE_EQ(state.trigger()->hysteresis, 0.1);
    EXPECT_DOUBLE_EQ(state.view().shown().right - state.view().shown().left, kSamples / 2.0);
    const std::optional<acquisition::CrossingSearch> search = state.crossingSearch();
    ASSERT_TRUE(search);
    EXPECT_EQ(search->channel, 1);
    EXPECT_DOUBLE_EQ(search->viewWidth, kSamples / 2.0);
    EXPECT_DOUBLE_EQ(search->position, kTriggerPosition);
    state.toggleTrigger();
    EXPECT_FALSE(state.trigger());
    EXPECT_FALSE(state.crossingSearch());
}

struct ModeCase {
    const char* name;
    TriggerMode mode;
    bool untriggeredShown;
    bool holdsWhenTriggered;
};

class TriggerModes : public testing::TestWithParam<ModeCase> {};

// A triggered block is placed with its crossing at the trigger position; one without a crossing is shown
// from its start in Auto, and kept out in Normal and Single, whose status then says since when it waits.
TEST_P(TriggerModes, PlaceTriggeredBlocksAndKeepOrShowTheOthers) {
    const ModeCase& c = GetParam();
    Plot plot;
    PlotState& state = plot.state;
    Trigger trigger;
    trigger.mode = c.mode;
    state.setTrigger(trigger);
    plot.read(kSamples, 0.0, kNoon, 0, 0, 600.25);
    EXPECT_EQ(state.triggerFacts().outcome, TriggerOutcome::Triggered);
    EXPECT_DOUBLE_EQ(state.view().shown().left, 600.25 - 0.5 * kSamples / 2);
    EXPECT_EQ(state.pictured(), state.view().shown());
    EXPECT_DOUBLE_EQ(state.timeOrigin(), 600.25);
    EXPECT_EQ(state.held(), c.holdsWhenTriggered);
    if (c.holdsWhenTriggered) {
        EXPECT_TRUE(state.hold()->byTrigger);
        state.resume();
    }
    const double* triggered = state.block().volts.data();

    const std::vector<double> left = plot.read(kSamples, 9.0, kNoon + std::chrono::seconds(3));
    EXPECT_EQ(state.block().volts.data() != triggered, c.untriggeredShown);
    EXPECT_EQ(left[0] == 9.0, !c.untriggeredShown) << "a block kept out is not swapped in";
    if (c.untriggeredShown) {
        EXPECT_EQ(state.triggerFacts().outcome, TriggerOutcome::Untriggered);
        EXPECT_DOUBLE_EQ(state.view().shown().left, 0.0);
        EXPECT_DOUBLE_EQ(state.timeOrigin(), 0.0);
    } else {
        EXPECT_EQ(state.triggerFacts().outcome, TriggerOutcome::Waiting);
        EXPECT_EQ(state.triggerFacts().waitingSince, kNoon + std::chrono::seconds(3));
        EXPECT_DOUBLE_EQ(state.timeOrigin(), 600.25) << "the kept picture keeps its instant";
        plot.read(kSamples, 10.0, kNoon + std::chrono::seconds(4));
        EXPECT_EQ(state.triggerFacts().waitingSince, kNoon + std::chrono::seconds(3)) << "since the first";
    }
    EXPECT_FALSE(state.held());
}

INSTANTIATE_TEST_SUITE_P(Modes, TriggerModes,
                         testing::Values(ModeCase{"Auto", TriggerMode::Auto, true, false},
                                         ModeCase{"Normal", TriggerMode::Normal, false, false},
                                         ModeCase{"Single", TriggerMode::Single, false, true}),
                         [](const testing::TestParamInfo<ModeCase>& info) {
                             return std::string(info.param.name);
                         });

// While triggered the view's width is the user's, at most half the block: a zoom keeps the crossing at
// the trigger position, a pan moves the position, 0 shows half the block, a new span half the new one;
// a level is kept within the volts shown when it is set.
TEST(PlotStateTrigger, ViewChangesKeepTheCrossingInView) {
    Plot plot;
    PlotState& state = plot.state;
    state.setTrigger(Trigger{});
    plot.read(kSamples, 0.0, kNoon, 0, 0, 500.0);
    state.zoomTime(100, 0.25);
    const PlotCoordinates zoomed = state.view().shown();
    EXPECT_DOUBLE_EQ(zoomed.right - zoomed.left, kSamples / 8.0);
    EXPECT_DOUBLE_EQ(zoomed.left, 500.0 - kSamples / 16.0);
    state.panTime(-32);
    EXPECT_DOUBLE_EQ(state.trigger()->position, 0.5 + 32.0 / (kSamples / 8.0));
    EXPECT_DOUBLE_EQ(state.view().shown().left, zoomed.left - 32);
    state.showWholeBlock();
    EXPECT_DOUBLE_EQ(state.view().shown().right - state.view().shown().left, kSamples / 2.0);
    state.setWhole(PlotCoordinates{0.0, 5.0, 2 * kSamples, -5.0});
    EXPECT_DOUBLE_EQ(state.view().shown().right - state.view().shown().left, kSamples);
    state.setTriggerLevel(12.0);
    EXPECT_DOUBLE_EQ(state.trigger()->level, 5.0);
    state.setTriggerLevel(-1.5);
    EXPECT_DOUBLE_EQ(state.trigger()->level, -1.5);
    state.zoomVolts(0, 0.1);
    EXPECT_DOUBLE_EQ(state.trigger()->level, -1.5) << "a later zoom leaves the level where it is";
}

// The pace's figures after each read tell no one while its line is hidden and the device keeps up, so that
// nothing is drawn for them; asked for, each read's figures are told, and falling behind or back is a
// notice either way.
TEST(PlotStatePace, FiguresAreToldOnlyWhileTheLineIsAskedForOrTheDeviceIsBehind) {
    Plot plot;
    acquisition::PaceFigures keepingUp;
    keepingUp.reads = keepingUp.recentReads = 1;
    keepingUp.recentRead = keepingUp.recentWall = std::chrono::milliseconds(34);
    keepingUp.recentSignal = std::chrono::milliseconds(34);
    acquisition::PaceFigures slow = keepingUp;
    slow.recentRead = slow.recentWall = std::chrono::seconds(5);
    ASSERT_TRUE(slow.behind());

    plot.state.takePace(keepingUp);
    EXPECT_TRUE(plot.told.empty());
    EXPECT_EQ(plot.state.pace()->reads, 1) << "kept all the same, for when the line is asked for";
    plot.state.takePace(slow);
    plot.state.takePace(slow);
    plot.state.takePace(keepingUp);
    plot.state.takePace(keepingUp);
    const PlotChanges notice = kPaceChanged | kNoticesChanged;
    EXPECT_EQ(plot.told, (std::vector<PlotChanges>{notice, notice, notice}));

    plot.told.clear();
    plot.state.togglePaceLine();
    EXPECT_TRUE(plot.state.paceLineAsked());
    plot.state.takePace(keepingUp);
    plot.state.togglePaceLine();
    plot.state.takePace(keepingUp);
    EXPECT_EQ(plot.told, (std::vector<PlotChanges>{kPaceChanged, kPaceChanged, kPaceChanged}));
}

// Lanes: each channel in volts of its own, from the range typed, in the view's time; a lane's zoom is
// its own and kept while lanes are off, F fits each shown lane to its channel, and the range typed ends
// every zoom. The grid and lanes go on and off by themselves, each telling what it changed once.
TEST(PlotStateLanes, GiveEachChannelVoltsOfItsOwnInTheViewsTime) {
    Plot plot;
    PlotState& state = plot.state;
    plot.read(kSamples, 0.0); // channel c: c, c + 4, ... c + 4092
    plot.told.clear();
    state.zoomLaneVolts(1, 0.0, 0.5);
    EXPECT_TRUE(plot.told.empty()) << "no picture changes while lanes are off";
    EXPECT_EQ(state.channelCoordinates(1), state.view().shown());
    state.setLanesShown(true);
    state.setLanesShown(true);
    EXPECT_EQ(plot.told, std::vector<PlotChanges>{kPictureChanged | kViewChanged});
    EXPECT_EQ(state.channelCoordinates(1), (PlotCoordinates{0, 2.5, kSamples, -2.5}));
    EXPECT_EQ(state.channelCoordinates(0), state.view().shown());

    state.zoomTime(512, 0.25);
    const PlotCoordinates shown = state.view().shown();
    EXPECT_EQ(state.channelCoordinates(1), (PlotCoordinates{shown.left, 2.5, shown.right, -2.5}));

    state.setChannelShown(3, false);
    plot.told.clear();
    state.fitVolts();
    EXPECT_EQ(plot.told, std::vector<PlotChanges>{kPictureChanged | kViewChanged});
    for (int c = 0; c < 3; ++c) {
        const double middle = c + 2046.0;
        const double half = 2046.0 * (1 + 2 * kFitMargin);
        EXPECT_DOUBLE_EQ(state.channelCoordinates(c).top, middle + half) << "channel " << c;
        EXPECT_DOUBLE_EQ(state.channelCoordinates(c).bottom, middle - half) << "channel " << c;
    }
    EXPECT_EQ(state.channelCoordinates(3).top, 5.0) << "a hidden lane is not fitted";
    EXPECT_EQ(state.view().shown().top, 5.0) << "the overlaid view keeps its volts";

    state.setWhole(PlotCoordinates{0.0, 2.0, kSamples, -2.0});
    state.endVoltsZoom();
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(state.channelCoordinates(c).top, 2.0) << "channel " << c;
        EXPECT_EQ(state.channelCoordinates(c).bottom, -2.0) << "channel " << c;
    }

    plot.told.clear();
    state.setGridShown(true);
    state.setGridShown(true);
    EXPECT_TRUE(state.gridShown());
    state.setLanesShown(false);
    EXPECT_EQ(plot.told, (std::vector<PlotChanges>{kPictureChanged, kPictureChanged | kViewChanged}));
    EXPECT_TRUE(state.gridShown()) << "the grid stays on without lanes";
}

// The trigger's level is kept within the volts its source is shown in: its lane's, with lanes.
TEST(PlotStateLanes, KeepTheTriggersLevelWithinItsSourcesLane) {
    Plot plot;
    PlotState& state = plot.state;
    state.setLanesShown(true);
    state.zoomLaneVolts(2, 1.0, 0.1); // 0.4 .. 1.4 V
    Trigger trigger;
    trigger.source = 2;
    trigger.level = 4.0;
    state.setTrigger(trigger);
    EXPECT_DOUBLE_EQ(state.trigger()->level, 1.4);
    state.setLanesShown(false);
    state.setTriggerLevel(4.0);
    EXPECT_DOUBLE_EQ(state.trigger()->level, 4.0);
}

} // namespace
} // namespace xscale::display
