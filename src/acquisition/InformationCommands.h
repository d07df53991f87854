#pragma once
// The two information commands. Each opens the device itself, exchanges one text with it, shows the
// text while the device is still open, and closes the device once the person has dismissed the box.

#include "acquisition/AcquisitionState.h"
#include "acquisition/DeviceOutcome.h"
#include "driver/AnsiCodePage.h"
#include "driver/DriverApi.h"

#include <functional>

namespace xscale::acquisition {

// Shows the text and returns once the box is dismissed.
using ShowText = std::function<void(const driver::FixedText&)>;

// Reads the device's information text into DeviceInfo (2048 characters) and shows it.
DeviceOutcome getInformation(driver::DriverApi& driver, AcquisitionState& state,
                             const driver::AnsiCodePage& codePage, const ShowText& show);

// Hands the device the fixed user text in UserInfo (500 characters) and shows it as the call left it.
DeviceOutcome setUserInformation(driver::DriverApi& driver, AcquisitionState& state,
                                 const driver::AnsiCodePage& codePage, const ShowText& show);

inline constexpr const char16_t* kUserInformation = u"Thie is a VB test.";

} // namespace xscale::acquisition
