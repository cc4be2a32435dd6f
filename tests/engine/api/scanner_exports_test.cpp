// The scanner reading of a file through the C interface, and the getters
// that decode what it read.

#include "evaluate/job_filing.h"
#include "sheetgen/degradations.h"
#include "sheetgen/scan_request.h"
#include "sheetgen/sheet_geometry.h"
#include "support/temp_dir.h"

#include <zembrik/zembrik_scan_folder.h>
#include <zembrik/zembrik_web_engine.h>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;
namespace sheetgen = zembrik::sheetgen;

namespace {

// Writes rendered sheets to disk, passes them to the C interface and checks what comes back in the
// caller's buffers, in the getters and in the folders. There are two entries:
// evaluate_scanner_image only reads a file, while perform_scanner_job_whole_single_file also files
// it, writes the result text and advances a counter. The getters take no handle and answer for the
// latest call, so a test must query them before it reads another sheet. The fixture supplies the
// data files, the scanner handle and a request with known marks that the tests alter as they need.
class ScannerExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path data = fs::path(ZEMBRIK_SOURCE_DIR) / "data";
        fs::create_directories("templates");
        fs::create_directories("db");
        fs::copy_file(data / "templates" / "templeyt.tmt", "templates/templeyt.tmt");
        fs::copy_file(data / "db" / "GenericTemplatesData.xml", "db/GenericTemplatesData.xml");
        initialize_scanner_handle();
        // The underscore leaves question 6 blank, which the answers getter later gives back as a
        // space.
        request.marks.answers = "ABCDE_EDCBA";
        request.marks.student = "4071";
        request.marks.booklet = 'C';
        request.marks.session = 3;
        request.marks.instanceId = 4321;
        request.dpi = 300;
    }
    void TearDown() override { release_scanner_handle(); }

    zembrik::test::TempWorkDir dir;
    sheetgen::ScanRequest request;
};

TEST_F(ScannerExport, QrSheetReadsThroughTheGetters)
{
    request.qrText = sheetgen::sheet::codeString(123456, 4321, sheetgen::sheet::kTemplateId, 4071, 3);
    sheetgen::writeScan("sheet.jpg", request);
    // The buffers start with text so that a call which leaves them untouched can be told from one
    // that empties them.
    char output[4096] = "x", code[64] = "x";
    ASSERT_EQ(evaluate_scanner_image("sheet.jpg", output, sizeof output, code, sizeof code), THRESHOLD_READ);
    EXPECT_EQ(std::string(code), request.qrText);
    EXPECT_EQ(output[0], 'C');

    char text[4096];
    EXPECT_EQ(std::string(getBarcodeText(text, sizeof text)), request.qrText);
    std::string answers = getParsedAnswersString(text, sizeof text);
    // Eleven answers were marked, so the twelfth character is the first unmarked question; the
    // next check then requires spaces from index 11 to the end.
    EXPECT_EQ(answers.substr(0, 12), "ABCDE EDCBA ");
    EXPECT_EQ(answers.find_first_not_of(' ', 11), std::string::npos);
    // Six exam-code items the sheet does not carry read as 'n': no all-digit code.
    EXPECT_STREQ(getParsedExamCode(text, sizeof text), "");
    EXPECT_EQ(getParsedSet(), 'C');
    EXPECT_EQ(getBarcodeSchoolId(), 123456);
    EXPECT_EQ(getBarcodeInstanceId(), 4321);
    EXPECT_EQ(getBarcodeTemplateId(), 50);
    // The code string was built from school, instance, template, student and session, with no mask
    // among them, so the mask reads -1.
    EXPECT_EQ(getBarcodeMaskId(), -1);
    EXPECT_EQ(getBarcodeStudentNumber(), 4071);
    EXPECT_EQ(getBarcodeSession(), 3);
    // The code string is the job's: none yet.
    EXPECT_EQ(getParsedStudentNumber(), -1);

    // A buffer one byte short of the answers stays empty.
    const size_t size = answers.size();
    // The size passed equals the number of characters and leaves no room for the terminator; the
    // result is then empty, not cut short.
    EXPECT_STREQ(getParsedAnswersString(text, size), "");
    EXPECT_STREQ(getBarcodeText(text, 0), "");
}

