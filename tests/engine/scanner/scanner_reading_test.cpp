// Scans of our answer sheet, written by the sheet generator, read back
// through the scanner engine's file evaluation.

#include "evaluate/evaluate_scanner_track.h"
#include "scan_accuracy.h"
#include "sheetgen/scan_request.h"
#include "sheetgen/sheet_geometry.h"
#include "support/temp_dir.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using zembrik::engine::EvaluateScannerTrack;
using zembrik::test::Outcome;

namespace {

class ScannerReading : public ::testing::Test {
protected:
    void SetUp() override
    {
        cv::setNumThreads(1);
        zembrik::test::prepareWorkFolder(fs::path(ZEMBRIK_SOURCE_DIR) / "data");
        engine = std::make_unique<EvaluateScannerTrack>();
        zembrik::test::openSizeGate(*engine);
    }

    zembrik::test::TempWorkDir dir;
    std::unique_ptr<EvaluateScannerTrack> engine;
};

TEST_F(ScannerReading, SeededSheetsReadRightOrAreRefused)
{
    const char* env = std::getenv("ZEMBRIK_SCAN_COUNT");
    const int count = env ? std::atoi(env) : 40;
    const auto cases = zembrik::test::accuracyCases(count, 20261213);
    std::map<std::string, zembrik::test::Tally> tally;
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
        std::string why;
        const Outcome o = zembrik::test::readCase(*engine, "scans", cases[i], i, why);
        auto& t = tally[cases[i].kind];
        const auto& r = cases[i].request;
        if (o == Outcome::Right) ++t.right;
        if (o == Outcome::Rejected) ++t.rejected;
        if (o == Outcome::Wrong) ++t.wrong;
        if (o != Outcome::Right)
            std::printf("%d %s dpi %.0f layout %d qr %d rot %.2f persp %.3f up %d: %s%s\n", i, cases[i].kind.c_str(),
                        r.dpi, static_cast<int>(r.landmarks), !r.qrText.empty(), r.degradations.rotateDegrees,
                        r.degradations.perspective, r.upsideDown, o == Outcome::Wrong ? "WRONG" : "refused",
                        why.c_str());
        if (cases[i].kind == "clean") {
            EXPECT_EQ(o, Outcome::Right) << i << why;
        }
        EXPECT_NE(o, Outcome::Wrong) << i << why;
    }
    for (const auto& [kind, t] : tally)
        std::printf("%-12s right %d rejected %d wrong %d\n", kind.c_str(), t.right, t.rejected, t.wrong);
}

// Sheets that carry a Code 128, EAN-13, DataMatrix or PDF417 code in place
// of the QR code, picked from the symbology set: each symbology at both
// resolutions, turned and inverted, among them light-on-dark PDF417 codes
// that only the full-size inverted search reads, and a Code 128 of wide
// modules. Every one is read with its text; a PDF417 code upright or turned
// by half on the page tells the page's way up.
TEST_F(ScannerReading, CodesOfEverySymbologyAreReadWithTheirTextAndWayUp)
{
    const char* kinds[] = {
        "code128 qr-place turn0 page-up plain 300dpi",         "code128 middle-right turn90 page-down inverted 150dpi",
        "ean13 low turn180 page-up inverted 300dpi",           "datamatrix low turn90 page-up inverted 300dpi",
        "datamatrix low turn270 page-down inverted 150dpi",    "pdf417 qr-place turn0 page-down inverted 300dpi",
        "pdf417 middle-right turn180 page-up inverted 300dpi",
    };
    const auto all = zembrik::test::symbologyCases(0, 20261214);
    std::vector<zembrik::test::ScanCase> cases;
    for (const char* kind : kinds) {
        const auto found = std::find_if(all.begin(), all.end(), [&](const auto& c) { return c.kind == kind; });
        ASSERT_NE(found, all.end()) << kind;
        cases.push_back(*found);
    }
    zembrik::test::ScanCase wide = cases.front();
    wide.request.code.moduleSize = 8;
    wide.request.code.centre = {1240, 3100};
    wide.kind = "code128 of 8-pixel modules";
    cases.push_back(wide);

    for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.kind);
        const auto read = zembrik::test::readCode(*engine, "codes", c, i);
        EXPECT_EQ(read.text, c.request.code.text);
        const int turn = (c.request.code.quarterTurns * 90 + (c.request.upsideDown ? 180 : 0)) % 360;
        if (c.request.code.symbology == zembrik::sheetgen::Symbology::Pdf417 && turn % 180 == 0) {
            EXPECT_EQ(read.upsideDown, turn == 180);
        }
    }
}

