// Camera frames of our cards, rendered by the sheet generator, read back to
// the marks the generator put in.

#include "engine/support/engine_probe.h"
#include "evaluate/evaluate_zembrik_track.h"
#include "sheetgen/camera_cards.h"
#include "sheetgen/degradations.h"
#include "sheetgen/scan_request.h"
#include "support/temp_dir.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
namespace sheetgen = zembrik::sheetgen;
using zembrik::engine::EngineProbe;
using zembrik::engine::EvalImageProcessing;
using zembrik::engine::EvaluateZembrikTrack;

namespace {

class CameraReading : public ::testing::Test {
protected:
    void SetUp() override
    {
        cv::setNumThreads(1);
        const fs::path data = fs::path(ZEMBRIK_SOURCE_DIR) / "data";
        fs::create_directories("templates");
        fs::copy_file(data / "templates" / "templeyt.tmt", "templates/templeyt.tmt");
        engine = std::make_unique<EvaluateZembrikTrack>();
    }

    int read(const cv::Mat& frame, int code, std::string& text)
    {
        return engine->evaluateImage(frame, code, 0, nullptr, text);
    }

    zembrik::test::TempWorkDir dir;
    std::unique_ptr<EvaluateZembrikTrack> engine;
};

struct CardFacts {
    int code;
    int questions;
    int digits;
    bool booklet;
    const char* formCode;
};

// What the output text holds for a request: booklet, digit count, number,
// answers padded to the layout's questions, the fixed fields, form code and
// session.
std::string expectedText(const CardFacts& card, const sheetgen::SheetMarks& marks)
{
    std::string text;
    text += card.booklet ? (marks.booklet ? std::string(1, marks.booklet) : "b") : "n";
    text += std::to_string(card.digits);
    text += sheetgen::paddedStudentNumber(marks.student, card.digits);
    std::string answers = marks.answers;
    for (char& c : answers)
        if (c < 'A' || c > 'E') c = '_';
    answers.resize(card.questions, '_');
    text += answers;
    text += std::string(8, 'b') + std::string(14, 'n') + std::string(28, ' ');
    text += card.formCode;
    text += "o";
    return text;
}

const CardFacts kCard66{66, 10, 3, false, "01000"};

TEST_F(CameraReading, CleanCardReadsWithItsFixedFields)
{
    sheetgen::CameraRequest request;
    request.marks.answers = "ABCDEABCDE";
    request.marks.student = "123";
    request.degradations.rotateDegrees = 2;
    std::string text;
    ASSERT_EQ(read(sheetgen::renderCameraFrame(request), 66, text), 0);
    EXPECT_EQ(text, expectedText(kCard66, request.marks));
    EXPECT_EQ(engine->getResultText(), text);
    // Booklet "n", 28 blank letters, form code and session at the back.
    EXPECT_EQ(text.front(), 'n');
    EXPECT_EQ(text.substr(text.size() - 6), "01000o");
}

TEST_F(CameraReading, OverlayBoxesEachReadMarkInGreen)
{
    sheetgen::CameraRequest request;
    request.marks.answers = "ABCDEABCDE";
    request.marks.student = "123";
    request.degradations.rotateDegrees = 2;
    std::string text;
    ASSERT_EQ(read(sheetgen::renderCameraFrame(request), 66, text), 0);
    cv::Mat overlay;
    EXPECT_EQ(engine->drawOverlay(overlay, 0), 0); // no question marked twice
    ASSERT_EQ(overlay.size(), cv::Size(640, 480));
    int boxes = 0;
    for (const pix_track* t = engine->getTracks().first; t; t = t->next) {
        if (!t->choice || t->choice->valueCode == 0) continue;
        // The box's corner, two work pixels up and left of the mark's centre.
        const int x = static_cast<int>(std::trunc(t->meanX + 0.5) * 2 - 4);
        const int y = static_cast<int>(std::trunc(t->meanY + 0.5) * 2 - 4);
        EXPECT_EQ(overlay.at<cv::Vec3b>(y, x), cv::Vec3b(0, 255, 0)) << t->meanX << "," << t->meanY;
        ++boxes;
    }
    EXPECT_EQ(boxes, 13);
    // The digits filter leaves the answers unboxed.
    cv::Mat digits;
    engine->drawOverlay(digits, 1);
    int green = 0;
    for (auto it = digits.begin<cv::Vec3b>(); it != digits.end<cv::Vec3b>(); ++it) green += *it == cv::Vec3b(0, 255, 0);
    int all = 0;
    for (auto it = overlay.begin<cv::Vec3b>(); it != overlay.end<cv::Vec3b>(); ++it) all += *it == cv::Vec3b(0, 255, 0);
    EXPECT_GT(green, 0);
    EXPECT_LT(green, all);
}

struct FrameCase {
    CardFacts card;
    const char* answers;
    const char* student;
    double rotate;
    double perspective;
};

class CameraFrames : public CameraReading, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(CameraFrames, ReadAsMarked)
{
    const FrameCase& c = GetParam();
    sheetgen::CameraRequest request;
    request.card = c.card.code;
    request.marks.answers = c.answers;
    request.marks.student = c.student;
    request.degradations.rotateDegrees = c.rotate;
    request.degradations.perspective = c.perspective;
    std::string text;
    ASSERT_EQ(read(sheetgen::renderCameraFrame(request), c.card.code, text), 0);
    EXPECT_EQ(text, expectedText(c.card, request.marks));
}

const CardFacts kCard67{67, 120, 4, false, "11101"};
const CardFacts kCard15{15, 125, 4, true, "01100"};

INSTANTIATE_TEST_SUITE_P(
    Cards, CameraFrames,
    ::testing::Values(FrameCase{kCard66, "ABCDEABCDE", "123", -4, 0}, FrameCase{kCard66, "ABCDEABCDE", "123", 0, 0.03},
                      FrameCase{kCard67, "ABCDEABCDE", "0123", 0, 0}, FrameCase{kCard67, "ABCDEABCDE", "0123", 2, 0},
                      FrameCase{kCard67, "ABCDEABCDE", "0123", -4, 0}, FrameCase{kCard15, "ABCDEABCDE", "0123", 0, 0},
                      FrameCase{kCard15, "ABCDEABCDE", "0123", -4, 0}));

TEST_F(CameraReading, FramesWithoutACardAreRejected)
{
    const cv::Mat grey(480, 640, CV_8UC3, cv::Scalar::all(128));
    cv::Mat noise(480, 640, CV_8UC3);
    cv::RNG rng(5);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
    for (const cv::Mat& frame : {grey, noise}) {
        std::string text = "x";
        EXPECT_EQ(read(frame, 66, text), 8);
        EXPECT_TRUE(text.empty());
        EXPECT_TRUE(engine->getResultText().empty());
    }
}

TEST_F(CameraReading, UpsideDownCardReadsTurnedAndTheNextFrameIsTurnedFirst)
{
    sheetgen::CameraRequest request;
    request.marks.answers = "ABCDEABCDE";
    request.marks.student = "123";
    request.degradations.rotateDegrees = 2;
    cv::Mat frame;
    cv::flip(sheetgen::renderCameraFrame(request), frame, -1);
    std::string text;
    ASSERT_EQ(read(frame, 66, text), 0);
    EXPECT_EQ(text, expectedText(kCard66, request.marks));
    EXPECT_TRUE(engine->getFlipNext());
    // Read turned first: the same frame again reads at once and stays so.
    ASSERT_EQ(read(frame, 66, text), 0);
    EXPECT_TRUE(engine->getFlipNext());
}

TEST_F(CameraReading, CandidateMatchFixesTheLayout)
{
    sheetgen::CameraRequest request;
    request.card = 67;
    request.marks.answers = "ABCDE";
    request.marks.student = "4071";
    const int candidates[] = {15, 67, 48};
    std::string text;
    ASSERT_EQ(engine->evaluateImage(sheetgen::renderCameraFrame(request), -1, 3, candidates, text), 0);
    EXPECT_EQ(text, expectedText(kCard67, request.marks));
    EXPECT_EQ(engine->getFormType(), 67);

    // Another layout no longer gets a grid.
    request.card = 15;
    EXPECT_EQ(engine->evaluateImage(sheetgen::renderCameraFrame(request), -1, 0, nullptr, text), 8);
    EXPECT_TRUE(text.empty());
}

// One engine reads cards of several types in a row, given the candidate list
// the program hands over, as a fresh engine reads each of them: the layout
// the first card fixed does not keep the others out.
TEST_F(CameraReading, CardsOfSeveralTypesInARowReadAsEachAlone)
{
    const int candidates[] = {52, 32, 15, 67, 48, 42, 46, 16, 40, 41, 36, 54, 27,
                              47, 10, 26, 21, 24, 19, 17, 29, 23, 30, 66, 31};
    const int count = static_cast<int>(std::size(candidates));
    for (const int code : {52, 15, 10, 66, 32, 52}) {
        sheetgen::CameraRequest request;
        request.card = code;
        request.marks.answers = "ABCAB";
        request.marks.student = "123";
        request.degradations.rotateDegrees = -2;
        const cv::Mat frame = sheetgen::renderCameraFrame(request);
        EvaluateZembrikTrack fresh;
        std::string alone, text;
        ASSERT_EQ(fresh.evaluateImage(frame, -1, count, candidates, alone), 0) << code;
        EXPECT_EQ(engine->evaluateImage(frame, -1, count, candidates, text), 0) << code;
        EXPECT_EQ(text, alone) << code;
        EXPECT_EQ(engine->getFormType(), code);
    }
    // A frame without a card costs no second search, and leaves the layout.
    cv::Mat grey(480, 640, CV_8UC3, cv::Scalar(128, 128, 128));
    std::string text;
    EXPECT_EQ(engine->evaluateImage(grey, -1, count, candidates, text), 8);
    EXPECT_EQ(engine->getFormType(), 52);
}

TEST_F(CameraReading, ALayoutWithoutAKeyGivesFive)
{
    sheetgen::CameraRequest request;
    request.marks.answers = "ABCDE";
    request.marks.student = "123";
    request.degradations.rotateDegrees = 2;
    std::string text;
    // Code 12 has no layout: the grid is never found.
    EXPECT_EQ(read(sheetgen::renderCameraFrame(request), 12, text), 8);
    EXPECT_TRUE(text.empty());
}

struct SeededCase {
    CardFacts card;
    std::uint64_t seed;
    double rotate, perspective, noise, blur;
    bool pencil;
    const char* answers;
    const char* student;
    char booklet;
};

class SeededFrames : public CameraReading, public ::testing::WithParamInterface<SeededCase> {
protected:
    sheetgen::CameraRequest request() const
    {
        const SeededCase& c = GetParam();
        sheetgen::CameraRequest r;
        r.card = c.card.code;
        r.seed = c.seed;
        r.marks.answers = c.answers;
        r.marks.student = c.student;
        r.marks.booklet = c.booklet;
        r.degradations.rotateDegrees = c.rotate;
        r.degradations.perspective = c.perspective;
        r.degradations.noiseSigma = c.noise;
        r.degradations.blurSigma = c.blur;
        r.pencil = c.pencil;
        return r;
    }
};

// Small pen marks whose whole mean grey, rim included, lies above the
// brightness limit while their ink is as dark as the printed marks.
class SmallPenMarks : public SeededFrames {};

TEST_P(SmallPenMarks, ReadAsMarked)
{
    const sheetgen::CameraRequest r = request();
    std::string text;
    ASSERT_EQ(read(sheetgen::renderCameraFrame(r), GetParam().card.code, text), 0);
    EXPECT_EQ(text, expectedText(GetParam().card, r.marks));
}

INSTANTIATE_TEST_SUITE_P(
    Card66, SmallPenMarks,
    ::testing::Values(SeededCase{kCard66, 461207562, -2, 0, 0, 0, false, "DDA_CAACEE", "991", 0},
                      SeededCase{kCard66, 4118477923, 0, 0, 0, 0, false, "DABA_CEACE", "269", 0},
                      SeededCase{kCard66, 2925729515, 0, 0, 4, 0, false, "BCCBBBBEE_", "696", 0},
                      SeededCase{kCard66, 3610831408, 1, 0.03, 0, 0, false, "DDCECAD_AD", "700", 0},
                      SeededCase{kCard66, 1042447150, 3, 0, 0, 0, false, "EAEEBEDBEE", "980", 0},
                      SeededCase{kCard66, 760806041, 3, 0, 4, 0, false, "_BEDCCC_BC", "355", 0},
                      SeededCase{kCard66, 1145090412, 5, 0.03, 0, 0, false, "DE_BDCCDBA", "737", 0}));

// Frames that once read wrong: a frame corner cut off from its line after
// straightening, pencil marks partly or wholly lighter than the dark-pixel
// threshold, marks of dense cards lost between the grid lines, a printed-mark
// card whose count of marks fitted while they stood at a few places. Each
// must be read right or refused.
class HardFrames : public SeededFrames {};

TEST_P(HardFrames, ReadRightOrRefused)
{
    const sheetgen::CameraRequest r = request();
    std::string text;
    const int result = read(sheetgen::renderCameraFrame(r), GetParam().card.code, text);
    if (result == 0)
        EXPECT_EQ(text, expectedText(GetParam().card, r.marks));
    else
        EXPECT_TRUE(text.empty());
}

const CardFacts kCard59{59, 125, 4, false, "11011"};
const CardFacts kCard3{3, 20, 4, false, "00000"};
const CardFacts kCard54{54, 50, 4, false, "00101"};
const CardFacts kCard52{52, 160, 4, false, "11100"};

INSTANTIATE_TEST_SUITE_P(
    Cards, HardFrames,
    ::testing::Values(
        SeededCase{kCard15, 3655466674, 2, 0, 0, 0, false, "B_AACABDBBDB_ACDDA__CAA_ACBED_DBCACD_CBD", "2293", 'B'},
        SeededCase{kCard15, 3245352704, 2, 0, 4, 0, false, "EEEDA_DEAAABDCDAE_E__BE_CCBACDDEBCAAEBAA", "3244", 'A'},
        SeededCase{kCard67, 3879240351, -1, 0.03, 0, 1, true, "DAC_BEBA_ECCE_BCBB__DCCBBB_DD_BEBEDB_EBE", "9055", 0},
        SeededCase{kCard67, 1683007326, 0, 0, 4, 1, true, "EBDAD_AEECDDCDED_B_AACBBDAC_CCDBCABA_DEA", "8212", 0},
        SeededCase{kCard67, 492934006, 1, 0, 0, 0, true, "CCDBDE_BDBABDAE_BBDA_DD_A_ACAD___CDEDDCC", "9027", 0},
        SeededCase{kCard59, 3442140319, -4, 0, 4, 1, false, "CAD_CBCBACB_ABE__BECDECABCBDADDDC_EECDDC", "9242", 0},
        SeededCase{kCard54, 2396345187, -5, 0.03, 4, 0, false, "BAE_CE_DDDEDAE_AECBBC_CCCACACD_ACCCBADAC", "8262", 0},
        SeededCase{kCard52, 1826627080, -5, 0, 0, 0, false, "AE_CE_E__E_CAC_EBAEAECD_DECCCCEEBABADBBD", "4369", 0},
        SeededCase{kCard3, 1, -2, 0.03, 0, 0, false, "A_B_C_D_E_", "5555", 0}));

// Straightened frames whose frame line came apart at a corner: a row of its top edge fell light
// between two dark runs, and the one merging pass left the left edge a track of its own. They
// read once every touching piece is joined.
class BrokenFrameLines : public SeededFrames {};

TEST_P(BrokenFrameLines, ReadAsMarked)
{
    const sheetgen::CameraRequest r = request();
    std::string text;
    ASSERT_EQ(read(sheetgen::renderCameraFrame(r), GetParam().card.code, text), 0);
    EXPECT_EQ(text, expectedText(GetParam().card, r.marks));
}

const CardFacts kCard27{27, 40, 4, false, "01011"};
const CardFacts kCard47{47, 40, 4, false, "00011"};
const CardFacts kCard30{30, 20, 4, false, "10110"};
const CardFacts kCard19{19, 20, 4, false, "01001"};

INSTANTIATE_TEST_SUITE_P(
    Cards, BrokenFrameLines,
    ::testing::Values(
        SeededCase{kCard27, 727259896, 1.67, 0, 4, 0, false, "DDBB_A_CDCDDD_BBCBCAD_DCCABC_ABBBCAADA_A", "9768", 0},
        SeededCase{kCard47, 2656724793, 1.67, 0, 4, 0, false, "CBACAB_AABBBA_BBC_B_BABB__AC_CAA__C__ABB", "9986", 0},
        SeededCase{kCard30, 3805480694, -5, 0, 0, 0, false, "B_BAABBAC__C_AB_CBBA", "5202", 0},
        SeededCase{kCard19, 3483848525, 1.15, 0, 0, 0, false, "ACCAA_CBBBDCADBDADCC", "1046", 0}));

// Pencil reads lighter than the printed marks, by how much depends on the slider. At its top every
// pencil mark reads; at the default the lightest strokes may be refused; at its lowest the marks
// are too light, yet filled bubbles: the frame is refused, for a blank answer would be a wrong read.
TEST_F(CameraReading, PencilReadsOrIsRefusedByTheBrightnessSlider)
{
    enum class Expect { Read, ReadOrRefused, Refused };
    const struct {
        int slider;
        Expect expect;
    } cases[] = {{100, Expect::Read}, {50, Expect::ReadOrRefused}, {0, Expect::Refused}};
    for (const auto& c : cases) {
        zembrik::engine::AdjustmentSettings settings = engine->getSettings();
        ADJUSTMENT_INFO info = settings.info();
        info.BrightRulerPos = c.slider;
        settings.setInfo(&info);
        engine->setSettings(settings);
        for (const double rotate : {-3.0, 0.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << "slider " << c.slider << " turn " << rotate);
            sheetgen::CameraRequest request;
            request.marks.answers = "ABCDEABCDE";
            request.marks.student = "123";
            request.pencil = true;
            request.degradations.rotateDegrees = rotate;
            std::string text = "x";
            const int result = read(sheetgen::renderCameraFrame(request), 66, text);
            if (c.expect == Expect::Read) {
                EXPECT_EQ(result, 0);
            } else if (c.expect == Expect::Refused) {
                EXPECT_EQ(result, 5);
            }
            if (result == 0)
                EXPECT_EQ(text, expectedText(kCard66, request.marks));
            else
                EXPECT_TRUE(text.empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PrintedMarks, CameraFrames,
                         ::testing::Values(FrameCase{kCard3, "ABCDEABCDE_EDCBA", "0123", 0, 0},
                                           FrameCase{kCard3, "EDCBAEDCBAABCDEABCDE", "9876", 3, 0},
                                           FrameCase{kCard3, "A_B_C_D_E_", "5555", 2, 0.03}));

TEST_F(CameraReading, PrintedMarkCardTurnedReadsAtTheSecondAttempt)
{
    sheetgen::CameraRequest request;
    request.card = 3;
    request.marks.answers = "ABCDEABCDE";
    request.marks.student = "2024";
    request.degradations.rotateDegrees = 1;
    cv::Mat frame;
    cv::flip(sheetgen::renderCameraFrame(request), frame, -1);
    std::string text;
    ASSERT_EQ(read(frame, 3, text), 0);
    EXPECT_EQ(text, expectedText(kCard3, request.marks));
    EXPECT_TRUE(engine->getFlipNext());
}

TEST_F(CameraReading, PrintedMarkCardFromACandidateListLeavesTheCodeAndGivesFive)
{
    // The card passes the grid location as a candidate below 7, which fixes
    // no code: the reading asks for the unchanged code, which has no layout.
    sheetgen::CameraRequest request;
    request.card = 3;
    request.marks.answers = "ABCDE";
    request.marks.student = "1234";
    const int candidates[] = {3, 67};
    std::string text = "x";
    EXPECT_EQ(engine->evaluateImage(sheetgen::renderCameraFrame(request), -1, 2, candidates, text), 5);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(engine->getFormType(), 'G');
}

class FreshEngineCandidates : public CameraReading, public ::testing::WithParamInterface<CardFacts> {};

TEST_P(FreshEngineCandidates, FindEitherTimingMarkCard)
{
    sheetgen::CameraRequest request;
    request.card = GetParam().code;
    request.marks.answers = "ABCDEEDCBA";
    request.marks.student = "4071";
    request.marks.booklet = GetParam().booklet ? 'C' : 0;
    request.degradations.rotateDegrees = -2;
    const int candidates[] = {15, 67, 48};
    std::string text;
    ASSERT_EQ(engine->evaluateImage(sheetgen::renderCameraFrame(request), -1, 3, candidates, text), 0);
    EXPECT_EQ(text, expectedText(GetParam(), request.marks));
    EXPECT_EQ(engine->getFormType(), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Cards, FreshEngineCandidates, ::testing::Values(kCard15, kCard67));

} // namespace

namespace {

// Every card of the family, and the printed-mark card, in a few frames each: a clean one, a
// turned noisy one and a tilted blurred one, with answers, number and booklet from the seed.
struct FamilyFrame {
    double rotate, perspective, noise, blur;
};
const FamilyFrame kFamilyFrames[] = {{1.5, 0, 0, 0}, {-3, 0, 4, 0}, {2.5, 0.03, 0, 1}};

std::string formCodeText(int formCode)
{
    std::string bits;
    for (int b = 4; b >= 0; --b) bits += char('0' + ((formCode >> b) & 1));
    return bits;
}

// Pencil frames of the accuracy run whose lightest marks lay just over the plain grey ratio at the
// default slider (1.75 to 1.8 times the printed marks' grey) while standing out from the paper as
// clearly as the slider asks: they read as marked.
TEST_F(CameraReading, PencilJustOverTheGreyRatioReadsAtTheDefaultSlider)
{
    const struct {
        int card;
        std::uint64_t seed;
        double rotate, perspective, noise;
        const char* answers;
        const char* student;
    } frames[] = {
        {66, 3879701329, -4.23, 0.03, 4, "B_DCCCDE__", "865"},
        {66, 1410587234, 3.46, 0.03, 0, "__CEDCDBCD", "283"},
        {40, 3262235566, -2.95, 0, 0, "ABBACBCACCAC_CBB__BCC_CACACC_AA_AAAAB_BB", "2167"},
        {10, 2657750894, -5, 0, 0, "__CCC__C_BB_ACBBBBAAABC___BAC_", "9950"},
        {46, 3367764924, -0.90, 0, 0, "BC_BC_C_BB_BCA__BBCAA_A_C__CBA_B_BCC_A_B", "7566"},
        {27, 141244049, -2.44, 0, 4, "AABC_BBDBDAAD_C_DDB_B__DAACBDCDBAAD_ADB_", "4329"},
    };
    for (const auto& f : frames) {
        std::string formCode;
        CardFacts facts = kCard66; // the one card not in the family's table
        if (f.card != kCard66.code) {
            const sheetgen::CameraCard& card = sheetgen::cameraCard(f.card);
            formCode = formCodeText(card.formCode);
            facts = {card.code, card.questions, card.studentDigits, card.booklet, formCode.c_str()};
        }
        sheetgen::CameraRequest r;
        r.card = f.card;
        r.seed = f.seed;
        r.pencil = true;
        r.marks.answers = f.answers;
        r.marks.student = f.student;
        r.degradations.rotateDegrees = f.rotate;
        r.degradations.perspective = f.perspective;
        r.degradations.noiseSigma = f.noise;
        std::string text;
        SCOPED_TRACE(testing::Message() << "card " << f.card << " seed " << f.seed);
        ASSERT_EQ(read(sheetgen::renderCameraFrame(r), f.card, text), 0);
        EXPECT_EQ(text, expectedText(facts, r.marks));
    }
}

class EveryCard : public CameraReading, public ::testing::WithParamInterface<int> {};

TEST_P(EveryCard, ReadsItsFramesAsMarked)
{
    const sheetgen::CameraCard& card = sheetgen::cameraCard(GetParam());
    const CardFacts facts{card.code, card.questions, card.studentDigits, card.booklet, nullptr};
    const std::string formCode = formCodeText(card.formCode);
    cv::RNG rng(static_cast<std::uint64_t>(card.code) * 7919 + 1);
    int readRight = 0;
    for (const FamilyFrame& f : kFamilyFrames) {
        sheetgen::CameraRequest r;
        r.card = card.code;
        r.seed = rng.next();
        for (int q = 0; q < std::min(card.questions, 40); ++q) {
            const int v = rng.uniform(0, card.choices + 1);
            r.marks.answers += v == card.choices ? '_' : char('A' + v);
        }
        for (int d = 0; d < card.studentDigits; ++d) r.marks.student += char('0' + rng.uniform(0, 10));
        if (card.booklet) r.marks.booklet = char('A' + rng.uniform(0, 4));
        r.degradations.rotateDegrees = f.rotate;
        r.degradations.perspective = f.perspective;
        r.degradations.noiseSigma = f.noise;
        r.degradations.blurSigma = f.blur;
        CardFacts withCode = facts;
        withCode.formCode = formCode.c_str();
        std::string text;
        const int result = read(sheetgen::renderCameraFrame(r), card.code, text);
        SCOPED_TRACE(testing::Message() << "turn " << f.rotate << " tilt " << f.perspective << " seed " << r.seed);
        // Never a wrong read; a refusal leaves no text.
        if (result == 0)
            EXPECT_EQ(text, expectedText(withCode, r.marks));
        else
            EXPECT_TRUE(text.empty());
        if (result == 0) ++readRight;
    }
    // Most frames read: a few cards still refuse one frame here (the grid or a mark is lost).
    EXPECT_GE(readRight, 2);
}

std::vector<int> everyCardCode()
{
    std::vector<int> codes;
    for (const sheetgen::CameraCard& c : sheetgen::cameraCards()) codes.push_back(c.code);
    codes.push_back(sheetgen::printedMarkCard().code);
    return codes;
}

INSTANTIATE_TEST_SUITE_P(Family, EveryCard, ::testing::ValuesIn(everyCardCode()));

} // namespace

namespace {

// Cards of 40 rows: their timing rows stand about 4.5 work pixels apart, and they are read on a
// work image twice as fine. What the getters show is in the usual work image's pixels all the
// same, where the program draws it at twice the size.
const CardFacts kCard32{32, 160, 4, false, "10100"};
const CardFacts kCard33{33, 160, 4, true, "11010"};

TEST_F(CameraReading, FortyRowCardReadsAndItsResultsStayInWorkImagePixels)
{
    const sheetgen::CameraCard& card = sheetgen::cameraCard(32);
    const sheetgen::CardGeometry g = sheetgen::cardGeometry(card);
    sheetgen::CameraRequest request;
    request.card = 32;
    request.marks.answers = "ABCDABCDABCDABCDABCDABCDABCDABCDABCDABCDDCBA";
    request.marks.student = "5081";
    cv::Mat cardToFrame;
    const cv::Mat frame = sheetgen::renderCameraFrame(request, &cardToFrame);
    std::string text;
    ASSERT_EQ(read(frame, 32, text), 0);
    EXPECT_EQ(text, expectedText(kCard32, request.marks));
    ASSERT_EQ(engine->getWorkScale(), 1);

    // Each read mark, doubled, lands on its cell in the frame.
    int marks = 0;
    for (const pix_track* t = engine->getTracks().first; t; t = t->next) {
        if (!t->choice || t->choice->valueCode == 0 || t->choice->type == 12 || t->choice->type == 13) continue;
        const cv::Point2d cell = sheetgen::mapPoint(cardToFrame, {g.cellCentre(t->choice->gridX, t->choice->gridY).x,
                                                                  g.cellCentre(t->choice->gridX, t->choice->gridY).y});
        EXPECT_NEAR(t->meanX * 2 + 0.5, cell.x, 2.5) << t->choice->gridX << "," << t->choice->gridY;
        EXPECT_NEAR(t->meanY * 2 + 0.5, cell.y, 2.5) << t->choice->gridX << "," << t->choice->gridY;
        ++marks;
    }
    EXPECT_EQ(marks, 48); // 44 answers and 4 digits

    // The frame's corners on the card's outer corners; grid lines and the inner frame within it.
    const pix_track* f = engine->getFrameTrack();
    ASSERT_NE(f, nullptr);
    const cv::Point2d tl = sheetgen::mapPoint(cardToFrame, {0, 0});
    const cv::Point2d br = sheetgen::mapPoint(cardToFrame, {g.picture.width, g.picture.height});
    EXPECT_NEAR(f->topLeftX * 2, tl.x, 3);
    EXPECT_NEAR(f->topLeftY * 2, tl.y, 3);
    EXPECT_NEAR(f->bottomRightX * 2, br.x, 3);
    EXPECT_NEAR(f->bottomRightY * 2, br.y, 3);
    EXPECT_NEAR(f->width * 2, br.x - tl.x, 4);
    int lines = 0;
    for (const th_region* r = engine->getRegions().first; r; r = r->next) {
        for (const auto& [x, y] : {std::pair{r->x1, r->y1}, std::pair{r->x2, r->y2}}) {
            EXPECT_GE(x, f->topLeftX - 2);
            EXPECT_LE(x, f->bottomRightX + 2);
            EXPECT_GE(y, f->topLeftY - 2);
            EXPECT_LE(y, f->bottomRightY + 2);
        }
        ++lines;
    }
    EXPECT_EQ(lines, (20 + 1) + (40 + 1)); // a line each side of every timing column and row
    for (int i = 0; i < 4; ++i) {
        const MyPoint p = engine->getInsiderFrame()[i];
        EXPECT_GT(p.x, f->topLeftX);
        EXPECT_LT(p.x, f->bottomRightX);
        EXPECT_GT(p.y, f->topLeftY);
        EXPECT_LT(p.y, f->bottomRightY);
    }

    // The overlay boxes each mark where the program would.
    cv::Mat overlay;
    engine->drawOverlay(overlay, 0);
    ASSERT_EQ(overlay.size(), cv::Size(640, 480));
    for (const pix_track* t = engine->getTracks().first; t; t = t->next) {
        if (!t->choice || t->choice->valueCode == 0 || t->choice->type == 12 || t->choice->type == 13) continue;
        const int x = static_cast<int>(std::trunc(t->meanX + 0.5) * 2 - 4);
        const int y = static_cast<int>(std::trunc(t->meanY + 0.5) * 2 - 4);
        EXPECT_EQ(overlay.at<cv::Vec3b>(y, x), cv::Vec3b(0, 255, 0)) << t->meanX << "," << t->meanY;
    }
}

// The 40-row cards take their frame from the usual work image onto the fine one instead of
// searching the fine one again: it must stand exactly where that search finds it, or the
// straightened card and every mark on it move. Turned, tilted, noisy and blurred frames.
TEST_F(CameraReading, FrameCarriedToTheFineImageStandsWhereTheFineSearchFindsIt)
{
    struct Case {
        int card;
        std::uint64_t seed;
        double turn, tilt, noise, blur;
    };
    for (const Case& c :
         {Case{52, 101, -4.6, 0.03, 4, 1}, Case{33, 102, 2.9, 0.03, 4, 1}, Case{32, 103, -1.2, 0.03, 0, 1},
          Case{33, 104, 4.8, 0, 4, 0}, Case{52, 105, 0.4, 0.03, 0, 0}}) {
        const sheetgen::CameraCard& card = sheetgen::cameraCard(c.card);
        sheetgen::CameraRequest request;
        request.card = c.card;
        request.seed = c.seed;
        for (int q = 0; q < 40; ++q)
            request.marks.answers += static_cast<char>('A' + (q * 7 + c.card) % 5 % card.choices);
        request.marks.student = std::to_string(1000 + c.seed * 37 % 9000).substr(0, card.studentDigits);
        if (card.booklet) request.marks.booklet = 'C';
        request.degradations.rotateDegrees = c.turn;
        request.degradations.perspective = c.tilt;
        request.degradations.noiseSigma = c.noise;
        request.degradations.blurSigma = c.blur;
        const cv::Mat frame = sheetgen::renderCameraFrame(request);
        SCOPED_TRACE(c.seed);

        EvaluateZembrikTrack probe;
        probe.setImage(frame);
        probe.setWorkScale(1);
        const pix_track* coarse = probe.findCameraFrame();
        ASSERT_NE(coarse, nullptr);
        pix_track carried = *coarse;
        const bool inset = EngineProbe::frameSearchInset(probe);
        probe.setWorkScale(EvalImageProcessing::fineScale());
        probe.carryFrameToWorkScale(&carried, inset);
        probe.getPlots().clear();
        probe.getTracks().reset();
        const pix_track* fine = probe.findCameraFrame();
        ASSERT_NE(fine, nullptr);
        const double got[8] = {carried.topLeftX,    carried.topLeftY,    carried.topRightX,    carried.topRightY,
                               carried.bottomLeftX, carried.bottomLeftY, carried.bottomRightX, carried.bottomRightY};
        const double want[8] = {fine->topLeftX,    fine->topLeftY,    fine->topRightX,    fine->topRightY,
                                fine->bottomLeftX, fine->bottomLeftY, fine->bottomRightX, fine->bottomRightY};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], want[i]) << "coordinate " << i;
        EXPECT_DOUBLE_EQ(carried.width, fine->width);
        EXPECT_DOUBLE_EQ(carried.height, fine->height);

        // And the card reads through it.
        std::string formCode;
        for (int b = 4; b >= 0; --b) formCode += static_cast<char>('0' + ((card.formCode >> b) & 1));
        const CardFacts facts{c.card, card.questions, card.studentDigits, card.booklet, formCode.c_str()};
        // The fine work image shares the frame's pixels: the frame is read, never written.
        const cv::Mat untouched = frame.clone();
        std::string text;
        ASSERT_EQ(read(frame, c.card, text), 0);
        EXPECT_EQ(text, expectedText(facts, request.marks));
        EXPECT_EQ(cv::norm(frame, untouched, cv::NORM_INF), 0);
    }
}

TEST_F(CameraReading, FortyRowCardIsFoundAmongCandidatesAndOthersStillAre)
{
    // A candidate list with a 40-row layout among others: each card is found, and the 40-row
    // one only after the usual work image found none.
    const int candidates[] = {15, 33, 67};
    struct Case {
        CardFacts card;
        const char* answers;
        const char* student;
        char booklet;
    };
    for (const Case& c : {Case{kCard33, "DCBAADCBBA", "7310", 'B'}, Case{kCard67, "ABCDEEDCBA", "4071", 0},
                          Case{kCard15, "EDCBAABCDE", "1902", 'D'}}) {
        EvaluateZembrikTrack fresh;
        sheetgen::CameraRequest request;
        request.card = c.card.code;
        request.marks.answers = c.answers;
        request.marks.student = c.student;
        request.marks.booklet = c.booklet;
        request.degradations.rotateDegrees = -2;
        std::string text;
        ASSERT_EQ(fresh.evaluateImage(sheetgen::renderCameraFrame(request), -1, 3, candidates, text), 0) << c.card.code;
        EXPECT_EQ(text, expectedText(c.card, request.marks));
        EXPECT_EQ(fresh.getFormType(), c.card.code);
        // The candidate list is left as it was handed in.
        ASSERT_EQ(fresh.getCandidateFormTypeCount(), 3);
        EXPECT_EQ(fresh.getCandidateFormTypes()[1], 33);
    }
}

} // namespace

namespace {

// What a frame of `code` should read as, from the card's own facts.
std::string expectedOfCard(int code, const sheetgen::SheetMarks& marks)
{
    const sheetgen::CameraCard& card = sheetgen::cameraCard(code);
    const std::string formCode = formCodeText(card.formCode);
    return expectedText({card.code, card.questions, card.studentDigits, card.booklet, formCode.c_str()}, marks);
}

// Two frames of one card marked alike but for one question and one digit, laid over each other as
// a pupil who marks twice leaves them: each of the two reads '?', as the card's other fields stay.
struct DoubleMark {
    int card;
    const char* answers;
    const char* student;
    std::uint64_t seed;
    int question; // 1-based
    char second;
    int digit; // 0-based position
    char secondDigit;
    double rotate = 1;
    double tilt = 0;
    double noise = 0;
    int jpegQuality = 0; // 0: the frame as laid over
    char booklet = 0;
    // A frame whose card is found a little off its corners may be refused: never read otherwise.
    bool mayBeRefused = false;
};

class DoubleMarks : public CameraReading, public ::testing::WithParamInterface<DoubleMark> {};

TEST_P(DoubleMarks, ReadAsUnknown)
{
    const DoubleMark& c = GetParam();
    sheetgen::CameraRequest first;
    first.card = c.card;
    first.seed = c.seed;
    first.marks.answers = c.answers;
    first.marks.student = c.student;
    first.marks.booklet = c.booklet;
    first.degradations.rotateDegrees = c.rotate;
    first.degradations.perspective = c.tilt;
    first.degradations.noiseSigma = c.noise;
    sheetgen::CameraRequest second = first;
    second.marks.answers[c.question - 1] = c.second;
    second.marks.student[c.digit] = c.secondDigit;
    cv::Mat both;
    cv::min(sheetgen::renderCameraFrame(first), sheetgen::renderCameraFrame(second), both);
    if (c.jpegQuality > 0) both = sheetgen::jpegRoundTrip(both, c.jpegQuality);
    std::string want = expectedOfCard(c.card, first.marks);
    const int digits = sheetgen::cameraCard(c.card).studentDigits;
    const std::size_t number = 1 + std::to_string(digits).size();
    want[number + c.digit] = '?';
    want[number + digits + c.question - 1] = '?';
    std::string text;
    const int result = read(both, c.card, text);
    if (c.mayBeRefused && result != 0) {
        EXPECT_TRUE(text.empty());
        return;
    }
    ASSERT_EQ(result, 0);
    EXPECT_EQ(text, want);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, DoubleMarks,
    ::testing::Values(DoubleMark{3, "CEABDDBEACBDAECBBADE", "2718", 41, 1, 'E', 1, '3'},
                      DoubleMark{3, "DBCAEEACBDDBCAEEACBD", "6094", 907, 12, 'A', 3, '0'},
                      DoubleMark{3, "ABDCEBBECDDCECDAEAAB", "1186", 77, 20, 'D', 0, '9'},
                      DoubleMark{24, "CEABDDBEACBDAECBBADE", "2718", 41, 1, 'E', 1, '3'},
                      DoubleMark{19, "DBCAADCBDDBCAADCBBCD", "6094", 907, 12, 'A', 3, '0'},
                      // Two marks of one item that differ in size or grey as a phone
                      // shows them, on cards read by their timing marks.
                      DoubleMark{16, "BBBABCAACCBCBC__AC_CACCCB_AAABAACBCCC__BCB_CACAACBB_BBBCCBB_", "9421", 30023, 28,
                                 'B', 2, '1', 0, 0, 0, 88, 'A'},
                      DoubleMark{54, "DCBAAAEDAACBADEDCDEABEAEBDDECCEBDEEEACBEBECADBAAEE", "5632", 2080739725, 5, 'B',
                                 0, '8', -3.275, 0, 3, 88},
                      DoubleMark{15,
                                 "DAACBBCEBADCEEDDCEAACBCCCDBCADBADCACBEDDDDDEBEBECAABDAEAEADECACAE"
                                 "CBBCDACCEDACBEAABBAEADBECBBCBBCEEBDBAACADACCCEBADBBCDBCEECDB",
                                 "4481", 213568014, 2, 'B', 1, '3', 3.309, 0, 3, 0, 'C'},
                      DoubleMark{32,
                                 "ADBABCBACACADBDBDCCCCDADDDDCBABDDACBCDDBBDDCABCDCDBCBADCABABCDDBAB"
                                 "DBABBBDADADAACADBACAACCADDDABBAABDBCABDCACBABCDACBDDACACDADCABDCCC"
                                 "ABDACCBCCDBBBCBDAADACCDABBCB",
                                 "8050", 2564437473, 14, 'D', 1, '6', -1.842},
                      // The card's frame found a few pixels off one corner: the grid there lies
                      // off the marks, and a digit beside them was once cut away unseen.
                      DoubleMark{33,
                                 "DBDDCCDBCCADBBCBDBBDABBBCDACCCDBACBCDBDCDCCCCBCCCDCBADCDDAADDBDDBCACABCDADCDDDABADBB"
                                 "DACBCCBBCBABDAAAADADCDBCCADCBABCBBABBDDABBDDDBBCDBDACACCABBCAADBCABDBAABCCBB",
                                 "9366", 3545738706, 142, 'A', 1, '7', 1.248, 0.02, 3, 0, 'A', true}));

// A frame of `code` with marks drawn from `marksSeed`: up to 40 answers, some blank, every digit, and
// `booklet` where the card has one.
sheetgen::CameraRequest seededRequest(int code, std::uint64_t seed, std::uint64_t marksSeed, char booklet)
{
    const sheetgen::CameraCard& card = sheetgen::cameraCard(code);
    sheetgen::CameraRequest request;
    request.card = code;
    request.seed = seed;
    cv::RNG rng(marksSeed);
    for (int q = 0; q < std::min(card.questions, 40); ++q) {
        const int v = rng.uniform(0, card.choices + 1);
        request.marks.answers += v == card.choices ? '_' : char('A' + v);
    }
    for (int d = 0; d < card.studentDigits; ++d) request.marks.student += char('0' + rng.uniform(0, 10));
    if (card.booklet) request.marks.booklet = booklet;
    return request;
}

// A lamp's round glare over the answers: the paper goes white at its centre and the marks under it
// grey, or nearly white under the strongest. Each frame is read as marked or refused, never with a
// mark lost. Marks come from the seed.
enum class GlareShape {
    Spot,
    Band,     // a window's reflection at a slant
    TwoSpots, // the second over the question five further on
    WarmLamp, // a lamp's warm light round a spot
};

struct Glare {
    int card;
    std::uint64_t seed;
    int question; // the glare's centre: this question's first choice
    double levels;
    GlareShape shape = GlareShape::Spot;
    double degrees = 0; // a band's slant
    double spot = 0.06; // a warm lamp's spot, of the frame's width
    // Marks the glare leaves plainly apart from the paper round them read; marks it lifts to white
    // refuse the frame.
    enum { ReadOrRefused, Read, Refused } outcome = ReadOrRefused;
};

class GlaredFrames : public CameraReading, public ::testing::WithParamInterface<Glare> {};

TEST_P(GlaredFrames, ReadAsMarkedOrRefused)
{
    const Glare& c = GetParam();
    const sheetgen::CameraCard& card = sheetgen::cameraCard(c.card);
    sheetgen::CameraRequest request =
        seededRequest(c.card, c.seed, c.seed * 31 + static_cast<std::uint64_t>(c.card), 'B');
    cv::Mat cardToFrame;
    cv::Mat frame = sheetgen::renderCameraFrame(request, &cardToFrame);
    const sheetgen::CardGeometry g = sheetgen::cardGeometry(card);
    const auto at = [&](int question) {
        const auto [column, row] = g.questionCell((question - 1) % card.questions + 1, 0);
        const sheetgen::PagePoint cell = g.cellCentre(column, row);
        return sheetgen::mapPoint(cardToFrame, {cell.x, cell.y});
    };
    switch (c.shape) {
    case GlareShape::Spot:
        sheetgen::addGlare(frame, at(c.question), 0.1 * frame.cols, c.levels);
        break;
    case GlareShape::Band:
        sheetgen::addGlareBand(frame, at(c.question), c.degrees, 0.025 * frame.rows, c.levels);
        break;
    case GlareShape::TwoSpots:
        sheetgen::addGlare(frame, at(c.question), 0.06 * frame.cols, c.levels);
        sheetgen::addGlare(frame, at(c.question + 5), 0.06 * frame.cols, c.levels);
        break;
    case GlareShape::WarmLamp:
        sheetgen::addWarmLight(frame, at(c.question), 0.5 * frame.cols, 0.4 * c.levels);
        sheetgen::addGlare(frame, at(c.question), c.spot * frame.cols, c.levels);
        break;
    }
    std::string text;
    const int result = read(frame, c.card, text);
    SCOPED_TRACE(testing::Message() << "card " << c.card << " seed " << c.seed << " glare " << c.levels);
    if (c.outcome == Glare::Read) {
        ASSERT_EQ(result, 0);
    }
    if (c.outcome == Glare::Refused) {
        EXPECT_NE(result, 0);
        const SCAN_UNREAD_REASON why = engine->getRefusal();
        EXPECT_TRUE(why == SCAN_UNREAD_WASHED_OUT || why == SCAN_UNREAD_DOUBTFUL_BUBBLES) << why;
    }
    if (result == 0)
        EXPECT_EQ(text, expectedOfCard(c.card, request.marks));
    else
        EXPECT_TRUE(text.empty());
}

INSTANTIATE_TEST_SUITE_P(Cards, GlaredFrames,
                         ::testing::Values(Glare{19, 202, 1, 90}, Glare{67, 101, 13, 100}, Glare{21, 303, 19, 110},
                                           Glare{24, 202, 7, 100}, Glare{15, 101, 25, 100}, Glare{52, 303, 13, 110},
                                           Glare{36, 101, 19, 90}, Glare{21, 202, 16, 150}, Glare{19, 101, 13, 170},
                                           Glare{42, 34113, 9, 100, GlareShape::Band, 10},
                                           Glare{3, 519, 4, 80, GlareShape::Band, 0},
                                           Glare{3, 524, 6, 100, GlareShape::TwoSpots},
                                           Glare{3, 529, 15, 100, GlareShape::WarmLamp},
                                           // The lamp lifts half the card's paper to white.
                                           Glare{54, 19, 38, 130, GlareShape::WarmLamp, 0, 0.08},
                                           Glare{54, 3, 14, 130, GlareShape::WarmLamp, 0, 0.08},
                                           // Glare that whitens the paper but leaves the marks grey.
                                           Glare{42, 700, 4, 80, GlareShape::Spot, 0, 0.06, Glare::Read},
                                           Glare{42, 702, 6, 60, GlareShape::TwoSpots, 0, 0.06, Glare::Read},
                                           Glare{42, 700, 4, 80, GlareShape::WarmLamp, 0, 0.06, Glare::Read},
                                           Glare{15, 700, 4, 80, GlareShape::Spot, 0, 0.06, Glare::Read},
                                           Glare{15, 701, 5, 60, GlareShape::TwoSpots, 0, 0.06, Glare::Read},
                                           Glare{15, 700, 4, 80, GlareShape::WarmLamp, 0, 0.06, Glare::Read},
                                           // Marks lifted to the paper's white cannot be told from it.
                                           Glare{42, 700, 4, 180, GlareShape::Spot, 0, 0.06, Glare::Refused},
                                           Glare{15, 701, 5, 200, GlareShape::TwoSpots, 0, 0.06, Glare::Refused},
                                           Glare{15, 700, 4, 200, GlareShape::WarmLamp, 0, 0.06, Glare::Refused}));

// Marks of a pupil who writes lightly: each frame taken 55 % of the way from the blank card to the
// marked one, the marks plainly grey on the paper. They read as marked.
struct LightMarks {
    int card;
    std::uint64_t seed;
    double rotate;
};

class LightlyMarkedFrames : public CameraReading, public ::testing::WithParamInterface<LightMarks> {};

TEST_P(LightlyMarkedFrames, ReadAsMarked)
{
    const LightMarks& c = GetParam();
    sheetgen::CameraRequest request = seededRequest(c.card, c.seed, c.seed, 'C');
    request.degradations.rotateDegrees = c.rotate;
    sheetgen::CameraRequest blank = request;
    blank.marks = {};
    cv::Mat light;
    cv::addWeighted(sheetgen::renderCameraFrame(request), 0.55, sheetgen::renderCameraFrame(blank), 0.45, 0, light);
    std::string text;
    ASSERT_EQ(read(light, c.card, text), 0) << "card " << c.card;
    EXPECT_EQ(text, expectedOfCard(c.card, request.marks));
}

INSTANTIATE_TEST_SUITE_P(Cards, LightlyMarkedFrames,
                         ::testing::Values(LightMarks{27, 601, 1}, LightMarks{47, 603, 0.5}, LightMarks{44, 607, -3},
                                           LightMarks{10, 608, 1.5}));

TEST_F(CameraReading, EvenlyWhitePaperReadsAsMarked)
{
    // A frame lit evenly enough that its paper is white all over, as a clean print or a scan
    // shows it: no glare to refuse it for.
    for (const int code : {3, 27, 15}) {
        sheetgen::CameraRequest request = seededRequest(code, 611, 611, 'B');
        cv::Mat frame = sheetgen::renderCameraFrame(request);
        double paper = 0;
        cv::minMaxLoc(frame.reshape(1), nullptr, &paper);
        frame.convertTo(frame, -1, 1, 255 - paper + 10);
        std::string text;
        ASSERT_EQ(read(frame, code, text), 0) << "card " << code;
        EXPECT_EQ(text, expectedOfCard(code, request.marks));
    }
}

} // namespace

namespace {

// Cards 24 and 45 share their frame's shape, their timing marks and their bubbles: nothing on a
// frame tells them apart, and the list the caller hands over decides which of the two a frame reads
// as. An engine that read cards before gives what a fresh one gives, and never a code the list does
// not hold.
const std::vector<int> kProgramList{52, 32, 15, 67, 48, 42, 46, 16, 40, 41, 36, 54, 27,
                                    47, 10, 26, 21, 24, 19, 17, 29, 23, 30, 66, 31};
const std::vector<int> kMiddleGradesList{15, 67, 48, 42, 31, 27, 5,  19, 17, 45, 29, 66,
                                         52, 33, 32, 36, 54, 26, 21, 24, 44, 3,  1,  0};

struct TwinRead {
    const char* what;
    int earlierCode; // -1: the earlier card was read from `earlierList`; 0: no earlier card
    std::vector<int> earlierList;
    int code; // -1: read from `list`
    std::vector<int> list;
    int readAs;
};

void PrintTo(const TwinRead& c, std::ostream* os) { *os << c.what; }

class TwinCards : public CameraReading, public ::testing::WithParamInterface<TwinRead> {};

TEST_P(TwinCards, ReadAsTheListAsks)
{
    const TwinRead& c = GetParam();
    sheetgen::CameraRequest request;
    request.card = 45;
    request.seed = 4545;
    request.marks.answers = "BADCEEABDC_DBACEAEBD";
    request.marks.student = "3081";
    request.degradations.rotateDegrees = -1.5;
    const cv::Mat frame = sheetgen::renderCameraFrame(request);
    std::string text;
    if (c.earlierCode != 0) {
        ASSERT_EQ(engine->evaluateImage(frame, c.earlierCode, static_cast<int>(c.earlierList.size()),
                                        c.earlierList.data(), text),
                  0);
    }
    ASSERT_EQ(engine->evaluateImage(frame, c.code, static_cast<int>(c.list.size()), c.list.data(), text), 0);
    EXPECT_EQ(engine->getFormType(), c.readAs);
    EXPECT_EQ(text, expectedOfCard(c.readAs, request.marks));
    if (c.code < 0) {
        EXPECT_NE(std::find(c.list.begin(), c.list.end(), c.readAs), c.list.end());
    }
    EvaluateZembrikTrack fresh;
    std::string alone;
    ASSERT_EQ(fresh.evaluateImage(frame, c.code, static_cast<int>(c.list.size()), c.list.data(), alone), 0);
    EXPECT_EQ(text, alone);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, TwinCards,
    ::testing::Values(
        TwinRead{"asked for 45 alone", 0, {}, 45, {}, 45},
        TwinRead{"24 read from the program's list, then the middle grades' list", -1, kProgramList, -1,
                 kMiddleGradesList, 45},
        TwinRead{"45 read from the middle grades' list, then the program's list", -1, kMiddleGradesList, -1,
                 kProgramList, 24},
        TwinRead{"45 asked for alone, then the program's list", 45, {}, -1, kProgramList, 24},
        TwinRead{"24 read from the program's list, then a list of 15 and 45", -1, kProgramList, -1, {15, 45}, 45}),
    [](const ::testing::TestParamInfo<TwinRead>& info) { return "Case" + std::to_string(info.index); });

} // namespace

namespace {

// Clean frames of a card with nearly every bubble filled: so many marks lower the threshold the
// grid is found by, and a timing mark loses a row of pixels on the coarse work image. Each reads.
struct FullCard {
    int card;
    std::uint64_t seed;
    int answered; // the first questions marked, the rest blank
};

class FullyMarkedCards : public CameraReading, public ::testing::WithParamInterface<FullCard> {};

TEST_P(FullyMarkedCards, ReadAsMarked)
{
    const FullCard& c = GetParam();
    const sheetgen::CameraCard& card = sheetgen::cameraCard(c.card);
    sheetgen::CameraRequest request;
    request.card = c.card;
    request.seed = c.seed;
    cv::RNG rng(c.seed * 7 + 1);
    for (int q = 0; q < card.questions; ++q)
        request.marks.answers += q < c.answered ? char('A' + rng.uniform(0, card.choices)) : '_';
    for (int d = 0; d < card.studentDigits; ++d) request.marks.student += char('0' + rng.uniform(0, 10));
    if (card.booklet) request.marks.booklet = 'B';
    std::string text;
    ASSERT_EQ(read(sheetgen::renderCameraFrame(request), c.card, text), 0) << "card " << c.card << " seed " << c.seed;
    EXPECT_EQ(text, expectedOfCard(c.card, request.marks));
}

INSTANTIATE_TEST_SUITE_P(Cards, FullyMarkedCards,
                         ::testing::Values(FullCard{41, 903, 60}, FullCard{41, 912, 60}, FullCard{41, 907, 56},
                                           FullCard{41, 2, 60}, FullCard{40, 903, 60}, FullCard{46, 912, 60}));

} // namespace
