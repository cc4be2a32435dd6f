// Sheets on our generic template 50 read back by the program's folder
// reading: the pre-filled PDF run rendered at 300 dpi and marked by hand,
// and the test-data pictures, which carry their own answers.

#include "sheets/generic_template_sheet.h"
#include "sheets/test_data_run.h"

#include "app/platform/qt_app.h"

#include "platform/dialogs.h"
#include "platform/file_opener.h"

#include "datagen/sheet_rosters.h"
#include "model/exam_records.h"
#include "model/list_registry.h"
#include "model/roster_records.h"
#include "scanning/scanner_reading.h"
#include "sheetgen/generic_template_xml.h"
#include "sheetgen/sheet_geometry.h"
#include "support/temp_dir.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>
#include <zembrik/zembrik_web_engine.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <map>
#include <mutex>

namespace zembrik {
namespace {

namespace fs = std::filesystem;

// The QR text of a rendered page. A page without a valid code gives a fixed marker instead of an
// empty string, so a failed comparison shows at once that nothing was decoded.
std::string ReadQr(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    // The view points into the pixels of grey and owns none, so grey has to outlive the read.
    // QImage pads its rows to four bytes, so the row stride is passed as well; taking it as the
    // width would skew a picture whose width is not a multiple of four.
    ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                          static_cast<int>(grey.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    return r.isValid() ? r.text() : std::string("<unreadable>");
}

// Runs pdftoppm, which must be on the path, then collects the files it left beside the prefix. The
// prefix's folder must already exist and hold no older file starting with the same name, as that
// would be returned as a page too.
std::vector<fs::path> RenderPages(const fs::path& pdf, const fs::path& prefix)
{
    const std::string command = "pdftoppm -r 300 -gray -png '" + pdf.string() + "' '" + prefix.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<fs::path> pages;
    for (const auto& e : fs::directory_iterator(prefix.parent_path()))
        if (e.path().filename().string().starts_with(prefix.filename().string())) pages.push_back(e.path());
    // The directory is listed in no set order. pdftoppm pads page numbers to equal width, so
    // sorting by name gives page order, which the caller relies on to match pages with students.
    std::sort(pages.begin(), pages.end());
    return pages;
}

std::string Utf8(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)).toStdString(); }

// What the exam stores for a sheet whose questions were answered by
// `answers`, 20 positions a section: a section's questions beyond 20 stay
// blank.
std::string StoredAnswers(const Exam& exam, std::u16string_view answers)
{
    // One character for each question of the exam. The answers advance 20 places per section
    // whatever its length: with a first section of 15 questions, answers 15 to 19 are passed over
    // and the second section starts at answer 20. Questions past the end of a short answer string
    // become '_'.
    std::string want;
    std::size_t at = 0;
    for (const Section* s = exam.sections.head; s; s = s->next, at += 20)
        for (int e = 0; e < s->NumQS; ++e)
            want += e < 20 && at + e < answers.size() ? static_cast<char>(answers[at + e]) : '_';
    return want;
}

// The tests share a working folder, an engine set to template 50 and one set of records. The
// relative folders made in SetUp and those reached through dir_.path() have to be the same place:
// pages is created by its relative name but rendered into by its full one.
class GenericRoundTrip : public ::testing::Test {
protected:
    test::QtApp app_;

    void SetUp() override
    {
        const fs::path data = fs::path(ZEMBRIK_SOURCE_DIR) / "data";
        for (const char* folder : {"templates", "db", "log", "pages", "scans"}) fs::create_directories(folder);
        fs::copy_file(data / "templates" / "templeyt.tmt", "templates/templeyt.tmt");
        fs::copy_file(data / "db" / "GenericTemplatesData.xml", "db/GenericTemplatesData.xml");
        initialize_scanner_handle();
        // The template chosen on the tab becomes the engine's code-70 layout.
        switchTheGenericKey(sheetgen::sheet::kTemplateId, 0);
        choice_.SheetFormType = kGenericFormType;
        choice_.SheetLayoutNo = sheetgen::sheet::kTemplateId;
        choice_.OurFormMarkFrame = kOurFormMarkFrame;
        picture_ = data / "ourforms" / sheetgen::kGenericTemplateFormPicture;
    }
    void TearDown() override
    {
        // Runs after a failed assertion in a test as well, so the engine is released and the
        // records are freed each time. The roster's and exam's pointers are dead from here on.
        release_scanner_handle();
        FreeDatabase(lists_);
    }

