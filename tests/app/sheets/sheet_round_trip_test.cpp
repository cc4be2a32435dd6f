// Pre-filled sheets printed to PDF, rendered at 300 dpi as a scanner would
// see them, and read back: the QR code by itself, and the whole sheet by the
// engine's scanner job, which must name the student, instance and session.

#include "sheets/havremont_sheet.h"
#include "sheets/my_forms_tab.h"
#include "sheets/sheet_run.h"

#include "app/platform/qt_app.h"

#include "platform/dialogs.h"
#include "platform/file_opener.h"

#include "datagen/sheet_rosters.h"
#include "model/exam_records.h"
#include "model/list_registry.h"
#include "model/roster_records.h"
#include "scanning/scanner_job.h"
#include "scanning/scanner_reading.h"
#include "scanning/scanner_sheet_store.h"
#include "sheetgen/sheet_geometry.h"
#include "sheetgen/sheet_renderer.h"
#include "sheetgen/strip_forms.h"
#include "support/temp_dir.h"

#include "sheetgen/camera_renderer.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <zembrik/zembrik_web_engine.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <cstdlib>
#include <map>
#include <mutex>

namespace zembrik {
namespace {

namespace fs = std::filesystem;

// Formats one int into a short name, for example "m%d-" and 21 into "m21-". The format must take
// exactly one int, and the result is cut at 63 characters.
std::string Numbered(const char* format, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// Decodes the QR code of a whole page, at any quarter turn, since the '@' picture holds its sheet
// turned. A failure gives a fixed text instead of an empty string, so a comparison with the
// expected code fails with a readable message.
std::string ReadQr(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryRotate(true);
    // The view points into grey's pixels without copying them, so grey must outlive the decoding.
    // The row length is passed along because QImage pads its rows to a multiple of four bytes.
    ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                          static_cast<int>(grey.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    return r.isValid() ? r.text() : std::string("<unreadable>");
}

// The file's pages as 300-dpi pictures, in page order.
std::vector<fs::path> RenderPages(const fs::path& pdf, const fs::path& prefix)
{
    const std::string command = "pdftoppm -r 300 -gray -png '" + pdf.string() + "' '" + prefix.string() + "'";
    // A non-fatal check, because the fatal ones need a function that returns void. Callers assert
    // the number of pages, so a failed rendering stops them there.
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<fs::path> pages;
    // Pages are found by the start of their name, so each call needs a prefix that begins no other
    // file in the folder: "1-p" does not match "21-p-1.png", which starts with a 2.
    for (const auto& e : fs::directory_iterator(prefix.parent_path()))
        if (e.path().filename().string().starts_with(prefix.filename().string())) pages.push_back(e.path());
    // Directory order is unspecified. pdftoppm pads page numbers to equal width, so sorting the
    // names gives page order, which the callers use to match page i with student i.
    std::sort(pages.begin(), pages.end());
    return pages;
}

// What the engine took from one picture. The -1 start values differ from the ids, numbers and
// sessions the tests expect, so a field left unset cannot pass as a match.
struct Read {
    int result = -1;
    int school = -1, instance = -1, number = -1, session = -1, mask = -1;
};

// Runs the engine on one picture and then collects the fields through the engine's getters. The
// getters tell of the last job, so they are called right after it, and callers that want the
// answer string or exam code must ask before starting another job.
Read ScannerJob(const fs::path& picture)
{
    char output[4096] = "", barcode[64] = "", web[500] = "";
    int counter = 0;
    Read r;
    r.result =
        perform_scanner_job_whole_single_file(picture.c_str(), output, sizeof output, barcode, sizeof barcode,
                                              "result.txt", "correction.txt", &counter, web, sizeof web, false, true);
    r.school = getParsedSchoolId();
    r.instance = getParsedInstanceId();
    r.number = getParsedStudentNumber();
    r.session = getParsedSession();
    r.mask = getParsedMaskId();
    return r;
}

// Carries the state of a print and read-back test: the temporary folder, the lists, and the school
// and exam the runs use. A test calls Prepare, or fills roster_, school_ and exam_ itself, before
// Run. school_ and exam_ point at records of lists_ and must not be used after TearDown frees
// them.
class SheetRoundTrip : public ::testing::Test {
protected:
    test::QtApp app_;

    void SetUp() override
    {
        const fs::path data = fs::path(ZEMBRIK_SOURCE_DIR) / "data";
        // These relative folders are the ones Run names through dir_.path(), so the temporary
        // folder has to be the current one. They must exist before the copies below, since
        // copy_file makes no folders.
        for (const char* folder : {"templates", "db", "forms", "log", "pages"}) fs::create_directories(folder);
        fs::copy_file(data / "templates" / "templeyt.tmt", "templates/templeyt.tmt");
        fs::copy_file(data / "db" / "GenericTemplatesData.xml", "db/GenericTemplatesData.xml");
        // Just the pictures of the two school models are copied here; tests that print other
        // entries copy theirs first.
        for (int entry : {1, 21})
            fs::copy_file(data / "forms" / FindSheetModel(entry)->picture,
                          fs::path("forms") / FindSheetModel(entry)->picture);
        initialize_scanner_handle();
    }
    void TearDown() override
    {
        release_scanner_handle();
        FreeDatabase(lists_);
    }

    // Prints the students `ids` on one model of the table. Code, layout, frame, fonts and key are
    // all derived from `entry`, so they cannot disagree with each other. The result is returned
    // unchecked, and callers assert the number of files.
    SheetRunResult Run(int entry, const std::vector<int>& ids, int session, bool econo)
    {
        const SheetModel* model = FindSheetModel(entry);
        SheetRunInputs in;
        in.context.SheetFormType = model->code;
        in.context.SheetLayoutNo = model->layoutNo;
        in.context.frame = model->frame;
        in.context.fonts = FontSizesFor(model->code);
        in.context.options.session = session;
        in.context.options.econo = econo;
        in.context.CurrentSchool = school_;
        in.context.CurrentExam = exam_;
        in.context.key = returnAnswerKeyViaKeyNo(model->code);
        in.formEntry = entry;
        in.formsFolder = dir_.path() / "forms";
        in.logFolder = dir_.path() / "log";
        in.lists = &lists_;
        in.studentIds = ids;
        // File names carry the run's moment, so the run counter serves as the seconds: two runs in
        // one test get different names, and the later one does not take the earlier one's.
        in.moment = {2026, 12, 13, 10, 0, static_cast<int>(runs_++)};
        in.opener = &opener_;
        in.dialogs = &dialogs_;
        // Non-fatal because Run returns a value; the model code in the message tells which layout
        // was missing.
        EXPECT_NE(in.context.key, nullptr) << model->code;
        return RunSheetBatches(in);
    }

    // Makes school 321 with `students` pupils and exam 4567 with three sections. These two numbers
    // are what the expected codes and readings in the tests are built from.
    void Prepare(int students)
    {
        roster_ = datagen::SheetSchool(lists_, 44, 321, students);
        school_ = roster_.school;
        exam_ = datagen::SheetExam(lists_, 45, 4567, 3, 0);
    }

    test::TempWorkDir dir_;
    ListRegistry lists_;
    datagen::SheetRoster roster_;
    School* school_ = nullptr;
    Exam* exam_ = nullptr;
    RecordingFileOpener opener_;
    ScriptedDialogs dialogs_;
    int runs_ = 0;
};

TEST_F(SheetRoundTrip, PrintedSheetsOfBothSchoolModelsReadBackForTheirStudents)
{
    Prepare(3);
    // Long texts shrink and turn with the sheet; none may spoil a mark's reading.
    FindStudent(lists_, roster_.studentIds[0])->Last.setUtf8("Büyükşehirlioğulları Çağlayangillerden");
    school_->Name.setUtf8("Şehit Piyade Astsubay Üstçavuş Mehmet Ali Karaoğlanoğlu Mesleki ve Teknik Anadolu Lisesi");
    struct Row {
        int entry;
        int session;
        const char* kind;
    };
    // Each model ends its code with its own mark, "#1" for 'D' and "#2" for '@'. The sessions
    // differ as well, so a reader that assumed session 1 would fail on the first row.
    for (const Row& r : {Row{1, 2, "#1"}, Row{21, 1, "#2"}}) {
        const SheetModel* model = FindSheetModel(r.entry);
        SCOPED_TRACE(model->code);
        const SheetRunResult result = Run(r.entry, roster_.studentIds, r.session, false);
        ASSERT_EQ(result.files.size(), 1u);
        const auto pages = RenderPages(result.files[0], dir_.path() / "pages" / (std::to_string(r.entry) + "-p"));
        ASSERT_EQ(pages.size(), roster_.studentIds.size());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const Student* s = FindStudent(lists_, roster_.studentIds[i]);
            char expected[64];
            // Six digits of school, six of instance, two of layout, four of student number, one of
            // session, then the kind. On entry 1 in session 2, a pupil numbered 42 gets
            // 0003210045670100422#1.
            std::snprintf(expected, sizeof expected, "%06d%06d%02d%04d%d%s", 321, 4567, model->layoutNo, s->ZembrikID,
                          r.session, r.kind);
            const QImage page(QString::fromStdString(pages[i].string()));
            ASSERT_FALSE(page.isNull());
            // A4 at 300 dpi, give or take the renderer's rounding.
            EXPECT_NEAR(std::max(page.width(), page.height()), 3508, 1);
            // The longer and shorter sides are compared instead of width and height, because the
            // pages of the two models do not lie the same way.
            EXPECT_NEAR(std::min(page.width(), page.height()), 2480, 1);
            EXPECT_EQ(ReadQr(page), expected) << i;
            const Read read = ScannerJob(pages[i]);
            EXPECT_EQ(read.result, THRESHOLD_READ) << i;
            EXPECT_EQ(read.school, 321);
            EXPECT_EQ(read.instance, 4567);
            EXPECT_EQ(read.number, s->ZembrikID);
            EXPECT_EQ(read.session, r.session);
            EXPECT_EQ(read.mask, model->layoutNo);
            // The number and the school together must lead back to the very record the page was
            // printed for, not merely to one with equal fields.
            EXPECT_EQ(FindStudentByNumber(lists_, read.number, read.school), s);
        }
    }
}

// Joins each economy page with the blank form before reading it, as the economy run is meant for
// paper that already carries the form. The test therefore depends on the printed marks falling
// exactly on the form's bubbles.
TEST_F(SheetRoundTrip, EconomyPagesLaidOverTheBlankPictureReadBack)
{
    Prepare(2);
    const SheetRunResult result = Run(1, roster_.studentIds, 1, true);
    ASSERT_EQ(result.files.size(), 1u);
    const auto pages = RenderPages(result.files[0], dir_.path() / "pages" / "econo");
    ASSERT_EQ(pages.size(), 2u);
    const QImage blank(QString::fromStdString((dir_.path() / "forms" / FindSheetModel(1)->picture).string()));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Both pictures are brought to RGB32 so that the painter can combine them channel by
        // channel in one format.
        QImage page = QImage(QString::fromStdString(pages[i].string())).convertToFormat(QImage::Format_RGB32);
        // Printed on a pre-printed blank sheet: the darker of the two wins.
        QPainter painter(&page);
        painter.setCompositionMode(QPainter::CompositionMode_Darken);
        // The blank is drawn at the corner without scaling, so its pixels must match a 300 dpi
        // rendering. At another size the form's bubbles would lie beside the marks.
        painter.drawImage(0, 0, blank.convertToFormat(QImage::Format_RGB32));
        // Painting has to end before the image is saved below.
        painter.end();
        const fs::path laid = dir_.path() / "pages" / ("laid-" + std::to_string(i) + ".png");
        ASSERT_TRUE(page.save(QString::fromStdString(laid.string())));
        const Student* s = FindStudent(lists_, roster_.studentIds[i]);
        const Read read = ScannerJob(laid);
        EXPECT_EQ(read.result, THRESHOLD_READ) << i;
        EXPECT_EQ(read.number, s->ZembrikID);
        EXPECT_EQ(read.session, 1);
    }
}

} // namespace
} // namespace zembrik

