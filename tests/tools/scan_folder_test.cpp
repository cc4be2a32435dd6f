// Folders of filled-in scans with their ground truth.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include <opencv2/imgcodecs.hpp>

#include "sheetgen/qr_image.h"
#include "sheetgen/scan_folder.h"
#include "sheetgen/sheet_geometry.h"
#include "support/temp_dir.h"

using namespace zembrik::sheetgen;

namespace {

// Binary mode keeps every byte as stored, so "\r\n" survives and pictures can be compared too. A
// file that cannot be opened gives an empty string, not an error.
std::string readAll(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(ScanFolder, FilesTruthAndOpticalLinesAgree)
{
    zembrik::test::TempWorkDir dir;
    FolderRequest r;
    r.count = 3;
    r.rejects = 3;
    r.seed = 5;
    r.schoolId = 321;
    r.instanceId = 4567;
    r.questions = 30;
    const auto written = writeScanFolder(dir.path() / "out", r);
    // Three sheets, three rejects, and the two text files truth.csv and optic.txt: eight entries.
    ASSERT_EQ(written.size(), 3u + 3u + 2u);
    // Worked out again from the request alone, so the match with truth.csv holds only while equal
    // requests give equal rows.
    const std::vector<TruthRow> truth = folderTruth(r);
    EXPECT_EQ(readAll(dir.path() / "out" / "truth.csv"), truthCsv(truth));

    // Read in step with the truth rows below: a line is taken only for a readable row, so both
    // must keep the same order.
    std::istringstream optic(readAll(dir.path() / "out" / "optic.txt"));
    std::set<std::string> names;
    int readable = 0;
    for (const TruthRow& t : truth) {
        SCOPED_TRACE(t.file);
        const std::filesystem::path path = dir.path() / "out" / t.file;
        ASSERT_TRUE(std::filesystem::exists(path));
        EXPECT_TRUE(names.insert(t.file).second);
        EXPECT_EQ(path.parent_path(), dir.path() / "out");
        if (!t.readable) {
            EXPECT_FALSE(t.why.empty());
            // The reason is matched by its exact text; 110 * 1024 is 112640 bytes, the size that
            // readable sheets must reach.
            if (t.why == "file below the size limit") {
                EXPECT_LT(std::filesystem::file_size(path), 110u * 1024);
            }
            if (t.why == "not a picture") {
                EXPECT_TRUE(cv::imread(path.string()).empty());
            }
            // Rejects leave here, before the count and before a line is taken from the optical
            // file.
            continue;
        }
        ++readable;
        EXPECT_GE(std::filesystem::file_size(path), 110u * 1024);
        EXPECT_EQ(t.answers.size(), 30u);
        EXPECT_EQ(t.student.size(), 4u);
        EXPECT_NE(t.file.find(t.student), std::string::npos);
        // The QR code carries the same school, instance, template, student and session.
        const std::vector<std::string> texts = readQrTexts(cv::imread(path.string()));
        ASSERT_EQ(texts.size(), 1u);
        // std::stoi drops leading zeros and codeString pads them back: "0407" becomes 407, then
        // 0407 again.
        EXPECT_EQ(texts[0], sheet::codeString(321, 4567, 50, std::stoi(t.student), t.session));
        // One optical-reader line per readable sheet, in the catalogue layout.
        std::string line;
        ASSERT_TRUE(std::getline(optic, line));
        ASSERT_FALSE(line.empty());
        // std::getline removes only the '\n'; a '\r' left behind would make the length 61 instead
        // of 60.
        if (line.back() == '\r') line.pop_back();
        EXPECT_EQ(line.substr(0, 6), "000321");
        EXPECT_EQ(line.substr(6, 6), "004567");
        EXPECT_EQ(line.substr(14, 4), t.student);
        EXPECT_EQ(line[18], ' ');
        EXPECT_EQ(line[19], t.booklet);
        // Thirty questions need two sections of 20, so answers fill positions 20 to 49 of 60.
        // Stopping on a wrong length keeps the indexing below in range.
        ASSERT_EQ(line.size(), 20u + 40u); // two sections of 20
        for (std::size_t i = 0; i < t.answers.size(); ++i)
            EXPECT_EQ(line[20 + i], t.answers[i] == '_' ? ' ' : t.answers[i]);
    }
    // Without this count, a folder of rejects alone would pass the loop.
    EXPECT_EQ(readable, 3);
}

TEST(ScanFolder, SameSeedSameFolderOtherSeedOtherSheets)
{
    FolderRequest a;
    a.count = 4;
    a.card = 67;
    // Copied before the seed is set, so the two requests differ in nothing else.
    FolderRequest b = a;
    b.seed = 2;
    EXPECT_EQ(truthCsv(folderTruth(a)), truthCsv(folderTruth(a)));
    EXPECT_NE(truthCsv(folderTruth(a)), truthCsv(folderTruth(b)));
    for (const TruthRow& t : folderTruth(a))
        if (t.readable) {
            EXPECT_EQ(t.formType, 67);
            EXPECT_EQ(t.answers.size(), 120u);
            // The number 0, not the digit '0'.
            EXPECT_EQ(t.booklet, 0);
        }

    zembrik::test::TempWorkDir dir;
    a.count = 2;
    a.rejects = 1;
    writeScanFolder(dir.path() / "1", a);
    writeScanFolder(dir.path() / "2", a);
    // Rejects are compared byte for byte as well, so their content must also follow from the
    // request.
    for (const TruthRow& t : folderTruth(a))
        EXPECT_EQ(readAll(dir.path() / "1" / t.file), readAll(dir.path() / "2" / t.file)) << t.file;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "1" / "optic.txt")); // camera frames have no optical lines
}

