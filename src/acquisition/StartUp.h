#pragma once
// The window's start-up probe: open the device, read its descriptor, close it, and set the state's
// defaults from what it said.

#include "acquisition/AcquisitionState.h"
#include "acquisition/ChannelCode.h"
#include "acquisition/DeviceOutcome.h"
#include "driver/AnsiCodePage.h"
#include "driver/DriverApi.h"

#include <string>
#include <string_view>

namespace xscale::acquisition {

// Rate and index, the open, the descriptor, the close, the channel count and the block defaults.
// Returns NoHardware as soon as the open answers -1, before any other call.
DeviceOutcome runStartUp(driver::DriverApi& driver, AcquisitionState& state,
                         const driver::AnsiCodePage& codePage);

ChannelCode channelCodeOfDescriptor(const driver::FixedText& descriptor);
// The same, with the bytes of a 10th character that decodes to none (U+FFFD) taken from the descriptor's
// bytes as the driver wrote them.
ChannelCode channelCodeOfDescriptor(const driver::FixedText& descriptor, std::string_view bytes,
                                    const driver::AnsiCodePage& codePage);
// The bytes that `codePage` decodes as character `index` (from 0) of `bytes`; none past its end.
std::string bytesOfCharacter(std::string_view bytes, std::size_t index, const driver::AnsiCodePage& codePage);

// The channel count coded by the descriptor's 10th character: '2', '4', '8' or '6' (16); otherwise 4.
int32_t channelCountFromDescriptor(const driver::FixedText& descriptor);

} // namespace xscale::acquisition
