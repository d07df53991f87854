/*
 * Runs both information commands through one helper, which opens the device, passes a text buffer
 * to the driver call it was given, shows the text and closes the device. The two public functions
 * differ in the buffer and the driver function they hand over, and in that the user text is filled
 * in first. An exception from the exchange or from the box releases the device and then travels on
 * to the caller.
 */
#include "acquisition/InformationCommands.h"

#include "acquisition/DeviceRelease.h"
#include "driver/TextPassing.h"

namespace xscale::acquisition {

namespace {

using TextCall = int32_t (driver::DriverApi::*)(char* text, int32_t length, int32_t handle);

DeviceOutcome exchangeText(driver::DriverApi& driver, AcquisitionState& state,
                           const driver::AnsiCodePage& codePage, driver::FixedText& text, TextCall call,
                           const ShowText& show) {
    state.DeviceHandle = driver.openDevice(state.DeviceIndex); // QZT_OpenDevice
    if (state.DeviceHandle == driver::kNoDevice) {
        return DeviceOutcome::NoHardware;
    }
    try {
        driver::passText(text, codePage, [&](char* buffer, int32_t length) {
            return (driver.*call)(buffer, length, state.DeviceHandle);
        });
        // The device stays open while the box is shown.
        show(text);
    } catch (...) {
        // False because nothing here starts the device, so only the close is attempted.
        releaseAfterFailure(driver, state.DeviceHandle, false);
        throw;
    }
    driver.closeDevice(state.DeviceHandle); // QZT_CloseDevice
    return DeviceOutcome::Done;
}

} // namespace

DeviceOutcome getInformation(driver::DriverApi& driver, AcquisitionState& state,
                             const driver::AnsiCodePage& codePage, const ShowText& show) {
    return exchangeText(driver, state, codePage, state.DeviceInfo, &driver::DriverApi::getDeviceInformation,
                        show); // QZT_GetDeviceInformation
}

DeviceOutcome setUserInformation(driver::DriverApi& driver, AcquisitionState& state,
                                 const driver::AnsiCodePage& codePage, const ShowText& show) {
    // Assigned anew for each command, because the previous exchange may have changed the buffer.
    state.UserInfo.assign(kUserInformation);
    return exchangeText(driver, state, codePage, state.UserInfo, &driver::DriverApi::setUserInformation,
                        show); // QZT_SetUserInformation
}

} // namespace xscale::acquisition
