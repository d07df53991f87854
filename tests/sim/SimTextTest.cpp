// The descriptor and information texts, the user text the device keeps, and the settings that spoil them.

#include "SimLibrary.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace qzt_sim_test;

namespace {

using TextFunction = int32_t (*)(char*, int32_t, int32_t);

// Wraps the device's text calls so that one call shows its answer, the bytes it wrote and whether
// it went past the length it was given. bufferAfter makes the raw call and hands back the entire
// buffer; text cuts that at the first NUL, and informationLines splits the information text into
// lines. They use handle_, so a test calls open() first, and it sets the environment variables
// before the open() meant to work under them.
class SimTextTest : public SimTest {
protected:
    // A text call with `length` into a larger buffer, so a write past length shows. The buffer starts
    // with `before`, untouched characters after it.
    std::string bufferAfter(TextFunction function, int32_t length, int32_t* result = nullptr,
                            const std::string& before = "") {
        // A negative length would turn into a huge size here, so it counts as 0: length -64 gives
        // a buffer of 16 characters. The call itself still gets the length as it was passed in.
        std::string buffer(static_cast<std::size_t>(std::max(length, 0)) + 16, kUntouchedChar);
        // As many characters go in as come out, so the buffer keeps its size. `before` may be
        // longer than `length` and run on into the 16 characters past it.
        buffer.replace(0, std::min(before.size(), buffer.size()), before, 0, buffer.size());
        const int32_t answer = function(buffer.data(), length, handle_);
        if (result) {
            *result = answer;
        }
        return buffer;
    }
    // A text without a NUL comes back with the untouched characters still at its end, because find
    // then gives npos and substr takes the lot. A missing NUL therefore fails a comparison instead
    // of reading past the buffer.
    std::string text(TextFunction function, int32_t length = 2048) {
        const std::string buffer = bufferAfter(function, length);
        return buffer.substr(0, buffer.find('\0'));
    }
    // Takes the text by value because the call wants a writable char*. A failed ASSERT leaves only
    // this helper, so the calling test runs on.
    void setUserInformation(std::string buffer, int32_t length) {
        ASSERT_EQ(sim.setUserInformation(buffer.data(), length, handle_), 0);
    }
    // Gives at least one line, so back() is valid even for an empty text. A text ending in CR LF
    // would give an empty last line.
    std::vector<std::string> informationLines() {
        const std::string information = text(sim.getDeviceInformation);
        std::vector<std::string> lines;
        std::size_t begin = 0;
        // `end` is set by the condition before it is read, and the step of 2 passes over both CR
        // and LF.
        for (std::size_t end; (end = information.find("\r\n", begin)) != std::string::npos; begin = end + 2) {
            lines.push_back(information.substr(begin, end - begin));
        }
        lines.push_back(information.substr(begin));
        return lines;
    }
};

// A null value removes the variable, which is a different case from setting it to an empty string.
void setOrUnset(const char* variable, const char* value) {
    if (value) {
        setenv(variable, value, 1);
    } else {
        unsetenv(variable);
    }
}

// bufferAfter spells out the same 16, so the two have to change together.
constexpr int32_t kGuard = 16; // the untouched characters bufferAfter puts past length

// A setting that may make text calls write every one of their length bytes and no NUL.
struct FillingSetting {
    const char* variable;
    const char* value; // nullptr: unset
    bool descriptorFills;
    bool informationFills;
    // This call otherwise only reads the caller's buffer, so filling here means writing over the
    // user's own text.
    bool userInformationFills;
};

struct ChannelSetting {
    const char* value; // nullptr: unset
    char tenthCharacter;
};

} // namespace

TEST_F(SimTextTest, DescriptorCodesTheChannelCountInItsTenthCharacter) {
    // The counts 2, 4, 8 and 16 are taken, 16 being coded by its last digit. Unset, empty or other
    // values give the same '4' as a plain "4", and "8x" is not read as 8.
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
        // Stops the test before index 9 is read from a descriptor that is too short.
        ASSERT_GE(descriptor.size(), 10u);
        EXPECT_EQ(descriptor[9], setting.tenthCharacter) << descriptor;
        close();
    }
}