namespace zembrik {
namespace {

// Pages of the school model and of the two-up models, with the engine's
// layouts. With ZEMBRIK_SHEET_PAGES set the files are kept there to be
// looked at.
TEST_F(SheetRoundTrip, PagesOfTheSchoolAndTwoUpModels)
{
    Prepare(4);
    // SetUp copied entries 1 and 21; the two-up models 2 and 22 need their pictures beside them
    // before the runs start.
    for (int entry : {2, 22})
        fs::copy_file(fs::path(ZEMBRIK_SOURCE_DIR) / "data/forms" / FindSheetModel(entry)->picture,
                      fs::path("forms") / FindSheetModel(entry)->picture);
    exam_->Info.setUtf8("Ölçme ve Değerlendirme");
    // Long Turkish names, to be looked at.
    FindStudent(lists_, roster_.studentIds[0])->Last.setUtf8("Büyükşehirlioğulları Çağlayangillerden");
    school_->Name.setUtf8("Şehit Piyade Astsubay Üstçavuş Mehmet Ali Karaoğlanoğlu Mesleki ve Teknik Anadolu Lisesi");
    struct Row {
        int entry;
        bool twoUp;
        int pages;
    };
    // Four students fill four pages one by one, or two pages when two sheets share a page.
    for (const Row& r : {Row{1, false, 4}, Row{21, false, 4}, Row{2, true, 2}, Row{22, true, 2}}) {
        const SheetModel* model = FindSheetModel(r.entry);
        SCOPED_TRACE(model->code);
        SheetRunInputs in;
        in.context.SheetFormType = model->code;
        in.context.SheetLayoutNo = model->layoutNo;
        in.context.frame = model->frame;
        in.context.fonts = FontSizesFor(model->code);
        in.context.options.doublePP = r.twoUp;
        // The two-up rows run without a session, so the session number is 0 for them and 1 for the
        // single sheets.
        in.context.options.notSessioned = r.twoUp;
        in.context.options.session = r.twoUp ? 0 : 1;
        in.context.CurrentSchool = school_;
        in.context.CurrentMyExam = exam_;
        in.context.key = returnAnswerKeyViaKeyNo(model->code);
        in.formEntry = r.entry;
        in.formsFolder = dir_.path() / "forms";
        in.logFolder = dir_.path() / "log";
        in.lists = &lists_;
        in.studentIds = roster_.studentIds;
        // The entry number serves as the seconds, which keeps the four runs' file names apart.
        in.moment = {2026, 12, 13, 11, 0, r.entry};
        in.opener = &opener_;
        in.dialogs = &dialogs_;
        const SheetRunResult result = RunSheetBatches(in);
        ASSERT_EQ(result.files.size(), 1u) << QString::fromStdU16String(result.message).toStdString();
        // The page count is checked twice: as the run reports it here, and as pdftoppm finds it in
        // the file below.
        EXPECT_EQ(result.pagesPerFile.front(), r.pages);
        const auto pages = RenderPages(result.files[0], dir_.path() / "pages" / Numbered("m%d-", r.entry));
        EXPECT_EQ(static_cast<int>(pages.size()), r.pages);
        // Nothing is copied unless the variable is set. An older file of the same name is
        // replaced, so the folder can be used again and again.
        if (const char* keep = std::getenv("ZEMBRIK_SHEET_PAGES"))
            fs::copy_file(result.files[0], fs::path(keep) / Numbered("model_%d.pdf", r.entry),
                          fs::copy_options::overwrite_existing);
    }
}

} // namespace
} // namespace zembrik

