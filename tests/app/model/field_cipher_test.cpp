/*
 * Pins the exact bytes of the RC4 cipher used for stored fields: its raw keystream, the SHA-1 step
 * that turns a key text into the key, and the base64 form of enciphered strings. A cipher object
 * carries its permutation on from one value to the next, so writer and reader must start from the
 * same key and handle the same values in the same order. A refused input must not disturb that
 * state.
 */
#include "model/field_cipher.h"
#include "model/store_secrets.h"

#include "support/hex.h"

#include <gtest/gtest.h>

#include <vector>

namespace zembrik {
namespace {

// RC4 combines data and keystream by XOR, so enciphering zero bytes returns the keystream itself.
// The key bytes are used as they are, without the hashing applied to key texts.
std::vector<std::uint8_t> Keystream(std::vector<std::uint8_t> key, std::size_t n)
{
    FieldCipher cipher;
    cipher.keyWithBytes(key);
    std::vector<std::uint8_t> bytes(n, 0);
    cipher.apply(bytes);
    return bytes;
}

// The range is not checked: from + n must not exceed the size of bytes.
std::string Hex(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t n)
{
    return test::toHex(std::vector<std::uint8_t>(bytes.begin() + from, bytes.begin() + from + n));
}

// RFC 6229, keystream bytes at offsets 0 and 16.
TEST(FieldCipher, MatchesRfc6229Keystreams)
{
    struct Case {
        std::vector<std::uint8_t> key;
        const char* at0;
        const char* at16;
    } cases[] = {
        {{1, 2, 3, 4, 5}, "b2396305f03dc027ccc3524a0a1118a8", "6982944f18fc82d589c403a47a0d0919"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         "9ac7cc9a609d1ef7b2932899cde41b97",
         "5248c4959014126a6e8a84f11d1a9e1c"},
    };
    for (const Case& c : cases) {
        // All 32 bytes come from one apply call, because a second call would restart the indices
        // and the bytes at offset 16 would no longer continue the stream.
        std::vector<std::uint8_t> stream = Keystream(c.key, 32);
        EXPECT_EQ(Hex(stream, 0, 16), c.at0);
        EXPECT_EQ(Hex(stream, 16, 16), c.at16);
    }
}

TEST(FieldCipher, KeyIsSha1OfTheKeyTextsUtf16LeBytes)
{
    auto digest = Sha1OfUtf16Le(DefaultStoreSecrets().storePassPhrase);
    EXPECT_EQ(Hex(std::vector<std::uint8_t>(digest.begin(), digest.end()), 0, 20),
              "3b76a6d17d39bb508b4714403b5ba3dbdf65bb9d");
}

// Values from an independent implementation: the permutation runs on from
// value to value while both indices start again at 0.
TEST(FieldCipher, RestartsTheIndicesForEveryValue)
{
    // One object enciphers all three values, so each result depends on those before it and the
    // lines cannot be reordered. A character takes two bytes: "12" is four bytes and so eight
    // base64 characters with two padding signs.
    FieldCipher store(DefaultStoreSecrets().storePassPhrase);
    EXPECT_EQ(store.encryptString(u"12"), "fgCsrw==");
    EXPECT_EQ(store.encryptString(u"Ali"), "VG1I6A53");
    EXPECT_EQ(store.encryptString(u"7"), "ywY=");

    FieldCipher database(DefaultStoreSecrets().databaseKeyText());
    EXPECT_EQ(database.encryptString(u"12"), "wrJD7A==");
    EXPECT_EQ(database.encryptString(u"Ali"), "m0oOyjTz");
    EXPECT_EQ(database.encryptString(u"7"), "ukM=");
}

TEST(FieldCipher, DeciphersOnlyInTheOrderOfEnciphering)
{
    const std::u16string key = DefaultStoreSecrets().databaseKeyText();
    FieldCipher writer(key);
    std::string a = writer.encryptString(u"Öğrenci 1");
    std::string b = writer.encryptString(u"42");

    FieldCipher reader(key);
    EXPECT_EQ(reader.decryptString(a), u"Öğrenci 1");
    EXPECT_EQ(reader.decryptString(b), u"42");

    // This reader has not processed the first value, so its permutation is not the one the second
    // value was enciphered with.
    FieldCipher skipping(key);
    EXPECT_NE(skipping.decryptString(b), u"42");
}

TEST(FieldCipher, RefusesBrokenCipherTextAndKeepsItsState)
{
    const std::u16string key = DefaultStoreSecrets().databaseKeyText();
    FieldCipher writer(key);
    std::string good = writer.encryptString(u"5");

    FieldCipher reader(key);
    // A length that is no multiple of four, a character outside the alphabet and bare padding fail
    // as base64. If one of them advanced the permutation, the good value below would no longer
    // decipher.
    for (const char* bad : {"abc", "ab!d", "====", "QQ==" /* one byte: half a character */}) {
        EXPECT_FALSE(reader.decryptString(bad).has_value()) << bad;
    }
    EXPECT_EQ(reader.decryptString(good), u"5");
}

TEST(FieldCipher, Base64IsStandardWithPadding)
{
    // Chosen so that both + and / appear, the two characters in which the standard alphabet
    // differs from the URL variant.
    const std::uint8_t bytes[] = {0xfb, 0xff, 0x00, 0x41};
    EXPECT_EQ(Base64Encode(std::span(bytes, 1)), "+w==");
    EXPECT_EQ(Base64Encode(std::span(bytes, 2)), "+/8=");
    EXPECT_EQ(Base64Encode(std::span(bytes, 4)), "+/8AQQ==");
    auto back = Base64Decode("+/8AQQ==");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, std::vector<std::uint8_t>(bytes, bytes + 4));
    EXPECT_EQ(Base64Decode("")->size(), 0u);
}

} // namespace
} // namespace zembrik
