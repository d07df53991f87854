#pragma once
// The window's start-up probe: open the device, read its descriptor, close it, and set the state's
// defaults from what it said.

#include "acquisition/AcquisitionState.h"
#include "acquisition/DeviceOutcome.h"
#include "driver/AnsiCodePage.h"
#include "driver/DriverApi.h"

namespace xscale::acquisition {

// Rate and index, the open, the descriptor, the close, the channel count and the block defaults.
// Returns NoHardware as soon as the open answers -1, before any other call.
DeviceOutcome runStartUp(driver::DriverApi& driver, AcquisitionState& state,
                         const driver::AnsiCodePage& codePage);

// What the descriptor's 10th character says of the channel count.
struct ChannelCode {
    int32_t channels = 4;       // '2', '4', '8' or '6' (16); 4 for any other character
    bool given = false;         // the character is one of those four
    char16_t character = u'\0'; // the character found; NUL where the descriptor has none
};
ChannelCode channelCodeOfDescriptor(const driver::FixedText& descriptor);

// The channel count coded by the descriptor's 10th character: '2', '4', '8' or '6' (16); otherwise 4.
int32_t channelCountFromDescriptor(const driver::FixedText& descriptor);

} // namespace xscale::acquisition
