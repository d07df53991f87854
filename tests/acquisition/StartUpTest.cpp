/*
 * Runs the device start-up against a recording driver and checks the calls made, the state left
 * behind and how the channel count follows from the device descriptor. The driver's answers are
 * set before runStartUp, and its call list and the state are read afterwards. The descriptor rule
 * is tested a second way, on texts stored directly, because a short text is then padded with
 * spaces where a driver load leaves NULs.
 */
#include "acquisition/StartUp.h"

#include "RecordingDriver.h"
#include "TestCodePages.h"

#include <gtest/gtest.h>

using namespace xscale::acquisition;
using xscale::driver::AnsiCodePage;
using xscale::driver::FixedText;
using xscale::fakes::kAscii;
using xscale::fakes::kSimplifiedChinese;
using xscale::fakes::RecordingDriver;

namespace {

// Stores the text in 64 characters, the size start-up asks the driver for. Assigning pads with
// spaces, so "QZT-8" has a space at index 9.
FixedText descriptorOf(std::u16string_view text) {
    FixedText descriptor(64);
    descriptor.assign(text);
    return descriptor;
}

} // namespace

TEST(StartUp, OpensReadsTheDescriptorClosesAndSetsTheDefaults) {
    RecordingDriver driver;
    driver.descriptor = "QZT-DAQ-16 bench";
    AcquisitionState state;
    EXPECT_EQ(runStartUp(driver, state, AnsiCodePage(kAscii)), DeviceOutcome::Done);
    EXPECT_EQ(driver.calls,
              (std::vector<std::string>{"QZT_OpenDevice(0)", "QZT_GetDeviceDescriptor(text, 64, 7)",
                                        "QZT_CloseDevice(7)"}));
    // The descriptor buffer starts as NULs and is terminated.
    EXPECT_EQ(driver.textsHandedIn.at(0).bytes, std::string(64, '\0'));
    EXPECT_TRUE(driver.textsHandedIn.at(0).terminated);
    EXPECT_EQ(state.SampleRate, 32000);
    EXPECT_EQ(state.DeviceIndex, 0);
    // The handle the open returned stays in the state although the device has been closed again.
    EXPECT_EQ(state.DeviceHandle, 7);
    // The tenth character of "QZT-DAQ-16 bench" is '6', which stands for 16 channels.
    EXPECT_EQ(state.ChannelCount, 16);
    EXPECT_EQ(state.SampleCount, 16384);
    EXPECT_EQ(state.LeadInCount, 256);
    EXPECT_EQ(state.YRange, 5.0);
    EXPECT_EQ(state.DeviceDescriptor.shown(), u"QZT-DAQ-16 bench");
}

TEST(StartUp, WithNoDeviceStopsAfterTheOpen) {
    RecordingDriver driver;
    // The open answers -1, which the state keeps as its handle. With nothing opened there must be
    // neither a descriptor read nor a close.
    driver.openResults = {-1};
    AcquisitionState state;
    EXPECT_EQ(runStartUp(driver, state, AnsiCodePage(kAscii)), DeviceOutcome::NoHardware);
    EXPECT_EQ(driver.calls, std::vector<std::string>{"QZT_OpenDevice(0)"});
    EXPECT_EQ(state.DeviceHandle, -1);
}

struct DescriptorCase {
    std::u16string descriptor;
    int32_t channels;
    // GoogleTest finds this friend by argument-dependent lookup and uses it to print the parameter
    // of a failing case.
    friend void PrintTo(const DescriptorCase& c, std::ostream* out) { *out << c.channels << " channels"; }
};

class DescriptorRule : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(DescriptorRule, TenthCharacterCodesTheChannelCount) {
    EXPECT_EQ(channelCountFromDescriptor(descriptorOf(GetParam().descriptor)), GetParam().channels);
}