    // Reads the scans folder as the scanner tab does; the mask each read
    // took from its sheet, by file name.
    std::map<std::string, int> ReadScans()
    {
        // The guard, the map and the host are declared before the reading object, so they outlive
        // it; its job captures the first two by reference. Jobs may run on other threads, hence
        // the lock around the map.
        std::mutex guard;
        std::map<std::string, int> maskOf;
        ScannerReadingHost host;
        host.lists = &lists_;
        host.dateTimeText = [](long long) { return std::u16string(u"now"); };
        host.job = [&](const ScannerJobInput& input) {
            ScannerJobOutput out = RunScannerJob(input);
            const std::lock_guard<std::mutex> lock(guard);
            // The template id is asked for straight after the job, in the same call, so that it
            // belongs to this sheet. A sheet with no student number is recorded as -1 and fails
            // the callers' check for 50. Files sharing a name would share an entry.
            maskOf[input.image.filename().string()] = out.read.studentNumber >= 0 ? getParsedTemplateId() : -1;
            return out;
        };
        ScannerReading road(host);
        road.ScanFolder = "scans";
        road.StartBtnClick();
        // Waiting alone is not enough: events have to be processed on this thread between waits
        // for the folder reading to move on to its end. The bound on the rounds turns a reading
        // that never stops into a failed check below.
        for (int i = 0; i < 100000 && !road.FolderReadingStopped; ++i) {
            EXPECT_TRUE(road.waitForIdle(60000));
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(road.FolderReadingStopped);
        const std::lock_guard<std::mutex> lock(guard);
        return maskOf;
    }

    test::TempWorkDir dir_;
    ListRegistry lists_;
    SheetChoice choice_;
    fs::path picture_;
    RecordingFileOpener opener_;
    ScriptedDialogs dialogs_;
};

// A pupil's pen marks on a rendered page of template 50.
void MarkAnswers(QImage& page, const std::string& answers)
{
    // Answers run from question 1, one letter each, with '_' left unmarked. For "A_D", question 1
    // gets choice 0 and question 3 gets choice 3. The page must be at 300 dpi, since the ink
    // points are used directly as its pixels; each mark is a filled ellipse 40 wide and 32 high.
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(25, 25, 25));
    for (int q = 1; q <= static_cast<int>(answers.size()); ++q) {
        if (answers[q - 1] == '_') continue;
        const sheetgen::sheet::Cell cell = sheetgen::sheet::questionChoiceCell(q, answers[q - 1] - 'A');
        const sheetgen::PagePoint at = sheetgen::scannerInkPoint(sheetgen::scanner::cellCentre(cell.column, cell.row));
        painter.drawEllipse(QPointF(at.x, at.y), 20, 16);
    }
}

TEST_F(GenericRoundTrip, PrintedGenericSheetsReadBackForTheirStudents)
{
    const datagen::SheetRoster roster = datagen::SheetSchool(lists_, 51, 321, 3);
    Exam* exam = datagen::SheetExam(lists_, 52, 4567, 3, 0);
    PdfFormOptions options;
    // This session number comes back as the last digit before the '#' in the expected QR text.
    options.session = 1;
    SheetRunInputs in = GenericTemplateRunInputs(choice_, picture_, options);
    ASSERT_NE(in.context.key, nullptr);
    in.context.CurrentSchool = roster.school;
    in.context.CurrentExam = exam;
    in.logFolder = dir_.path() / "log";
    in.lists = &lists_;
    in.studentIds = roster.studentIds;
    in.moment = {2026, 12, 14, 9, 0, 0};
    in.opener = &opener_;
    in.dialogs = &dialogs_;
    const SheetRunResult result = RunSheetBatches(in);
    ASSERT_EQ(result.files.size(), 1u) << Utf8(result.message);
    EXPECT_TRUE(result.misfits.empty());
    const auto pages = RenderPages(result.files[0], dir_.path() / "pages" / "generic");
    ASSERT_EQ(pages.size(), roster.studentIds.size());
    std::map<int, std::string> marked;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // The page is rendered grey; RGB32 is a format QPainter can draw on, whatever format the
        // PNG was loaded in.
        QImage page = QImage(QString::fromStdString(pages[i].string())).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(page.isNull());
        // A4 at 300 dpi is about 2480.3 by 3507.9 pixels, so the renderer's rounding may fall on
        // either side.
        EXPECT_NEAR(page.width(), 2480, 2);
        EXPECT_NEAR(page.height(), 3508, 2);
        const Student* s = FindStudent(lists_, roster.studentIds[i]);
        char expected[64];
        // Fixed-width fields: for a student whose ZembrikID is 12 the text is 000321 004567 50
        // 0012 1#5 without the spaces.
        std::snprintf(expected, sizeof expected, "%06d%06d%02d%04d%d#5", 321, 4567, 50, s->ZembrikID, 1);
        EXPECT_EQ(ReadQr(page), expected) << i;
        std::string answers;
        // The first sheet gets ADBECA and the second BECADB. Each sheet's letters are shifted by
        // one from the one before, so answers stored for the wrong student would be noticed.
        for (int q = 0; q < 6; ++q) answers += static_cast<char>('A' + (q * 3 + static_cast<int>(i)) % 5);
        MarkAnswers(page, answers);
        ASSERT_TRUE(page.save(QString::fromStdString("scans/generic_" + std::to_string(i) + ".jpg"), "JPEG", 92));
        marked[roster.studentIds[i]] = answers;
    }
    const std::map<std::string, int> masks = ReadScans();
    EXPECT_EQ(masks.size(), pages.size());
    for (const auto& [file, mask] : masks) EXPECT_EQ(mask, 50) << file;
    // All the sheets must land in one instance of the exam, not in one for each sheet.
    ASSERT_EQ(exam->instances.count, 1);
    EXPECT_EQ(exam->instances.head->scans.count, static_cast<int>(pages.size()));
    for (const auto& [sid, answers] : marked) {
        const Scan* sheet = FindScan(exam->instances.head, sid);
        ASSERT_NE(sheet, nullptr) << sid;
        EXPECT_EQ(Utf8(sheet->Answers.view()), StoredAnswers(*exam, std::u16string(answers.begin(), answers.end())));
    }
}

