// Scans of our answer sheet, written by the sheet generator, read back
// through the scanner engine's file evaluation.

#include "evaluate/evaluate_scanner_track.h"
#include "scan_accuracy.h"
#include "sheetgen/degradations.h"
#include "sheetgen/scan_request.h"
#include "sheetgen/sheet_geometry.h"
#include "support/temp_dir.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace sheetgen = zembrik::sheetgen;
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

// Grainy 150-dpi pages without a code look to the page's quick test as if
// they held one, so each goes through the reader's whole search, every
// symbology both ways; on the second the system's reader aborted the process
// while it sampled a Micro QR candidate.
TEST_F(ScannerReading, GrainySheetsWithoutACodeAreReadRight)
{
    const auto cases = zembrik::test::noisyCases(33, 150, 20261216);
    for (const int i : {0, 32}) {
        std::string why;
        EXPECT_EQ(zembrik::test::readCase(*engine, "grainy", cases[i], i, why), Outcome::Right) << i << why;
    }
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

namespace {

// Scans of our answer sheet folded before they were scanned: the fold leaves a soft shadow with a
// thin crease line across the sheet. A shadow never turns into marks.
class FoldedSheets : public ScannerReading {
protected:
    // Renders the request, folds it along the given page row (300-dpi pixels of the page) and
    // reads it.
    int readFolded(const sheetgen::ScanRequest& request, double pageY, double depth, std::string& output)
    {
        cv::Mat pageToPicture;
        cv::Mat scan = sheetgen::renderScan(request, &pageToPicture);
        const double y = sheetgen::mapPoint(pageToPicture, {1240, pageY}).y;
        const double sigma = 3.0 / 25.4 * request.dpi; // 3 mm
        sheetgen::addFoldShadow(scan, y, sigma, depth, 0.5);
        const fs::path file = "folded" + std::to_string(++files) + ".png";
        sheetgen::writeImage(file, scan, 0);
        std::string barcode;
        return engine->evaluateFile(file.string(), output, barcode);
    }

    int files = 0;
};

// The page row of a grid row: the cell centre of column 1.
double pageRowOf(int row)
{
    cv::Mat identity = cv::Mat::eye(3, 3, CV_64F);
    return sheetgen::scannerCellInPicture(identity, 1, row).y;
}

int letterIndex(const char* letter)
{
    const auto& alphabet = sheetgen::letterAlphabet();
    for (int i = 0; i < static_cast<int>(alphabet.size()); ++i)
        if (alphabet[static_cast<std::size_t>(i)] == letter) return i;
    return -1;
}

struct NameFold {
    const char* name;
    const char* foldLetter; // the fold runs along this letter's row of the name grid
    double depth;
    double dpi;
    int stripModel;
    std::uint64_t seed;
};

class FoldAcrossTheName : public FoldedSheets, public ::testing::WithParamInterface<NameFold> {};

TEST_P(FoldAcrossTheName, GivesNoLetterToAnEmptyColumn)
{
    const NameFold& c = GetParam();
    sheetgen::ScanRequest request;
    request.marks.answers = "ABCDEABCDEABCDE";
    request.marks.student = "4071";
    request.marks.instanceId = 2207;
    request.marks.name = c.name;
    request.dpi = c.dpi;
    request.seed = c.seed;
    request.stripModel = c.stripModel;
    request.qrText = sheetgen::sheet::codeString(1, request.marks.instanceId, sheetgen::sheet::kTemplateId, 4071, 0);
    const int row = sheetgen::sheet::nameLetterCell(0, letterIndex(c.foldLetter)).row;
    std::string output;
    const int result = readFolded(request, pageRowOf(row), c.depth, output);
    // The rest of the sheet reads: the shadow costs no refusal.
    ASSERT_EQ(result, 0);
    // Each column holds its letter, or is flagged; the columns after the name stay empty.
    const std::vector<int> want = sheetgen::nameLetters(c.name);
    const std::string name = engine->parsedNameLast();
    std::string expected;
    for (int i = 0; i < sheetgen::sheet::kNameLetters; ++i)
        expected +=
            i < static_cast<int>(want.size()) && want[static_cast<std::size_t>(i)] >= 0
                ? std::string(sheetgen::letterAlphabet()[static_cast<std::size_t>(want[static_cast<std::size_t>(i)])])
                : std::string(" ");
    EXPECT_EQ(name, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, FoldAcrossTheName,
    ::testing::Values(NameFold{"ÇAĞLAR", "L", 0.38, 150, 0, 3}, NameFold{"ÇAĞLAR", "L", 0.36, 300, 0, 8},
                      NameFold{"ÇAĞLAR", "L", 0.34, 150, 0, 21}, NameFold{"MERVE", "L", 0.37, 150, 'D', 5},
                      NameFold{"SİNAN", "L", 0.35, 300, '@', 13}, NameFold{"ÖZLEM", "L", 0.36, 150, '<', 55}));

// A mild fold across the answer rows: the rest of the sheet reads, and a question the shadow leaves
// in doubt is flagged rather than the whole sheet refused.
struct AnswerFold {
    int question; // the fold runs along this question's row
    double depth;
    double dpi;
    std::uint64_t seed;
};

class FoldAcrossTheAnswers : public FoldedSheets, public ::testing::WithParamInterface<AnswerFold> {};

TEST_P(FoldAcrossTheAnswers, ReadsWithOnlyTheFoldedRowsInDoubt)
{
    const AnswerFold& c = GetParam();
    sheetgen::ScanRequest request;
    for (int q = 0; q < sheetgen::sheet::kQuestionCount; ++q) {
        const std::uint64_t pick = static_cast<std::uint64_t>(q) * 7 + c.seed;
        request.marks.answers += pick % 6 == 5 ? '_' : static_cast<char>('A' + pick % 5);
    }
    request.marks.student = "5290";
    request.marks.instanceId = 3141;
    request.dpi = c.dpi;
    request.seed = c.seed;
    request.qrText = sheetgen::sheet::codeString(1, request.marks.instanceId, sheetgen::sheet::kTemplateId, 5290, 0);
    const int foldRow = sheetgen::sheet::questionRow(c.question);
    std::string output;
    ASSERT_EQ(readFolded(request, pageRowOf(foldRow), c.depth, output), 0);
    const std::string answers = engine->parsedAnswersString();
    ASSERT_GE(answers.size(), request.marks.answers.size());
    for (int q = 1; q <= sheetgen::sheet::kQuestionCount; ++q) {
        const char marked = request.marks.answers[static_cast<std::size_t>(q - 1)];
        const char read = answers[static_cast<std::size_t>(q - 1)];
        const bool nearFold = std::abs(sheetgen::sheet::questionRow(q) - foldRow) <= 1;
        if (read == '?' && nearFold) continue;
        EXPECT_EQ(read, marked == '_' ? ' ' : marked) << "question " << q;
    }
    EXPECT_EQ(engine->getNumberField(), "5290");
}

INSTANTIATE_TEST_SUITE_P(Sheets, FoldAcrossTheAnswers,
                         ::testing::Values(AnswerFold{28, 0.2, 150, 29}, AnswerFold{47, 0.2, 150, 71},
                                           AnswerFold{47, 0.2, 150, 83}, AnswerFold{47, 0.2, 150, 97},
                                           AnswerFold{33, 0.35, 150, 71}));

} // namespace

namespace {

// Scans of our sheet and of the school models, creased or folded as a pupil's sheet comes back: a
// crease pressed flat (a line a pixel wide, 45 % darker, beside a lit one) along an answer row, a
// light fold across the student number and a deeper one slanting over the answers, or over the
// booklet, the session or the name. Nothing is read otherwise than it was marked: a question, digit,
// booklet, session or name letter in doubt reads '?', and the rest of the sheet reads. A crease
// crosses the student number's bubbles beside its row without leaving a digit in doubt, so that a
// sheet no code names is still read.
enum class Crease {
    PressedFlat,
    PressedFlatWithoutCode, // half a pixel off the bubbles' centres, on a sheet named by its marks alone
    AcrossTheNumber,
    Slanting,
    SlantingOverTheBooklet,
    SlantingOverTheName
};

struct CreasedSheet {
    Crease crease;
    double dpi;
    int stripModel; // 0: our sheet
    std::uint64_t seed;
};

class CreasedSheets : public ScannerReading, public ::testing::WithParamInterface<CreasedSheet> {};

TEST_P(CreasedSheets, ReadAsMarkedWithTheDoubtfulFlagged)
{
    namespace sheet = sheetgen::sheet;
    const CreasedSheet& c = GetParam();
    std::mt19937_64 rng(c.seed);
    sheetgen::ScanRequest r;
    for (int q = 0; q < sheet::kQuestionCount; ++q) {
        const int v = static_cast<int>(rng() % 6);
        r.marks.answers += v == 5 ? '_' : static_cast<char>('A' + v);
    }
    for (int d = 0; d < 4; ++d) r.marks.student += static_cast<char>('0' + rng() % 10);
    r.marks.booklet = static_cast<char>('A' + rng() % 4);
    r.marks.instanceId = 1000 + static_cast<int>(rng() % 9000);
    r.dpi = c.dpi;
    r.seed = rng();
    r.stripModel = c.stripModel;
    r.qrText = sheet::codeString(1, r.marks.instanceId, sheet::kTemplateId, std::stoi(r.marks.student), 0);
    const bool overTheHead = c.crease == Crease::SlantingOverTheBooklet || c.crease == Crease::SlantingOverTheName;
    std::mt19937_64 head(c.seed + 1);
    if (overTheHead) {
        r.marks.session = 1 + static_cast<int>(head() % 4);
        const auto& alphabet = sheetgen::letterAlphabet();
        for (int i = 3 + static_cast<int>(head() % 6); i > 0; --i) r.marks.name += alphabet[head() % alphabet.size()];
    }
    if (c.crease == Crease::PressedFlatWithoutCode) r.qrText.clear();
    cv::Mat toPicture;
    cv::Mat scan = sheetgen::renderScan(r, &toPicture);
    const auto at = [&](sheet::Cell cell) { return sheetgen::scannerCellInPicture(toPicture, cell.column, cell.row); };
    const double sigma = 3.0 / 25.4 * c.dpi; // 3 mm
    const int question = 1 + static_cast<int>(rng() % sheet::kQuestionCount);
    switch (c.crease) {
    case Crease::PressedFlat:
        sheetgen::addCrease(scan, at(sheet::questionChoiceCell(question, 0)), 0, 0.45, 0.5);
        break;
    case Crease::PressedFlatWithoutCode:
        sheetgen::addCrease(scan, at(sheet::questionChoiceCell(question, 0)) - cv::Point2d(0, 0.5), 0, 0.45, 0.5);
        break;
    case Crease::AcrossTheNumber:
        sheetgen::addFoldShadow(scan, at(sheet::studentDigitCell(0, static_cast<int>(rng() % 10))), 0, sigma, 0.25,
                                0.5);
        break;
    case Crease::Slanting: {
        const double degrees = 20.0 + static_cast<double>(rng() % 50);
        sheetgen::addFoldShadow(scan, at(sheet::questionChoiceCell(question, 2)), rng() % 2 ? degrees : -degrees, sigma,
                                0.4, 0.5);
        break;
    }
    case Crease::SlantingOverTheBooklet:
    case Crease::SlantingOverTheName: {
        const double degrees = 20.0 + static_cast<double>(head() % 50);
        const sheet::Cell through =
            c.crease == Crease::SlantingOverTheBooklet
                ? sheet::bookletCell(static_cast<int>(head() % 4))
                : sheet::nameLetterCell(static_cast<int>(head() % 10), static_cast<int>(head() % 29));
        sheetgen::addFoldShadow(scan, at(through), head() % 2 ? degrees : -degrees, sigma, 0.4, 0.5);
        break;
    }
    }
    const fs::path file = "creased" + std::to_string(c.seed) + ".jpg";
    sheetgen::writeImage(file, scan, 90);
    std::string output, barcode;
    const int result = engine->evaluateFile(file.string(), output, barcode);
    ASSERT_EQ(result, 0) << "refused for " << static_cast<int>(engine->getUnreadReason());
    const auto asMarked = [](const std::string& read, std::string marked) {
        std::replace(marked.begin(), marked.end(), '_', ' ');
        if (read.size() < marked.size()) return false;
        for (std::size_t i = 0; i < marked.size(); ++i)
            if (read[i] != '?' && read[i] != marked[i]) return false;
        return true;
    };
    EXPECT_TRUE(asMarked(engine->parsedAnswersString(), r.marks.answers)) << engine->parsedAnswersString() << "\n"
                                                                          << r.marks.answers;
    EXPECT_TRUE(asMarked(engine->getNumberField(), r.marks.student)) << engine->getNumberField();
    EXPECT_TRUE(asMarked(engine->getSetField(), std::string(1, r.marks.booklet))) << engine->getSetField();
    if (!overTheHead) return;
    EXPECT_TRUE(asMarked(engine->getSessionField(), std::to_string(r.marks.session))) << engine->getSessionField();
    // Letter by letter, a column in doubt standing for its letter; the columns after the name blank.
    const std::vector<int> letters = sheetgen::nameLetters(r.marks.name);
    const std::string name = engine->parsedNameLast();
    std::size_t from = 0;
    for (int i = 0; i < sheet::kNameLetters; ++i) {
        const std::string want =
            i < static_cast<int>(letters.size())
                ? std::string(
                      sheetgen::letterAlphabet()[static_cast<std::size_t>(letters[static_cast<std::size_t>(i)])])
                : std::string(" ");
        const std::string read = from >= name.size()               ? std::string()
                                 : name.compare(from, 1, "?") == 0 ? std::string("?")
                                                                   : name.substr(from, want.size());
        EXPECT_TRUE(read == "?" || read == want) << "column " << i << ": " << name << " for " << r.marks.name;
        from += read.size();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, CreasedSheets,
    ::testing::Values(
        CreasedSheet{Crease::PressedFlat, 150, 0, 1104}, CreasedSheet{Crease::PressedFlat, 300, '@', 1105},
        CreasedSheet{Crease::PressedFlatWithoutCode, 150, 0, 5001},
        CreasedSheet{Crease::PressedFlatWithoutCode, 150, '@', 5003},
        CreasedSheet{Crease::PressedFlatWithoutCode, 150, ':', 5009},
        CreasedSheet{Crease::PressedFlatWithoutCode, 150, '<', 5027},
        CreasedSheet{Crease::AcrossTheNumber, 150, 0, 1001}, CreasedSheet{Crease::AcrossTheNumber, 150, 0, 1006},
        CreasedSheet{Crease::AcrossTheNumber, 300, 'D', 1002}, CreasedSheet{Crease::Slanting, 150, 0, 2002},
        CreasedSheet{Crease::Slanting, 150, 'D', 2003}, CreasedSheet{Crease::Slanting, 150, '<', 2009},
        CreasedSheet{Crease::Slanting, 300, 0, 2001}, CreasedSheet{Crease::Slanting, 300, ':', 2009},
        CreasedSheet{Crease::Slanting, 300, '@', 2005}, CreasedSheet{Crease::SlantingOverTheBooklet, 150, 0, 4001},
        CreasedSheet{Crease::SlantingOverTheBooklet, 150, '@', 4003},
        CreasedSheet{Crease::SlantingOverTheBooklet, 300, '@', 4072},
        CreasedSheet{Crease::SlantingOverTheBooklet, 300, '<', 3014},
        CreasedSheet{Crease::SlantingOverTheName, 150, ':', 4009},
        CreasedSheet{Crease::SlantingOverTheName, 150, '@', 4083},
        CreasedSheet{Crease::SlantingOverTheName, 150, 0, 3001},
        CreasedSheet{Crease::SlantingOverTheName, 150, '<', 3013},
        CreasedSheet{Crease::SlantingOverTheName, 300, ':', 3039}));

} // namespace
