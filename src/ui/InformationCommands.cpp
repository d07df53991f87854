/*
 * Runs the two text commands through one sequence: open the device, let the chosen driver call
 * work on a text held in the state, show that text, and close the device. The commands differ only
 * in the text, the driver call and what the text holds beforehand.
 */
#include "ui/InformationCommands.h"

#include "acquisition/DeviceRelease.h"
#include "driver/TextPassing.h"

namespace xscale::ui {

namespace {

using TextCall = int32_t (driver::DriverApi::*)(char* text, int32_t length, int32_t handle);

acquisition::DeviceOutcome exchangeText(driver::DriverApi& driver, acquisition::AcquisitionState& state,
                                        const driver::AnsiCodePage& codePage, driver::FixedText& text,
                                        TextCall call, const ShowText& show) {
    state.DeviceHandle = driver.openDevice(state.DeviceIndex);
    // Nothing was opened, so there is nothing to close, and show is not called.
    if (state.DeviceHandle == driver::kNoDevice) {
        return acquisition::DeviceOutcome::NoHardware;
    }
    try {
        driver::passText(text, codePage, [&](char* buffer, int32_t length) {
            return (driver.*call)(buffer, length, state.DeviceHandle);
        });
        // The device stays open while the box is shown.
        show(text);
    } catch (...) {
        // Either the driver call or show may have thrown; the device is released before the
        // exception goes on. The normal close stands outside the try block, so a failure there
        // does not lead here.
        acquisition::releaseAfterFailure(driver, state.DeviceHandle, false);
        throw;
    }
    driver.closeDevice(state.DeviceHandle);
    return acquisition::DeviceOutcome::Done;
}

} // namespace

acquisition::DeviceOutcome getInformation(driver::DriverApi& driver, acquisition::AcquisitionState& state,
                                          const driver::AnsiCodePage& codePage, const ShowText& show) {
    return exchangeText(driver, state, codePage, state.DeviceInfo, &driver::DriverApi::getDeviceInformation,
                        show);
}

acquisition::DeviceOutcome setUserInformation(driver::DriverApi& driver, acquisition::AcquisitionState& state,
                                              const driver::AnsiCodePage& codePage, const ShowText& show) {
    // Set before the device is opened, so the state holds this text even when the outcome is
    // NoHardware.
    state.UserInfo.assign(kUserInformation);
    return exchangeText(driver, state, codePage, state.UserInfo, &driver::DriverApi::setUserInformation,
                        show);
}

} // namespace xscale::ui