namespace zembrik {
namespace {

// Every model of the list has its picture and a layout, and every mark the
// run fills lands on the printed sheet, on something printed there.
TEST_F(SheetRoundTrip, EveryModelsMarksLandOnItsPicture)
{
    for (const SheetModel& model : SheetModels()) {
        SCOPED_TRACE(model.picture);
        const QImage picture(
            QString::fromStdString((fs::path(ZEMBRIK_SOURCE_DIR) / "data/forms" / model.picture).string()));
        ASSERT_FALSE(picture.isNull());
        const answer_key* key = returnAnswerKeyViaKeyNo(model.code);
        ASSERT_NE(key, nullptr) << model.code;
        // Code and frame are all this context carries; the centre of a mark is worked out from
        // them, the choice and the height of the picture. No sheet is printed here, the marks are
        // checked against the blank pictures.
        SheetContext c;
        c.SheetFormType = model.code;
        c.frame = model.frame;
        const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
        // Indexed by choice type. The largest type counted is 18, hence 19 places.
        int marks[19] = {};
        for (const answer_key_item* item = key->firstItem; item; item = item->next)
            for (const answer_key_choice* choice = item->firstChoice; choice; choice = choice->next) {
                // Besides choosing the marks to check, this keeps the index into marks within its
                // bounds.
                if (choice->type != 5 && choice->type != 11 && choice->type != 18) continue;
                // Session choices with a value code of 29 or more are asked for upright, which can
                // change where their centre falls.
                const bool upright = choice->type == 18 && choice->valueCode >= 29;
                const SheetPoint p = ChoiceMarkCentre(c, *choice, picture.height(), upright);
                ++marks[choice->type];
                // The distance of 20 pixels from each border keeps the 41 by 41 window below
                // inside the picture. The check is fatal because the loops after it read those
                // pixels without testing bounds.
                ASSERT_TRUE(p.x >= 20 && p.y >= 20 && p.x < picture.width() - 20 && p.y < picture.height() - 20)
                    << choice->type << " " << choice->itemNumber << " at " << p.x << "," << p.y;
                int printed = 0;
                // Counts the pixels darker than 230 around the centre. One is enough: the test
                // shows that something is printed there, not that the mark sits exactly on it.
                for (int dy = -20; dy <= 20; ++dy) {
                    const uchar* row = grey.constScanLine(p.y + dy);
                    for (int dx = -20; dx <= 20; ++dx) printed += row[p.x + dx] < 230;
                }
                EXPECT_GT(printed, 0) << choice->type << " " << choice->itemNumber << " at " << p.x << "," << p.y;
            }
        // Ten digits per column give 4 * 10 = 40 number choices and 14 * 10 = 140 code choices, so
        // a column missing from the layout shows up even when the marks present all land well.
        if (IsSchoolModel(model.code)) {
            // Four number columns, the exam code's fourteen columns (school,
            // instance and layout digits), six sessions.
            EXPECT_EQ(marks[5], 40);
            EXPECT_EQ(marks[11], 140);
            EXPECT_EQ(marks[18], 6);
        }
    }
}

} // namespace
} // namespace zembrik

namespace zembrik {
namespace {

// A pupil's pen marks on a rendered page: answers A-E on the first
// questions of the sheet, where our scanner sheet prints them.
void MarkAnswers(QImage& page, int code, const std::string& answers, QPointF offset = {})
{
    // The form tells how the picture of this code lies compared with the upright scanner sheet, so
    // the same questions and letters can be marked on 'D' and '@' alike.
    const sheetgen::StripForm& form = sheetgen::stripForm(code);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(25, 25, 25));
    for (int q = 1; q <= static_cast<int>(answers.size()); ++q) {
        // Questions count from 1 and choices from 0: the first letter "C" is question 1, choice 2.
        // The letters must be capitals, and there is no way to leave a question blank.
        const sheetgen::sheet::Cell cell = sheetgen::sheet::questionChoiceCell(q, answers[q - 1] - 'A');
        const sheetgen::PagePoint ink = sheetgen::scannerInkPoint(sheetgen::scanner::cellCentre(cell.column, cell.row));
        // The cell is placed on the upright sheet first and then moved to where the picture shows
        // it. These are pixels of a 300 dpi page, so a page of another resolution would be marked
        // in the wrong places.
        const sheetgen::PagePoint at = sheetgen::uprightToPicture(form, ink, page.height());
        // The numbers are radii: the mark is 40 pixels wide and 32 high.
        painter.drawEllipse(QPointF(at.x, at.y) + offset, 20, 16);
    }
}

// The pages of runs on both school models, marked by their pupils and read
// by the program's own folder reading: each sheet is stored for its student
// in the exam its code names, each model's answers in the section of its
// printed session, and the reader took the model's mask number from it.
TEST_F(SheetRoundTrip, FolderReadingStoresEachPrintedSheetForItsStudentSessionAndModel)
{
    // Prepare is not used because this test needs four sections and another layout code, so that
    // the answers of two sessions go to two different sections.
    roster_ = datagen::SheetSchool(lists_, 44, 321, 3);
    school_ = roster_.school;
    // Layout code 2: session n holds section n alone.
    exam_ = datagen::SheetExam(lists_, 46, 4568, 4, 2);
    struct Row {
        int entry;
        int session;
    };
    const Row rows[] = {{1, 2}, {21, 3}};
    // Both maps are filled while the pages are made and compared after the reading: the mask
    // expected for each file name, and the letters marked for each student and session.
    std::map<std::string, int> layoutOfFile;
    std::map<int, std::map<int, std::string>> marked; // student: session: answers
    fs::create_directories("scans");
    for (const Row& r : rows) {
        const SheetModel* model = FindSheetModel(r.entry);
        const SheetRunResult result = Run(r.entry, roster_.studentIds, r.session, false);
        ASSERT_EQ(result.files.size(), 1u) << model->code;
        const auto pages = RenderPages(result.files[0], dir_.path() / "pages" / Numbered("f%d-p", r.entry));
        ASSERT_EQ(pages.size(), roster_.studentIds.size());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            QImage page = QImage(QString::fromStdString(pages[i].string())).convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(page.isNull());
            std::string answers;
            // The letters move on by one with each student and session: the first pupil has CDEAB
            // in session 2, the second EABCD in session 3. Answers stored for the neighbouring
            // pupil or the other session would therefore differ.
            for (int q = 0; q < 5; ++q) answers += static_cast<char>('A' + (q + static_cast<int>(i) + r.session) % 5);
            MarkAnswers(page, model->code, answers);
            // Model and page number both enter the name, as in sheet_21_0.jpg, since the sheets of
            // both models go into one folder.
            const std::string name = Numbered("sheet_%02d_", r.entry) + std::to_string(i) + ".jpg";
            ASSERT_TRUE(page.save(QString::fromStdString("scans/" + name), "JPEG", 92));
            layoutOfFile[name] = model->layoutNo;
            marked[roster_.studentIds[i]][r.session] = answers;
        }
    }

