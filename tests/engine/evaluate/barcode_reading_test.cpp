#include "engine/support/captured_log.h"
#include "evaluate/barcode_info.h"
#include "sheetgen/scan_request.h"
#include "sheetgen/sheet_geometry.h"
#include "support/quiet_stderr.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <string>

using namespace zembrik::engine;
namespace sg = zembrik::sheetgen;
using zembrik::test::QuietStderr;
using zembrik::test::TempWorkDir;

namespace {

struct IdCase {
    std::string text;
    int school, instance, mask, templ, student, session;
};

TEST(BarcodeFields, IdsFollowTheTextLengthAndFormIdRange)
{
    const IdCase cases[] = {
        {"1234560000425112341", 123456, 42, -1, 51, 1234, 1}, {"1234560000425112341xy", 123456, 42, -1, 51, 1234, 1},
        {"1234560000425112341xyz", -1, -1, -1, -1, -1, -1},   {"123456000042511234", -1, -1, -1, -1, -1, -1},
        {"1234560000423112342", 123456, 42, 31, -1, 1234, 2}, {"12345600004250123413", 123456, 42, -1, 50, 1234, 1},
        {"1234560000425x12341", 123456, 42, 5, -1, 1234, 1},  {"123456000042x512341", 123456, 42, -1, -1, 1234, 1},
        {"abcdef   42 4991234 ", -1, 42, 49, -1, 9123, 4},
    };
    for (const auto& c : cases) {
        barcode_info b;
        b.text = c.text;
        SCOPED_TRACE(c.text);
        EXPECT_EQ(b.schoolId(), c.school);
        EXPECT_EQ(b.instanceId(), c.instance);
        EXPECT_EQ(b.maskId(), c.mask);
        EXPECT_EQ(b.templateId(), c.templ);
        EXPECT_EQ(b.studentNumber(), c.student);
        EXPECT_EQ(b.session(), c.session);
    }
}

TEST(BarcodeFields, FieldConversionStopsAtTheFirstNonDigitAndRejectsOverflow)
{
    EXPECT_EQ(codeField(" +42x", 0, 5), 42);
    EXPECT_EQ(codeField("-7", 0, 2), -7);
    EXPECT_EQ(codeField("x1", 0, 2), -1);
    EXPECT_EQ(codeField("99999999999", 0, 11), -1);
    EXPECT_EQ(codeField("12", 1, 5), -1);
}

class BarcodeFile : public ::testing::Test {
protected:
    TempWorkDir dir;