TEST_F(SimTextTest, TextsAreCutToLengthIncludingTheirNulAndNothingPastIt) {
    open();
    for (const TextFunction function : {sim.getDeviceDescriptor, sim.getDeviceInformation}) {
        const std::string whole = text(function);
        // Length 1 has room for the NUL alone, whole.size() loses the last character, and
        // whole.size() + 1 is the first length that holds the full text.
        for (const int32_t length :
             {1, 2, 10, static_cast<int32_t>(whole.size()), static_cast<int32_t>(whole.size() + 1)}) {
            SCOPED_TRACE(length);
            int32_t result = -1;
            const std::string buffer = bufferAfter(function, length, &result);
            EXPECT_EQ(result, 0);
            // The NUL takes one of the length's bytes: length 10 keeps nine characters and has the
            // NUL at index 9.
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
            // Starts at 0, which would fail the check below, so only a negative answer from the
            // call can pass.
            int32_t result = 0;
            EXPECT_EQ(bufferAfter(function, length, &result), std::string(16, kUntouchedChar));
            EXPECT_LT(result, 0);
        }
        // Called directly, since bufferAfter always passes a real buffer.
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
    // The NUL sits at index 500, just outside the length, so the device is given 500 characters
    // with no NUL among them.
    setUserInformation(user + '\0', 500);

    const std::string information = text(sim.getDeviceInformation);
    // Where char is signed, a byte such as 0xE9 is negative and would pass as below 0x80 without
    // the cast.
    EXPECT_TRUE(std::all_of(information.begin(), information.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    for (std::size_t at = information.find('\n'); at != std::string::npos;
         at = information.find('\n', at + 1)) {
        EXPECT_EQ(information[at - 1], '\r') << "every line ends in CR LF";
    }
    const std::vector<std::string> lines = informationLines();
    ASSERT_GE(lines.size(), 6u) << information;
    // Matches only the start of a line, so the serial number and firmware version may have any
    // value.
    const auto hasLine = [&](const std::string& start) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.starts_with(start); });
    };
    EXPECT_TRUE(hasLine("Model: QZT-DAQ-08"));
    EXPECT_TRUE(hasLine("Serial number: "));
    EXPECT_TRUE(hasLine("Firmware version: "));
    EXPECT_TRUE(hasLine("Channels: 8"));
    EXPECT_TRUE(hasLine("Sample rate: 32000"));
    // The padding spaces are gone: of the 500 characters handed in, only the 18 of the sentence
    // are kept.
    EXPECT_EQ(lines.back(), "User information: Thie is a VB test.");
}