    std::mutex guard;
    std::map<std::string, int> maskOf;
    int stored = 0;
    ScannerReadingHost host;
    host.lists = &lists_;
    // A fixed text keeps the clock out of the stored records.
    host.dateTimeText = [](long long) { return std::u16string(u"now"); };
    // Counts a sheet when the store call produced one, so a sheet that was read but set aside does
    // not add to the total.
    host.sheetStored = [&](const ScannerStoreResult& r) { stored += r.sheet != nullptr; };
    // Wraps the real job to note which mask the engine used. The mask is asked for inside the
    // callback, straight after the job, since it belongs to the job just done. The lock guards the
    // map, as jobs may run outside the test's thread.
    host.job = [&](const ScannerJobInput& input) {
        ScannerJobOutput out = RunScannerJob(input);
        const std::lock_guard<std::mutex> lock(guard);
        maskOf[input.image.filename().string()] = out.read.studentNumber >= 0 ? getParsedMaskId() : -1;
        return out;
    };
    ScannerReading road(host);
    road.ScanFolder = "scans";
    road.StartBtnClick();
    // Waiting lets the jobs finish, and processEvents then delivers what they queued for this
    // thread; without it the reading might never see its results. The count bounds the loop, and
    // the assertion after it catches a reading that did not stop.
    for (int i = 0; i < 100000 && !road.FolderReadingStopped; ++i) {
        ASSERT_TRUE(road.waitForIdle(60000));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(road.FolderReadingStopped);

    EXPECT_EQ(stored, static_cast<int>(layoutOfFile.size()));
    {
        const std::lock_guard<std::mutex> lock(guard);
        // Comparing the whole maps also shows that each file was read and that no other file was.
        // A sheet without a student number appears as -1.
        EXPECT_EQ(maskOf, layoutOfFile);
    }
    ASSERT_EQ(exam_->instances.count, 1);
    const ExamInstance* instance = exam_->instances.head;
    // Six sheets give three scans: the two sessions of a pupil are joined in one record under the
    // single instance of the exam.
    EXPECT_EQ(instance->scans.count, static_cast<int>(roster_.studentIds.size()));
    for (const auto& [sid, bySession] : marked) {
        SCOPED_TRACE(sid);
        const Scan* sheet = FindScan(instance, sid);
        ASSERT_NE(sheet, nullptr);
        std::u16string want;
        // The stored string is the sections' answers one after another in list order, so the
        // expected text is built the same way.
        for (const Section* s = exam_->sections.head; s; s = s->next) {
            // Each section starts as NumQS blanks, shown as '_', and the marked letters overwrite
            // its first places. Sections 1 and 4, which no sheet answered, stay blank. The section
            // must have at least as many questions as letters were marked.
            std::u16string part(static_cast<std::size_t>(s->NumQS), u'_');
            const auto it = bySession.find(s->SectionID);
            if (it != bySession.end())
                for (std::size_t q = 0; q < it->second.size(); ++q) part[q] = static_cast<char16_t>(it->second[q]);
            want += part;
        }
        EXPECT_EQ(QString::fromStdU16String(std::u16string(sheet->Answers.view())).toStdString(),
                  QString::fromStdU16String(want).toStdString());
    }
}

// The '@' sheet prints five choices on every question, while its mask
// (layout 12) counts four on questions 1 to 30: a pupil's E there is read
// as a mark that counts for no choice, never as a blank; past question 30,
// and without the mask, it is an E.
TEST_F(SheetRoundTrip, AMarkTheMaskLeavesOutIsNoBlank)
{
    Prepare(1);
    const SheetModel* model = FindSheetModel(21);
    const SheetRunResult result = Run(21, roster_.studentIds, 1, false);
    ASSERT_EQ(result.files.size(), 1u);
    const auto pages = RenderPages(result.files[0], dir_.path() / "pages" / "mask");
    ASSERT_EQ(pages.size(), 1u);
    QImage page = QImage(QString::fromStdString(pages[0].string())).convertToFormat(QImage::Format_RGB32);
    std::string marked;
    // 7 * 5 = 35 questions, so the last group lies past question 30, where the mask stops leaving
    // out E.
    for (int i = 0; i < 7; ++i) marked += "ABCDE";
    MarkAnswers(page, model->code, marked);
    ASSERT_TRUE(page.save("pages/marked.jpg", "JPEG", 92));
    // With the mask, the E of questions 5, 10, up to 30 becomes '?' and that of question 35 stays
    // E. Without it the reading equals what was marked.
    struct Case {
        bool masks;
        std::string answers;
    } cases[] = {
        {true, "ABCD?ABCD?ABCD?ABCD?ABCD?ABCD?ABCDE"},
        {false, marked},
    };
    for (const Case& c : cases) {
        // The order of the cases matters: the file is not there at the start, so the copy
        // succeeds, and the second case then removes it.
        if (c.masks)
            fs::copy_file(fs::path(ZEMBRIK_SOURCE_DIR) / "data" / "db" / "MasksData.xml", "db/MasksData.xml");
        else
            fs::remove("db/MasksData.xml");
        // The engine reads its stores when it starts.
        release_scanner_handle();
        initialize_scanner_handle();
        // Both cases read a new copy of the same marked picture, so what differs between them is
        // the mask file alone. Overwriting is needed because the first copy is still there in the
        // second case.
        fs::copy_file("pages/marked.jpg", "pages/read.jpg", fs::copy_options::overwrite_existing);
        const Read read = ScannerJob("pages/read.jpg");
        ASSERT_EQ(read.result, THRESHOLD_READ) << c.masks;
        // The number is 12 in both cases, because it comes from the sheet itself and not from the
        // mask file.
        EXPECT_EQ(read.mask, 12);
        char text[4096] = "";
        // The string goes on past the marked questions, so it is cut to the 35 that are compared.
        EXPECT_EQ(std::string(getParsedAnswersString(text, sizeof text)).substr(0, marked.size()), c.answers)
            << c.masks;
    }
}

} // namespace
} // namespace zembrik

namespace zembrik {
namespace {

// A my-forms run on mask 18, its pages marked and read by the folder
// reading: each sheet is stored for its student, and the reader took the
// mask from its code.
TEST_F(SheetRoundTrip, MyFormsRunReadsBackThroughTheFolderReading)
{
    Prepare(3);
    const MyFormModel* model = FindMyFormModel(1);
    ASSERT_NE(model, nullptr);
    SheetChoice choice;
    choice.SheetFormType = 'D';
    // Layout number, key and picture come from the my-forms model, not from the sheet model table;
    // the checks below make sure they arrived before the run relies on them.
    SheetRunInputs in = MyFormRunInputs(choice, *model, fs::path(ZEMBRIK_SOURCE_DIR) / "data/myforms");
    EXPECT_EQ(in.context.SheetLayoutNo, 18);
    ASSERT_NE(in.context.key, nullptr);
    in.context.options.session = 1;
    in.context.CurrentSchool = school_;
    in.context.CurrentExam = exam_;
    in.logFolder = dir_.path() / "log";
    in.lists = &lists_;
    in.studentIds = roster_.studentIds;
    in.moment = {2026, 12, 13, 14, 0, 0};
    in.opener = &opener_;
    in.dialogs = &dialogs_;
    const SheetRunResult result = RunSheetBatches(in);
    ASSERT_EQ(result.files.size(), 1u) << QString::fromStdU16String(result.message).toStdString();
    EXPECT_EQ(result.pagesPerFile.front(), 3);
    const auto pages = RenderPages(result.files[0], dir_.path() / "pages" / "mine");
    ASSERT_EQ(pages.size(), 3u);
    fs::create_directories("scans");
    std::map<int, std::string> marked;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        QImage page = QImage(QString::fromStdString(pages[i].string())).convertToFormat(QImage::Format_RGB32);
        const Student* s = FindStudent(lists_, roster_.studentIds[i]);
        char expected[64];
        // The code carries mask 18 where a sheet of the table carries its layout number. That is
        // how the reader can tell which mask to use.
        std::snprintf(expected, sizeof expected, "%06d%06d%02d%04d%d#1", 321, 4567, 18, s->ZembrikID, 1);
        EXPECT_EQ(ReadQr(page), expected) << i;
        // The sheet fills its page from the corner: no margins.
        const std::string answers = std::string("ABCDE").substr(i, 3) + "EA";
        // The three pages carry ABCEA, BCDEA and CDEEA, so a sheet stored for the wrong pupil
        // would show.
        MarkAnswers(page, 'D', answers, QPointF(0, 0));
        ASSERT_TRUE(
            page.save(QString::fromStdString("scans/" + Numbered("mine_%d.jpg", static_cast<int>(i))), "JPEG", 92));
        marked[roster_.studentIds[i]] = answers;
    }
    std::mutex guard;
    std::vector<int> masks;
    ScannerReadingHost host;
    host.lists = &lists_;
    host.dateTimeText = [](long long) { return std::u16string(u"now"); };
    host.job = [&](const ScannerJobInput& input) {
        ScannerJobOutput out = RunScannerJob(input);
        const std::lock_guard<std::mutex> lock(guard);
        masks.push_back(out.read.studentNumber >= 0 ? getParsedMaskId() : -1);
        return out;
    };
    ScannerReading road(host);
    road.ScanFolder = "scans";
    road.StartBtnClick();
    for (int i = 0; i < 100000 && !road.FolderReadingStopped; ++i) {
        ASSERT_TRUE(road.waitForIdle(60000));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(road.FolderReadingStopped);
    {
        const std::lock_guard<std::mutex> lock(guard);
        // Jobs may finish in any order, but the expected values are all equal, so the comparison
        // does not depend on it.
        EXPECT_EQ(masks, (std::vector<int>{18, 18, 18}));
    }
    ASSERT_EQ(exam_->instances.count, 1);
    for (const auto& [sid, answers] : marked) {
        const Scan* sheet = FindScan(exam_->instances.head, sid);
        ASSERT_NE(sheet, nullptr) << sid;
        // Five questions were marked, so the first five characters are compared and the rest of
        // the record is left out.
        EXPECT_EQ(QString::fromStdU16String(std::u16string(sheet->Answers.view())).toStdString().substr(0, 5), answers);
    }
}

} // namespace
} // namespace zembrik