TEST_F(ScannerExport, RefusedFileLeavesTheBuffersAlone)
{
    sheetgen::writeScan("sheet.jpg", request);
    // The sheet is written whole and then cut to 100 bytes, so the file exists under a valid name
    // and is refused for its content.
    std::filesystem::resize_file("sheet.jpg", 100); // below the size gate
    char output[64] = "keep", code[64] = "keep";
    EXPECT_EQ(evaluate_scanner_image("sheet.jpg", output, sizeof output, code, sizeof code), THRESHOLD_REJECTED);
    EXPECT_STREQ(output, "keep");
    EXPECT_STREQ(code, "keep");
    // The reading alone moves nothing.
    EXPECT_EQ(fs::file_size("sheet.jpg"), 100u);
    EXPECT_FALSE(fs::exists("junk"));
    // A null path and a missing file give the same result as a file that is too small, and the
    // buffer must still hold its first text after all three.
    EXPECT_EQ(evaluate_scanner_image(nullptr, output, sizeof output, code, sizeof code), THRESHOLD_REJECTED);
    EXPECT_EQ(evaluate_scanner_image("none.jpg", output, sizeof output, code, sizeof code), THRESHOLD_REJECTED);
    EXPECT_STREQ(output, "keep");
}

TEST_F(ScannerExport, OutputThatDoesNotFitIsLeftEmpty)
{
    sheetgen::writeScan("sheet.jpg", request);
    char output[16] = "x", code[64] = "x";
    // The status speaks of the reading and not of the copy: a caller can get THRESHOLD_READ
    // together with an empty buffer and has to check for that.
    EXPECT_EQ(evaluate_scanner_image("sheet.jpg", output, sizeof output, code, sizeof code), THRESHOLD_READ);
    EXPECT_STREQ(output, "");
    EXPECT_STREQ(code, "");
}

TEST_F(ScannerExport, WholeFileJobFilesTheSheetAndFeedsTheGetters)
{
    const std::string code = sheetgen::sheet::codeString(123456, 4321, sheetgen::sheet::kTemplateId, 4071, 3);
    request.qrText = code;
    fs::create_directories("scans");
    sheetgen::writeScan("scans/sheet.jpg", request);
    char output[4096] = "x", barcode[64] = "x", web[500] = "x";
    // The counter runs through the whole test: the first job takes it from 5 to 6, the repeated
    // sheet from 6 to 7, and the refused file leaves it at 7.
    int counter = 5;
    ASSERT_EQ(perform_scanner_job_whole_single_file("scans/sheet.jpg", output, sizeof output, barcode, sizeof barcode,
                                                    "result.txt", "correction.txt", &counter, web, sizeof web, false,
                                                    true),
              THRESHOLD_READ);
    EXPECT_EQ(output[0], 'C');
    EXPECT_EQ(std::string(barcode), code);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the file name open.
    EXPECT_EQ(std::string(web).rfind("scans/web/" + code + "_", 0), 0u) << web;
    EXPECT_TRUE(fs::exists(web));
    EXPECT_EQ(counter, 6);
    EXPECT_TRUE(fs::exists("scans/success/" + code + "_r.jpg"));
    // After a job the parsed ids are filled from the code, whereas the reading entry alone leaves
    // them at -1.
    EXPECT_EQ(getParsedSchoolId(), 123456);
    EXPECT_EQ(getParsedInstanceId(), 4321);
    EXPECT_EQ(getParsedTemplateId(), 50);
    EXPECT_EQ(getParsedStudentNumber(), 4071);
    EXPECT_EQ(getParsedSession(), 3);

    // The same sheet again: a web path too long for its buffer stays empty,
    // the others are copied.
    sheetgen::writeScan("scans/sheet.jpg", request);
    char shortWeb[8] = "x";
    ASSERT_EQ(perform_scanner_job_whole_single_file("scans/sheet.jpg", output, sizeof output, barcode, sizeof barcode,
                                                    "result.txt", "correction.txt", &counter, shortWeb, sizeof shortWeb,
                                                    false, true),
              THRESHOLD_READ);
    EXPECT_STREQ(shortWeb, "");
    EXPECT_EQ(std::string(barcode), code);
    // The first job already filed this code under success, so the second copy gets a duplicate
    // name. The 6 in it is the counter as it stood before this job raised it to 7.
    EXPECT_TRUE(fs::exists("scans/success/dup_6_" + code + ".jpg"));

    // A refused file empties all three.
    std::ofstream("scans/small.jpg") << "small";
    ASSERT_EQ(perform_scanner_job_whole_single_file("scans/small.jpg", output, sizeof output, barcode, sizeof barcode,
                                                    "result.txt", "correction.txt", &counter, web, sizeof web, false,
                                                    true),
              THRESHOLD_REJECTED);
    // This differs from the reading entry, which leaves the buffers as they were when it refuses a
    // file.
    EXPECT_STREQ(output, "");
    EXPECT_STREQ(barcode, "");
    EXPECT_STREQ(web, "");
    EXPECT_EQ(counter, 7);
}