// Codes of the symbology set that the reader's search over the whole page
// misses, though nothing is wrong with them: DataMatrix codes among the
// form's print and light-on-dark PDF417 codes. Each is read with its text
// and the way up its corners give: a code turned by a quarter or three
// quarters tells the page's way up as one whose top lies left or right.
TEST_F(ScannerReading, CodesTheWholePageSearchMissesAreReadNearWhereThePageLooksLikeOne)
{
    const char* kinds[] = {
        "datamatrix qr-place turn0 page-up plain 150dpi",          "datamatrix qr-place turn0 page-up plain 300dpi",
        "datamatrix middle-right turn0 page-down plain 300dpi",    "datamatrix low turn180 page-up plain 300dpi",
        "datamatrix middle-right turn270 page-up inverted 150dpi", "datamatrix low turn90 page-up plain 150dpi",
        "pdf417 middle-right turn0 page-up inverted 150dpi",       "pdf417 low turn0 page-down inverted 300dpi",
    };
    const auto all = zembrik::test::symbologyCases(0, 20261214);
    for (int i = 0; i < static_cast<int>(std::size(kinds)); ++i) {
        const auto found = std::find_if(all.begin(), all.end(), [&](const auto& c) { return c.kind == kinds[i]; });
        ASSERT_NE(found, all.end()) << kinds[i];
        const auto& c = *found;
        SCOPED_TRACE(c.kind);
        const auto read = zembrik::test::readCode(*engine, "missed", c, i);
        EXPECT_EQ(read.text, c.request.code.text);
        const int turn = (c.request.code.quarterTurns * 90 + (c.request.upsideDown ? 180 : 0)) % 360;
        EXPECT_EQ(read.upsideDown, turn >= 180);
    }
}

// A 150-dpi QR code blurred past reading: the sheet reads right from its
// marks, with no code. Where the marks name the sheet (exam, layout and
// student) the search stops at the code's expected place: a second code
// elsewhere on the page is not looked for. Where they do not, the page is
// searched every way and read again with what that finds, and a page where
// nothing more is found keeps its reading. Marks alone stop nothing: a code
// of another kind in the QR code's place is read.
TEST_F(ScannerReading, ASheetWhoseCodeCannotBeReadIsSearchedFurtherOnlyWhenItsMarksDoNotNameIt)
{
    const std::string qr =
        zembrik::sheetgen::sheet::codeString(1, 4321, zembrik::sheetgen::sheet::kTemplateId, 4071, 1);
    const zembrik::sheetgen::PagePoint elsewhere{2000, 1800}, qrPlace{480, 1020}, none{0, 0};
    using zembrik::sheetgen::Symbology;
    const struct {
        const char* name;
        bool named, blurredQr;
        zembrik::sheetgen::PagePoint otherCode;
        Symbology symbology;
        const char* read;
    } cases[] = {
        {"named", true, true, none, Symbology::DataMatrix, ""},
        {"named, with a code elsewhere", true, true, elsewhere, Symbology::DataMatrix, ""},
        {"not named", false, true, none, Symbology::DataMatrix, ""},
        {"not named, with a code elsewhere", false, true, elsewhere, Symbology::DataMatrix, "X42"},
        {"named, a code of another kind in the QR code's place", true, false, qrPlace, Symbology::Code128, "X42"},
    };
    fs::create_directories("blurred");
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const auto& k = cases[i];
        SCOPED_TRACE(k.name);
        zembrik::sheetgen::ScanRequest r;
        r.marks.answers = "ABCDEABCDEABCDE_ABCDE";
        r.marks.student = k.named ? std::to_string(4071 + i) : std::string();
        r.marks.session = 1;
        r.marks.instanceId = 4321;
        r.dpi = 150;
        if (k.blurredQr) r.qrText = qr;
        r.degradations.blurSigma = k.blurredQr ? 2.0 : 0.5;
        r.degradations.rotateDegrees = 0.7;
        r.degradations.jpegQuality = 90;
        if (k.otherCode.x > 0) {
            r.code.symbology = k.symbology;
            r.code.text = "X42";
            r.code.centre = k.otherCode;
            r.code.moduleSize = k.symbology == Symbology::DataMatrix ? 12 : 4;
        }
        const fs::path file = fs::path("blurred") / ("sheet" + std::to_string(i) + ".jpg");
        zembrik::sheetgen::writeScan(file, r);
        std::string output, barcode;
        ASSERT_EQ(engine->evaluateFile(file.string(), output, barcode), 0);
        EXPECT_EQ(barcode, k.read);
        std::string answers = engine->parsedAnswersString();
        answers.resize(r.marks.answers.size());
        std::replace(r.marks.answers.begin(), r.marks.answers.end(), '_', ' ');
        EXPECT_EQ(answers, r.marks.answers);
        if (k.named) {
            EXPECT_EQ(engine->getNumberField(), r.marks.student);
        }
    }
}

