#pragma once
// One acquisition tick: a complete open, configure, start, read, stop, close of the device, then the
// conversion of the block to volts. Drawing and averaging follow in the window.

#include "acquisition/AcquisitionState.h"
#include "acquisition/DeviceOutcome.h"
#include "driver/DriverApi.h"

namespace xscale::acquisition {

// Refuses a block that would not fit the buffers before any driver call; returns NoHardware when the
// open answers -1 (the device was unplugged), with no further call.
DeviceOutcome acquireBlock(driver::DriverApi& driver, AcquisitionState& state);

// Volts[i] = RawSamples[LeadInCount + i] / 65536 / 128 * FullScaleVolts for the block's whole samples,
// in double precision and in that order, so 2^23 reads exactly full scale. Also leaves each channel's sum
// of its volts, added in rising k, in VoltSums (none for a block that does not fit the buffers).
void convertBlock(AcquisitionState& state);

} // namespace xscale::acquisition
