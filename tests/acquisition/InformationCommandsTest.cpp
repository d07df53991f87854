/*
 * Runs the two device commands that exchange a text against a recording driver, which logs its
 * calls and keeps the texts handed to it. Tests over a shared table check the call order and the
 * stop when the open fails; the others check the text itself: its bytes going in, what the show
 * callback receives and what stays in the state afterwards.
 */
#include "acquisition/InformationCommands.h"

#include "RecordingDriver.h"
#include "TestCodePages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace xscale;
using driver::AnsiCodePage;
using driver::DriverApi;
using driver::FixedText;
using fakes::kAscii;
using fakes::RecordingDriver;

namespace {

// Both commands take the same parameters, so one function pointer type holds either. The call
// field is the log entry expected between the open and the close.
struct Command {
    const char* name;
    acquisition::DeviceOutcome (*run)(DriverApi&, acquisition::AcquisitionState&, const AnsiCodePage&,
                                      const acquisition::ShowText&);
    const char* call;
};

const Command kCommands[] = {
    {"GetInformation", acquisition::getInformation, "QZT_GetDeviceInformation(text, 2048, 7)"},
    {"SesUserInformation", acquisition::setUserInformation, "QZT_SetUserInformation(text, 500, 7)"},
};

} // namespace

TEST(InformationCommands, OpenExchangeShowAndCloseOnlyAfterTheBoxIsDismissed) {
    for (const Command& command : kCommands) {
        RecordingDriver driver;
        acquisition::AcquisitionState state;
        std::vector<std::string> callsWhileShown;
        // The callback copies the log at the moment the text is shown. A close made before that
        // would appear in the copy as a third entry.
        const auto outcome = command.run(driver, state, AnsiCodePage(kAscii),
                                         [&](const FixedText&) { callsWhileShown = driver.calls; });
        EXPECT_EQ(outcome, acquisition::DeviceOutcome::Done);
        EXPECT_EQ(callsWhileShown, (std::vector<std::string>{"QZT_OpenDevice(0)", command.call}))
            << command.name;
        EXPECT_EQ(driver.calls.back(), "QZT_CloseDevice(7)");
        EXPECT_EQ(driver.calls.size(), 3u);
    }
}

TEST(InformationCommands, WithNoDeviceShowNothingAndCallNothingElse) {
    for (const Command& command : kCommands) {
        RecordingDriver driver;
        // The open yields -1, so there is no handle to exchange with or to close.
        driver.openResults = {-1};
        acquisition::AcquisitionState state;
        bool shown = false;
        EXPECT_EQ(command.run(driver, state, AnsiCodePage(kAscii), [&](const FixedText&) { shown = true; }),
                  acquisition::DeviceOutcome::NoHardware);
        EXPECT_FALSE(shown);
        EXPECT_EQ(driver.calls, std::vector<std::string>{"QZT_OpenDevice(0)"});
    }
}

TEST(GetInformation, ShowsTheDevicesMultiLineText) {
    RecordingDriver driver;
    driver.information = "Model: QZT-DAQ-04\r\nSerial: 17\r\nFirmware: 2.1";
    acquisition::AcquisitionState state;
    std::u16string shown;
    acquisition::getInformation(driver, state, AnsiCodePage(kAscii),
                                [&](const FixedText& text) { shown = std::u16string(text.shown()); });
    EXPECT_EQ(shown, u"Model: QZT-DAQ-04\r\nSerial: 17\r\nFirmware: 2.1");
    EXPECT_EQ(driver.textsHandedIn.at(0).bytes, std::string(2048, '\0'));
    EXPECT_TRUE(driver.textsHandedIn.at(0).terminated);
    // Kept in the state, at its 2048 characters, as the call left it.
    EXPECT_EQ(state.DeviceInfo.characters(), shown + std::u16string(2048 - shown.size(), u'\0'));
}

TEST(SesUserInformation, HandsTheFixedTextPaddedTo500EveryTime) {
    RecordingDriver driver;
    acquisition::AcquisitionState state;
    // Both presses share one state, so the second starts from what the first left in UserInfo and
    // must still hand in the full text.
    for (int press = 0; press < 2; ++press) {
        acquisition::setUserInformation(driver, state, AnsiCodePage(kAscii), [](const FixedText&) {});
    }
    ASSERT_EQ(driver.textsHandedIn.size(), 2u);
    for (const auto& handedIn : driver.textsHandedIn) {
        // The text has 18 characters, and 18 + 482 spaces make the 500 that the call names.
        EXPECT_EQ(handedIn.bytes, "Thie is a VB test." + std::string(482, ' '));
        EXPECT_TRUE(handedIn.terminated);
    }
}

TEST(SesUserInformation, ShowsTheTextAsTheCallLeftIt) {
    RecordingDriver driver;
    // Five bytes are overwritten and no NUL is written, so "Thie " becomes "Taken" and the rest of
    // the old text follows it directly.
    driver.userInformationReply = [](char* text, int32_t) { std::memcpy(text, "Taken", 5); };
    acquisition::AcquisitionState state;
    std::u16string shown;
    acquisition::setUserInformation(driver, state, AnsiCodePage(kAscii),
                                    [&](const FixedText& text) { shown = std::u16string(text.shown()); });
    EXPECT_EQ(shown, u"Takenis a VB test.");
    // The state keeps the padding that shown() leaves out.
    EXPECT_EQ(state.UserInfo.characters(), u"Takenis a VB test." + std::u16string(482, u' '));
}
