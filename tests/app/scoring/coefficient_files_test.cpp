/*
 * Checks how the XML coefficient files are read into CoefficientTables and how rows are found
 * again by their keys. Most tests write a few small rows into a temporary working folder, load
 * them and compare the row count, the ok flag, the message and the lookups. Rows come in two
 * layouts: elements named after the column under a data root, and field elements with a name
 * attribute under a ROOT root. The last test loads the shipped files instead, so its numbers have
 * to follow any change to that data.
 */
#include "scoring/coefficient_files.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zembrik {
namespace {

// Writes into the current folder, so the caller needs a live TempWorkDir. The temporary stream is
// closed before the path is returned, and the loader therefore sees the whole file.
std::filesystem::path Write(const std::string& name, const std::string& text)
{
    std::ofstream(name) << text;
    return std::filesystem::current_path() / name;
}

// The value goes in unescaped, so it must not contain characters special to XML, such as "<" or
// "&".
std::string Field(const char* name, const char* value)
{
    return std::string("<field name=\"") + name + "\">" + value + "</field>";
}

// Numbers are passed as text so that a test can also give a value the loader drops or rejects,
// such as the id "-1" or the weight "1.5".
std::string YgsRow(const char* type, const char* course, const char* mean = "10.5", const char* weight = "25")
{
    return "<row>" + Field("YGS_ID", type) + Field("CRS_ID", course) + Field("CRS_WEIGHT", weight) +
           Field("ACCEPTED_MEAN", mean) + Field("ACCEPTED_STD", "4") + "</row>";
}

TEST(CoefficientFiles, ReadsBothLayoutsAndKeepsFileOrder)
{
    test::TempWorkDir dir;
    CoefficientTables t;
    auto sbs = Write("sbs.xml", "<data><row><GRADE_ID>8</GRADE_ID><CRS_ID>2</CRS_ID><CRS_WEIGHT>4</CRS_WEIGHT>"
                                "<ACCEPTED_MEAN>6.25</ACCEPTED_MEAN><ACCEPTED_STD>2</ACCEPTED_STD></row>"
                                "<other/><row><GRADE_ID>8</GRADE_ID><CRS_ID>2</CRS_ID><CRS_WEIGHT>9</CRS_WEIGHT></row>"
                                "<row><GRADE_ID>0</GRADE_ID><CRS_ID>3</CRS_ID></row></data>");
    const CoefficientLoadResult r = LoadSbsCoefficients(sbs, t);
    EXPECT_TRUE(r.ok);
    // Of the three rows, the two with the key 8/2 both count, although a lookup reaches only the
    // first, with weight 4 and not 9.
    EXPECT_EQ(r.rows, 2) << "grade 0 is not kept";
    const SbsCoefficientRow* row = FindSbsCoefficient(t, 8, 2);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->CRS_WEIGHT, 4) << "the first of equal keys";
    EXPECT_DOUBLE_EQ(row->ACCEPTED_MEAN, 6.25);
    EXPECT_EQ(FindSbsCoefficient(t, 8, 3), nullptr);

    // Three rows again: the id -1 is dropped, and the last row loads despite a field without a
    // name and an unknown element. Its CRS_ID is given as 1 and then 2, so it is found under 2.
    auto ygs =
        Write("ygs.xml", "<ROOT>" + YgsRow("1", "3") + YgsRow("-1", "4") +
                             "<row><field>7</field><field name=\"YGS_ID\">2</field><bogus name=\"CRS_ID\">5</bogus>"
                             "<field name=\"CRS_ID\">1</field><field name=\"CRS_ID\">2</field></row></ROOT>");
    EXPECT_EQ(LoadYgsCoefficients(ygs, t).rows, 2);
    EXPECT_NE(FindYgsCoefficient(t, 1, 3), nullptr);
    EXPECT_NE(FindYgsCoefficient(t, 2, 2), nullptr) << "a field named twice keeps its last value";
    EXPECT_EQ(FindYgsCoefficient(t, -1, 4), nullptr);
}

TEST(CoefficientFiles, ARootOfTheOtherLayoutLoadsNothing)
{
    test::TempWorkDir dir;
    CoefficientTables t;
    auto rootLayout = Write("a.xml", "<ROOT><row>" + Field("GRADE_ID", "8") + Field("CRS_ID", "1") + "</row></ROOT>");
    auto dataLayout = Write("b.xml", "<data><row><YGS_ID>1</YGS_ID><CRS_ID>1</CRS_ID></row></data>");
    // A root of the other layout is no error: the load succeeds with 0 rows. The same file gives
    // the Sbs700 loader its row, which shows that the row itself is fine.
    EXPECT_EQ(LoadSbsCoefficients(rootLayout, t).rows, 0);
    EXPECT_EQ(LoadSbs700Coefficients(rootLayout, t).rows, 1);
    const CoefficientLoadResult r = LoadYgsCoefficients(dataLayout, t);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.rows, 0);
}