TEST(ScanFolder, NamesComeOnlyFromCleanedFieldsAndBadRequestsAreRefused)
{
    EXPECT_EQ(cleanFileStem("../../etc/passwd"), "etcpasswd");
    EXPECT_EQ(cleanFileStem("0407"), "0407");
    // Both bytes of the UTF-8 letter go, along with the separators, the colon and the space.
    EXPECT_EQ(cleanFileStem("a/b\\c:d e\xC3\x96"), "abcde");
    // An empty field still gives a usable name.
    EXPECT_EQ(cleanFileStem(""), "x");
    EXPECT_EQ(cleanFileStem(std::string(100, '7')).size(), 40u);

    FolderRequest r;
    r.questions = 121;
    EXPECT_THROW(folderTruth(r), std::invalid_argument);
    // Back to the defaults each time, so that only the one bad field can cause the throw.
    r = {};
    r.card = 99;
    EXPECT_THROW(folderTruth(r), std::invalid_argument);
    r = {};
    r.count = -1;
    EXPECT_THROW(folderTruth(r), std::invalid_argument);
    r = {};
    // The smallest number with seven digits; the school field of the code string holds six.
    r.schoolId = 1000000;
    EXPECT_THROW(folderTruth(r), std::invalid_argument);
}

TEST(ScanFolder, JobFixturesRepeatCodesAndLeaveOutQrCodes)
{
    FolderRequest r;
    r.count = 6;
    r.rejects = 0;
    r.jpeg = true;
    r.dpi = 300;
    // Every third row has no code: indexes 2 and 5.
    r.withoutQr = 3;
    // Every second row repeats the student and session before it: indexes 1, 3 and 5. Index 5
    // meets both rules, so it repeats index 4 but has an empty code.
    r.repeatCode = 2;
    r.schoolId = 77;
    r.instanceId = 88;
    const std::vector<TruthRow> rows = folderTruth(r);
    ASSERT_EQ(rows.size(), 6u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].file.substr(rows[i].file.size() - 4), ".jpg") << i;
        if ((i + 1) % 3 == 0) {
            EXPECT_EQ(rows[i].code, "") << i;
        } else {
            EXPECT_EQ(rows[i].code,
                      sheet::codeString(77, 88, sheet::kTemplateId, std::stoi(rows[i].student), rows[i].session))
                << i;
        }
        if ((i + 1) % 2 == 0) {
            EXPECT_EQ(rows[i].student, rows[i - 1].student) << i;
            EXPECT_EQ(rows[i].session, rows[i - 1].session) << i;
        }
    }
    // Repeating stops at the pair: index 2 starts a new one with another student.
    EXPECT_NE(rows[0].student, rows[2].student);
    r.dpi = -1;
    EXPECT_THROW(folderTruth(r), std::invalid_argument);
}
