/*
 * Checks the exported text cipher, which turns a plain text into Base64 of AES-256-CBC blocks and
 * back through caller-owned C buffers. A handle has to be taken first, and it picks up its key and
 * vector from db/ServiceCipher.xml or from the defaults. Without a handle the output becomes
 * empty, while a failure with a handle leaves the output alone and adds a line to
 * encryptString.txt or decryptString.txt in the working directory. Tests of the exports therefore
 * start in a temporary folder of their own. The last test skips the exports and uses the cipher
 * class directly.
 */
#include "api/base64.h"
#include "api/crypto_management.h"
#include "support/hex.h"
#include "support/temp_dir.h"

#include <zembrik/zembrik_web_engine.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using zembrik::test::TempWorkDir;

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The buffer leaves room for block padding, the Base64 growth of four characters per three bytes,
// and the terminator: 17 characters get 98 bytes and need 45. It starts zeroed, so a call that
// writes nothing returns an empty string.
std::string encrypt(const std::string& plain)
{
    std::vector<char> out(plain.size() * 2 + 64, '\0');
    encryptString(plain.c_str(), out.data(), out.size());
    return out.data();
}

// Base64 decodes to fewer bytes than it has characters, so the cipher length plus a terminator is
// enough room.
std::string decrypt(const std::string& cipher)
{
    std::vector<char> out(cipher.size() + 1, '\0');
    decryptString(cipher.c_str(), out.data(), out.size());
    return out.data();
}

// Holds the cipher handle for one test.
struct CipherHandle {
    CipherHandle() { initialize_cipher_handle(); }
    // The destructor also runs when an ASSERT leaves the test early, so a held handle cannot carry
    // over into the next test.
    ~CipherHandle() { release_cipher_handle(); }
};

TEST(CipherExports, WithoutHandleGivesEmptyTextAndNoLog)
{
    TempWorkDir dir;
    char out[32] = "unchanged";
    EXPECT_EQ(encryptString("abc", out, sizeof out), out);
    EXPECT_STREQ(out, "");
    strcpy(out, "unchanged");
    decryptString("YWJj", out, sizeof out);
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(std::filesystem::exists("encryptString.txt"));
    release_cipher_handle(); // harmless without a handle
}

TEST(CipherExports, BlockPaddingAndTextLengths)
{
    TempWorkDir dir;
    CipherHandle hold;
    EXPECT_EQ(encrypt(""), "");
    EXPECT_EQ(decrypt(""), "");

    // Sixteen bytes fill one block and gain no extra one: 16 bytes make 24 Base64 characters
    // ending in two equals signs. Seventeen bytes grow to 32, which make 44 characters ending in
    // one.
    const std::string c16 = encrypt("0123456789abcdef");
    EXPECT_EQ(c16.size(), 24u);
    EXPECT_EQ(c16.substr(22), "==");
    const std::string c17 = encrypt("0123456789abcdefg");
    EXPECT_EQ(c17.size(), 44u);
    EXPECT_EQ(c17.back(), '=');
    EXPECT_NE(c17[42], '=');
    EXPECT_EQ(decrypt(c16), "0123456789abcdef");
    EXPECT_EQ(decrypt(c17), "0123456789abcdefg");

    // These letters take more than one byte each in UTF-8, so the byte length differs from the
    // letter count.
    const std::string turkish = "Çağrı Şükrü Öztürk, İğdır ıslak ünlü";
    EXPECT_EQ(decrypt(encrypt(turkish)), turkish);
}

TEST(CipherExports, MalformedCipherTextsAreLoggedAndLeaveOutput)
{
    TempWorkDir dir;
    CipherHandle hold;
    const char* bad[] = {
        "abc",          // length
        "Y=Jj",         // padding
        "YW*jYWJj",     // character
        "QUFBQUFBQUE=", // decodes to 8 bytes: not whole blocks
    };
    for (const char* text : bad) {
        char out[64] = "keep";
        decryptString(text, out, sizeof out);
        EXPECT_STREQ(out, "keep") << text;
    }
    // The log is appended to, not overwritten: four bad texts leave four identical lines.
    const std::string log = readFile("decryptString.txt");
    std::string expected;
    for (size_t i = 0; i < std::size(bad); ++i) expected += "An exception occured, while decryptString\n";
    EXPECT_EQ(log, expected);
}

TEST(CipherExports, NeverWritesPastTheCallersBuffer)
{
    TempWorkDir dir;
    CipherHandle hold;
    const std::string cipher = encrypt("0123456789abcdefg"); // 44 characters
    std::array<char, 64> out{};
    out.fill('#');
    // The text needs 44 + 1 bytes. When it does not fit nothing is written, not even a shortened
    // text, so all 64 marks survive.
    encryptString("0123456789abcdefg", out.data(), 44); // no room for the terminator
    EXPECT_EQ(std::string(out.data(), 64), std::string(64, '#'));
    EXPECT_EQ(readFile("encryptString.txt"), "An exception occured, while encryting\n");

    encryptString("0123456789abcdefg", out.data(), 45);
    EXPECT_EQ(std::string(out.data()), cipher);
    // With 45 bytes allowed, the text fills 0 to 43 and the terminator sits at 44, so index 45
    // must still hold its mark.
    EXPECT_EQ(out[45], '#');

    std::array<char, 8> small{};
    small.fill('#');
    decryptString(cipher.c_str(), small.data(), small.size());
    EXPECT_EQ(small[0], '#');
    EXPECT_EQ(encryptString(nullptr, out.data(), out.size()), out.data());
}

