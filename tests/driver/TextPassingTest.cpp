#include "driver/TextPassing.h"

#include "TestCodePages.h"

#include <gtest/gtest.h>

#include <cstring>

using xscale::driver::AnsiCodePage;
using xscale::driver::FixedText;
using xscale::driver::passText;
using xscale::fakes::kAscii;
using xscale::fakes::kSimplifiedChinese;
using xscale::fakes::kUtf8;
using xscale::fakes::kWesternEuropean;

using namespace std::string_literals;

namespace {

// What one text call saw: the bytes it was told it may use, and the byte after them.
struct HandedIn {
    std::string bytes;
    int32_t length = 0;
    char after = 'x';
};

template <typename Write> HandedIn pass(FixedText& text, const AnsiCodePage& codePage, Write write) {
    HandedIn seen;
    passText(text, codePage, [&](char* buffer, int32_t length) {
        seen.bytes.assign(buffer, static_cast<std::size_t>(length));
        seen.length = length;
        seen.after = buffer[length];
        write(buffer, length);
        return 0;
    });
    return seen;
}

const auto leaveAlone = [](char*, int32_t) {};

} // namespace

TEST(TextPassing, HandsTheInitialNulsAndTheLengthAndATerminator) {
    FixedText descriptor(64);
    const HandedIn seen = pass(descriptor, AnsiCodePage(kAscii), leaveAlone);
    EXPECT_EQ(seen.length, 64);
    EXPECT_EQ(seen.bytes, std::string(64, '\0'));
    EXPECT_EQ(seen.after, '\0');
    EXPECT_EQ(descriptor.characters(), std::u16string(64, u'\0'));
}

TEST(TextPassing, HandsAPaddedTextAsItStands) {
    FixedText user(500);
    user.assign(u"Thie is a VB test.");
    const HandedIn seen = pass(user, AnsiCodePage(kAscii), leaveAlone);
    EXPECT_EQ(seen.bytes, "Thie is a VB test." + std::string(482, ' '));
    EXPECT_EQ(seen.after, '\0');
    EXPECT_EQ(user.characters(), u"Thie is a VB test." + std::u16string(482, u' '));
}

TEST(TextPassing, StoresTheWholeBufferBackIncludingWhatFollowsTheDriversNul) {
    FixedText descriptor(16);
    pass(descriptor, AnsiCodePage(kAscii), [](char* buffer, int32_t) { std::memcpy(buffer, "QZT\0", 4); });
    EXPECT_EQ(descriptor.characters(), u"QZT" + std::u16string(13, u'\0'));
}

TEST(TextPassing, ADriverThatFillsEveryByteCannotRunPastTheBuffer) {
    FixedText information(2048);
    const HandedIn seen = pass(information, AnsiCodePage(kAscii), [](char* buffer, int32_t length) {
        std::memset(buffer, 'A', static_cast<std::size_t>(length));
    });
    EXPECT_EQ(seen.after, '\0');
    EXPECT_EQ(information.characters(), std::u16string(2048, u'A'));
    // Reading the filled buffer as a C string stops at the terminator the program added.
    std::string asCString;
    passText(information, AnsiCodePage(kAscii), [&](char* buffer, int32_t) {
        asCString = buffer;
        return 0;
    });
    EXPECT_EQ(asCString.size(), 2048u);
}

struct CodePageCase {
    const char* codePage;
    std::u16string text;
    std::string bytes;
    friend void PrintTo(const CodePageCase& c, std::ostream* out) { *out << c.codePage; }
};

class TextPassingCodePages : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(TextPassingCodePages, ConvertsToTheCodePageAndBack) {
    const CodePageCase& c = GetParam();
    FixedText text(c.text.size());
    text.assign(c.text);
    const HandedIn seen = pass(text, AnsiCodePage(c.codePage), leaveAlone);
    EXPECT_EQ(seen.bytes, c.bytes.substr(0, static_cast<std::size_t>(seen.length)));
    EXPECT_EQ(text.characters(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextPassingCodePages,
    ::testing::Values(CodePageCase{kWesternEuropean, u"caf\u00e9 \u00b5V", "caf\xe9 \xb5V"},
                      // A double-byte code page: two bytes a character, so the buffer is longer than the
                      // length the driver is given, and the text still comes back whole.
                      CodePageCase{kSimplifiedChinese, u"\u4e2d\u6587AB",
                                   "\xd6\xd0\xce\xc4"
                                   "AB"}));

TEST(TextPassing, CharactersTheCodePageLacksBecomeQuestionMarks) {
    FixedText text(4);
    text.assign(u"a\u4e2db\U0001F600");
    const HandedIn seen = pass(text, AnsiCodePage(kWesternEuropean), leaveAlone);
    EXPECT_EQ(seen.bytes, "a?b?");
}

// Bytes that are no text in the code page each become U+FFFD (on Windows, what the system's tables make of
// them), and the text keeps its length.
TEST(TextPassing, BytesThatAreNotValidTextBecomeReplacementCharacters) {
    const struct {
        const char* codePage;
        const char* bytes;
        std::u16string characters;
    } cases[] = {
        {kUtf8, "ok\xff\x81", u"ok\uFFFD\uFFFD\0\0"s},
#if defined(_WIN32)
        // Windows' own tables: 936 maps 0xFF to a private-use character and a lead byte without its
        // second byte to '?', and 20127 drops the high bit.
        {kSimplifiedChinese, "ok\xff\x81", u"ok\uF8F5?\0\0"s},
        {kAscii, "a\x80z", u"a\0z\0\0\0"s},
#else
        {kSimplifiedChinese, "ok\xff\x81", u"ok\uFFFD\uFFFD\0\0"s},
        {kAscii, "a\x80z", u"a\uFFFDz\0\0\0"s},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        FixedText text(6);
        pass(text, AnsiCodePage(c.codePage),
             [&](char* buffer, int32_t) { std::memcpy(buffer, c.bytes, std::strlen(c.bytes)); });
        EXPECT_EQ(text.characters(), c.characters);
    }
}
