/*
 * Checks how free text becomes a part of a file name and how a path not yet in use is picked for
 * it. Cleaning keeps letters such as ı and ş, and the length cap counts bytes.
 */
#include "model/file_names.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using zembrik::CleanFileNamePart;
using zembrik::FreeFilePath;

TEST(ReportFileName, CleansTextsIntoPlainNameParts)
{
    const struct {
        std::string text;
        std::string name;
    } cases[] = {
        {"Sınav Sonuçları", "Sınav Sonuçları"},
        {"Not/Çizelge\\2024", "Not_Çizelge_2024"},
        {"a:b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h"},
        {"satır\tbir\nsatır\riki", "satır_bir_satır_iki"},
        {"..gizli", "gizli"},
        {" . .ad", "ad"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"bozuk \xff\xfe bayt", "bozuk __ bayt"},
        {"sonunda boşluk  ", "sonunda boşluk"},
        {"", ""},
        {"...", ""},
    };
    // Only dots and spaces at the start are dropped, so "../../etc/passwd" keeps its second pair
    // of dots, and each invalid byte becomes its own underscore.
    for (const auto& c : cases) EXPECT_EQ(CleanFileNamePart(c.text), c.name) << c.text;
}

TEST(ReportFileName, LengthIsCappedOnACharacterBoundary)
{
    std::string longText;
    for (int i = 0; i < 200; ++i) longText += "ş";
    // Each ş takes two bytes in UTF-8, so a cap of 121 would cut the 61st in half and the name
    // ends at 120.
    const std::string name = CleanFileNamePart(longText, 121);
    EXPECT_EQ(name.size(), 120u);
    EXPECT_EQ(name, longText.substr(0, 120));
    EXPECT_EQ(CleanFileNamePart("abcdef", 3), "abc");
}

TEST(ReportFileName, ACounterIsAddedInsteadOfOverwriting)
{
    zembrik::test::TempWorkDir dir;
    EXPECT_EQ(FreeFilePath(dir.path(), "rapor", ".pdf"), dir.path() / "rapor.pdf");
    // FreeFilePath only picks a name, so the test creates each file itself before the next counter
    // can appear.
    std::ofstream(dir.path() / "rapor.pdf") << "1";
    EXPECT_EQ(FreeFilePath(dir.path(), "rapor", ".pdf"), dir.path() / "rapor (2).pdf");
    std::ofstream(dir.path() / "rapor (2).pdf") << "2";
    EXPECT_EQ(FreeFilePath(dir.path(), "rapor", ".pdf"), dir.path() / "rapor (3).pdf");
    EXPECT_EQ(FreeFilePath(dir.path(), "başka", ".pdf"), dir.path() / "başka.pdf");
}

} // namespace
