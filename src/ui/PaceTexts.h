#pragma once
// The texts of the device's pace: its line over the plot, the notice while the device falls behind, and
// the driver's report, made from the facts the pace, the timed driver and the binding keep.

#include "acquisition/AcquisitionState.h"
#include "acquisition/ChannelCode.h"
#include "acquisition/DevicePace.h"
#include "driver/DriverLibrary.h"
#include "driver/TimedDriver.h"

#include <QString>

#include <optional>

namespace xscale::ui {

// Two lines: the recent reads, then the counts since the start. The figure that falls behind is marked.
// Before the first read, a line that says so.
QString paceLine(const std::optional<acquisition::PaceFigures>& pace);

// Why the device is behind, with the line; empty while it is not.
QString paceNotice(const acquisition::PaceFigures& pace);

// What a user sends to whoever supports the device.
struct DriverReportFacts {
    // None when the driver is not a library the program bound (a test's stand-in).
    std::optional<driver::LibraryFacts> library;
    const acquisition::AcquisitionState& state;
    acquisition::ChannelCode channels;
    const driver::TimedDriver& calls; // the ticks' calls
    std::optional<acquisition::PaceFigures> pace;
};
QString driverReport(const DriverReportFacts& facts);

} // namespace xscale::ui