TEST_F(SimTextTest, KeepsTheUserTextUpToLengthOrItsFirstNulAndLeavesTheBufferAlone) {
    struct Case {
        std::string buffer;
        int32_t length;
        std::string kept;
    };
    // The explicit sizes keep the NULs inside the strings. In turn the text ends at length 3, at
    // the NUL at index 2, and before its trailing spaces while the leading ones stay; length 0 is
    // accepted and clears the text kept from the case before.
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
    // Length 4 covers just the four bytes, so no NUL falls within it.
    ASSERT_EQ(sim.setUserInformation(accented.data(), 4, handle_), 0);
    const std::string last = informationLines().back();
    EXPECT_TRUE(last.starts_with("User information: caf")) << last;
    EXPECT_TRUE(
        std::all_of(last.begin(), last.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
}

TEST_F(SimTextTest, FillingSettingsWriteEveryByteUpToLengthWithNoNulAndNothingPastIt) {
    setenv("QZT_SIM_CHANNELS", "8", 1);
    open();
    // Both texts are taken before any setting is made, with the channel count that stays in force
    // below, so they can serve as the expected texts.
    const std::string usualDescriptor = text(sim.getDeviceDescriptor, 64);
    const std::string usualInformation = text(sim.getDeviceInformation);
    close();
    // The user's text as a caller hands it in, a byte of some code page in it; a filling device writes
    // it back made ASCII, then fills.
    const std::string userText("caf\xE9\0", 5);
    const std::string userEcho = "caf?";

    const FillingSetting settings[] = {
        {"QZT_SIM_TEXT", "fill", true, true, true},
        {"QZT_SIM_DESCRIPTOR", "nonul", true, false, false},
        {"QZT_SIM_TEXT", "nul", false, false, false},
        {"QZT_SIM_TEXT", nullptr, false, false, false},
    };
    for (const FillingSetting& setting : settings) {
        SCOPED_TRACE(std::string(setting.variable) + "=" + (setting.value ? setting.value : "(unset)"));
        setOrUnset(setting.variable, setting.value);
        open();
        struct Call {
            const char* name;
            TextFunction function;
            std::string before; // the buffer's start before the call
            std::string usual;  // what the call writes: cut to length with a NUL, or filled up to length
            bool fills;
        };
        // The information call comes before the user text is set, because that text would change
        // the information's last line. For the next setting the device is opened again, and the
        // usual information is expected once more.
        const Call calls[] = {
            {"descriptor", sim.getDeviceDescriptor, "", usualDescriptor, setting.descriptorFills},
            {"information", sim.getDeviceInformation, "", usualInformation, setting.informationFills},
            {"user information", sim.setUserInformation, userText, userEcho, setting.userInformationFills},
        };
        for (const Call& call : calls) {
            for (const int32_t length : {1, 4, 10, 64, 2048}) {
                SCOPED_TRACE(std::string(call.name) + ", length " + std::to_string(length));
                int32_t result = -1;
                const std::string buffer = bufferAfter(call.function, length, &result, call.before);
                EXPECT_EQ(result, 0);
                const auto size = static_cast<std::size_t>(length);
                // What the buffer held before the call. For the user text at length 1, the guard
                // begins with the rest of that text, so it cannot be compared with untouched
                // characters alone.
                const std::string initial = call.before + std::string(size + kGuard, kUntouchedChar);
                const std::string written = buffer.substr(0, size);
                if (call.fills) {
                    // For the user text "caf?", length 10 expects those four characters and six X,
                    // length 4 the text alone, and length 1 only "c".
                    const std::size_t usualPart = std::min(call.usual.size(), size);
                    EXPECT_EQ(written, call.usual.substr(0, usualPart) + std::string(size - usualPart, 'X'));
                } else if (call.function == sim.setUserInformation) {
                    EXPECT_EQ(written, initial.substr(0, size)) << "the device leaves the user's text alone";
                } else {
                    // One byte is held back for the NUL, so length 10 keeps at most nine
                    // characters. Bytes between the NUL and length are not checked.
                    const std::size_t kept = std::min(call.usual.size(), size - 1);
                    EXPECT_EQ(written.substr(0, kept + 1), call.usual.substr(0, kept) + '\0');
                }
                EXPECT_EQ(buffer.substr(size), initial.substr(size, kGuard)) << "wrote past length";
            }
        }
        close();
        // Cleared so that the next row's setting acts alone.
        unsetenv(setting.variable);
    }
}

// The descriptor's own faults that still end it in a NUL within length, and leave the other texts be.
TEST_F(SimTextTest, FaultyDescriptorsEndInANulWithinLengthAndCodeNoChannelCount) {
    setenv("QZT_SIM_CHANNELS", "8", 1);
    open();
    const std::string usualInformation = text(sim.getDeviceInformation);
    close();
    // Wants at least one capital letter, each of the five listed bytes somewhere, and a tenth byte
    // of 0x80 or more, which cannot be a channel digit.
    const auto holdsBytesOfNoCodePage = [](const std::string& descriptor) {
        const bool ascii =
            std::any_of(descriptor.begin(), descriptor.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        const std::string noText = "\xFF\xFE\x80\x81\xC0";
        const bool allBad = std::all_of(noText.begin(), noText.end(),
                                        [&](char bad) { return descriptor.find(bad) != std::string::npos; });
        return ascii && allBad && descriptor.size() >= 10 &&
               static_cast<unsigned char>(descriptor[9]) >= 0x80;
    };
    // With fewer than ten characters there is no index 9 to read a channel count from.
    const auto isShorterThanTen = [](const std::string& descriptor) {
        return !descriptor.empty() && descriptor.size() < 10;
    };
    struct Case {
        const char* value;
        // A plain function pointer, so the two lambdas above must go on capturing nothing.
        bool (*looksRight)(const std::string&);
    };
    const Case cases[] = {{"badbytes", holdsBytesOfNoCodePage}, {"short", isShorterThanTen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        setenv("QZT_SIM_DESCRIPTOR", c.value, 1);
        // It decides the descriptor over a setting that would fill every text.
        setenv("QZT_SIM_TEXT", "fill", 1);
        open();
        const std::string whole = text(sim.getDeviceDescriptor, 64);
        EXPECT_TRUE(c.looksRight(whole)) << whole;
        for (const int32_t length : {1, 4, 10, 64}) {
            SCOPED_TRACE(length);
            int32_t result = -1;
            const std::string buffer = bufferAfter(sim.getDeviceDescriptor, length, &result);
            EXPECT_EQ(result, 0);
            // A short descriptor ends before length - 1, and its NUL is then expected right after
            // its own last character.
            const std::size_t kept = std::min(whole.size(), static_cast<std::size_t>(length - 1));
            EXPECT_EQ(buffer.substr(0, kept + 1), whole.substr(0, kept) + '\0');
            EXPECT_EQ(buffer.substr(static_cast<std::size_t>(length)), std::string(kGuard, kUntouchedChar));
        }
        // The fill setting would change the information text too. QZT_SIM_DESCRIPTOR stays set for
        // the next open(), which shows that it touches the descriptor only.
        unsetenv("QZT_SIM_TEXT");
        close();
        open();
        EXPECT_EQ(text(sim.getDeviceInformation), usualInformation);
        close();
    }
}

// A text of many short lines, as a screen cannot show whole: the usual lines, then numbered ones, in CR LF
// lines ending in a NUL well within the program's 2048 characters; the other texts as usual.
TEST_F(SimTextTest, LinesSettingMakesTheInformationManyShortLinesAndLeavesTheOtherTexts) {
    open();
    const std::string usualDescriptor = text(sim.getDeviceDescriptor, 64);
    const std::string usualInformation = text(sim.getDeviceInformation);
    close();
    setenv("QZT_SIM_TEXT", "lines", 1);
    open();
    int32_t result = -1;
    const std::string buffer = bufferAfter(sim.getDeviceInformation, 2048, &result);
    EXPECT_EQ(result, 0);
    const std::size_t end = buffer.find('\0');
    // Fails as well when there is no NUL at all, since npos is larger than 2047.
    ASSERT_LT(end, 2047u) << "room to spare in the program's buffer";
    const std::string information = buffer.substr(0, end);
    EXPECT_TRUE(information.starts_with(usualInformation + "\r\n")) << information;
    const std::vector<std::string> lines = informationLines();
    ASSERT_EQ(lines.size(), 150u);
    EXPECT_EQ(lines[6], "Line 7");
    EXPECT_EQ(lines.back(), "Line 150");
    EXPECT_EQ(text(sim.getDeviceDescriptor, 64), usualDescriptor);
    std::string user("abc\0", 4);
    ASSERT_EQ(sim.setUserInformation(user.data(), 4, handle_), 0);
    EXPECT_EQ(user, std::string("abc\0", 4)) << "the device leaves the user's text alone";
    // The user text is looked for at index 5, not at the end, because the numbered lines follow it
    // here.
    EXPECT_EQ(informationLines()[5], "User information: abc");
}