// Pairs a label for the failure trace with a callable. The signature is a parameter because the
// refusals return nothing while the entries return a status.
template <typename Run>
struct Named {
    const char* what;
    std::function<Run> run;
};

// After a sheet that is refused or not read, the getters hold nothing: the
// sheet read before it named another pupil, whose answers and ids a caller
// reading them would file under the refused scan.
TEST_F(ScannerExport, ARefusedSheetLeavesNoReadingInTheGetters)
{
    const std::string code = sheetgen::sheet::codeString(123456, 4321, sheetgen::sheet::kTemplateId, 4071, 3);
    request.qrText = code;
    fs::create_directories("scans");
    const Named<void(const std::string&)> refusals[] = {
        {"no sheet on the page",
         [](const std::string& path) {
             // 1240 by 1754 pixels is an A4 page at 150 dpi, so the picture has a plausible page
             // size and holds nothing but noise.
             cv::Mat noise(1754, 1240, CV_8UC1);
             cv::randu(noise, 0, 256);
             // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this
             // lambda, not the test.
             ASSERT_TRUE(cv::imwrite(path, noise));
         }},
        {"under the size gate", [](const std::string& path) { std::ofstream(path) << "small"; }},
    };
    const Named<int(const std::string&)> entries[] = {
        {"reading",
         [](const std::string& path) {
             char output[4096] = "", barcode[64] = "";
             return evaluate_scanner_image(path.c_str(), output, sizeof output, barcode, sizeof barcode);
         }},
        {"job",
         [](const std::string& path) {
             char output[4096] = "", barcode[64] = "", web[500] = "";
             int counter = 0;
             return perform_scanner_job_whole_single_file(path.c_str(), output, sizeof output, barcode, sizeof barcode,
                                                          "result.txt", "correction.txt", &counter, web, sizeof web,
                                                          true, true);
         }},
    };
    // Two refusals by two entries give four rounds, so both entries are shown to clear the getters
    // for both kinds of refusal.
    for (const auto& refusal : refusals)
        for (const auto& entry : entries) {
            SCOPED_TRACE(std::string(refusal.what) + ", " + entry.what);
            sheetgen::writeScan("scans/good.jpg", request);
            // The good sheet goes through the job even when the reading entry is under test,
            // because only the job fills the parsed ids. Without them the checks for -1 below
            // would prove nothing about clearing.
            ASSERT_EQ(entries[1].run("scans/good.jpg"), THRESHOLD_READ);
            char text[4096];
            ASSERT_EQ(std::string(getBarcodeText(text, sizeof text)), code);
            ASSERT_EQ(getParsedStudentNumber(), 4071);
            ASSERT_EQ(getParsedSet(), 'C');

            refusal.run("scans/refused.jpg");
            // Asks only that the status is not a successful read, since the two refusals need not
            // share one status.
            EXPECT_NE(entry.run("scans/refused.jpg"), THRESHOLD_READ);
            EXPECT_STREQ(getBarcodeText(text, sizeof text), "");
            EXPECT_STREQ(getParsedNameLast(text, sizeof text), "");
            EXPECT_STREQ(getParsedAnswersString(text, sizeof text), "");
            EXPECT_STREQ(getParsedExamCode(text, sizeof text), "");
            EXPECT_EQ(getParsedSet(), '\0');
            for (const int id :
                 {getBarcodeSchoolId(), getBarcodeInstanceId(), getBarcodeStudentNumber(), getBarcodeSession(),
                  getBarcodeMaskId(), getBarcodeTemplateId(), getParsedSchoolId(), getParsedInstanceId(),
                  getParsedStudentNumber(), getParsedSession(), getParsedMaskId(), getParsedTemplateId()})
                EXPECT_EQ(id, -1);
            // Removes what a round may have left there before the next one starts; remove_all
            // accepts a folder that does not exist.
            fs::remove_all("scans/junk");
        }
}

