/*
 * Probes the device once and derives the block defaults from its descriptor. The descriptor is
 * copied into the state while the device is open, and decoded only after the close. The channel
 * count has to be known before SampleCount, which is a multiple of it. When no device answers, the
 * channel count and block defaults in the state stay as they were.
 */
#include "acquisition/StartUp.h"

#include "acquisition/DeviceRelease.h"
#include "driver/TextPassing.h"

namespace xscale::acquisition {

DeviceOutcome runStartUp(driver::DriverApi& driver, AcquisitionState& state,
                         const driver::AnsiCodePage& codePage) {
    state.SampleRate = kSampleRate;
    state.DeviceIndex = kDeviceIndex;

    state.DeviceHandle = driver.openDevice(state.DeviceIndex); // QZT_OpenDevice
    if (state.DeviceHandle == driver::kNoDevice) {
        return DeviceOutcome::NoHardware;
    }
    try {
        driver::passText(state.DeviceDescriptor, codePage, [&](char* text, int32_t length) {
            return driver.getDeviceDescriptor(text, length, state.DeviceHandle); // QZT_GetDeviceDescriptor
        });
    } catch (...) {
        releaseAfterFailure(driver, state.DeviceHandle, false);
        throw;
    }
    driver.closeDevice(state.DeviceHandle); // QZT_CloseDevice

    state.ChannelCount = channelCountFromDescriptor(state.DeviceDescriptor);
    // 1024 samples for each channel: 16 channels give 16384 entries, which with the 256 of the
    // lead-in stay well within kBufferEntries.
    state.SampleCount = state.ChannelCount * 1024;
    state.LeadInCount = kLeadInCount;
    state.YRange = 5.0;
    return DeviceOutcome::Done;
}

ChannelCode channelCodeOfDescriptor(const driver::FixedText& descriptor) {
    constexpr std::size_t kCodePosition = 9; // the 10th character
    // Index 9 needs at least 10 characters; a shorter descriptor yields the defaults, 4 channels
    // with given false.
    if (descriptor.length() <= kCodePosition) {
        return ChannelCode{};
    }
    const char16_t character = descriptor.characters()[kCodePosition];
    switch (character) {
    case u'2':
        return {2, true, character};
    case u'4':
        return {4, true, character};
    case u'8':
        return {8, true, character};
    case u'6':
        return {16, true, character};
    default:
        return {4, false, character};
    }
}

int32_t channelCountFromDescriptor(const driver::FixedText& descriptor) {
    return channelCodeOfDescriptor(descriptor).channels;
}

} // namespace xscale::acquisition