    std::string writeSheet(const std::string& name, const std::string& qr, bool upsideDown, double rotate = 0,
                           double dpi = 150, int quality = 0, double blur = 0)
    {
        sg::ScanRequest r;
        r.marks.answers = "ABCDE";
        r.marks.student = "407";
        r.dpi = dpi;
        r.qrText = qr;
        r.upsideDown = upsideDown;
        r.degradations.rotateDegrees = rotate;
        r.degradations.jpegQuality = quality;
        r.degradations.blurSigma = blur;
        std::string path = (dir.path() / name).string();
        sg::writeScan(path, r);
        return path;
    }
};

TEST_F(BarcodeFile, GeneratedSheetsGiveTheirCodeTextAndOrientation)
{
    const std::string code = zembrik::sheetgen::sheet::codeString(123456, 42, 50, 407, 1);
    struct Case {
        const char* name;
        bool upsideDown;
        double rotate, dpi;
        int quality;
    } cases[] = {
        {"upright150.png", false, 0, 150, 0},       {"upright300.jpg", false, 0, 300, 50},
        {"turned150.png", true, 0, 150, 0},         {"skewed150.jpg", false, 2, 150, 60},
        {"turnedskew300.jpg", true, -1.5, 300, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeSheet(c.name, code, c.upsideDown, c.rotate, c.dpi, c.quality);
        const cv::Mat picture = cv::imread(path, cv::IMREAD_UNCHANGED);
        barcode_info b;
        EXPECT_EQ(b.readFromFile(path), code);
        EXPECT_EQ(b.text, code);
        EXPECT_EQ(b.sourcePath, path);
        EXPECT_EQ(b.upsideDown, c.upsideDown);
        EXPECT_EQ(b.imageWidth, picture.cols);
        EXPECT_EQ(b.imageHeight, picture.rows);
        ASSERT_EQ(b.positions.size(), 1u);
        // The code sits on the page's upper half; turned, on its lower half.
        EXPECT_EQ(b.positions[0].y > picture.rows / 2.0f, c.upsideDown);
        EXPECT_EQ(b.studentNumber(), 407);
        EXPECT_EQ(b.templateId(), 50);
    }
}

TEST_F(BarcodeFile, NoCodeOrNoFileLeavesAnEmptyResultAndAddsAPosition)
{
    const std::string blank = writeSheet("blank.png", "", false);
    barcode_info b;
    b.text = "left over";
    b.upsideDown = true;
    EXPECT_EQ(b.readFromFile(blank), "");
    EXPECT_FALSE(b.upsideDown);

    QuietStderr quiet;
    const std::string missing = (dir.path() / "missing.png").string();
    EXPECT_EQ(b.readFromFile(missing), "");
    EXPECT_NE(quiet.text().find("Failed to read image: " + missing + " ("), std::string::npos);
    ASSERT_EQ(b.positions.size(), 2u);
    EXPECT_EQ(b.positions[1], cv::Point2f(0, 0));
    EXPECT_EQ(b.sourcePath, missing);

    // With a sink set the message goes there, and nothing past it.
    QuietStderr quietAgain;
    {
        zembrik::test::CapturedLog log;
        EXPECT_EQ(b.readFromFile(missing), "");
        EXPECT_TRUE(log.has({"Failed to read image: ", missing}));
    }
    EXPECT_EQ(quietAgain.text(), "");
}

TEST_F(BarcodeFile, InvertedTwoAndFourChannelPicturesRead)
{
    const std::string code = zembrik::sheetgen::sheet::codeString(7, 9, 12, 3, 2);
    const cv::Mat grey = cv::imread(writeSheet("src.png", code, false), cv::IMREAD_GRAYSCALE);

    cv::Mat inverted = 255 - grey;
    cv::imwrite((dir.path() / "inverted.png").string(), inverted);

    // Each way, so that the inverted search sees two and four channels too.
    const cv::Mat alpha(grey.size(), CV_8UC1, cv::Scalar(255));
    for (const auto& [prefix, picture] : {std::pair<std::string, cv::Mat>{"", grey}, {"inverted", inverted}}) {
        cv::Mat greyAlpha;
        cv::merge(std::vector<cv::Mat>{picture, alpha}, greyAlpha);
        ASSERT_NE(stbi_write_png((dir.path() / (prefix + "greyalpha.png")).string().c_str(), greyAlpha.cols,
                                 greyAlpha.rows, 2, greyAlpha.data, static_cast<int>(greyAlpha.step)),
                  0);
        cv::Mat bgra;
        cv::cvtColor(picture, bgra, cv::COLOR_GRAY2BGRA);
        cv::imwrite((dir.path() / (prefix + "bgra.png")).string(), bgra);
    }

    // JPEGs take the faster decoder: grey, colour, and colour inverted.
    cv::Mat colour, invertedColour;
    cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
    cv::cvtColor(inverted, invertedColour, cv::COLOR_GRAY2BGR);
    cv::imwrite((dir.path() / "grey.jpg").string(), grey, {cv::IMWRITE_JPEG_QUALITY, 90});
    cv::imwrite((dir.path() / "colour.jpg").string(), colour, {cv::IMWRITE_JPEG_QUALITY, 90});
    cv::imwrite((dir.path() / "inverted.jpg").string(), invertedColour, {cv::IMWRITE_JPEG_QUALITY, 90});

    for (const char* name : {"inverted.png", "greyalpha.png", "bgra.png", "invertedgreyalpha.png", "invertedbgra.png",
                             "grey.jpg", "colour.jpg", "inverted.jpg"}) {
        SCOPED_TRACE(name);
        barcode_info b;
        EXPECT_EQ(b.readFromFile((dir.path() / name).string()), code);
        EXPECT_EQ(b.maskId(), 12);
        EXPECT_EQ(b.session(), 2);
    }
}

// Pictures as the scanner reading hands them over: the code is read from the
// picture itself whether one threshold for the page finds it or only the
// reader's local thresholds or its inverted try do.
TEST_F(BarcodeFile, PicturesReadWhateverRoadFindsTheCode)
{
    const std::string code = zembrik::sheetgen::sheet::codeString(123456, 42, 50, 407, 1);
    const cv::Mat upright = cv::imread(writeSheet("up.png", code, false, 1.0), cv::IMREAD_GRAYSCALE);
    const cv::Mat turned = cv::imread(writeSheet("down.png", code, true), cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(upright.empty());
    ASSERT_FALSE(turned.empty());

    cv::Mat colour;
    cv::cvtColor(upright, colour, cv::COLOR_GRAY2BGR);
    // Light falling off to a quarter across the page: no single threshold
    // keeps both the dark side's paper white and the light side's ink black.
    cv::Mat shaded(upright.size(), CV_8UC1);
    for (int y = 0; y < upright.rows; ++y)
        for (int x = 0; x < upright.cols; ++x)
            shaded.at<uchar>(y, x) =
                cv::saturate_cast<uchar>(upright.at<uchar>(y, x) * (0.25 + 0.75 * x / (upright.cols - 1.0)));
    const cv::Mat inverted = 255 - upright;
    // Light on dark on an otherwise light page: only the code's own field is
    // dark, so the page as a whole looks like any other.
    cv::Mat field = upright.clone();
    const cv::Rect codeField(160, 430, 160, 160);
    field(codeField) = 255 - upright(codeField);

    const struct {
        const char* name;
        const cv::Mat& picture;
        bool upsideDown;
    } cases[] = {{"upright", upright, false},   {"turned", turned, true},
                 {"colour", colour, false},     {"shaded", shaded, false},
                 {"inverted", inverted, false}, {"light code on a dark field", field, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        barcode_info b;
        EXPECT_EQ(b.readFromPicture((dir.path() / "unread.png").string(), c.picture, 1.0), code);
        EXPECT_EQ(b.upsideDown, c.upsideDown);
        ASSERT_EQ(b.positions.size(), 1u);
        EXPECT_EQ(b.positions[0].y > c.picture.rows / 2.0f, c.upsideDown);
    }
}

// A washed-out scan: the code, the marks and the print all faint together,
// down to under 20 grey levels between ink and paper, which the quick look's
// one threshold for the page still separates: the "may hold a symbol" check,
// which wants more contrast, must not keep the quick look from such a page.
TEST_F(BarcodeFile, FaintPicturesReadTheirCode)
{
    const std::string code = zembrik::sheetgen::sheet::codeString(123456, 42, 50, 407, 1);
    const cv::Mat upright = cv::imread(writeSheet("up.png", code, false, 1.0), cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(upright.empty());
    for (const double ink : {0.5, 0.15, 0.07}) {
        SCOPED_TRACE(ink);
        cv::Mat faint;
        upright.convertTo(faint, CV_8U, ink, 255 * (1 - ink));
        barcode_info b;
        EXPECT_EQ(b.readFromPicture((dir.path() / "unread.png").string(), faint, 1.0), code);
    }
}

// A page is spared the quick QR look only when nothing on it looks like a
// symbol; a code of wide modules (a large print, a fine scan) must still
// look like one.
TEST_F(BarcodeFile, CodesOfWideModulesRead)
{
    const std::string code = zembrik::sheetgen::sheet::codeString(123456, 42, 50, 407, 1);
    const cv::Mat page = cv::imread(writeSheet("up.png", code, false), cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(page.empty());
    for (const int zoom : {2, 3, 4}) {
        SCOPED_TRACE(zoom);
        cv::Mat wide;
        cv::resize(page, wide, cv::Size(), zoom, zoom, cv::INTER_LINEAR);
        barcode_info b;
        EXPECT_EQ(b.readFromPicture((dir.path() / "unread.png").string(), wide, 1.0), code);
        EXPECT_FALSE(b.upsideDown);
    }
}

// A 300-dpi code blurred so that its half-size picture shows it too soft
// for the reader is read at its expected place, enlarged back to the file's
// scale, either way up: the search of the file itself at full size, which
// costs many decodes, is not needed for it (here the file is not there).
TEST_F(BarcodeFile, BlurredCodesReadAtTheirPlaceFromTheHalfSizePicture)
{
    const std::string code = zembrik::sheetgen::sheet::codeString(1, 4321, 50, 4071, 1);
    for (const bool upsideDown : {false, true}) {
        SCOPED_TRACE(upsideDown);
        const std::string path = writeSheet("blurred.jpg", code, upsideDown, 0.7, 300, 90, 3);
        const cv::Mat half = cv::imread(path, cv::IMREAD_REDUCED_GRAYSCALE_2);
        ASSERT_FALSE(half.empty());
        std::filesystem::remove(path);
        barcode_info b;
        EXPECT_EQ(b.readFromPicture(path, half, 0.5), code);
        EXPECT_EQ(b.upsideDown, upsideDown);
    }
}

// The reading's first look at a page (the near search) leaves the wider
// search only where a QR code stands at its place unread: a blurred code
// there costs many decodes, which the marks may spare. Every other page is
// read, or found empty, by the near search itself, whether its sides are of
// even length or not (a half-size copy of an odd side is not made of whole
// 2 x 2 blocks).
TEST_F(BarcodeFile, NearSearchLeavesTheRestOnlyForACodeSeenAtItsPlace)
{
    const std::string code = zembrik::sheetgen::sheet::codeString(1, 4321, 50, 4071, 1);
    const struct {
        const char* name;
        bool qr, code128;
        double blur;
        bool oddSides, read, left;
    } cases[] = {
        {"sharp QR", true, false, 0, false, true, false},
        {"QR blurred past reading", true, false, 2.5, false, false, true},
        {"no code", false, false, 0, false, false, false},
        {"Code 128 off the QR place", false, true, 0, false, true, false},
        {"sharp QR, odd sides", true, false, 0, true, true, false},
        {"QR blurred past reading, odd sides", true, false, 2.5, true, false, true},
        {"no code, odd sides", false, false, 0, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sg::ScanRequest r;
        r.marks.answers = "ABCDEABCDE";
        r.marks.student = "4071";
        r.dpi = 150;
        r.degradations.rotateDegrees = 0.7;
        r.degradations.jpegQuality = 90;
        r.degradations.blurSigma = c.blur;
        if (c.qr) r.qrText = code;
        if (c.code128) {
            r.code.symbology = sg::Symbology::Code128;
            r.code.text = code;
            r.code.centre = {480, 1020};
        }
        const std::string path = (dir.path() / "near.jpg").string();
        sg::writeScan(path, r);
        cv::Mat page = cv::imread(path, cv::IMREAD_GRAYSCALE);
        ASSERT_FALSE(page.empty());
        if (c.oddSides) page = page(cv::Rect(0, 0, page.cols - 1, page.rows - 1)).clone();
        barcode_info b;
        EXPECT_EQ(b.readFromPicture(path, page, 1.0, barcode_info::Reach::Near), c.read ? code : "");
        EXPECT_EQ(b.searchLeft, c.left);
        EXPECT_EQ(b.positions.size(), 1u);
        if (!c.left) continue;
        // The rest of the search takes the near search's place in the list.
        EXPECT_EQ(b.readFromPicture(path, page, 1.0, barcode_info::Reach::Rest), "");
        EXPECT_FALSE(b.searchLeft);
        EXPECT_EQ(b.positions.size(), 1u);
    }
}

} // namespace