// A student number with a digit left unread is not read, neither from the
// job's code string nor from the barcode: the digits before the gap would
// name another pupil.
// A folder that cannot be held says so when settled, as when held.
TEST_F(ScannerExport, SettlingAFolderThatIsNotThereSaysSo)
{
    fs::create_directories("scans");
    std::ofstream("plain") << "a file";
    const struct {
        const char* folder;
        // Expected return of settle_scanner_folder: 0 for a folder that can be held, -1 for a
        // missing path or a plain file.
        int settled;
    } folders[] = {{"scans", 0}, {"missing", -1}, {"plain", -1}};
    for (const auto& f : folders) {
        EXPECT_EQ(settle_scanner_folder(f.folder), f.settled) << f.folder;
        const int hold = hold_scanner_folder(f.folder, false);
        // Ties the two calls together: a folder that settles with 0 must also give a positive
        // hold, and one that settles with -1 must not.
        EXPECT_EQ(hold > 0, f.settled == 0) << f.folder;
        // Also called with the result of a failed hold, so the release has to accept a value that
        // is not positive.
        release_scanner_folder(hold);
    }
}

TEST_F(ScannerExport, APartlyReadStudentNumberIsNotRead)
{
    const std::string whole = sheetgen::sheet::codeString(123456, 4321, sheetgen::sheet::kTemplateId, 4071, 3);
    struct Case {
        const char* number;
        // The unread digit stands in the middle, at the front and at the end, since a parser that
        // stops at the first non-digit would turn 12b3 into 12 and 123b into 123. The last case
        // shows that leading zeros are no gap: 0012 is 12.
        int expected;
    } cases[] = {{"12b3", -1}, {"b123", -1}, {"123b", -1}, {"0012", 12}};
    fs::create_directories("scans");
    int counter = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        std::string code = whole;
        // The student number takes the four characters from index 14. Replacing four with four
        // keeps the length, so the fields on either side stay where they were.
        code.replace(14, 4, c.number);
        request.qrText = code;
        sheetgen::writeScan("scans/sheet.jpg", request);
        char output[4096] = "x", barcode[64] = "x", web[500] = "x";
        ASSERT_EQ(perform_scanner_job_whole_single_file("scans/sheet.jpg", output, sizeof output, barcode,
                                                        sizeof barcode, "result.txt", "correction.txt", &counter, web,
                                                        sizeof web, false, true),
                  THRESHOLD_READ);
        // Makes sure the barcode itself was read exactly as printed, so that a -1 below comes from
        // decoding the number and not from a lost code.
        ASSERT_EQ(std::string(barcode), code);
        EXPECT_EQ(getParsedStudentNumber(), c.expected);
        EXPECT_EQ(getBarcodeStudentNumber(), c.expected);
        // One unread field does not spoil the others: the school id is still decoded.
        EXPECT_EQ(getParsedSchoolId(), 123456);
    }
}

