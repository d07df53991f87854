// The descriptor and information texts, and the user text the device keeps.

#include "SimLibrary.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace qzt_sim_test;

namespace {

using TextFunction = int32_t (*)(char*, int32_t, int32_t);

class SimTextTest : public SimTest {
protected:
    // A text call with `length` into a larger buffer, so a write past length shows.
    std::string bufferAfter(TextFunction function, int32_t length, int32_t* result = nullptr) {
        std::string buffer(static_cast<std::size_t>(std::max(length, 0)) + 16, kUntouchedChar);
        const int32_t answer = function(buffer.data(), length, handle_);
        if (result) {
            *result = answer;
        }
        return buffer;
    }
    std::string text(TextFunction function, int32_t length = 2048) {
        const std::string buffer = bufferAfter(function, length);
        return buffer.substr(0, buffer.find('\0'));
    }
    void setUserInformation(std::string buffer, int32_t length) {
        ASSERT_EQ(sim.setUserInformation(buffer.data(), length, handle_), 0);
    }
    std::vector<std::string> informationLines() {
        const std::string information = text(sim.getDeviceInformation);
        std::vector<std::string> lines;
        std::size_t begin = 0;
        for (std::size_t end; (end = information.find("\r\n", begin)) != std::string::npos; begin = end + 2) {
            lines.push_back(information.substr(begin, end - begin));
        }
        lines.push_back(information.substr(begin));
        return lines;
    }
};

struct ChannelSetting {
    const char* value; // nullptr: unset
    char tenthCharacter;
};

} // namespace

TEST_F(SimTextTest, DescriptorCodesTheChannelCountInItsTenthCharacter) {
    const ChannelSetting settings[] = {{"2", '2'}, {"4", '4'},  {"8", '8'}, {"16", '6'}, {nullptr, '4'},
                                       {"3", '4'}, {"32", '4'}, {"", '4'},  {"8x", '4'}};
    for (const ChannelSetting& setting : settings) {
        SCOPED_TRACE(setting.value ? setting.value : "(unset)");
        if (setting.value) {
            setenv("QZT_SIM_CHANNELS", setting.value, 1);
        } else {
            unsetenv("QZT_SIM_CHANNELS");
        }
        open();
        const std::string descriptor = text(sim.getDeviceDescriptor, 64);
        ASSERT_GE(descriptor.size(), 10u);
        EXPECT_EQ(descriptor[9], setting.tenthCharacter) << descriptor;
        close();
    }
}

TEST_F(SimTextTest, TextsAreCutToLengthIncludingTheirNulAndNothingPastIt) {
    open();
    for (const TextFunction function : {sim.getDeviceDescriptor, sim.getDeviceInformation}) {
        const std::string whole = text(function);
        for (const int32_t length :
             {1, 2, 10, static_cast<int32_t>(whole.size()), static_cast<int32_t>(whole.size() + 1)}) {
            SCOPED_TRACE(length);
            int32_t result = -1;
            const std::string buffer = bufferAfter(function, length, &result);
            EXPECT_EQ(result, 0);
            const auto kept = static_cast<std::size_t>(length - 1);
            EXPECT_EQ(buffer.substr(0, kept), whole.substr(0, kept));
            EXPECT_EQ(buffer[kept], '\0');
            EXPECT_EQ(buffer.substr(static_cast<std::size_t>(length)), std::string(16, kUntouchedChar));
        }
    }
}

TEST_F(SimTextTest, TextCallsRefuseANonPositiveLengthOrNoBufferWithoutWriting) {
    open();
    for (const TextFunction function : {sim.getDeviceDescriptor, sim.getDeviceInformation}) {
        for (const int32_t length : {0, -1, -64}) {
            SCOPED_TRACE(length);
            int32_t result = 0;
            EXPECT_EQ(bufferAfter(function, length, &result), std::string(16, kUntouchedChar));
            EXPECT_LT(result, 0);
        }
        EXPECT_LT(function(nullptr, 64, handle_), 0);
    }
    EXPECT_LT(sim.setUserInformation(nullptr, 500, handle_), 0);
}

TEST_F(SimTextTest, InformationListsTheDeviceInCrLfLinesWithTheUserTextLast) {
    setenv("QZT_SIM_CHANNELS", "8", 1);
    open();
    ASSERT_EQ(sim.configure(32000, 0, handle_), 0);
    // As a caller with a fixed-length string hands it in: padded with spaces, a NUL after.
    std::string user = "Thie is a VB test.";
    user.resize(500, ' ');
    setUserInformation(user + '\0', 500);

    const std::string information = text(sim.getDeviceInformation);
    EXPECT_TRUE(std::all_of(information.begin(), information.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    for (std::size_t at = information.find('\n'); at != std::string::npos;
         at = information.find('\n', at + 1)) {
        EXPECT_EQ(information[at - 1], '\r') << "every line ends in CR LF";
    }
    const std::vector<std::string> lines = informationLines();
    ASSERT_GE(lines.size(), 6u) << information;
    const auto hasLine = [&](const std::string& start) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.starts_with(start); });
    };
    EXPECT_TRUE(hasLine("Model: QZT-DAQ-08"));
    EXPECT_TRUE(hasLine("Serial number: "));
    EXPECT_TRUE(hasLine("Firmware version: "));
    EXPECT_TRUE(hasLine("Channels: 8"));
    EXPECT_TRUE(hasLine("Sample rate: 32000"));
    EXPECT_EQ(lines.back(), "User information: Thie is a VB test.");
}

TEST_F(SimTextTest, KeepsTheUserTextUpToLengthOrItsFirstNulAndLeavesTheBufferAlone) {
    struct Case {
        std::string buffer;
        int32_t length;
        std::string kept;
    };
    const Case cases[] = {
        {std::string("abcdef\0", 7), 3, "abc"},
        {std::string("ab\0cd\0", 6), 5, "ab"},
        {std::string("  padded  \0", 11), 10, "  padded"},
        {std::string("gone\0", 5), 0, ""},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        std::string buffer = c.buffer;
        ASSERT_EQ(sim.setUserInformation(buffer.data(), c.length, handle_), 0);
        EXPECT_EQ(buffer, c.buffer) << "the device does not write into the user's text";
        EXPECT_EQ(informationLines().back(), "User information: " + c.kept);
    }
    // A byte of some code page still leaves the information text ASCII.
    std::string accented = "caf\xE9";
    ASSERT_EQ(sim.setUserInformation(accented.data(), 4, handle_), 0);
    const std::string last = informationLines().back();
    EXPECT_TRUE(last.starts_with("User information: caf")) << last;
    EXPECT_TRUE(
        std::all_of(last.begin(), last.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
}