namespace zembrik {
namespace {

// The masks the folder reading took from each sheet of `folder` it stored.
std::vector<int> ReadFolder(ListRegistry& lists, const fs::path& folder)
{
    std::mutex guard;
    std::vector<int> masks;
    ScannerReadingHost host;
    host.lists = &lists;
    host.dateTimeText = [](long long) { return std::u16string(u"now"); };
    host.job = [&](const ScannerJobInput& input) {
        ScannerJobOutput out = RunScannerJob(input);
        const std::lock_guard<std::mutex> lock(guard);
        // An entry is added for each job, with -1 where no student number was read. The length of
        // the result is thus the number of files read, and a failed sheet cannot vanish from it.
        masks.push_back(out.read.studentNumber >= 0 ? getParsedMaskId() : -1);
        return out;
    };
    ScannerReading road(host);
    road.ScanFolder = folder;
    road.StartBtnClick();
    for (int i = 0; i < 100000 && !road.FolderReadingStopped; ++i) {
        // Non-fatal here because the function returns a value, so a wait that fails is reported
        // and the loop goes on within its limit.
        EXPECT_TRUE(road.waitForIdle(60000));
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(road.FolderReadingStopped);
    // The jobs write this vector under the same lock, so it is also taken for the final read.
    const std::lock_guard<std::mutex> lock(guard);
    return masks;
}

// A maker's run of the D sheet under mask 12, rendered at 300 dpi, marked
// and read by the folder reading: each sheet is stored for its student
// with the mask its code carries.
TEST_F(SheetRoundTrip, MakersRunReadsBackThroughTheFolderReading)
{
    Prepare(3);
    fs::create_directories("havremontforms");
    // The picture is the one of the my-forms model, under another name and folder, so the two
    // tests differ in the road taken and the mask and not in the printed form.
    fs::copy_file(fs::path(ZEMBRIK_SOURCE_DIR) / "data/myforms" / FindMyFormModel(1)->picture,
                  "havremontforms/maker_12.jpg");
    SheetChoice choice;
    choice.SheetFormType = 'D';
    // The mask is chosen by the caller here, while a my-forms run takes it from its model.
    choice.SheetLayoutNo = 12;
    PdfFormOptions options;
    options.session = 1;
    SheetRunInputs in = HavremontRunInputs(choice, options, dir_.path() / "havremontforms/maker_12.jpg");
    ASSERT_NE(in.context.key, nullptr);
    in.context.CurrentSchool = school_;
    in.context.CurrentExam = exam_;
    in.logFolder = dir_.path() / "log";
    in.lists = &lists_;
    in.studentIds = roster_.studentIds;
    in.moment = {2026, 12, 14, 1, 0, 0};
    in.opener = &opener_;
    in.dialogs = &dialogs_;
    const SheetRunResult result = RunSheetBatches(in);
    ASSERT_EQ(result.files.size(), 1u) << QString::fromStdU16String(result.message).toStdString();
    const auto pages = RenderPages(result.files[0], dir_.path() / "pages" / "maker");
    ASSERT_EQ(pages.size(), 3u);
    // With ZEMBRIK_SHEET_PAGES set the file is kept there to be looked at.
    if (const char* keep = std::getenv("ZEMBRIK_SHEET_PAGES"))
        fs::copy_file(result.files[0], fs::path(keep) / "makers_run.pdf", fs::copy_options::overwrite_existing);
    fs::create_directories("scans");
    std::map<int, std::string> marked;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        QImage page = QImage(QString::fromStdString(pages[i].string())).convertToFormat(QImage::Format_RGB32);
        const Student* s = FindStudent(lists_, roster_.studentIds[i]);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%06d%06d%02d%04d%d#1", 321, 4567, 12, s->ZembrikID, 1);
        EXPECT_EQ(ReadQr(page), expected) << i;
        // Gives EDCAB, DCBAB and CBAAB, again different for each pupil.
        const std::string answers = std::string("EDCBA").substr(i, 3) + "AB";
        MarkAnswers(page, 'D', answers);
        ASSERT_TRUE(
            page.save(QString::fromStdString("scans/" + Numbered("maker_%d.jpg", static_cast<int>(i))), "JPEG", 92));
        marked[roster_.studentIds[i]] = answers;
    }
    EXPECT_EQ(ReadFolder(lists_, "scans"), (std::vector<int>{12, 12, 12}));
    ASSERT_EQ(exam_->instances.count, 1);
    for (const auto& [sid, answers] : marked) {
        const Scan* sheet = FindScan(exam_->instances.head, sid);
        ASSERT_NE(sheet, nullptr) << sid;
        EXPECT_EQ(QString::fromStdU16String(std::u16string(sheet->Answers.view())).toStdString().substr(0, 5), answers);
    }
}

} // namespace
} // namespace zembrik

