/*
 * Checks the plot edges worked out from a block's entry count, channel count and voltage range.
 */
#include "display/PlotCoordinates.h"

#include "acquisition/AcquisitionState.h"

#include <gtest/gtest.h>

using xscale::acquisition::AcquisitionState;
using xscale::display::PlotCoordinates;
using xscale::display::plotCoordinates;

TEST(PlotCoordinates, SpanTheSamplesWithPositiveVoltagesUpwards) {
    AcquisitionState state;
    state.ChannelCount = 4;
    // Entries of all channels together: 4096 / 4 channels puts the right edge at sample 1024.
    state.SampleCount = 4096;
    state.YRange = 5.0;
    EXPECT_EQ(plotCoordinates(state.SampleCount, state.ChannelCount, state.YRange),
              (PlotCoordinates{0.0, 5.0, 1024.0, -5.0}));
}
