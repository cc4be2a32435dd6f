/*
 * Checks that text survives encryption and decryption, that bad input gives empty text, and that
 * the wrappers leave no cipher set in the engine.
 */
#include "model/cipher_text.h"
#include "support/temp_dir.h"

#include <zembrik/zembrik_web_engine.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace zembrik;

namespace {

TEST(CipherText, RoundTripsTurkishAndLongTexts)
{
    test::TempWorkDir dir;
    const std::u16string turkish = u"Öğrenci: Çağla Işıl Şen, İzmir";
    const std::string cipher = EncryptText(turkish);
    EXPECT_FALSE(cipher.empty());
    EXPECT_EQ(cipher.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-/="),
              std::string::npos);
    EXPECT_EQ(DecryptText(cipher), turkish);

    std::u16string longText;
    // The 12 must match the number of letters in the literal. Each takes two bytes in UTF-8, so
    // 3000 letters make 6000 bytes.
    for (int i = 0; i < 3000; ++i) longText += u"ğüşıöçĞÜŞİÖÇ"[i % 12];
    EXPECT_EQ(DecryptText(EncryptText(longText)), longText);

    EXPECT_EQ(EncryptText(u""), "");
    EXPECT_EQ(DecryptText(""), u"");
}

TEST(CipherText, InvalidCipherTextGivesEmptyTextAndOneLogLine)
{
    // The log goes to the working directory, so a fresh one guarantees the count starts at none.
    test::TempWorkDir dir;
    EXPECT_EQ(DecryptText("ab*d"), u"");
    std::ifstream log("decryptString.txt");
    std::string line;
    int lines = 0;
    while (std::getline(log, line)) ++lines;
    EXPECT_EQ(lines, 1);
}

TEST(CipherText, NoCipherRemainsAfterAWrapper)
{
    test::TempWorkDir dir;
    EncryptText(u"abc");
    // Filled beforehand, so an empty result proves that the call wrote it.
    char out[64] = "x";
    encryptString("abc", out, sizeof out);
    EXPECT_STREQ(out, "");
    DecryptText(EncryptText(u"abc"));
    encryptString("abc", out, sizeof out);
    EXPECT_STREQ(out, "");
}

} // namespace
