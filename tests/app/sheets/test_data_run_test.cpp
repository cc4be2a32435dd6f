// The test-data run's pictures and its refusals: the turn of a landscape
// template, the size gate, and the folder that cannot be made.

#include "sheet_fixtures.h"

#include "sheets/test_data_run.h"

#include "app/platform/qt_app.h"

#include "platform/dialogs.h"

#include "datagen/sheet_rosters.h"
#include "model/list_registry.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <fstream>
#include <functional>

namespace zembrik {
namespace {

namespace fs = std::filesystem;

// Every test gets its own registry, temporary folder, dialogs and three-student roster, so a test
// may change them freely. Most tests take the inputs from Inputs(), alter a field or two, then
// call GenerateTestData and check the result and the files on disk.
class TestDataRun : public ::testing::Test {
protected:
    test::QtApp app_;
    test::TempWorkDir dir_;
    ListRegistry lists_;
    ScriptedDialogs dialogs_;
    test::KeyBuilder keys_;
    datagen::SheetRoster roster_;

    void SetUp() override
    {
        // One student-number bubble, the "0" of column 1, at (0.1, 0.1).
        answer_key_item& item = keys_.Item();
        keys_.Choice(item, CHOICE_TYPE_NUMBER, 1, 6, 0.1, 0.1);
        // The last argument is the number of students, which is why a full run is expected to give
        // three pictures.
        roster_ = datagen::SheetSchool(lists_, 71, 321, 3);
    }
    // Runs before the members are destroyed, so lists_ is still whole when its contents are freed.
    void TearDown() override { FreeDatabase(lists_); }

    // Saves an all-white template, so anything dark in a result was drawn by the run. The file
    // name holds the width alone: 2480 gives templ_2480.png, and a second call with the same width
    // overwrites the first file.
    fs::path Picture(int width, int height)
    {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::white);
        fs::path path = dir_.path() / ("templ_" + std::to_string(width) + ".png");
        // EXPECT rather than ASSERT, because ASSERT macros need a function that returns void.
        EXPECT_TRUE(picture.save(QString::fromStdString(path.string())));
        return path;
    }

