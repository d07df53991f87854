#pragma once
// One acquisition tick: a complete open, configure, start, read, stop, close of the device, then the
// conversion to volts of what the read delivered. Drawing and averaging follow in the window.

#include "acquisition/AcquisitionState.h"
#include "acquisition/DeviceOutcome.h"
#include "driver/DriverApi.h"

namespace xscale::acquisition {

// Refuses a block that would not fit the buffers before any driver call; returns NoHardware when the
// open answers -1 (the device was unplugged), with no further call. Otherwise LastRead says what the read
// delivered, and only that is converted, in the same pass that looks for what did not come: with no sample
// delivered, Volts and VoltSums keep the last block's. A driver function that cannot be found stops and
// closes the device before its error goes on.
DeviceOutcome acquireBlock(driver::DriverApi& driver, AcquisitionState& state);

// Volts[i] = RawSamples[LeadInCount + i] / 65536 / 128 * FullScaleVolts for the first `samples` whole
// samples of every channel (at most the block's), in double precision and in that order, so 2^23 reads
// exactly full scale. Also leaves in VoltSums each channel's sum of its volts, added in rising k, and its
// samples at and past full scale (none for a block that does not fit the buffers).
void convertBlock(AcquisitionState& state, int32_t samples);
// The same for the whole block.
void convertBlock(AcquisitionState& state);

} // namespace xscale::acquisition
