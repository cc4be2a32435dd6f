// The scanner reading of a file through the C interface, and the getters
// that decode what it read.

#include "sheetgen/scan_request.h"
#include "sheetgen/sheet_geometry.h"
#include "support/temp_dir.h"

#include <zembrik/zembrik_web_engine.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
namespace sheetgen = zembrik::sheetgen;

namespace {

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
    char output[4096] = "x", code[64] = "x";
    ASSERT_EQ(evaluate_scanner_image("sheet.jpg", output, sizeof output, code, sizeof code), THRESHOLD_READ);
    EXPECT_EQ(std::string(code), request.qrText);
    EXPECT_EQ(output[0], 'C');

    char text[4096];
    EXPECT_EQ(std::string(getBarcodeText(text, sizeof text)), request.qrText);
    std::string answers = getParsedAnswersString(text, sizeof text);
    EXPECT_EQ(answers.substr(0, 12), "ABCDE EDCBA ");
    EXPECT_EQ(answers.find_first_not_of(' ', 11), std::string::npos);
    // Six exam-code items the sheet does not carry read as 'n': no all-digit code.
    EXPECT_STREQ(getParsedExamCode(text, sizeof text), "");
    EXPECT_EQ(getParsedSet(), 'C');
    EXPECT_EQ(getBarcodeSchoolId(), 123456);
    EXPECT_EQ(getBarcodeInstanceId(), 4321);
    EXPECT_EQ(getBarcodeTemplateId(), 50);
    EXPECT_EQ(getBarcodeMaskId(), -1);
    EXPECT_EQ(getBarcodeStudentNumber(), 4071);
    EXPECT_EQ(getBarcodeSession(), 3);
    // The code string is the job's: none yet.
    EXPECT_EQ(getParsedStudentNumber(), -1);

    // A buffer one byte short of the answers stays empty.
    const size_t size = answers.size();
    EXPECT_STREQ(getParsedAnswersString(text, size), "");
    EXPECT_STREQ(getBarcodeText(text, 0), "");
}

TEST_F(ScannerExport, RefusedFileLeavesTheBuffersAlone)
{
    sheetgen::writeScan("sheet.jpg", request);
    std::filesystem::resize_file("sheet.jpg", 100); // below the size gate
    char output[64] = "keep", code[64] = "keep";
    EXPECT_EQ(evaluate_scanner_image("sheet.jpg", output, sizeof output, code, sizeof code), THRESHOLD_REJECTED);
    EXPECT_STREQ(output, "keep");
    EXPECT_STREQ(code, "keep");
    EXPECT_TRUE(fs::exists("junk/sheet.jpg"));
    EXPECT_EQ(evaluate_scanner_image(nullptr, output, sizeof output, code, sizeof code), THRESHOLD_REJECTED);
    EXPECT_EQ(evaluate_scanner_image("none.jpg", output, sizeof output, code, sizeof code), THRESHOLD_REJECTED);
    EXPECT_STREQ(output, "keep");
}

TEST_F(ScannerExport, OutputThatDoesNotFitIsLeftEmpty)
{
    sheetgen::writeScan("sheet.jpg", request);
    char output[16] = "x", code[64] = "x";
    EXPECT_EQ(evaluate_scanner_image("sheet.jpg", output, sizeof output, code, sizeof code), THRESHOLD_READ);
    EXPECT_STREQ(output, "");
    EXPECT_STREQ(code, "");
}

} // namespace
