/*
 * Exercises the text helpers with fixed inputs: letter-to-code lookup, copying alphabet letters,
 * stepping through UTF-8, encoding, and bounded copying. Non-ASCII letters are written as byte
 * escapes, so the expectations are exact bytes. Bad input is expected to come back as 0, false or
 * an empty string.
 */
#include "analysis/letter_codes.h"
#include "analysis/utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

using namespace zembrik::engine;

TEST(ChoiceValueCode, MapsLabelsByChoiceType)
{
    struct Case {
        const char* label;
        int type;
        int code;
    };
    // The code depends on the label and the type together: "A" gives 16 for type 7 but 31 for type
    // 14. Type 14 runs over the 29 Turkish letters, 31 to 59, so Ç, at index 3, is 31 + 3 = 34. A
    // label outside the set, such as "Q", gives 0, as do empty and null labels.
    const Case cases[] = {
        {"B", 3, 2},          {"7", 3, 13},  {"0", 5, 6},   {"9", 11, 15},        {"A", 7, 16},
        {"2", 18, 26},        {"A", 14, 31}, {"Z", 14, 59}, {"\xC5\x9E", 14, 53}, // Ş
        {"\xC3\x87", 14, 34},                                                     // Ç
        {"Q", 14, 0},         {"", 14, 0},   {"A", 12, 0},  {nullptr, 14, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(choiceValueCode(c.label, c.type), c.code) << (c.label ? c.label : "null");
}

TEST(AlphabetLetterAt, CopiesTheLetterOrLeavesTheBuffer)
{
    // The return value is the letter's byte length, 2 for Ç. An index outside 0 to 28 also returns
    // 1, so only the untouched "xyz" tells it from a one-byte letter.
    char buffer[4] = "xyz";
    EXPECT_EQ(alphabetLetterAt(buffer, 3), 2);
    EXPECT_STREQ(buffer, "\xC3\x87");
    EXPECT_EQ(alphabetLetterAt(buffer, 0), 1);
    EXPECT_STREQ(buffer, "A");
    std::strcpy(buffer, "xyz");
    EXPECT_EQ(alphabetLetterAt(buffer, 29), 1);
    EXPECT_STREQ(buffer, "xyz");
    EXPECT_EQ(alphabetLetterAt(buffer, -1), 1);
    EXPECT_STREQ(buffer, "xyz");
}

TEST(Utf8Iterator, WalksForwardAndBackward)
{
    const char* text = "a\xC5\x9E\xE2\x82\xAC"; // a Ş €
    EXPECT_EQ(utf8Length(text), 3);
    Utf8Iterator it;
    utf8IterInit(it, text);
    ASSERT_TRUE(utf8IterNext(it));
    EXPECT_EQ(it.codePoint, 'a');
    ASSERT_TRUE(utf8IterNext(it));
    EXPECT_EQ(it.codePoint, 0x15E);
    EXPECT_STREQ(utf8IterCurrent(it), "\xC5\x9E");
    ASSERT_TRUE(utf8IterNext(it));
    EXPECT_EQ(it.codePoint, 0x20AC);
    EXPECT_FALSE(utf8IterNext(it));
    EXPECT_EQ(it.count, 3);

    // From a fresh iterator the first step back lands on the last character, and count becomes 2,
    // the characters still ahead of it.
    Utf8Iterator back;
    utf8IterInit(back, text);
    ASSERT_TRUE(utf8IterPrev(back));
    EXPECT_EQ(back.codePoint, 0x20AC);
    EXPECT_EQ(back.count, 2);
    ASSERT_TRUE(utf8IterPrev(back));
    EXPECT_EQ(back.codePoint, 0x15E);
    ASSERT_TRUE(utf8IterPrev(back));
    EXPECT_EQ(back.codePoint, 'a');
    EXPECT_FALSE(utf8IterPrev(back));
}

TEST(Utf8Iterator, StopsAtBadOrCutCharacters)
{
    Utf8Iterator it;
    // The literal is split because a hex escape would otherwise swallow the "b" as another digit.
    utf8IterInit(it, "a\xFF"
                     "b");
    EXPECT_TRUE(utf8IterNext(it));
    EXPECT_FALSE(utf8IterNext(it));
    // A lead byte that promises more bytes than the text holds.
    utf8IterInit(it, "\xE2\x82");
    EXPECT_FALSE(utf8IterNext(it));
    EXPECT_EQ(utf8LengthN(nullptr, 4), 0);
    EXPECT_EQ(utf8DecodeFirst("\xC5"), 0);
}

TEST(Utf8Encode, RoundTripsThroughTheDecoder)
{
    // One code point for each encoded length, from 1 to 4 bytes.
    for (int cp : {0x41, 0x15E, 0x20AC, 0x1F600}) {
        const std::string encoded = utf8Encode(cp);
        EXPECT_EQ(static_cast<int>(encoded.size()), utf8EncodedLength(cp));
        EXPECT_EQ(utf8DecodeFirst(encoded.c_str()), cp);
    }
    EXPECT_STREQ(utf8Encode(-3), "");
}

TEST(Utf8Buffers, AreNotSharedBetweenThreads)
{
    const std::string here = utf8Encode(0x15E);
    std::string there;
    std::thread t([&] {
        const char* p = utf8Encode(0x20AC);
        there = p;
    });
    t.join();
    EXPECT_STREQ(utf8Encode(0x15E), here.c_str());
    EXPECT_EQ(there, "\xE2\x82\xAC");
}

TEST(CopyTextBounded, CutsWholeCharactersOnly)
{
    char small[4];
    // Three bytes of room would end on the lone lead byte of Ş, so the whole letter is dropped.
    copyTextBounded(small, sizeof small, "ab\xC5\x9E"); // "abŞ" needs 4 bytes + NUL
    EXPECT_STREQ(small, "ab");
    copyTextBounded(small, sizeof small, "abc");
    EXPECT_STREQ(small, "abc");
    copyTextBounded(small, sizeof small, nullptr);
    EXPECT_STREQ(small, "");
}