TEST(CoefficientFiles, RealsAreReadLeniently)
{
    struct Case {
        const char* text;
        double value;
    };
    // Reading stops at the first character that does not fit: "12,5" ends at the comma and gives
    // 12, "1.5e1xyz" gives 15, and text without a number gives 0. Of the 20 digits in the last
    // entry only the first 19 count, so the result is ten times smaller than the text.
    const Case cases[] = {
        {"12.5", 12.5},    {"12,5", 12.0}, {"abc", 0.0},       {"", 0.0},
        {" -3.25", -3.25}, {"+2", 2.0},    {"1.5e1xyz", 15.0}, {"12345678901234567890", 1234567890123456789.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(ParseCoefficientReal(c.text), c.value) << c.text;

    int value = 0;
    // Integers are strict where reals are lenient: a fraction, trailing letters, a second sign, an
    // empty text or a number too large for int is refused. Surrounding blanks and one sign are
    // accepted.
    for (const char* bad : {"", "1.5", "12a", "+-3", "99999999999", "--1"})
        EXPECT_FALSE(ParseCoefficientInt(bad, value)) << bad;
    for (auto [text, expected] : {std::pair{"42", 42}, {"-7", -7}, {"+3", 3}, {" 8 ", 8}}) {
        ASSERT_TRUE(ParseCoefficientInt(text, value)) << text;
        EXPECT_EQ(value, expected);
    }
}

TEST(CoefficientFiles, AFaultKeepsTheRowsBeforeItAndNamesTheLine)
{
    test::TempWorkDir dir;
    CoefficientTables t;
    auto file = Write("ygs.xml", "<ROOT>\n" + YgsRow("1", "1") + "\n" + YgsRow("1", "2", "3", "1.5") + "\n" +
                                     YgsRow("1", "3") + "\n</ROOT>\n");
    const CoefficientLoadResult r = LoadYgsCoefficients(file, t);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.rows, 1);
    EXPECT_NE(r.message.find("ygs.xml:3:"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("CRS_WEIGHT"), std::string::npos) << r.message;

    // An empty id is a fault, while an empty real simply reads as 0.
    auto empty = Write("empty.xml", "<ROOT><row>" + Field("YGS_ID", "") + "</row></ROOT>");
    EXPECT_FALSE(LoadYgsCoefficients(empty, t).ok);

    // Here the XML itself is malformed, as the row is never closed. This is reported the same way,
    // with the file's name in the message.
    auto broken = Write("broken.xml", "<ROOT>\n<row>\n</ROOT>");
    const CoefficientLoadResult b = LoadYgsCoefficients(broken, t);
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.rows, 0);
    EXPECT_NE(b.message.find("broken.xml:"), std::string::npos);
}

TEST(CoefficientFiles, AytLookupWithSubTests)
{
    test::TempWorkDir dir;
    CoefficientTables t;
    auto file = Write("ayt.xml", "<ROOT><row>" + Field("AYT_ID", "1") + Field("CRS_ID", "5") + Field("SCRS_ID", "9") +
                                     "</row><row>" + Field("AYT_ID", "1") + Field("CRS_ID", "5") +
                                     Field("SCRS_ID", "501") + Field("NR_QS", "80") + "</row></ROOT>");
    ASSERT_EQ(LoadAytCoefficients(file, t).rows, 2);
    // A sub-test of 0 matches any row of the test and course, so the first in file order comes
    // back, here the one with 9. Any other number must match exactly: 501 finds its row and 502
    // gives null.
    EXPECT_EQ(FindAytCoefficient(t, 1, 5, 0)->SCRS_ID, 9);
    EXPECT_EQ(FindAytCoefficient(t, 1, 5, 501)->NR_QS, 80);
    EXPECT_EQ(FindAytCoefficient(t, 1, 5, 502), nullptr);
}

TEST(CoefficientFiles, TheShippedFilesLoadWhole)
{
    CoefficientTables t;
    const CoefficientFilesResult r =
        LoadNationalCoefficientFiles(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db", t);
    EXPECT_EQ(r.filesRead, 8);
    for (const CoefficientLoadResult& failure : r.failures) ADD_FAILURE() << failure.message;
    EXPECT_EQ(t.SbsCoefficients.count, 18);
    EXPECT_EQ(t.Sbs700Coefficients.count, 18);
    EXPECT_EQ(t.SbsMaxima.count, 3);
    EXPECT_EQ(t.YgsCoefficients.count, 24);
    EXPECT_EQ(t.LysCoefficients.count, 10);
    EXPECT_EQ(t.TytCoefficients.count, 4);
    // As a lookup with 0 returns the first row in file order, this holds only while the shipped
    // file lists each whole-test row ahead of its sub-tests.
    for (int test = 1; test <= 5; ++test) {
        const AytCoefficientRow* row = FindAytCoefficient(t, 1, test, 0);
        ASSERT_NE(row, nullptr) << test;
        EXPECT_EQ(row->SCRS_ID, 0) << "the whole-test row comes first";
    }
    int tytWeights = 0;
    for (const TytCoefficientRow* row = t.TytCoefficients.head; row != nullptr; row = row->next)
        tytWeights += row->CRS_WEIGHT;
    EXPECT_EQ(tytWeights, 100);

    CoefficientTables none;
    // A missing folder gives a count of 0 and does not throw.
    EXPECT_EQ(LoadNationalCoefficientFiles("/nonexistent-folder", none).filesRead, 0);
}

} // namespace
} // namespace zembrik
