// The school models read by their column of row timing marks: seeded scans from the sheet
// generator, read through the scanner's file evaluation with the model's own layout, come back
// as marked or are refused, never read wrong.

#include "evaluate/evaluate_scanner_track.h"
#include "scan_accuracy.h"
#include "sheetgen/scan_request.h"
#include "sheetgen/strip_forms.h"
#include "support/temp_dir.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zembrik::sheetgen;
using zembrik::engine::EvaluateScannerTrack;

namespace {

struct StripCase {
    int code;
    double dpi;
    double rotate;
    double noise;
    int jpegQuality;
    std::uint64_t seed;
};

// What the model's layout lets the reader give back: answers of the questions inside its grid,
// the student number when every digit column is inside.
struct Truth {
    std::map<int, char> answers; // question number -> 'A'..'E' or ' '
    std::string student;
};

SheetMarks randomMarks(std::mt19937_64& rng)
{
    SheetMarks m;
    std::uniform_int_distribution<int> choice(0, 5), digit(0, 9), session(0, 4);
    for (int q = 0; q < 120; ++q) {
        const int c = choice(rng);
        m.answers += c == 5 ? '_' : static_cast<char>('A' + c);
    }
    for (int i = 0; i < 4; ++i) m.student += static_cast<char>('0' + digit(rng));
    m.session = session(rng);
    // The exam code tells the reader the sheet's template.
    m.instanceId = std::uniform_int_distribution<int>(1, 999999)(rng);
    return m;
}

Truth truthOf(const StripForm& form, const SheetMarks& m)
{
    Truth t;
    const Layout layout = stripLayout(form);
    int digits = 0;
    for (const Item& item : layout.items) {
        if (item.mode == kModeQuestion && item.number >= 1 && item.number <= static_cast<int>(m.answers.size())) {
            // A model narrower than the sheet keeps only a question's first choices: a mark
            // beyond them is off its grid and reads as none.
            const char a = m.answers[static_cast<std::size_t>(item.number - 1)];
            const bool onGrid = a >= 'A' && a < 'A' + static_cast<int>(item.choices.size());
            t.answers[item.number] = onGrid ? a : ' ';
        }
        if (item.mode == kModeNumber) ++digits;
    }
    if (digits == static_cast<int>(m.student.size())) t.student = m.student;
    return t;
}

class StripModels : public ::testing::Test {
protected:
    void SetUp() override
    {
        cv::setNumThreads(1);
        zembrik::test::prepareWorkFolder(fs::path(ZEMBRIK_SOURCE_DIR) / "data");
    }
    zembrik::test::TempWorkDir dir;
};

TEST_F(StripModels, SeededScansReadAsMarkedOrAreRefused)
{
    // Clean at both resolutions, then turned by a feeder's skew with noise and JPEG loss.
    std::vector<StripCase> cases;
    std::uint64_t seed = 1;
    for (int code : {68, 64, 58, 60}) {
        cases.push_back({code, 300, 0, 0, 90, seed++});
        cases.push_back({code, 150, 0, 0, 90, seed++});
        for (double rotate : {-1.5, 0.8})
            for (double dpi : {150.0, 300.0}) cases.push_back({code, dpi, rotate, 3, 75, seed++});
    }
    std::map<int, int> right;
    fs::create_directories("scans");
    for (const StripCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.code << " dpi " << c.dpi << " rotate " << c.rotate << " seed "
                                        << c.seed);
        std::mt19937_64 rng(c.seed);
        ScanRequest r;
        r.stripModel = c.code;
        r.dpi = c.dpi;
        r.seed = c.seed;
        r.marks = randomMarks(rng);
        r.degradations.rotateDegrees = c.rotate;
        r.degradations.noiseSigma = c.noise;
        r.degradations.jpegQuality = c.jpegQuality;
        // Half the sheets carry the QR code; '<' has no room for the exam code, so always.
        if (c.seed % 2 == 0 || c.code == 60)
            r.qrText = sheet::codeString(1, r.marks.instanceId, sheet::kTemplateId, std::stoi(r.marks.student),
                                         r.marks.session);
        const fs::path file =
            fs::path("scans") / ("model" + std::to_string(c.code) + "_" + std::to_string(c.seed) + ".jpg");
        writeScan(file, r);

        EvaluateScannerTrack engine;
        zembrik::test::openSizeGate(engine);
        std::string output, barcode;
        const int result = engine.evaluateFile(file.string(), output, barcode, {c.code});
        const Truth truth = truthOf(stripForm(c.code), r.marks);
        ASSERT_FALSE(truth.answers.empty());
        std::printf("model %d dpi %.0f rotate %.1f: result %d\n", c.code, c.dpi, c.rotate, result);
        // A sheet that lies straight is never refused.
        if (c.rotate == 0) {
            EXPECT_EQ(result, 0);
        }
        if (result != 0) continue;
        EXPECT_EQ(engine.getScannerFormType(), c.code);
        const std::string parsed = engine.parsedAnswersString();
        std::string wrong;
        for (const auto& [q, want] : truth.answers) {
            const char got =
                static_cast<std::size_t>(q) <= parsed.size() ? parsed[static_cast<std::size_t>(q - 1)] : ' ';
            if (got != want) {
                wrong.append(" ").append(std::to_string(q)).append(":").push_back(got);
                wrong.append("/").push_back(want);
            }
        }
        EXPECT_TRUE(wrong.empty()) << "questions (read/marked)" << wrong << " of " << truth.answers.size() << " read ["
                                   << parsed << "]";
        if (!truth.student.empty()) {
            EXPECT_EQ(engine.getNumberField(), truth.student);
        }
        ++right[c.code];
    }
    // Clean scans of every model read.
    for (const StripForm& form : stripForms()) EXPECT_GE(right[form.code], 2) << "model " << form.code;
}

