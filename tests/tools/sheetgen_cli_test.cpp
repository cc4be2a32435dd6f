// Command line of zembrik-sheetgen.

#include <gtest/gtest.h>

#include <sstream>

#include <opencv2/imgcodecs.hpp>

#include "sheetgen/qr_image.h"
#include "sheetgen/sheetgen_cli.h"
#include "support/temp_dir.h"

using zembrik::sheetgen::runSheetgen;

namespace {

struct CliRun {
    int code;
    std::string out, err;
};

CliRun run(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    // The command runs inside the test process with string streams in place of the console, so its
    // exit code and both outputs can be checked without starting a program.
    const int code = runSheetgen(args, out, err);
    return {code, out.str(), err.str()};
}

} // namespace

TEST(SheetgenCli, BadArgumentsGiveAClearErrorAndExitCode2)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each message needs to be only a part of the error text. Options belong to a command, so
    // --session is unknown to camera though scan takes it. An empty --qr is refused instead of
    // meaning no code, and a negative seed is reported as not a number.
    const Case cases[] = {
        {{}, "usage"},
        {{"print"}, "unknown command: print"},
        {{"templates"}, "--out is required"},
        {{"forms", "--out"}, "--out needs a value"},
        {{"scan", "--answers", "AB", "--colour", "red", "--out", "x.png"}, "unknown option for scan: --colour"},
        {{"scan", "--dpi", "high", "--out", "x.png"}, "--dpi: not a number: 'high'"},
        {{"scan", "--seed", "-3", "--out", "x.png"}, "--seed: not a number"},
        {{"scan", "--answers", "AXB", "--out", "x.png"}, "'X' is not one of A-E"},
        {{"scan", "--booklet", "AB", "--out", "x.png"}, "--booklet: one letter"},
        {{"scan", "--session", "0", "--out", "x.png"}, "--session: 1 to 6"},
        {{"scan", "--model", "F", "--out", "x.png"}, "--model: D, @, : or <"},
        {{"folder", "--model", "D", "--card", "17", "--out", "d"}, "row marks go on scanner sheets only"},
        {{"scan", "--jpeg-quality", "0", "--out", "x.png"}, "--jpeg-quality: 1 to 100"},
        {{"scan", "--qr", "", "--out", "x.png"}, "--qr: the text is empty"},
        {{"scan", "--out", "a.png", "--out", "b.png"}, "--out given twice"},
        {{"scan", "--out", "scan.bmp"}, "must end in .png, .jpg or .jpeg"},
        {{"camera", "--session", "1", "--out", "x.png"}, "unknown option for camera: --session"},
        {{"camera", "--booklet", "A", "--out", "x.png"}, "no booklet"},
        {{"camera", "--card", "99", "--out", "x.png"}, "no camera card with code 99"},
        {{"card", "--card", "7", "--out", "x.png"}, "--card: no camera card with code 7"},
        {{"scan", "--qr", "1", "--qr-code", "--out", "x.png"}, "--qr and --qr-code exclude each other"},
        {{"scan", "--school", "3", "--out", "x.png"}, "--school goes with --qr-code"},
        {{"scan", "--qr-code", "--school", "1234567", "--out", "x.png"}, "school id does not fit 6 digits"},
        {{"scan", "--qr-code", "--student", "123456789012", "--out", "x.png"}, "student: at most 4 digits"},
    };
    zembrik::test::TempWorkDir dir;
    for (const Case& c : cases) {
        const CliRun r = run(c.args);
        // Code 2 stands for bad arguments and is kept apart from code 1, which a failed write
        // returns, so a script can tell the two cases apart.
        EXPECT_EQ(r.code, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Checked once after the loop: none of the refused commands that named x.png may have left a
    // file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.png"));
}

TEST(SheetgenCli, WritesEachKindOfOutput)
{
    zembrik::test::TempWorkDir dir;
    EXPECT_EQ(run({"help"}).code, 0);

    CliRun r = run({"templates", "--out", "t"});
    // These are assertions and not expectations because the lines after them open what the command
    // wrote, which would only add misleading failures if the command had failed.
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists("t/templates/templeyt.tmt"));
    EXPECT_TRUE(std::filesystem::exists("t/db/GenericTemplatesData.xml"));

    r = run({"forms", "--out", "f"});
    ASSERT_EQ(r.code, 0) << r.err;
    // imread returns an empty picture for a missing or unreadable file, so comparing the size also
    // proves that the file exists and decodes.
    EXPECT_EQ(cv::imread("f/zembrik_form_70_72dpi.png", cv::IMREAD_UNCHANGED).size(), cv::Size(595, 842));

    // Nearly every scan option is given at once to show that they work together. The QR text
    // splits into 000001, 000077, 50, 0012 and 1, in line with the instance, student and session
    // given beside it.
    r = run({"scan",
             "--answers",
             "ABCDE",
             "--student",
             "12",
             "--booklet",
             "A",
             "--session",
             "1",
             "--instance",
             "77",
             "--dpi",
             "150",
             "--seed",
             "7",
             "--qr",
             "0000010000775000121",
             "--noise",
             "4",
             "--blur",
             "0.5",
             "--rotate",
             "1",
             "--perspective",
             "0.005",
             "--pencil",
             "--jpeg-quality",
             "80",
             "--out",
             "s.png"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Rotation and perspective must not change the picture size: it stays A4 at 150 dpi.
    EXPECT_EQ(cv::imread("s.png", cv::IMREAD_UNCHANGED).size(), cv::Size(1240, 1754));

    // A school model's sheet: its row marks down the left edge, black where the plain sheet is white.
    r = run({"scan", "--model", "D", "--dpi", "150", "--noise", "0", "--out", "d.png"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = run({"scan", "--dpi", "150", "--noise", "0", "--out", "plain.png"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The strip is 40 x 1400 pixels of the 150-dpi picture, 56000 in all. More than 57 * 40 = 2280
    // of them must be dark on the model's sheet.
    const cv::Rect strip(20, 150, 40, 1400);
    EXPECT_GT(cv::countNonZero(cv::imread("d.png", cv::IMREAD_GRAYSCALE)(strip) < 80), 57 * 40);
    EXPECT_EQ(cv::countNonZero(cv::imread("plain.png", cv::IMREAD_GRAYSCALE)(strip) < 80), 0);

    // An option may follow --out, and the file ending picks the format. No --dpi is given, so the
    // size checked below is that of the default, 300 dpi.
    r = run({"scan", "--answers", "E", "--out", "s.jpg", "--jpeg-quality", "60"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(cv::imread("s.jpg").size(), cv::Size(2480, 3508));

    // The value -2 begins with a dash and must still be read as the value of --rotate, not as an
    // option.
    r = run({"camera", "--answers", "ABCDEABCDE", "--student", "123", "--rotate", "-2", "--out", "c.png"});
    ASSERT_EQ(r.code, 0) << r.err;
    const cv::Mat cam = cv::imread("c.png", cv::IMREAD_UNCHANGED);
    EXPECT_EQ(cam.size(), cv::Size(640, 480));
    EXPECT_EQ(cam.channels(), 3);
}

TEST(SheetgenCli, QrCodeCarriesTheComposedCodeString)
{
    zembrik::test::TempWorkDir dir;
    const CliRun r = run({"scan", "--answers", "AB", "--student", "407", "--session", "2", "--instance", "456",
                          "--school", "12", "--qr-code", "--dpi", "150", "--out", "q.png"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> texts = zembrik::sheetgen::readQrTexts(cv::imread("q.png"));
    ASSERT_EQ(texts.size(), 1u);
    // The string is school 000012, instance 000456, form 50, student 0407 and session 2, each
    // padded with zeros to its width. The command names no form, so the 50 is the default.
    EXPECT_EQ(texts[0], "0000120004565004072");
}

TEST(SheetgenCli, FailureToWriteIsReportedAsFailure)
{
    zembrik::test::TempWorkDir dir;
    // The arguments are valid and the folder does not exist, so the error arises only on writing.
    // The command must not create the missing folders.
    const CliRun r = run({"scan", "--answers", "A", "--out", "no/such/folder/s.png"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

TEST(SheetgenCli, DefaultScansPassTheReadersSizeLimitAndSmallOnesAreFlagged)
{
    zembrik::test::TempWorkDir dir;
    for (const char* name : {"d.png", "d.jpg"}) {
        const CliRun r = run({"scan", "--answers", "ABCDE", "--dpi", "150", "--out", name});
        ASSERT_EQ(r.code, 0) << r.err;
        // The limit is 110 * 1024 = 112640 bytes. File size depends on how well the picture
        // compresses, so a change to the default noise or JPEG quality can break this test.
        EXPECT_GE(std::filesystem::file_size(name), 110u * 1024) << name;
        EXPECT_EQ(r.err, "") << name;
    }
    // Without noise the page compresses far better and falls below the limit. That is a warning
    // and not a failure: the exit code stays 0, the file is written and the message goes to the
    // error stream.
    const CliRun clean = run({"scan", "--answers", "ABCDE", "--dpi", "150", "--noise", "0", "--out", "c.png"});
    ASSERT_EQ(clean.code, 0) << clean.err;
    EXPECT_LT(std::filesystem::file_size("c.png"), 110u * 1024);
    EXPECT_NE(clean.err.find("below the reader's 110 KiB limit"), std::string::npos) << clean.err;
}