    // Gives a complete set of inputs that a run accepts. It holds pointers to lists_, dialogs_ and
    // the key in keys_, so it must not outlive the fixture. The landscape flag sets both the frame
    // and the setup, which have to agree.
    TestDataInputs Inputs(const fs::path& picture, int landscape)
    {
        TestDataInputs in;
        in.context.SheetFormType = kGenericFormType;
        in.context.SheetLayoutNo = 50;
        in.context.frame = landscape ? kOurFormLandscapeMarkFrame : kOurFormMarkFrame;
        in.context.fonts = {26, 22, 38, 18};
        in.context.key = keys_.key();
        in.setup.landscape = landscape;
        // Leaves both coordinates as the caller passed them.
        in.setup.cellCentre = [](int, int, double&, double&) {};
        in.picture = picture;
        in.logFolder = dir_.path() / "log";
        in.lists = &lists_;
        in.studentIds = roster_.studentIds;
        // A fixed time makes the folder name predictable: it starts its stamp with
        // 20261214_100000.
        in.moment = {2026, 12, 14, 10, 0, 0};
        in.dialogs = &dialogs_;
        return in;
    }
};

// Portrait and landscape templates both give upright 1240 x 1754 pictures,
// the mark where the upright sheet has it: the landscape one is turned a
// quarter turn clockwise.
TEST_F(TestDataRun, PicturesAreUprightA4AtTheReadersSize)
{
    struct Row {
        int width, height, landscape;
    };
    for (const Row& r : {Row{2480, 3508, 0}, Row{3508, 2480, 1}}) {
        SCOPED_TRACE(r.landscape);
        const TestDataInputs in = Inputs(Picture(r.width, r.height), r.landscape);
        const TestDataResult result = GenerateTestData(in);
        // Stops here on a short result, since pictures[0] is read below; the run's own message
        // explains the failure.
        ASSERT_EQ(result.pictures.size(), 3u) << QString::fromStdU16String(result.message).toStdString();
        // The sheet in memory keeps the full 2480 x 3508, while the saved file is half of that
        // each way: 2480 / 2 = 1240 and 3508 / 2 = 1754.
        EXPECT_EQ(result.lastSheet.size(), QSize(2480, 3508));
        const QImage picture =
            QImage(QString::fromStdString(result.pictures[0].string())).convertToFormat(QImage::Format_Grayscale8);
        ASSERT_EQ(picture.size(), QSize(1240, 1754));
        // The upright point of (0.1, 0.1) in the frame, at half size.
        const SheetRect f = in.context.frame;
        // The cast cuts the sum to a whole pixel first, then the integer division halves it. With
        // left 100 and width 2000 the sum is 300.5, which becomes 300 and then 150.
        const int x = static_cast<int>(f.left + 0.5 + 0.1 * f.width) / 2;
        const int y = static_cast<int>(f.top + 0.5 + 0.1 * f.height) / 2;
        // Limits instead of exact black and white leave room for the greys that scaling brings.
        EXPECT_LT(qGray(picture.pixel(x, y)), 60) << x << "," << y;
        // Its mirror across the page stays white.
        EXPECT_GT(qGray(picture.pixel(1240 - x, y)), 200);
        EXPECT_GT(qGray(picture.pixel(x, 1754 - y)), 200);
    }
}

// The second argument of EncodeTestSheetJpeg is the size in bytes the file has to reach, and the
// third receives the quality it settled on.
TEST_F(TestDataRun, QualityRisesUntilTheFilePassesTheGate)
{
    QImage plain(1240, 1754, QImage::Format_RGB888);
    plain.fill(Qt::white);
    // Scattered coloured dots give the encoder detail, so that the file size really depends on the
    // quality. The dot at (40, 14), for example, is (280 % 256, 42, 128) = (24, 42, 128).
    for (int y = 0; y < 1754; y += 7)
        for (int x = 0; x < 1240; x += 5) plain.setPixel(x, y, qRgb((x * 7) % 256, (y * 3) % 256, 128));
    int q75 = 0, raised = 0, top = 0;
    const std::string usual = EncodeTestSheetJpeg(plain, 0, &q75);
    // One byte more than quality 75 produced, so 75 itself cannot pass and the quality has to
    // rise.
    const std::string more = EncodeTestSheetJpeg(plain, usual.size() + 1, &raised);
    const std::string most = EncodeTestSheetJpeg(plain, 1u << 30, &top);
    EXPECT_EQ(q75, 75);
    EXPECT_GT(raised, 75);
    EXPECT_GT(more.size(), usual.size());
    EXPECT_EQ(top, 100); // a gate no quality can pass: the largest file
    // Equal sizes are allowed, because the one-byte step may already have needed quality 100.
    EXPECT_GE(most.size(), more.size());
    EXPECT_TRUE(QImage::fromData(QByteArray::fromStdString(most), "JPEG").size() == QSize(1240, 1754));
}

// Each row spoils one input of an otherwise good run. A refusal gives no pictures and no folder
// name; the missing model is the silent one, the others show one dialog and return a message.
TEST_F(TestDataRun, RefusalsWriteNothing)
{
    const test::TurkishTexts texts;
    const fs::path picture = Picture(2480, 3508);
    struct Row {
        const char* what;
        // Applied to fresh inputs inside the loop, so one row's change does not reach the next,
        // and the "blocked" file does not exist until its own row runs.
        std::function<void(TestDataInputs&)> change;
        bool shown;
    };
    const Row rows[] = {
        {"no students", [](TestDataInputs& in) { in.studentIds.clear(); }, true},
        {"no model", [](TestDataInputs& in) { in.context.SheetFormType = kNoSheetModel; }, false},
        {"no layout", [](TestDataInputs& in) { in.context.key = nullptr; }, true},
        {"no picture", [&](TestDataInputs& in) { in.picture = dir_.path() / "missing.png"; }, true},
        {"log folder is a file",
         [&](TestDataInputs& in) {
             // The unnamed stream closes at the end of this statement, so the file is on disk
             // before the run tries to use its path as a folder.
             std::ofstream(dir_.path() / "blocked") << "x";
             in.logFolder = dir_.path() / "blocked";
         },
         true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TestDataInputs in = Inputs(picture, 0);
        r.change(in);
        // The dialogs pile up over the rows, so the count is taken as a difference.
        const int before = static_cast<int>(dialogs_.shown().size());
        const TestDataResult result = GenerateTestData(in);
        EXPECT_TRUE(result.pictures.empty());
        EXPECT_TRUE(result.folder.empty());
        EXPECT_EQ(static_cast<int>(dialogs_.shown().size()) - before, r.shown ? 1 : 0);
        EXPECT_EQ(result.message.empty(), !r.shown);
        // Checked for the blocked row too, whose log folder lies elsewhere: a refusal must not
        // fall back to the usual place.
        EXPECT_FALSE(fs::exists(dir_.path() / "log"));
    }
}

// Two runs in the same second keep their pictures apart.
TEST_F(TestDataRun, ASecondRunOfTheSameSecondGetsItsOwnFolder)
{
    // Both runs share these inputs and thus the same moment, which makes their folder names
    // collide.
    const TestDataInputs in = Inputs(Picture(2480, 3508), 0);
    const TestDataResult first = GenerateTestData(in);
    const TestDataResult second = GenerateTestData(in);
    ASSERT_EQ(first.pictures.size(), 3u);
    ASSERT_EQ(second.pictures.size(), 3u);
    EXPECT_NE(first.folder, second.folder);
    // The second folder stands beside the first, not inside it.
    EXPECT_EQ(first.folder.parent_path(), second.folder.parent_path());
    EXPECT_TRUE(second.folder.filename().string().ends_with("20261214_100000_Btest (2)"));
}

// Each found student gets one answer text; an id without a student record
// gives the bare template and no answers.
TEST_F(TestDataRun, AStudentWithoutARecordGetsTheBareTemplate)
{
    Exam* exam = datagen::SheetExam(lists_, 72, 4569, 2, 0);
    datagen::SheetAnswerKey(exam, 73);
    TestDataInputs in = Inputs(Picture(2480, 3508), 0);
    in.context.CurrentSchool = roster_.school;
    in.context.CurrentExam = exam;
    // The results follow the order of these ids: index 0 is the student from the roster, index 1
    // the id without a record.
    in.studentIds = {roster_.studentIds[0], 999999};
    const TestDataResult result = GenerateTestData(in);
    ASSERT_EQ(result.pictures.size(), 2u);
    EXPECT_EQ(result.answers[0].size(), 40u);
    EXPECT_TRUE(result.answers[1].empty());
    const QImage bare =
        QImage(QString::fromStdString(result.pictures[1].string())).convertToFormat(QImage::Format_Grayscale8);
    // Starts at white and keeps the lowest grey of the whole page, so a single stray mark anywhere
    // would bring it under the limit.
    int darkest = 255;
    for (int y = 0; y < bare.height(); ++y)
        for (int x = 0; x < bare.width(); ++x) darkest = std::min(darkest, qGray(bare.pixel(x, y)));
    EXPECT_GT(darkest, 200);
    // The found student's sheet carries its number mark.
    const QImage found =
        QImage(QString::fromStdString(result.pictures[0].string())).convertToFormat(QImage::Format_Grayscale8);
    const SheetRect f = in.context.frame;
    // Without this check a run that never drew anything would pass the blank-page test above.
    EXPECT_LT(qGray(found.pixel(static_cast<int>(f.left + 0.5 + 0.1 * f.width) / 2,
                                static_cast<int>(f.top + 0.5 + 0.1 * f.height) / 2)),
              60);
}

} // namespace
} // namespace zembrik
