// The start-up probe against a driver whose descriptor call writes anything at all: the channel count is
// always one the program can show, and it is the one the descriptor's 10th character codes.
//
// Input: byte 0 picks the code page, byte 1 the driver's manner (bit 0: it fills every byte of the
// buffer; bit 1: no device answers the open). The rest is what the descriptor call writes.

#include "FuzzDriver.h"
#include "acquisition/StartUp.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace xscale;

namespace {

// The rule, written out again: '2', '4', '8' or '6' (for 16), anything else 4.
int32_t channelsCodedBy(char16_t tenth) {
    switch (tenth) {
    case u'2':
        return 2;
    case u'8':
        return 8;
    case u'6':
        return 16;
    default:
        return 4;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::string_view codePageName = fuzz::kCodePages[data[0] % 4];
    const driver::AnsiCodePage codePage{std::string(codePageName)};
    const bool fillEveryByte = (data[1] & 1) != 0;
    const bool noDevice = (data[1] & 2) != 0;
    const std::string_view written(reinterpret_cast<const char*>(data) + 2, size - 2);

    // The state holds the two large buffers, so one serves every input; start-up's fields are reset.
    static acquisition::AcquisitionState state;
    state.DeviceDescriptor = driver::FixedText(64);
    state.ChannelCount = 0;
    state.SampleCount = 0;
    state.LeadInCount = 0;
    state.YRange = 0.0;

    fakes::RecordingDriver driver;
    driver.handle = noDevice ? driver::kNoDevice : 11;
    std::string bufferAfterCall;
    driver.descriptorReply = [&](char* text, int32_t length) {
        FUZZ_CHECK(length == 64);
        fuzz::writeDriverBytes(text, length, written, fillEveryByte);
        bufferAfterCall.assign(text, static_cast<std::size_t>(length));
    };

    const acquisition::DeviceOutcome outcome = acquisition::runStartUp(driver, state, codePage);
    if (noDevice) {
        FUZZ_CHECK(outcome == acquisition::DeviceOutcome::NoHardware);
        FUZZ_CHECK(driver.calls == std::vector<std::string>{"QZT_OpenDevice(0)"});
        return 0;
    }
    FUZZ_CHECK(outcome == acquisition::DeviceOutcome::Done);
    FUZZ_CHECK((driver.calls == std::vector<std::string>{"QZT_OpenDevice(0)",
                                                         "QZT_GetDeviceDescriptor(text, 64, 11)",
                                                         "QZT_CloseDevice(11)"}));
    FUZZ_CHECK(state.DeviceDescriptor.length() == 64);

    const int32_t channels = state.ChannelCount;
    FUZZ_CHECK(channels == 2 || channels == 4 || channels == 8 || channels == 16);
    FUZZ_CHECK(channels == channelsCodedBy(state.DeviceDescriptor.characters()[9]));
    // In a single-byte code page the 10th character is the driver's 10th byte.
    if (codePageName == "ASCII" || codePageName == "CP1252") {
        FUZZ_CHECK(channels == channelsCodedBy(static_cast<unsigned char>(bufferAfterCall[9])));
    }
    FUZZ_CHECK(state.SampleCount == channels * 1024);
    FUZZ_CHECK(state.LeadInCount == acquisition::kLeadInCount);
    FUZZ_CHECK(state.SampleRate == acquisition::kSampleRate);
    FUZZ_CHECK(state.YRange == 5.0);
    return 0;
}
