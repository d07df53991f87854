/*
 * Probes the device once at start-up and sets the block defaults from its descriptor. The channel
 * count hangs on one character of that text, which channelCodeOfDescriptor maps to a count. Where
 * that character decoded to U+FFFD, bytesOfCharacter goes back to the raw bytes and finds those
 * behind it by decoding ever longer prefixes.
 */
#include "acquisition/StartUp.h"

#include "acquisition/DeviceRelease.h"
#include "driver/TextPassing.h"

#include <algorithm>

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
        driver::passText(
            state.DeviceDescriptor, codePage,
            [&](char* text, int32_t length) {
                return driver.getDeviceDescriptor(text, length,
                                                  state.DeviceHandle); // QZT_GetDeviceDescriptor
            },
            &state.DescriptorBytes);
    } catch (...) {
        // The throw skips the close below, so the device is released here; it was never started.
        releaseAfterFailure(driver, state.DeviceHandle, false);
        throw;
    }
    driver.closeDevice(state.DeviceHandle); // QZT_CloseDevice

    state.ChannelCount = channelCountFromDescriptor(state.DeviceDescriptor);
    // Entries of all channels together, so the channel count must be set first: 16 channels make
    // 16384.
    state.SampleCount = state.ChannelCount * 1024;
    state.LeadInCount = kLeadInCount;
    state.YRange = 5.0;
    return DeviceOutcome::Done;
}

ChannelCode channelCodeOfDescriptor(const driver::FixedText& descriptor) {
    constexpr std::size_t kCodePosition = 9; // the 10th character
    if (descriptor.length() <= kCodePosition) {
        return ChannelCode{};
    }
    const char16_t character = descriptor.characters()[kCodePosition];
    switch (character) {
    case u'2':
        return {2, true, character, {}};
    case u'4':
        return {4, true, character, {}};
    case u'8':
        return {8, true, character, {}};
    case u'6':
        return {16, true, character, {}};
    default:
        // An unlisted character still goes back with the code, so that the caller can look at it.
        return {4, false, character, {}};
    }
}

ChannelCode channelCodeOfDescriptor(const driver::FixedText& descriptor, std::string_view bytes,
                                    const driver::AnsiCodePage& codePage) {
    ChannelCode code = channelCodeOfDescriptor(descriptor);
    if (code.character == u'\uFFFD') {
        code.bytes = bytesOfCharacter(bytes, 9, codePage);
    }
    return code;
}

std::string bytesOfCharacter(std::string_view bytes, std::size_t index,
                             const driver::AnsiCodePage& codePage) {
    const std::u16string whole = codePage.decode(bytes);
    if (whole.size() <= index) {
        return {};
    }
    // Whether the first `length` bytes decode to the whole text's first `characters` characters.
    const auto startsAlike = [&](std::size_t length, std::size_t characters) {
        // A prefix may end inside a multi-byte character, so its text is compared with the whole
        // text's and not just measured.
        const std::u16string part = codePage.decode(bytes.substr(0, length));
        return part.size() >= characters &&
               std::equal(whole.begin(), whole.begin() + characters, part.begin());
    };
    // The character lies between the shortest prefix that gives the characters before it and the
    // shortest that also gives it. For index 9 with one byte a character, from is 9 and to is 10;
    // a two-byte character earlier on moves both up by one.
    std::size_t from = 0;
    while (from < bytes.size() && !startsAlike(from, index)) {
        ++from;
    }
    std::size_t to = from + 1;
    while (to < bytes.size() && !startsAlike(to, index + 1)) {
        ++to;
    }
    // When from has reached the end, to is one past it, and the bound makes the result empty.
    return std::string(bytes.substr(from, std::min(to, bytes.size()) - from));
}

int32_t channelCountFromDescriptor(const driver::FixedText& descriptor) {
    return channelCodeOfDescriptor(descriptor).channels;
}

} // namespace xscale::acquisition