namespace zembrik {
namespace {

// The QR code's square on a page, painted white as a fold or a stain would
// hide it; false when the page has no readable code.
bool CoverQr(QImage& page)
{
    // The code is searched in this grey copy, while the white square is painted on the page
    // itself.
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                          static_cast<int>(grey.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    if (!r.isValid()) return false;
    // The edges start reversed, so the first corner replaces all four. The result is the smallest
    // upright box around the corners, which covers the code even if it is turned a little.
    int left = page.width(), top = page.height(), right = 0, bottom = 0;
    for (const auto& p : r.position()) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    // The decoder's corners may lie slightly inside the printed code, so a sixth of its width is
    // added on each side: 20 pixels for a code 120 wide.
    const int margin = (right - left) / 6;
    QPainter painter(&page);
    painter.fillRect(QRect(QPoint(left - margin, top - margin), QPoint(right + margin, bottom + margin)), Qt::white);
    return true;
}

// Printed sheets of both school models rendered at three resolutions,
// marked, turned a little and saved as JPEG, some with the QR code covered:
// the engine reads the student, the school and the exam code from the
// sheet either way.
TEST_F(SheetRoundTrip, SchoolAndExamCodeReadFromTheMarksWhenTheQrCodeIsCovered)
{
    Prepare(2);
    struct Row {
        int entry, dpi, page; // page 1 or 2 of the run
        bool covered;
    };
    // Covered and readable codes are mixed over resolutions and pages. The covered rows prove that
    // the printed digit marks alone suffice; the others show that the same road works with the
    // code in place.
    const Row rows[] = {
        {1, 150, 1, true}, {1, 300, 2, false}, {21, 150, 1, false}, {21, 200, 2, true}, {21, 300, 1, true}};
    std::map<int, fs::path> files;
    // Each model is printed once, and the rows below render single pages of these two files.
    for (const int entry : {1, 21}) {
        const SheetRunResult result = Run(entry, roster_.studentIds, 1, false);
        ASSERT_EQ(result.files.size(), 1u);
        files[entry] = result.files[0];
    }
    for (const Row& r : rows) {
        const SheetModel* model = FindSheetModel(r.entry);
        SCOPED_TRACE(testing::Message() << model->code << " at " << r.dpi << " dpi, page " << r.page
                                        << (r.covered ? ", covered" : ""));
        // Entry times 1000 plus resolution keeps the names apart: entry 21 at 200 dpi gives
        // qr21200. This works as long as no entry is listed twice at the same resolution.
        const std::string stem = (dir_.path() / "pages" / Numbered("qr%d", r.entry * 1000 + r.dpi)).string();
        const std::string command = "pdftoppm -r " + std::to_string(r.dpi) + " -gray -png -singlefile -f " +
                                    std::to_string(r.page) + " -l " + std::to_string(r.page) + " '" +
                                    files[r.entry].string() + "' '" + stem + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        QImage page = QImage(QString::fromStdString(stem + ".png")).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(page.isNull());
        // CoverQr must find the code to hide it and returns false otherwise; without the assertion
        // a row could claim to be covered while the code was still readable.
        if (r.covered) {
            ASSERT_TRUE(CoverQr(page));
        }
        // Fed a little askew, and kept as a scanner's plain JPEG.
        const QImage turned = page.transformed(QTransform().rotate(0.6), Qt::SmoothTransformation);
        // Turning makes the picture larger and leaves transparent corners. They are laid on white,
        // because JPEG has no transparency and dark corners would not look like paper.
        QImage paper(turned.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        // The painter is a temporary that ends with this statement, so the image is free to be
        // saved on the next one.
        QPainter(&paper).drawImage(0, 0, turned);
        ASSERT_TRUE(paper.save(QString::fromStdString(stem + ".jpg"), "JPEG", 60));
        // Pages count from 1 and student ids from 0, and the run prints the students in the order
        // of the ids.
        const Student* s = FindStudent(lists_, roster_.studentIds[static_cast<std::size_t>(r.page - 1)]);
        const Read read = ScannerJob(stem + ".jpg");
        EXPECT_EQ(read.result, THRESHOLD_READ);
        EXPECT_EQ(read.school, 321);
        EXPECT_EQ(read.instance, 4567);
        EXPECT_EQ(read.number, s->ZembrikID);
        EXPECT_EQ(read.session, 1);
        char code[64] = "";
        getParsedExamCode(code, sizeof code);
        // The 14 digits are school, instance and layout without the student part: 00032100456712
        // for the '@' sheet.
        EXPECT_EQ(std::string(code), Numbered("000321004567%02d", model->layoutNo));
    }
}

// A 'D' sheet whose QR code is covered and one of whose school digits is
// wiped out gives no school, so that the digits left never name another
// school, and the folder reading stores it for nobody: not for the pupil
// of school 21 who has the same number.
TEST_F(SheetRoundTrip, AnUnreadSchoolIsNoOtherSchool)
{
    Prepare(1);
    const Student* s = FindStudent(lists_, roster_.studentIds[0]);
    // With its 3 gone, 000321 could be taken for school 21. That school therefore has to exist, or
    // a wrong reading would find nobody and go unnoticed.
    const datagen::SheetRoster otherSchool = datagen::SheetSchool(lists_, 50, 21, 1, 900);
    Student* twin = FindStudent(lists_, otherSchool.studentIds[0]);
    ASSERT_NE(twin, nullptr);
    // The equal number is the trap: looked up under school 21 it would lead to this pupil, whose
    // record must stay without a sheet.
    twin->ZembrikID = s->ZembrikID;
    const SheetRunResult result = Run(1, roster_.studentIds, 1, false);
    ASSERT_EQ(result.files.size(), 1u);
    const auto pages = RenderPages(result.files[0], dir_.path() / "pages" / "wiped");
    ASSERT_EQ(pages.size(), 1u);
    QImage page = QImage(QString::fromStdString(pages[0].string())).convertToFormat(QImage::Format_RGB32);
    // While the QR code can be read it gives the school, and wiping a digit mark would test
    // nothing.
    ASSERT_TRUE(CoverQr(page));
    {
        // School 321 is 000321: its fourth digit, 3, wiped out.
        const sheetgen::sheet::Cell cell = sheetgen::sheet::schoolDigitCell(3, 3);
        // The 'D' page lies like the upright scanner sheet, so the point is used without the
        // turning step of MarkAnswers.
        const sheetgen::PagePoint at = sheetgen::scannerInkPoint(sheetgen::scanner::cellCentre(cell.column, cell.row));
        QPainter painter(&page);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // Larger than a pen mark of radii 20 and 16, so that no rim of the printed mark is left to
        // be read.
        painter.drawEllipse(QPointF(at.x, at.y), 28, 24);
    }
    ASSERT_TRUE(page.save("wiped.jpg", "JPEG", 92));
    ScannerJobInput input;
    input.image = "wiped.jpg";
    input.resultLog = "result.txt";
    input.correctionLog = "correction.txt";
    const ScannerJobOutput out = RunScannerJob(input);
    // The job still counts as read and gives the student number; the missing school shows in its
    // own field as -1, so the result code alone does not tell whether a sheet can be stored.
    ASSERT_EQ(out.code, THRESHOLD_READ);
    EXPECT_EQ(out.read.studentNumber, s->ZembrikID);
    EXPECT_EQ(out.read.schoolId, -1);
    const ScannerStoreResult stored = StoreScannerRead(lists_, out.read, {});
    EXPECT_EQ(stored.student, nullptr);
    EXPECT_EQ(stored.sheet, nullptr);
    // Set aside: its line went to the correction list.
    EXPECT_TRUE(fs::exists("correction.txt"));
    // The accepted list is not even created, so this sheet was the one line written and it went to
    // the correction list.
    EXPECT_FALSE(fs::exists("result.txt"));
}

// The school sheet's printing layout holds all 120 rows: a pupil's sheet
// printed, rendered at three scanner resolutions, filled with a letter on
// every question where that layout places it, fed askew as a JPEG and read
// by the scanner: all 120 answers read back, the twentieth of each block too.
TEST_F(SheetRoundTrip, SchoolSheetLayoutFillsAndReadsAllItsRows)
{
    Prepare(1);
    const SheetModel* model = FindSheetModel(1);
    const answer_key* layout = returnAnswerKeyViaKeyNo(model->code);
    ASSERT_NE(layout, nullptr);
    std::string letters;
    // Each group of five holds all five letters, in an order that shifts from one group to the
    // next: ADBEC, then BECAD. A row read one place off or a block read twice would not match.
    for (int i = 0; i < 120; ++i) letters += static_cast<char>('A' + (i * 3 + i / 5) % 5);
    std::vector<std::pair<double, double>> places; // the chosen letter's centre of each question, in the frame
    for (const answer_key_item* item = layout->firstItem; item; item = item->next) {
        // The layout also holds items that are no questions, such as the number field, and they
        // must not be marked as answers.
        if (item->mode != KEY_MODE_QUESTION || item->number < 1 || item->number > 120) continue;
        // Value codes count letters from 1, and 'A' is 65, so subtracting 64 turns the letter into
        // its code.
        for (const answer_key_choice* c = item->firstChoice; c; c = c->next)
            if (c->valueCode == letters[static_cast<std::size_t>(item->number - 1)] - 64)
                places.emplace_back(c->centreX, c->centreY);
    }
    // A question missing from the layout, or one without the chosen letter, leaves fewer than 120
    // places and stops the test before anything is printed.
    ASSERT_EQ(places.size(), 120u);
    const SheetRunResult result = Run(1, roster_.studentIds, 1, false);
    ASSERT_EQ(result.files.size(), 1u) << QString::fromStdU16String(result.message).toStdString();
    for (const int dpi : {150, 200, 300}) {
        SCOPED_TRACE(dpi);
        const std::string stem = (dir_.path() / "pages" / Numbered("all%d", dpi)).string();
        const std::string command = "pdftoppm -r " + std::to_string(dpi) + " -gray -png -singlefile '" +
                                    result.files[0].string() + "' '" + stem + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        QImage page = QImage(QString::fromStdString(stem + ".png")).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(page.isNull());
        {
            // Frame and pen sizes are in pixels at 300 dpi and shrink with the page. A centre at
            // 0.5 across lies at 82 + 2317 * 0.5 = 1240.5 at 300 dpi and at 620.25 at 150.
            const double k = dpi / 300.0;
            const SheetRect& f = model->frame;
            QPainter painter(&page);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(25, 25, 25));
            for (const auto& [cx, cy] : places)
                painter.drawEllipse(QPointF((f.left + f.width * cx) * k, (f.top + f.height * cy) * k), 20 * k, 16 * k);
        }
        const QImage turned = page.transformed(QTransform().rotate(0.6), Qt::SmoothTransformation);
        QImage paper(turned.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        QPainter(&paper).drawImage(0, 0, turned);
        ASSERT_TRUE(paper.save(QString::fromStdString(stem + ".jpg"), "JPEG", 60));
        EXPECT_EQ(ScannerJob(stem + ".jpg").result, THRESHOLD_READ);
        char text[4096] = "";
        // The string belongs to the job of the check just above, so the two must stay in this
        // order.
        EXPECT_EQ(std::string(getParsedAnswersString(text, sizeof text)).substr(0, 120), letters);
    }
}

} // namespace
} // namespace zembrik

namespace zembrik {
namespace {

// The '@' picture holds the scanner sheet a quarter turn counter-clockwise:
// the sheet's point (x, y) is the picture's (y, 2480 - x).
QRectF Turned(const QRectF& upright)
{
    // The right edge of the upright box becomes the top edge on the picture. For example, left
    // 100, top 200, right 300, bottom 250 turns into left 200, top 2180, right 250, bottom 2380.
    return QRectF(QPointF(upright.top(), 2480 - upright.right()), QPointF(upright.bottom(), 2480 - upright.left()));
}

// What a text op can cover on the picture: its advance and line height from
// its corner, cut at its box.
QRectF TextOnPicture(const SheetTextOp& op)
{
    // Face and pixel size must be those the sheet is painted with, or the measured box would not
    // be the one the text covers.
    QFont font(QString::fromLatin1(kSheetFontFace));
    font.setPixelSize(SheetFontPixels(op.sizePt));
    const QFontMetrics metrics(font);
    QRectF r(op.x, op.y, metrics.horizontalAdvance(QString::fromStdU16String(op.text)), metrics.height());
    // The cut happens before the turn, because the clip is given in the same upright coordinates
    // as the corner of the text.
    if (op.clip) r &= QRectF(QPointF(op.clip->left, op.clip->top), QPointF(op.clip->right, op.clip->bottom));
    return op.turned ? Turned(r) : r;
}

QRectF PrintPlace(std::string_view what)
{
    // Names are compared exactly. An unknown one is reported as a failure and gives an empty
    // rectangle, so the caller's own check fails as well and the test still runs on.
    for (const sheetgen::sheet::PrintPlace& p : sheetgen::sheet::printingPlaces())
        if (what == p.what) return QRectF(QPointF(p.left, p.top), QPointF(p.right, p.bottom));
    ADD_FAILURE() << "no printing place " << what;
    return {};
}

QRectF WriteInBox(sheetgen::sheet::Cell cell)
{
    // A square of 44 pixels around the centre of the cell, in upright coordinates; callers turn it
    // for the '@' picture.
    const sheetgen::PagePoint c = sheetgen::scannerInkPoint(sheetgen::scanner::cellCentre(cell.column, cell.row));
    return QRectF(c.x - 22, c.y - 22, 44, 44);
}

// Every text of an '@' page with long Turkish names stands turned in the
// labelled place of its field on the picture, clear of the other fields and
// of the answer frame, and the code and number write-in boxes carry their
// digits.
TEST_F(SheetRoundTrip, TextsOfTheTurnedSheetStandInTheirLabelledBoxes)
{
    Prepare(1);
    Student* student = FindStudent(lists_, roster_.studentIds[0]);
    student->Name.setUtf8("Ayşegül Nurcihan");
    student->Last.setUtf8("Büyükşehirlioğulları Çağlayangillerden Karaosmanoğlu");
    school_->Name.setUtf8("Şehit Piyade Astsubay Üstçavuş Mehmet Ali Karaoğlanoğlu Mesleki ve Teknik Anadolu Lisesi "
                          "Bilim ve Sanat Merkezi Müdürlüğü");
    exam_->ExamName.setUtf8("Ölçme ve Değerlendirme Merkezi Türkiye Geneli Deneme Sınavı Birinci Dönem Sonu");
    const SheetModel* model = FindSheetModel(21);
    ASSERT_EQ(model->code, '@');
    SheetContext c;
    c.SheetFormType = model->code;
    c.SheetLayoutNo = model->layoutNo;
    c.frame = model->frame;
    c.fonts = FontSizesFor(model->code);
    c.options.session = 1;
    c.CurrentSchool = school_;
    c.CurrentExam = exam_;
    c.key = returnAnswerKeyViaKeyNo(model->code);
    ASSERT_NE(c.key, nullptr);
    // The canvas is landscape, as the '@' picture lies. Nothing is printed in this test: it
    // examines the recorded text operations.
    SheetCanvas canvas(3508, 2480);
    PrepareSheetCanvas(canvas, c);
    const SheetRecords records = SheetRecordsOf(&lists_, student->SID);
    const SheetNumberTexts texts = DrawSheet(canvas, c, records);
    // Six school digits plus eight for instance and layout make 14. The sizes are fatal checks
    // because the box loops below count on exactly these columns.
    ASSERT_EQ(texts.ExamCodeText.size(), 14u);
    ASSERT_EQ(texts.StudentNumberText.size(), 4u);

    namespace sheet = sheetgen::sheet;
    // Each text with the field it was assigned to and the box it covers on the picture, kept for
    // the overlap check after the loop.
    struct Placed {
        std::u16string text;
        std::string field;
        QRectF box;
    };
    std::vector<Placed> placed;
    // Each box starts as '?' and is replaced by the digit found in it, so an empty box remains
    // visible when the strings are compared.
    std::u16string codeDigits(14, u'?'), numberDigits(4, u'?');
    const std::u16string first = student->Name.str(), last = student->Last.str(), cls = records.cls->ClassName.str();
    for (const SheetOp& op : canvas.recording().ops) {
        const auto* t = std::get_if<SheetTextOp>(&op);
        if (!t) continue;
        const std::string shown = QString::fromStdU16String(t->text).toStdString();
        SCOPED_TRACE(shown);
        EXPECT_TRUE(t->turned);
        const QRectF box = TextOnPicture(*t);
        // A single character at the digit size is taken for a write-in digit; all other texts go
        // to the field search below.
        if (t->sizePt == c.fonts.DigitFontSize && t->text.size() == 1) {
            // A digit in the write-in box of its column, on the sheet turned.
            const QPointF centre = box.center();
            std::string field;
            for (int k = 0; k < 14; ++k) {
                // The first six columns are the school's boxes, and columns 6 to 13 are the binary
                // boxes 0 to 7.
                const sheet::Cell cell = k < 6 ? sheet::schoolWriteInCell(k) : sheet::binaryWriteInCell(k - 6);
                // The centre decides, not the whole text box, because a glyph's line height can
                // reach beyond its square.
                if (!Turned(WriteInBox(cell)).contains(centre)) continue;
                codeDigits[static_cast<std::size_t>(k)] = t->text[0];
                field = "code box " + std::to_string(k);
            }
            for (int k = 0; k < 4; ++k) {
                if (!Turned(WriteInBox(sheet::studentWriteInCell(k))).contains(centre)) continue;
                numberDigits[static_cast<std::size_t>(k)] = t->text[0];
                field = "number box " + std::to_string(k);
            }
            EXPECT_FALSE(field.empty()) << "a digit outside every write-in box";
            placed.push_back({t->text, field, box});
            continue;
        }
        // The field is recognised from the text itself, and a text that matches nothing below is
        // held to be a school line. The last name is expected to be cut, so it is matched by its
        // remaining start and the ellipsis.
        std::string field = "D: school lines";
        if (t->text == first)
            field = "D: first name";
        else if (t->text.ends_with(u"…") && last.starts_with(t->text.substr(0, t->text.size() - 1)))
            field = "D: last name";
        else if (t->text == cls)
            field = "D: class";
        else if (t->text.starts_with(u"Ölçme"))
            field = "D: exam title";
        else if (t->sizePt == c.fonts.SmallFontSize)
            field = "D: section names";
        // A text put in the wrong field fails here as well, since it would lie outside the place
        // of the field it was matched to.
        EXPECT_TRUE(Turned(PrintPlace(field)).contains(box)) << field;
        // Names shrink no further than a pupil reads; the section names have their own small size.
        if (field != "D: section names") {
            EXPECT_GE(t->sizePt, SheetMinimumFontSize(1.0));
        }
        placed.push_back({t->text, field, box});
    }
    // This compares the digits in column order, so swapped, missing or misplaced digits fail even
    // though each one stood in some box.
    EXPECT_EQ(codeDigits, texts.ExamCodeText);
    EXPECT_EQ(numberDigits, texts.StudentNumberText);
    // The long names shrank to the smallest size and lost their ends to an ellipsis.
    int ellipses = 0;
    for (const Placed& p : placed) ellipses += p.text.ends_with(u"…");
    EXPECT_GE(ellipses, 2);
    const cv::Rect2d f = sheetgen::scannerFrameEdges(sheetgen::stripForm('@').timingFrameRight);
    const QRectF frame = Turned(QRectF(f.x, f.y, f.width, f.height));
    for (std::size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(QString::fromStdU16String(placed[i].text).toStdString());
        // A text may lie wholly outside the answer frame or wholly inside it at least 16 pixels
        // from its edge; what fails is a text that touches the frame line.
        EXPECT_FALSE(placed[i].box.intersects(frame) && !frame.adjusted(16, 16, -16, -16).contains(placed[i].box))
            << "on the answer frame";
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            // Texts of one field may share its place, such as the lines of a long school name, so
            // only pairs from different fields are compared.
            if (placed[i].field == placed[j].field) continue;
            EXPECT_FALSE(placed[i].box.intersects(placed[j].box))
                << "overlaps " << QString::fromStdU16String(placed[j].text).toStdString();
        }
    }
}

// Every camera card model whose number field the run fills (four or six
// digits), pre-filled for a pupil and held under the camera: the reader
// takes the card and reads the pupil's number from the marks the run drew.
TEST_F(SheetRoundTrip, PreFilledCameraCardsReadBackTheirNumber)
{
    Prepare(1);
    Student* pupil = FindStudent(lists_, roster_.studentIds[0]);
    ASSERT_NE(pupil, nullptr);
    // The camera reader has its own handle beside the scanner's, which SetUp opened; it is
    // released at the end of this test.
    initialize_zembrik_handle();
    int cards = 0;
    for (int entry = 1; entry <= kSheetModelCount; ++entry) {
        const SheetModel* model = FindSheetModel(entry);
        if (IsSchoolModel(model->code)) continue;
        const answer_key* key = returnAnswerKeyViaKeyNo(model->code);
        ASSERT_NE(key, nullptr) << model->code;
        const int numberColumns = key->numberCount;
        // Cards with another number of columns are left out. The count at the end keeps the test
        // from passing when nearly all cards are skipped.
        if (numberColumns != 4 && numberColumns != 6) continue;
        SCOPED_TRACE(model->picture);
        ++cards;
        fs::copy_file(fs::path(ZEMBRIK_SOURCE_DIR) / "data/forms" / model->picture, fs::path("forms") / model->picture,
                      fs::copy_options::overwrite_existing);
        // Entry 3 gets 1000 + 3 * 37 = 1111. The sum has four digits for all entries, so a card
        // with six columns is also filled with a four-digit number.
        const std::string number = std::to_string(1000 + entry * 37).substr(0, static_cast<std::size_t>(numberColumns));
        pupil->ZembrikID = std::stoi(number);
        const SheetRunResult result = Run(entry, roster_.studentIds, 1, false);
        // The camera test takes the sheet's picture straight from the run, without going through
        // the PDF.
        ASSERT_FALSE(result.lastSheet.isNull()) << QString::fromStdU16String(result.message).toStdString();
        const QImage grey = result.lastSheet.convertToFormat(QImage::Format_Grayscale8);
        // The matrix uses the pixels of grey without copying, so grey has to stay alive while it
        // is in use. OpenCV asks for a writable pointer, hence the cast; nothing writes through it
        // here.
        const cv::Mat picture(grey.height(), grey.width(), CV_8UC1, const_cast<uchar*>(grey.constBits()),
                              static_cast<std::size_t>(grey.bytesPerLine()));
        // The turned card is held under the camera as its layout lies.
        cv::Mat page = picture;
        cv::Rect2d frame(model->frame.left, model->frame.top, model->frame.width, model->frame.height);
        if (model->code == '4') {
            // After the quarter turn the old frame no longer fits the page. The table's frame for
            // '4' starts at the corner, and the whole turned page takes its place.
            cv::rotate(picture, page, cv::ROTATE_90_CLOCKWISE);
            frame = cv::Rect2d(0, 0, page.cols, page.rows);
        }
        // A seed fixed per entry gives each card its own view and the same one on each run, so a
        // failure can be repeated.
        cv::RNG rng(7 + entry);
        cv::Mat view = sheetgen::placeFrameInCameraView(page, frame, 0.5, 0, rng, nullptr, true);
        cv::Mat bgr;
        // The reader is handed three channels per pixel, while the view has one.
        cv::cvtColor(view, bgr, cv::COLOR_GRAY2BGR);
        char text[1024] = "";
        const int read =
            evaluate_zembrik_image(bgr.data, bgr.cols, bgr.rows, model->code, 0, nullptr, text, sizeof text);
        EXPECT_EQ(read, 0) << "the camera reader refused the card";
        // After a refusal the text says nothing about the number, so the test moves on to the next
        // card instead of adding a second failure.
        if (read != 0) continue;
        // The reader's text holds more than the number, so it is searched for the digits and not
        // compared as a whole.
        EXPECT_NE(std::string(text).find(number), std::string::npos) << number << " in " << text;
    }
    release_zembrik_handle();
    EXPECT_GT(cards, 3);
}

} // namespace
} // namespace zembrik