// A filled bubble that a student set between two bubbles, or that the grid finds between two, is
// neither of them: the sheet is refused, never read as blank there (as once) or as a neighbour.
TEST_F(ScannerReading, AMarkBetweenTwoBubblesIsRefused)
{
    namespace sheet = zembrik::sheetgen::sheet;
    const struct {
        const char* where;
        sheet::Cell from, to;
        double share; // of the way from `from` to `to`
    } strays[] = {
        {"question 15 between B and C", sheet::questionChoiceCell(15, 1), sheet::questionChoiceCell(15, 2), 0.5},
        {"question 95 between D and E", sheet::questionChoiceCell(95, 3), sheet::questionChoiceCell(95, 4), 0.5},
        {"question 118 past E", sheet::questionChoiceCell(118, 3), sheet::questionChoiceCell(118, 4), 1.5},
        {"student digit 3 between 5 and 6", sheet::studentDigitCell(2, 5), sheet::studentDigitCell(2, 6), 0.5},
    };
    fs::create_directories("strays");
    for (const double dpi : {150.0, 300.0})
        for (const auto& stray : strays) {
            SCOPED_TRACE(testing::Message() << stray.where << " at " << dpi << " dpi");
            zembrik::sheetgen::ScanRequest r;
            r.marks.answers = "ABCDEABCDE";
            r.marks.student = "4071";
            r.marks.booklet = 'A';
            r.marks.instanceId = 4321;
            r.dpi = dpi;
            r.qrText = sheet::codeString(1, 4321, sheet::kTemplateId, 4071, 0);
            r.degradations.jpegQuality = 90;
            cv::Mat toPicture;
            cv::Mat picture = zembrik::sheetgen::renderScan(r, &toPicture);
            const fs::path clean = "strays/clean.jpg", spoilt = "strays/stray.jpg";
            cv::imwrite(clean.string(), picture, {cv::IMWRITE_JPEG_QUALITY, 90});
            const cv::Point2d a = zembrik::sheetgen::scannerCellInPicture(toPicture, stray.from.column, stray.from.row);
            const cv::Point2d b = zembrik::sheetgen::scannerCellInPicture(toPicture, stray.to.column, stray.to.row);
            const cv::Point2d at = a + stray.share * (b - a);
            const double k = dpi / 300.0;
            cv::ellipse(picture, cv::Point(int(at.x), int(at.y)),
                        cv::Size(int(k * zembrik::sheetgen::scanner::kBubbleWidth / 2),
                                 int(k * zembrik::sheetgen::scanner::kBubbleHeight / 2)),
                        0, 0, 360, cv::Scalar(35), cv::FILLED, cv::LINE_AA);
            cv::imwrite(spoilt.string(), picture, {cv::IMWRITE_JPEG_QUALITY, 90});

            std::string output, barcode;
            ASSERT_EQ(engine->evaluateFile(clean.string(), output, barcode), 0) << "without the stray mark";
            EXPECT_NE(engine->evaluateFile(spoilt.string(), output, barcode), 0) << "read [" << output << "]";
        }
}

} // namespace
