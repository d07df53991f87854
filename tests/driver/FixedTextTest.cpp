/*
 * Checks a text of fixed length: assigning pads or cuts to fit, and the shown form drops what is
 * only filling.
 */
#include "driver/FixedText.h"

#include <gtest/gtest.h>

using xscale::driver::FixedText;

TEST(FixedText, StartsAsNulCharactersOfItsLength) {
    const FixedText text(64);
    EXPECT_EQ(text.characters(), std::u16string(64, u'\0'));
}

TEST(FixedText, PadsShorterTextWithSpacesAndCutsLongerText) {
    FixedText text(8);
    text.assign(u"abc");
    EXPECT_EQ(text.characters(), u"abc     ");
    text.assign(u"0123456789");
    EXPECT_EQ(text.characters(), u"01234567");
    text.assign(u"");
    EXPECT_EQ(text.characters(), u"        ");
}

TEST(FixedText, ShownTextEndsAtTheFirstNulAndDropsThePaddingButKeepsLineBreaks) {
    FixedText text(32);
    // The count of 24 covers 19 characters, the NUL and "junk"; without it the string would end at
    // the NUL.
    text.assign(std::u16string(u"Model: A\r\nSerial: 7\0junk", 24));
    EXPECT_EQ(text.shown(), u"Model: A\r\nSerial: 7");
    text.assign(u"  lead  ");
    EXPECT_EQ(text.shown(), u"  lead");
    EXPECT_EQ(FixedText(4).shown(), u"");
}