// Only '2', '4', '8' and '6' at position ten give a count; other characters fall back to 4.
// "6666666666" gives 16, so the text before that position is not checked, and "123456789" is one
// character too short to have a code.
INSTANTIATE_TEST_SUITE_P(Descriptors, DescriptorRule,
                         ::testing::Values(DescriptorCase{u"QZT-DAQ-02", 2}, DescriptorCase{u"QZT-DAQ-04", 4},
                                           DescriptorCase{u"QZT-DAQ-08 more", 8},
                                           DescriptorCase{u"QZT-DAQ-16", 16},
                                           DescriptorCase{u"QZT-DAQ-01", 4}, DescriptorCase{u"QZT-DAQ-0x", 4},
                                           DescriptorCase{u"QZT-DAQ-0X", 4}, DescriptorCase{u"123456789", 4},
                                           DescriptorCase{u"6666666666", 16}, DescriptorCase{u"", 4},
                                           // A character of another script in the 10th place is not a digit.
                                           DescriptorCase{u"QZT-DAQ-0\uff16", 4}));

// "QZT-8" ends at index 4, so index 9 keeps the NUL the buffer started with. The '8' is not at
// position ten and does not count.
TEST(DescriptorRule, AShortDescriptorLeavesTheNulOfTheFirstLoadAtPositionTen) {
    RecordingDriver driver;
    driver.descriptor = "QZT-8";
    AcquisitionState state;
    runStartUp(driver, state, AnsiCodePage(kAscii));
    EXPECT_EQ(state.ChannelCount, 4);
    EXPECT_EQ(state.DeviceDescriptor.characters()[9], u'\0');
}

// Whether the channel count was given or taken as 4, and the character that decided it.
TEST(DescriptorRule, SaysWhetherTheTenthCharacterGaveTheCountAndWhichItWas) {
    // A fallback to 4 still reports the character that caused it, while '4' itself would be a
    // given count.
    const struct {
        std::u16string descriptor;
        int32_t channels;
        bool given;
        char16_t character;
    } cases[] = {
        {u"QZT-DAQ-08", 8, true, u'8'},  {u"QZT-DAQ-16", 16, true, u'6'}, {u"QZT-DAQ-0x", 4, false, u'x'},
        {u"QZT-DAQ-0 ", 4, false, u' '}, {u"QZT-8", 4, false, u' '}, // padded with spaces when stored
    };
    for (const auto& c : cases) {
        const ChannelCode code = channelCodeOfDescriptor(descriptorOf(c.descriptor));
        EXPECT_EQ(code.channels, c.channels);
        EXPECT_EQ(code.given, c.given);
        EXPECT_EQ(code.character, c.character);
    }
    // As the first load leaves a short descriptor: no character at position 10.
    const ChannelCode none = channelCodeOfDescriptor(FixedText(64));
    EXPECT_FALSE(none.given);
    EXPECT_EQ(none.character, u'\0');
    EXPECT_EQ(none.channels, 4);
}

// A 10th character that decodes to none is told by the bytes it came from, which need not be the 10th:
// a double-byte character before it moves it on.
TEST(DescriptorRule, NamesTheBytesOfATenthCharacterOfNoCodePage) {
    // The space after \xFF also ends the hex escape; a hex digit there would be read as part of
    // it.
    const struct {
        const char* codePage;
        std::string bytes;
        std::string tenth;
    } cases[] = {
        {kAscii, "QZT-DAQ-0\xFF USB", "\xFF"},
        {kSimplifiedChinese, "QZT-DAQ-0\xFF USB", "\xFF"},
        {kSimplifiedChinese, "\xD6\xD0ZT-DAQ-0\xFF USB", "\xFF"},  // 中 in two bytes first: the 11th byte
        {kSimplifiedChinese, "QZT-DAQ-0\xD6\xD0 USB", "\xD6\xD0"}, // a character, of two bytes
        {kAscii, "QZT-8", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const AnsiCodePage codePage(c.codePage);
        // The index counts characters from zero, not bytes, so 9 asks for the tenth character.
        EXPECT_EQ(bytesOfCharacter(c.bytes, 9, codePage), c.tenth);
        FixedText descriptor(64);
        descriptor.assign(codePage.decode(c.bytes));
        const ChannelCode code = channelCodeOfDescriptor(descriptor, c.bytes, codePage);
        // The bytes are reported only when the character decoded to U+FFFD. For the two-byte
        // character of the fourth case they stay empty, since the character itself can be shown.
        EXPECT_EQ(code.bytes, code.character == u'\uFFFD' ? c.tenth : "");
        EXPECT_EQ(code.channels, 4);
    }
}