// '@' sheets whose timing marks scan nearly black once lost pen digits of
// the student number: the digit cap followed the timing marks' grey down
// among the digits' own. These seeds each lost at least one digit.
TEST_F(StripModels, NearlyBlackTimingMarksKeepTheStudentNumber)
{
    fs::create_directories("scans");
    for (const std::uint64_t seed : {106, 107, 113, 115}) {
        SCOPED_TRACE(seed);
        std::mt19937_64 rng(seed);
        std::uniform_real_distribution<double> turn(-2, 2), tilt(-0.015, 0.015);
        ScanRequest r;
        r.stripModel = 64;
        r.dpi = 300;
        r.seed = seed;
        r.marks = randomMarks(rng);
        r.degradations.rotateDegrees = turn(rng);
        r.degradations.perspective = std::abs(tilt(rng));
        r.degradations.noiseSigma = 3;
        r.degradations.jpegQuality = 75;
        if (seed % 2 == 0)
            r.qrText = sheet::codeString(1, r.marks.instanceId, sheet::kTemplateId, std::stoi(r.marks.student),
                                         r.marks.session);
        const fs::path file = fs::path("scans") / ("dark_" + std::to_string(seed) + ".jpg");
        writeScan(file, r);
        EvaluateScannerTrack engine;
        zembrik::test::openSizeGate(engine);
        std::string output, barcode;
        ASSERT_EQ(engine.evaluateFile(file.string(), output, barcode, {64}), 0);
        EXPECT_EQ(engine.getNumberField(), truthOf(stripForm(64), r.marks).student);
    }
}

} // namespace

// Read as our sheet, as the scanner job reads every scan: the '@' model's timing frame reaches
// further right than the sheet's, so corners taken from the frame (a corner disc missing, the
// top discs alone, the frame alone) once stretched the grid and moved the right-hand answers by
// a choice. 'D' (whose frame ':' and '<' share) and our sheet read right on these spoils; '@' may
// at worst be refused.
TEST_F(StripModels, CornerSpoilsReadRightOrAreRefused)
{
    std::uint64_t seed = 62;
    for (const int model : {int('@'), int('D'), 0}) {
        const auto cases = zembrik::test::modelSpoilCases(model, 1, seed++);
        EvaluateScannerTrack engine;
        zembrik::test::openSizeGate(engine);
        int right = 0;
        for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
            std::string why;
            const auto outcome = zembrik::test::readCase(engine, "spoils", cases[i], i, why);
            EXPECT_NE(outcome, zembrik::test::Outcome::Wrong) << cases[i].kind << ":" << why;
            right += outcome == zembrik::test::Outcome::Right;
        }
        if (model != '@') {
            EXPECT_EQ(right, static_cast<int>(cases.size())) << "model " << model;
        }
    }
}