TEST(CipherExports, DeciphersTextMadeByTheOpensslCommandLine)
{
    TempWorkDir dir;
    if (std::system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "openssl command not installed";

    const auto settings = zembrik::engine::CipherSettings::defaults();
    const std::vector<std::uint8_t> key(settings.key.begin(), settings.key.end());
    const std::vector<std::uint8_t> iv(settings.iv.begin(), settings.iv.end());
    std::string plain = "session_id=41&cmd=exams&school=Çınar Koleji";
    // Pads with zero bytes to a whole block, because -nopad makes openssl refuse a partial one.
    // The outer modulo adds nothing to a length that already fits. This text is 45 bytes in UTF-8,
    // so it gains 3 and becomes 48.
    const std::string padded = plain + std::string((16 - plain.size() % 16) % 16, '\0');
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // openssl opens it.
    std::ofstream("plain.bin", std::ios::binary) << padded;
    const std::string command = "openssl enc -aes-256-cbc -nopad -K " + zembrik::test::toHex(key) + " -iv " +
                                zembrik::test::toHex(iv) + " -in plain.bin -out cipher.bin";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string raw = readFile("cipher.bin");
    const std::string text = zembrik::engine::Base64::base64Encode(std::vector<std::uint8_t>(raw.begin(), raw.end()));

    CipherHandle hold;
    EXPECT_EQ(decrypt(text), plain);
    EXPECT_EQ(encrypt(plain), text);
}

TEST(CipherExports, HandleLivesWhileAnyCallerHoldsIt)
{
    TempWorkDir dir;
    initialize_cipher_handle();
    initialize_cipher_handle();
    release_cipher_handle();
    // Two callers took the handle and one let go, so the cipher still works. Only the second
    // release ends it.
    EXPECT_FALSE(encrypt("abc").empty());
    release_cipher_handle();
    EXPECT_TRUE(encrypt("abc").empty());
}

TEST(CipherExports, TwoThreadsShareTheCipher)
{
    TempWorkDir dir;
    // Each call takes and releases the handle, so the count may drop to zero and rise again while
    // the other thread is at work. The loop stops at the first wrong result.
    auto worker = [](int seed, bool& ok) {
        ok = true;
        for (int i = 0; i < 300 && ok; ++i) {
            const std::string plain = "thread " + std::to_string(seed) + " call " + std::to_string(i) + " ğüşiöç";
            initialize_cipher_handle();
            const std::string cipher = encrypt(plain);
            const std::string back = decrypt(cipher);
            release_cipher_handle();
            ok = !cipher.empty() && back == plain;
        }
    };
    bool ok1 = false, ok2 = false;
    // std::thread copies its arguments, so std::ref is needed for the flags to come back. Each
    // thread has its own flag, read only after both joins.
    std::thread a(worker, 1, std::ref(ok1)), b(worker, 2, std::ref(ok2));
    a.join();
    b.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
    EXPECT_FALSE(std::filesystem::exists("encryptString.txt"));
    EXPECT_FALSE(std::filesystem::exists("decryptString.txt"));
}

TEST(CipherExports, KeyAndVectorComeFromTheSetting)
{
    TempWorkDir dir;
    std::string standard;
    {
        // The inner scope releases the handle before the settings file is written. A handle that
        // was still held would go on using the old key.
        CipherHandle hold;
        standard = encrypt("settings");
    }
    std::filesystem::create_directory("db");
    // The key has 32 characters and the vector 16, the key and block sizes of AES-256-CBC.
    std::ofstream("db/ServiceCipher.xml") << "<ServiceCipher><Key>0123456789abcdef0123456789abcdef</Key>"
                                             "<IV>fedcba9876543210</IV></ServiceCipher>";
    std::string custom;
    {
        CipherHandle hold;
        custom = encrypt("settings");
        EXPECT_EQ(decrypt(custom), "settings");
    }
    EXPECT_NE(custom, standard);

    // A value of the wrong size falls back to the default.
    std::ofstream("db/ServiceCipher.xml") << "<ServiceCipher><Key>short</Key></ServiceCipher>";
    CipherHandle hold;
    // The key is too short and the vector is absent, so both come from the defaults and the first
    // cipher text returns.
    EXPECT_EQ(encrypt("settings"), standard);
}

// decryptText stops at the first zero byte, whether it is data or padding. decryptBuffer returns
// the full 16-byte block: the five bytes given here and eleven of padding.
TEST(CryptoManagement, ZeroBytePlaintextEndsTheDecipheredText)
{
    const zembrik::engine::CryptoManagementCBC cipher(zembrik::engine::CipherSettings::defaults());
    const std::uint8_t bytes[] = {'a', 'b', 0, 'c', 'd'};
    const std::string text = cipher.encryptBuffer(bytes, sizeof bytes);
    EXPECT_EQ(cipher.decryptText(text), "ab");
    const auto whole = cipher.decryptBuffer(text);
    ASSERT_EQ(whole.size(), 16u);
    EXPECT_EQ(whole[3], 'c');
    EXPECT_EQ(cipher.encryptText("abc"), cipher.encryptBuffer(reinterpret_cast<const std::uint8_t*>("abc"), 3));
}

} // namespace
