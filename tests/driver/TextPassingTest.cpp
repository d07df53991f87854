#include "driver/TextPassing.h"

#include <gtest/gtest.h>

#include <cstring>

using xscale::driver::AnsiCodePage;
using xscale::driver::FixedText;
using xscale::driver::passText;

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
    const HandedIn seen = pass(descriptor, AnsiCodePage("ASCII"), leaveAlone);
    EXPECT_EQ(seen.length, 64);
    EXPECT_EQ(seen.bytes, std::string(64, '\0'));
    EXPECT_EQ(seen.after, '\0');
    EXPECT_EQ(descriptor.characters(), std::u16string(64, u'\0'));
}

TEST(TextPassing, HandsAPaddedTextAsItStands) {
    FixedText user(500);
    user.assign(u"Thie is a VB test.");
    const HandedIn seen = pass(user, AnsiCodePage("ASCII"), leaveAlone);
    EXPECT_EQ(seen.bytes, "Thie is a VB test." + std::string(482, ' '));
    EXPECT_EQ(seen.after, '\0');
    EXPECT_EQ(user.characters(), u"Thie is a VB test." + std::u16string(482, u' '));
}

TEST(TextPassing, StoresTheWholeBufferBackIncludingWhatFollowsTheDriversNul) {
    FixedText descriptor(16);
    pass(descriptor, AnsiCodePage("ASCII"), [](char* buffer, int32_t) { std::memcpy(buffer, "QZT\0", 4); });
    EXPECT_EQ(descriptor.characters(), u"QZT" + std::u16string(13, u'\0'));
}

TEST(TextPassing, ADriverThatFillsEveryByteCannotRunPastTheBuffer) {
    FixedText information(2048);
    const HandedIn seen = pass(information, AnsiCodePage("ASCII"), [](char* buffer, int32_t length) {
        std::memset(buffer, 'A', static_cast<std::size_t>(length));
    });
    EXPECT_EQ(seen.after, '\0');
    EXPECT_EQ(information.characters(), std::u16string(2048, u'A'));
    // Reading the filled buffer as a C string stops at the terminator the program added.
    std::string asCString;
    passText(information, AnsiCodePage("ASCII"), [&](char* buffer, int32_t) {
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
    ::testing::Values(CodePageCase{"CP1252", u"caf\u00e9 \u00b5V", "caf\xe9 \xb5V"},
                      // A double-byte code page: two bytes a character, so the buffer is longer than the
                      // length the driver is given, and the text still comes back whole.
                      CodePageCase{"GBK", u"\u4e2d\u6587AB",
                                   "\xd6\xd0\xce\xc4"
                                   "AB"}));

TEST(TextPassing, CharactersTheCodePageLacksBecomeQuestionMarks) {
    FixedText text(4);
    text.assign(u"a\u4e2db\U0001F600");
    const HandedIn seen = pass(text, AnsiCodePage("CP1252"), leaveAlone);
    EXPECT_EQ(seen.bytes, "a?b?");
}

TEST(TextPassing, BytesThatAreNotValidTextBecomeReplacementCharacters) {
    FixedText text(6);
    pass(text, AnsiCodePage("GBK"), [](char* buffer, int32_t) { std::memcpy(buffer, "ok\xff\x81", 4); });
    EXPECT_EQ(text.characters().substr(0, 2), u"ok");
    EXPECT_EQ(text.characters()[2], u'\uFFFD');
    EXPECT_EQ(text.length(), 6u);
    FixedText ascii(3);
    pass(ascii, AnsiCodePage("ASCII"), [](char* buffer, int32_t) { std::memcpy(buffer, "a\x80z", 3); });
    EXPECT_EQ(ascii.characters(), u"a\uFFFDz");
}