// A scan the job refuses is named in the result file with why, and the
// reason comes through the interface. The upright reading of these sheets
// comes as far as their marks before it refuses them; the reading turned
// over then finds no sheet the right way up, and the upright reason stands.
// The scan is left as it was found by either entry, so that a reading of it
// again reads the same file and refuses it for the same reason.
TEST_F(ScannerExport, ARefusedScanIsNamedWithWhy)
{
    namespace sheet = sheetgen::sheet;
    request.qrText = sheet::codeString(123456, 4321, sheet::kTemplateId, 4071, 3);
    request.dpi = 150;
    // A filled bubble drawn on the page at a point between two cells.
    const auto strayMark = [](cv::Mat& picture, const cv::Mat& toPicture, double dpi, sheet::Cell from,
                              sheet::Cell to) {
        // The matrix maps sheet cells to pixels of this rendered picture, so the mark lands
        // between the two cells however the page was placed.
        const cv::Point2d a = sheetgen::scannerCellInPicture(toPicture, from.column, from.row);
        const cv::Point2d b = sheetgen::scannerCellInPicture(toPicture, to.column, to.row);
        const cv::Point2d at = (a + b) / 2;
        // Bubble sizes are scaled from 300 dpi, so k is 0.5 at the 150 dpi used here. The ellipse
        // takes half-axes, hence the further division by 2.
        const double k = dpi / 300.0;
        cv::ellipse(picture, cv::Point(static_cast<int>(at.x), static_cast<int>(at.y)),
                    cv::Size(static_cast<int>(k * sheetgen::scanner::kBubbleWidth / 2),
                             static_cast<int>(k * sheetgen::scanner::kBubbleHeight / 2)),
                    0, 0, 360, cv::Scalar(35), cv::FILLED, cv::LINE_AA);
    };
    // Folds across the rows of these questions, each `depth` darker at its middle.
    const auto folds = [](cv::Mat& picture, const cv::Mat& toPicture, double dpi, const std::vector<int>& questions,
                          double depth) {
        for (const int q : questions) {
            const sheet::Cell cell = sheet::questionChoiceCell(q, 0);
            // Only the height of the row matters, so the cell of the first choice serves for the
            // whole question.
            const double y = sheetgen::scannerCellInPicture(toPicture, cell.column, cell.row).y;
            // 3.0 / 25.4 * dpi turns 3 mm into pixels, about 17.7 at 150 dpi.
            sheetgen::addFoldShadow(picture, y, 3.0 / 25.4 * dpi, depth, 0.5);
        }
    };
    struct Case {
        const char* what;
        // Changes the request before the page is rendered, while spoil draws on the finished
        // picture. A case that needs only one of the two passes an empty function for the other.
        std::function<void(sheetgen::ScanRequest&)> ask;
        std::function<void(cv::Mat&, const cv::Mat&, double)> spoil;
        int why;
    };
    const Case cases[] = {
        {"a mark between B and C of question 15", [](sheetgen::ScanRequest&) {},
         [&](cv::Mat& p, const cv::Mat& m, double dpi) {
             // Choices count from 0, so 1 and 2 are B and C.
             strayMark(p, m, dpi, sheet::questionChoiceCell(15, 1), sheet::questionChoiceCell(15, 2));
         },
         SCAN_UNREAD_MARK_OFF_BUBBLE},
        {"a mark between two digits", [](sheetgen::ScanRequest&) {},
         [&](cv::Mat& p, const cv::Mat& m, double dpi) {
             strayMark(p, m, dpi, sheet::studentDigitCell(2, 5), sheet::studentDigitCell(2, 6));
         },
         SCAN_UNREAD_MARK_OFF_BUBBLE},
        {"folds across rows far apart", [](sheetgen::ScanRequest&) {},
         [&](cv::Mat& p, const cv::Mat& m, double dpi) {
             folds(p, m, dpi, {8, 33}, 0.25);
         },
         SCAN_UNREAD_DOUBTFUL_BUBBLES},
        {"no code and no form digits",
         [](sheetgen::ScanRequest& r) {
             // The form can be known from the code or from the instance digits on the sheet, so
             // both have to go for it to be unknown.
             r.qrText.clear();
             r.marks.instanceId = -1;
         },
         [](cv::Mat&, const cv::Mat&, double) {}, SCAN_UNREAD_UNKNOWN_FORM},
    };
    fs::create_directories("scans");
    int counter = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy for each case, so that what ask removes is still there for the next one.
        sheetgen::ScanRequest r = request;
        c.ask(r);
        cv::Mat toPicture;
        cv::Mat picture = sheetgen::renderScan(r, &toPicture);
        c.spoil(picture, toPicture, r.dpi);
        sheetgen::writeImage("scans/refused.jpg", picture, 90);
        bool ok = false;
        const std::string found = zembrik::engine::readWhole("scans/refused.jpg", ok);
        // Reads the file again and compares it byte for byte with the first reading. The flag is
        // tested after the call that sets it, so it speaks of this second reading.
        const auto asFound = [&] { return zembrik::engine::readWhole("scans/refused.jpg", ok) == found && ok; };
        char output[4096] = "x", barcode[64] = "x", web[500] = "x", place[64] = "x";
        EXPECT_NE(evaluate_scanner_image("scans/refused.jpg", output, sizeof output, barcode, sizeof barcode),
                  THRESHOLD_READ);
        EXPECT_EQ(getScannerUnreadScan(place, sizeof place), c.why);
        EXPECT_TRUE(asFound());
        EXPECT_NE(perform_scanner_job_whole_single_file("scans/refused.jpg", output, sizeof output, barcode,
                                                        sizeof barcode, "result.txt", "correction.txt", &counter, web,
                                                        sizeof web, false, true),
                  THRESHOLD_READ);
        // The reason is asked for after each entry separately, because the job must report the
        // same one as the plain reading did.
        EXPECT_EQ(getScannerUnreadScan(place, sizeof place), c.why);
        EXPECT_TRUE(asFound());
        std::ifstream in("result.txt");
        std::string line, last;
        while (std::getline(in, line)) last = line + "\n";
        // getline drops the line break and the loop puts it back, because the expected note ends
        // with one. Only the last line counts, as the result file is shared by the cases.
        EXPECT_EQ(last, zembrik::engine::unreadNote("refused.jpg", c.why));
        // Guards the check above: if the note for this reason had the same wording as the general
        // one, a lost reason would go unnoticed.
        EXPECT_NE(last, zembrik::engine::unreadNote("refused.jpg", SCAN_UNREAD_NOT_READ));
        fs::remove("scans/refused.jpg");
    }
}

} // namespace