// Forty pupils' pictures: each the size the reader works at and past its
// size gate, each stored for its student with exactly the answers drawn
// for it; the bubbles a change list removes stay empty.
TEST_F(GenericRoundTrip, TestDataPicturesStoreTheAnswersDrawnForThem)
{
    const datagen::SheetRoster roster = datagen::SheetSchool(lists_, 53, 321, 40);
    Exam* exam = datagen::SheetExam(lists_, 54, 4568, 3, 0);
    datagen::SheetAnswerKey(exam, 55);
    // Question 2's bubbles are removed from template 50.
    FormChange* change = NewFormChange();
    change->TID = 1;
    change->CID = sheetgen::sheet::kTemplateId;
    // The rectangle spans the columns of choices A to E on the single row of question 2, so its
    // neighbours keep their bubbles.
    change->XSTART = sheetgen::sheet::questionChoiceCell(2, 0).column;
    change->XEND = sheetgen::sheet::questionChoiceCell(2, 4).column;
    change->YSTART = change->YEND = sheetgen::sheet::questionRow(2);
    change->TYPE = 0;
    AppendFormChange(lists_, change);

    PdfFormOptions options;
    options.session = 1;
    TestDataInputs in = TestDataRunInputs(choice_, picture_, options);
    in.context.CurrentSchool = roster.school;
    in.context.CurrentExam = exam;
    in.logFolder = dir_.path() / "log";
    in.lists = &lists_;
    in.studentIds = roster.studentIds;
    in.moment = {2026, 12, 14, 9, 30, 0};
    in.seed = 2026;
    in.minFileBytes = static_cast<std::size_t>(getAdjustmentInfo().scannerFileK) * 1024;
    // With a limit of zero the file size check below would pass for any picture.
    ASSERT_GT(in.minFileBytes, 0u);
    in.dialogs = &dialogs_;
    const TestDataResult result = GenerateTestData(in);
    ASSERT_EQ(result.pictures.size(), 40u) << Utf8(result.message);
    EXPECT_TRUE(result.folder.filename().string().ends_with("20261214_093000_Btest")) << result.folder;
    for (std::size_t i = 0; i < result.pictures.size(); ++i) {
        EXPECT_EQ(result.pictures[i].filename().string(), std::to_string(i + 1) + ".jpg");
        const QImage picture(QString::fromStdString(result.pictures[i].string()));
        // A4 at 150 dpi, half the resolution of the printed sheets in the test above.
        EXPECT_EQ(picture.size(), QSize(1240, 1754)) << i;
        EXPECT_GE(fs::file_size(result.pictures[i]), in.minFileBytes) << i;
        // Three sections of 20 positions, including positions for which the exam has no question.
        EXPECT_EQ(result.answers[i].size(), 60u) << i;
    }
    // A seeded source: the same seed draws the same answers.
    TestDataInputs again = in;
    again.logFolder = dir_.path() / "again";
    // Two students are enough: their answers must equal the first two of the full run, so what a
    // student is given may not depend on how many follow. The separate log folder keeps this run
    // away from the pictures read below.
    again.studentIds.resize(2);
    EXPECT_EQ(GenerateTestData(again).answers,
              std::vector<std::u16string>(result.answers.begin(), result.answers.begin() + 2));

    for (const fs::path& p : result.pictures) fs::copy_file(p, fs::path("scans") / p.filename());
    const std::map<std::string, int> masks = ReadScans();
    EXPECT_EQ(masks.size(), 40u);
    for (const auto& [file, mask] : masks) EXPECT_EQ(mask, 50) << file;
    ASSERT_EQ(exam->instances.count, 1);
    EXPECT_EQ(exam->instances.head->scans.count, 40);
    int keyLetters = 0, positions = 0;
    for (std::size_t i = 0; i < roster.studentIds.size(); ++i) {
        SCOPED_TRACE(i);
        const Scan* sheet = FindScan(exam->instances.head, roster.studentIds[i]);
        ASSERT_NE(sheet, nullptr);
        std::u16string drawn = result.answers[i];
        // Index 1 is question 2. It is blanked before both uses below, so it is expected to be
        // stored empty and can still count as a position in the key tally.
        drawn[1] = u'_'; // removed
        EXPECT_EQ(Utf8(sheet->Answers.view()), StoredAnswers(*exam, drawn));
        for (std::size_t p = 0; p < drawn.size(); ++p) {
            // The key is packed by question while the drawn answers are spaced 20 to a section, so
            // the index has to be converted. With 15 questions in each section, position 23 is the
            // fourth question of the second section: 15 questions come before it, and its key
            // letter is at 18.
            const std::u16string_view key = exam->answerKeys.head->Answers.view();
            const Section* s = exam->sections.head;
            for (std::size_t k = 0; k < p / 20; ++k) s = s->next;
            // Positions beyond the section's last question have no key letter and are left out of
            // both counts.
            if (static_cast<int>(p % 20) >= s->NumQS) continue;
            int before = 0;
            for (const Section* t = exam->sections.head; t != s; t = t->next) before += t->NumQS;
            ++positions;
            keyLetters += drawn[p] == key[static_cast<std::size_t>(before) + p % 20];
        }
    }
    // 45 of 50 draws keep the key letter (and some of the rest hit it).
    EXPECT_GT(keyLetters, positions * 8 / 10);
}

} // namespace
} // namespace zembrik
