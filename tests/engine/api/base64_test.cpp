/*
 * Pins down a Base64 variant that writes "-" for value 62 but keeps "/" for 63, and whose decoder
 * accepts "+" as well. Malformed text must raise a runtime_error with a fixed message, and a round
 * trip over all byte values ties the two directions together.
 */
#include "api/base64.h"

#include <gtest/gtest.h>

using namespace zembrik::engine::Base64;

namespace {

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, EncodesWithTheServiceAlphabet)
{
    // The bits of FB FF split into 62, 63 and 60, which gives "-", "/" and "8", then one "=" to
    // fill the group.
    EXPECT_EQ(base64Encode(std::vector<std::uint8_t>{0xFB, 0xFF}), "-/8=");
    EXPECT_EQ(base64Encode(bytes("abc")), "YWJj");
    EXPECT_EQ(base64Encode(bytes("a")), "YQ==");
    EXPECT_EQ(base64Encode({}), "");
}

TEST(Base64, DecodesBothSixtyTwoCharacters)
{
    EXPECT_EQ(base64Decode("+/8="), (std::vector<std::uint8_t>{0xFB, 0xFF}));
    EXPECT_EQ(base64Decode("-/8="), (std::vector<std::uint8_t>{0xFB, 0xFF}));
    EXPECT_EQ(base64Decode("YWJj"), bytes("abc"));
    // A "=" third from the end stops decoding, whatever follows it.
    EXPECT_EQ(base64Decode("YQ=x"), bytes("a"));
}

TEST(Base64, RejectsMalformedTexts)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // Padding is refused in the first two places of a group and in any group but the last. A space
    // is an invalid character, not skipped.
    const Case cases[] = {
        {"YWJjY", "Invalid base64 length!"},      {"Y=Jj", "Invalid padding in base64!"},
        {"=AAA", "Invalid padding in base64!"},   {"YQ==YWJj", "Invalid padding in base64!"},
        {"YW*j", "Invalid character in base64!"}, {"YW j", "Invalid character in base64!"},
    };
    for (const auto& c : cases) {
        try {
            base64Decode(c.text);
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message) << c.text;
        }
    }
}

TEST(Base64, RoundTripsEveryByte)
{
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    // Lengths 256 down to 251 cover each remainder modulo 3, and so each amount of padding.
    for (size_t n = 0; n < 6; ++n) {
        const std::vector<std::uint8_t> part(all.begin(), all.end() - n);
        EXPECT_EQ(base64Decode(base64Encode(part)), part);
    }
}

} // namespace
