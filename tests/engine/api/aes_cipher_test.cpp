/*
 * Checks the AES wrapper in ECB, CBC and CFB modes against published vectors, in both directions,
 * then its refusal of bad lengths, keys and selectors. The selector given to the constructor fixes
 * the key size, while key and initialisation vector are passed with each call. The last test
 * redirects standard output to prove that the hex dump goes to the log instead.
 */
#include "api/aes_cipher.h"
#include "engine/support/captured_log.h"
#include "support/hex.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

using zembrik::engine::AesCipher;
using zembrik::test::fromHex;
using zembrik::test::toHex;

namespace {

TEST(AesCipher, Fips197BlockVectors)
{
    const auto plain = fromHex("00112233445566778899aabbccddeeff");
    struct Case {
        int selector;
        const char* key;
        const char* cipher;
    };
    // Selectors 0, 1 and 2 go with keys of 16, 24 and 32 bytes. One block in gives exactly one
    // block out, so the comparison would also fail if padding were added.
    const Case cases[] = {
        {0, "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {1, "000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {2, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const auto& c : cases) {
        AesCipher aes(c.selector);
        const auto key = fromHex(c.key);
        EXPECT_EQ(toHex(aes.encryptEcb(plain, key)), c.cipher) << c.selector;
        EXPECT_EQ(aes.decryptEcb(fromHex(c.cipher), key), plain) << c.selector;
    }
}

// NIST SP 800-38A, the four-block examples.
const char* const sp800Plain = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                               "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
// Shared by the CBC and CFB rows; the ECB rows take no vector.
const char* const iv = "000102030405060708090a0b0c0d0e0f";
const char* const key128 = "2b7e151628aed2a6abf7158809cf4f3c";
const char* const key192 = "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b";
const char* const key256 = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";

TEST(AesCipher, Sp800_38aModeVectors)
{
    enum Mode { Ecb, Cbc, Cfb };
    struct Case {
        Mode mode;
        int selector;
        const char* key;
        const char* cipher;
    };
    const Case cases[] = {
        {Ecb, 0, key128,
         "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
         "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4"},
        {Ecb, 2, key256,
         "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
         "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7"},
        {Cbc, 0, key128,
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {Cbc, 1, key192,
         "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
         "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
        {Cbc, 2, key256,
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
        {Cfb, 0, key128,
         "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"
         "26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6"},
        {Cfb, 2, key256,
         "dc7e84bfda79164b7ecd8486985d386039ffed143b28b1c832113c6331e5407b"
         "df10132415e54b92a13ed0a8267ae2f975a385741ab9cef82031623d55b1e471"},
    };
    const auto plain = fromHex(sp800Plain);
    const auto vector = fromHex(iv);
    for (const auto& c : cases) {
        AesCipher aes(c.selector);
        const auto key = fromHex(c.key);
        const auto expected = fromHex(c.cipher);
        switch (c.mode) {
        case Ecb:
            EXPECT_EQ(aes.encryptEcb(plain, key), expected);
            EXPECT_EQ(aes.decryptEcb(expected, key), plain);
            break;
        case Cbc:
            EXPECT_EQ(aes.encryptCbc(plain, key, vector), expected);
            EXPECT_EQ(aes.decryptCbc(expected, key, vector), plain);
            break;
        case Cfb:
            // These rows expect feedback of whole 16-byte blocks. A CFB variant that feeds back
            // single bytes would already differ within the first block.
            EXPECT_EQ(aes.encryptCfb(plain, key, vector), expected);
            EXPECT_EQ(aes.decryptCfb(expected, key, vector), plain);
            break;
        }
    }
}

TEST(AesCipher, RejectsPartialBlocksShortKeysAndBadSelectors)
{
    AesCipher aes(2);
    // The key and vector have the right sizes for selector 2, so the 17 bytes of data, one block
    // plus one byte, are the only reason to refuse.
    const std::vector<std::uint8_t> key(32, 1), vector(16, 2), data(17, 3);
    try {
        // Caught by hand because the message text is part of the expectation; FAIL ends the test
        // if nothing is thrown.
        aes.encryptCbc(data, key, vector);
        FAIL() << "no exception";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "Plaintext length must be divisible by 16");
    }
    EXPECT_THROW(aes.decryptEcb(data, key), std::length_error);
    // Zero is a multiple of 16, so empty input is accepted and yields no padding block.
    EXPECT_TRUE(aes.encryptCbc({}, key, vector).empty());
    // The data is one whole block here, so the refusal comes from the key: 16 bytes where selector
    // 2 needs 32.
    EXPECT_THROW(aes.encryptEcb(std::vector<std::uint8_t>(16), std::vector<std::uint8_t>(16)), std::invalid_argument);
    EXPECT_THROW(AesCipher(3), std::invalid_argument);
}

} // namespace

TEST(AesCipher, HexDumpIsAMessageNotStandardOutput)
{
    // Empties the stdio buffer before the switch; text still pending from earlier would otherwise
    // land in the capture file and spoil the zero-length check.
    std::fflush(stdout);
    std::FILE* capture = std::tmpfile();
    ASSERT_NE(capture, nullptr);
    // Keeps a second descriptor for the real standard output, so it can be put back after the
    // capture.
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(::fileno(capture), STDOUT_FILENO);
    std::string text;
    {
        zembrik::test::CapturedLog log;
        const std::vector<std::uint8_t> bytes{0x0a, 0xff, 0x00};
        zembrik::engine::AesCipher::printHexVector(bytes);
        // Pushes out anything the dump may have printed while descriptor 1 still points at the
        // capture file.
        std::fflush(stdout);
        ASSERT_EQ(log.lines().size(), 1u);
        // Copied out because the log object ends with this block, while the comparison waits until
        // standard output is restored.
        text = log.lines()[0];
    }
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    // Each byte becomes two lower-case digits and a space, the last byte included.
    EXPECT_EQ(text, "0a ff 00 ");
    // The duplicated descriptor shares its file offset with the capture stream, so a position of 0
    // means nothing was written.
    EXPECT_EQ(std::ftell(capture), 0L);
    std::fclose(capture);
}
