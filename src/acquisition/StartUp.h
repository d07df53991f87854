#pragma once
// The window's start-up probe: open the device, read its descriptor, close it, and set the state's
// defaults from what it said.

#include "acquisition/AcquisitionState.h"
#include "acquisition/ChannelCode.h"
#include "acquisition/DeviceOutcome.h"
#include "driver/AnsiCodePage.h"
#include "driver/DriverApi.h"

namespace xscale::acquisition {

// Rate and index, the open, the descriptor, the close, the channel count and the block defaults.
// Returns NoHardware as soon as the open answers -1, before any other call.
DeviceOutcome runStartUp(driver::DriverApi& driver, AcquisitionState& state,
                         const driver::AnsiCodePage& codePage);

ChannelCode channelCodeOfDescriptor(const driver::FixedText& descriptor);

// The channel count coded by the descriptor's 10th character: '2', '4', '8' or '6' (16); otherwise 4.
int32_t channelCountFromDescriptor(const driver::FixedText& descriptor);

} // namespace xscale::acquisition
