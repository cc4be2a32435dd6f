// The answer-key sheets of the listed exams: the key text of each model,
// the marks on the chosen model's picture, and the file of a run.

#include "sheets/key_sheets.h"

#include "sheet_fixtures.h"

#include "app/platform/qt_app.h"

#include "platform/dialogs.h"
#include "platform/file_opener.h"

#include "model/language_file.h"
#include "model/list_registry.h"
#include "model/ui_text_tables.h"
#include "sheetgen/camera_renderer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace zembrik {
namespace {

namespace fs = std::filesystem;

// Builds an exam whose sections are numbered from 1 and hands it to `lists`, which FreeDatabase
// later empties. The returned pointer is borrowed: it serves to read or change the exam until
// then. With `letters` null the exam has no answer key at all, which is how the tests make an exam
// that cannot be printed.
Exam* KeyedExam(ListRegistry& lists, int eid, std::initializer_list<int> questions, const char* letters,
                const char* info)
{
    Exam* exam = NewExam();
    exam->EID = eid;
    exam->Info.setUtf8(info);
    int id = 0;
    for (int n : questions) {
        Section* s = NewSection();
        s->SectionID = ++id;
        s->NumQS = n;
        AppendSection(exam, s);
    }
    if (letters) {
        AnswerKey* key = NewAnswerKey();
        key->Set = 1;
        key->Answers.setUtf8(letters);
        // The length comes from the letters, not from the number of questions, so a key may be
        // shorter than its sections. PagesAndRefusals relies on this with 5 letters for 20
        // questions.
        key->Len = static_cast<int>(std::string(letters).size());
        AppendAnswerKey(exam, key);
    }
    AppendExam(lists, exam);
    return exam;
}

TEST(KeySheets, KeyTextOfTheSectionLaidModelAndOfTheOthers)
{
    ListRegistry lists;
    const std::string letters = "ABCDEABCDEABCDEABCDEABCDEABCDEABCDE"; // 35
    const Exam* exam = KeyedExam(lists, 1, {15, 20}, letters.c_str(), "Deneme");
    // Code 67 is laid out by sections of 20 places, so two sections give 40 characters however few
    // questions they hold. Code 19 below runs the letters on without gaps and gives exactly the 35
    // of the key.
    const std::u16string bySections = KeySheetAnswerText(*FindKeySheetPicture(67), *exam);
    ASSERT_EQ(bySections.size(), 40u);
    // Slots 16-20 stay empty; slots 21-40 take letters 16-35.
    EXPECT_EQ(QString::fromStdU16String(bySections).toStdString(),
              letters.substr(0, 15) + "_____" + letters.substr(15, 20));
    EXPECT_EQ(QString::fromStdU16String(KeySheetAnswerText(*FindKeySheetPicture(19), *exam)).toStdString(), letters);
    FreeDatabase(lists);
}

// Sections longer than the sheet's 20 places: each section's places take
// its own first letters, and the sections cut are named.
TEST(KeySheets, EachSectionStartsAtItsOwnLetters)
{
    ListRegistry lists;
    std::string letters;
    // The pattern changes from one group of five to the next, ACEBD and then BDACE, so a section
    // read from the wrong offset shows. Place 21 must hold letter 31, a B; letters simply run on
    // would put letter 21 there, an E.
    for (int i = 0; i < 76; ++i) letters += static_cast<char>('A' + (i * 7 + i / 5) % 5);
    const Exam* exam = KeyedExam(lists, 1, {30, 24, 22}, letters.c_str(), "Uzun");
    std::vector<KeySheetCut> cuts;
    // The sections start at letters 0, 30 and 54, which are the sums of the full section lengths
    // before them. The 20 places a section has on the sheet limit what is taken, not where the
    // next section begins.
    const std::u16string text = KeySheetAnswerText(*FindKeySheetPicture(67), *exam, &cuts);
    EXPECT_EQ(QString::fromStdU16String(text).toStdString(),
              letters.substr(0, 20) + letters.substr(30, 20) + letters.substr(54, 20));
    EXPECT_EQ(cuts.size(), 3u);
    std::shared_ptr<TextTableSet> set;
    ASSERT_TRUE(ParseLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data/db/Language_en.xml", set).ok);
    InstallTextTables(set);
    // A cut is a section number with its question count. The first question left out is always 21,
    // one past the places of a section, so {3, 22} reads as questions 21 to 22.
    EXPECT_EQ(QString::fromStdU16String(KeySheetCutText({{1, 30}, {3, 22}})).toStdString(),
              "Questions 21–30 of section 1 are not on this sheet.\nQuestions 21–22 of section 3 are not on this "
              "sheet.");
    // The tables are shared by the whole program; taking them out again keeps the English texts
    // from reaching the tests that follow.
    InstallTextTables(nullptr);
    FreeDatabase(lists);
}

TEST(KeySheets, OnlyTheKeyLettersOfKeyedQuestionsAreMarked)
{
    test::KeyBuilder layout;
    for (int q = 1; q <= 5; ++q) {
        answer_key_item& item = layout.Item();
        // Value v of question q sits at (0.1 v, 0.1 q) of the frame, so the place of a disc alone
        // tells which question and value were marked.
        for (int v = 1; v <= 5; ++v) layout.Choice(item, 3, q, v, 0.1 * v, 0.1 * q);
        // A digit bubble of the same value is no letter choice.
        layout.Choice(item, 5, q, 1, 0.9, 0.1 * q);
    }
    const SheetRect frame{100, 200, 1000, 2000};
    struct Row {
        double s;
        std::u16string key;
        std::vector<std::pair<int, int>> marked; // (question, value)
    };
    // The second row uses the scale of the low-resolution pictures and a key of three letters. Its
    // "x" is 56 when counted from 'A' as 1, a value that no bubble has, so question 3 stays
    // unmarked, as do 4 and 5 past the key.
    const Row rows[] = {
        // "*" and "_" never mark; question 5 lies past the key.
        {1.0, u"B*_E", {{1, 2}, {4, 5}}},
        {0.24, u"ACx", {{1, 1}, {2, 3}}},
    };
    for (const Row& r : rows) {
        SheetCanvas canvas(2480, 3508);
        MarkKeyAnswers(canvas, *layout.key(), frame, r.s, r.key);
        std::vector<SheetBox> discs;
        for (const SheetOp& op : canvas.recording().ops)
            if (const auto* d = std::get_if<SheetDiscOp>(&op)) {
                discs.push_back(d->box);
                EXPECT_EQ(d->fill, kSheetBlack);
            }
        // Must stop the test on a mismatch, because the loop below uses the same index for both
        // lists.
        ASSERT_EQ(discs.size(), r.marked.size());
        for (std::size_t i = 0; i < discs.size(); ++i) {
            const auto [q, v] = r.marked[i];
            // The half rounds the centre to the nearest pixel before the cut to an integer. At
            // scale 1, question 1 value 2 gives (300, 400); at 0.24, question 1 value 1 gives 48.5
            // and 96.5, cut to (48, 96).
            const int x = static_cast<int>(100 * r.s + 0.5 + 1000 * r.s * 0.1 * v);
            const int y = static_cast<int>(200 * r.s + 0.5 + 2000 * r.s * 0.1 * q);
            // The edges are cut, not rounded. At scale 0.24 the half width is 4.8, so a centre of
            // (48, 96) gives the box 43, 91, 52, 100, which is not even around its centre.
            const auto at = [](double v) { return static_cast<int>(v); };
            EXPECT_EQ(discs[i], (SheetBox{at(x - 20 * r.s), at(y - 20 * r.s), at(x + 20 * r.s), at(y + 20 * r.s)}))
                << q;
        }
    }
}

class KeySheetRun : public ::testing::Test {
protected:
    test::QtApp app_;
    test::TempWorkDir dir_;
    ListRegistry lists_;
    RecordingFileOpener opener_;
    ScriptedDialogs dialogs_;

    // The files are copied to relative paths, which lie in the temporary working folder made by
    // dir_, before the scanner handle is opened. Inputs looks up its layouts after this, so the
    // order of these steps has to stay.
    void SetUp() override
    {
        fs::create_directories("templates");
        fs::copy_file(fs::path(ZEMBRIK_SOURCE_DIR) / "data/templates/templeyt.tmt", "templates/templeyt.tmt");
        fs::create_directories("db");
        fs::copy_file(fs::path(ZEMBRIK_SOURCE_DIR) / "data/db/GenericTemplatesData.xml", "db/GenericTemplatesData.xml");
        initialize_scanner_handle();
    }
    void TearDown() override
    {
        release_scanner_handle();
        FreeDatabase(lists_);
    }

    // Prepares a run for one entry of the model list, with no exams chosen yet; a test adds them
    // and then changes the one field it is about. The entry must exist, since the model is used
    // without a check. Lists, opener and dialogs are the fixture's own, so what a run opens or
    // shows can be counted afterwards.
    KeySheetInputs Inputs(int entry, bool high)
    {
        const SheetModel* model = FindSheetModel(entry);
        KeySheetInputs in;
        in.code = model->code;
        in.frame = model->frame;
        // The layout is looked up by the model's code and belongs to the scanner's tables, not to
        // the inputs. A test that changes `code` later keeps this layout unless it replaces it as
        // well.
        in.layout = returnAnswerKeyViaKeyNo(model->code);
        in.high = high;
        in.lists = &lists_;
        in.formsFolder = fs::path(ZEMBRIK_SOURCE_DIR) / "data/forms";
        in.logFolder = dir_.path();
        in.moment = {2026, 12, 13, 9, 30, 0};
        in.opener = &opener_;
        in.dialogs = &dialogs_;
        return in;
    }
};

// Every key letter lands dark on a printed bubble of the picture; the
// exams that cannot be printed are left out and named.
TEST_F(KeySheetRun, KeyLettersAreMarkedOnTheModelsBubbles)
{
    // The key has 20 letters for 40 questions and a "*" in tenth place, so the run meets an answer
    // that gives no mark as well as questions without any answer.
    const Exam* first = KeyedExam(lists_, 7, {20, 20}, "ABCDEDCBA*ABCDEDCBAE", "7. Sınıf Deneme");
    KeyedExam(lists_, 8, {10}, nullptr, "Anahtarsız");
    struct Row {
        int entry; // 13: code 19, side by side; 2: code 67, laid out by sections
        bool high, two;
        int sections;
    };
    // 22: code 52, whose key sheet holds the turned card's letters upright.
    for (const Row& r :
         {Row{13, true, true, 1}, Row{13, false, false, 1}, Row{2, true, true, 1}, Row{22, true, false, 1},
          // 1: the school sheet 'D', one a page.
          Row{1, true, true, 1}, Row{1, false, false, 1}}) {
        SCOPED_TRACE(testing::Message() << r.entry << " " << r.high);
        KeySheetInputs in = Inputs(r.entry, r.high);
        ASSERT_NE(in.layout, nullptr);
        in.twoPerPage = r.two;
        // Exam 99 is not in the lists and exam 8 has no key. Both are left out for different
        // reasons and are expected in the order they were asked for, with exam 7 still printed.
        in.examIds = {7, 99, 8};
        ++in.moment.second;
        const KeySheetResult result = WriteKeySheetPdf(in);
        ASSERT_FALSE(result.file.empty()) << QString::fromStdU16String(result.message).toStdString();
        EXPECT_EQ(result.sheets, 1);
        EXPECT_EQ(result.sections, r.sections);
        EXPECT_EQ(result.skipped, (std::vector<int>{99, 8}));
        EXPECT_NE(QString::fromStdU16String(result.message).toStdString().find("99, 8"), std::string::npos);

        const KeySheetPicture* row = FindKeySheetPicture(in.code);
        // The untouched picture is read at the same resolution as the run used. It gives the size
        // to compare with and, further down, shows where bubbles are printed.
        const QImage blank = QImage(QString::fromStdString((in.formsFolder / (r.high ? row->high : row->low)).string()))
                                 .convertToFormat(QImage::Format_Grayscale8);
        const QImage marked = result.lastSheet.convertToFormat(QImage::Format_Grayscale8);
        ASSERT_EQ(marked.size(), blank.size());
        const std::u16string key = KeySheetAnswerText(*row, *first);
        const double s = r.high ? 1.0 : 0.24;
        int dark = 0, expected = 0;
        for (const answer_key_item* item = in.layout->firstItem; item; item = item->next)
            for (const answer_key_choice* c = item->firstChoice; c; c = c->next) {
                // Type 3 marks the letter choices; other bubbles of the layout are passed over.
                // The check against the key's size also keeps the index in the next line within
                // the text.
                if (c->type != 3 || c->itemNumber > static_cast<int>(key.size())) continue;
                // Letters count from 'A' as 1: 'C' is 67, less 64 gives 3. The "*" and "_" give
                // numbers that are no letter's value, so they match no bubble here.
                const bool keyed = key[static_cast<std::size_t>(c->itemNumber - 1)] - 64 == c->valueCode;
                const int x = static_cast<int>(in.frame.left * s + 0.5 + in.frame.width * s * c->centreX);
                const int y = static_cast<int>(in.frame.top * s + 0.5 + in.frame.height * s * c->centreY);
                ASSERT_TRUE(marked.rect().contains(x, y)) << c->itemNumber;
                expected += keyed;
                if (!keyed) continue;
                EXPECT_LT(qGray(marked.pixel(x, y)), 60) << c->itemNumber;
                // On a printed bubble: ink of the blank picture around the centre.
                int printed = 0;
                // The search reaches as far as a mark does: 20 pixels in the high picture and 4 in
                // the low one, where 4.8 is cut.
                const int reach = static_cast<int>(20 * s);
                for (int dy = -reach; dy <= reach; ++dy)
                    for (int dx = -reach; dx <= reach; ++dx)
                        printed += blank.rect().contains(x + dx, y + dy) &&
                                   qGray(blank.pixel(x + dx, y + dy)) < (r.high ? 230 : 250);
                // A mark counts as soon as one inked pixel of the blank picture lies around its
                // centre. A mark set on bare paper is dark in the result but missing from this
                // count, and the comparison below fails.
                dark += printed > 0;
            }
        // Guards the next check: if no bubble matched the key, both counts would be 0 and the
        // comparison would pass without having looked at anything.
        EXPECT_GT(expected, 0);
        EXPECT_EQ(dark, expected);
        // With ZEMBRIK_SHEET_PAGES set the files are kept there to be looked at.
        if (const char* keep = std::getenv("ZEMBRIK_SHEET_PAGES"))
            fs::copy_file(result.file,
                          fs::path(keep) / ("key_sheets_" + std::to_string(r.entry) + (r.high ? "_high" : "_low") +
                                            (r.two ? "_two" : "_one") + ".pdf"),
                          fs::copy_options::overwrite_existing);
    }
}

TEST_F(KeySheetRun, PagesAndRefusals)
{
    // The five letters cover a quarter of the section's questions, and still no exam may be
    // skipped: a short key is enough to be printed, a missing one is not.
    for (int eid = 1; eid <= 5; ++eid) KeyedExam(lists_, eid, {20}, "ABCDE", "Deneme");
    struct Row {
        int entry;
        bool two;
        int sections;
        SheetPageFormat page;
    };
    // Five exams, two a page: 2, 2 and 1 sheets; one a page: a section each.
    for (const Row& r : {Row{13, true, 3, {210, 297, 0, 0, 0, 0}}, Row{13, false, 5, {297, 210, 5, 10, 5, 5}},
                         Row{2, true, 3, {297, 210, 5, 10, 5, 5}}}) {
        KeySheetInputs in = Inputs(r.entry, true);
        in.twoPerPage = r.two;
        in.examIds = {1, 2, 3, 4, 5};
        // Gives 14, 13 and 3, so the three runs have different moments.
        in.moment.minute = r.entry + r.two;
        const KeySheetResult result = WriteKeySheetPdf(in);
        EXPECT_EQ(result.sections, r.sections);
        EXPECT_EQ(KeySheetPageFormat(*FindKeySheetPicture(in.code), r.two), r.page);
        EXPECT_TRUE(result.skipped.empty());
        EXPECT_TRUE(result.message.empty());
    }
    // No exam listed: the file is still written and opened.
    KeySheetInputs none = Inputs(13, true);
    none.moment.hour = 8;
    const KeySheetResult empty = WriteKeySheetPdf(none);
    EXPECT_TRUE(fs::exists(empty.file));
    EXPECT_EQ(empty.sheets, 0);

    // Taken after the runs that do open a file. The refusals from here on must leave the count as
    // it is, which the last line of the test checks.
    const std::size_t opened = opener_.opened.size();
    // The landscape school model and generic templates have no key-sheet
    // picture: the message says so, not that a picture could not be read.
    ASSERT_TRUE(LoadLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data/db/Language_tr.xml"));
    for (const unsigned char code : {'@', 'F'}) {
        KeySheetInputs in = Inputs(1, true);
        // The code alone is replaced; layout and frame stay those of entry 1. The refusal
        // therefore comes from the missing picture and not from a missing layout, which is tried
        // on its own below.
        in.code = code;
        in.examIds = {1};
        const KeySheetResult refused = WriteKeySheetPdf(in);
        EXPECT_TRUE(refused.file.empty()) << code;
        EXPECT_EQ(QString::fromStdU16String(refused.message).toStdString(),
                  "Bu form modelinin cevap anahtarı formu yok; model kodu: " + std::to_string(code));
    }
    InstallTextTables(nullptr);
    // A picture cut at 40%: the decoder would give its upper part alone.
    fs::create_directories("cut");
    const fs::path whole = fs::path(ZEMBRIK_SOURCE_DIR) / "data/forms" / FindKeySheetPicture(19)->high;
    std::string bytes(fs::file_size(whole), '\0');
    std::ifstream(whole, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Multiplying before dividing keeps the 40% exact to a byte. The stream is a temporary and
    // closes at the end of this statement, so the shortened file is fully written before the run
    // reads it.
    std::ofstream(fs::path("cut") / whole.filename(), std::ios::binary) << bytes.substr(0, bytes.size() * 4 / 10);
    KeySheetInputs cut = Inputs(13, true);
    cut.formsFolder = dir_.path() / "cut";
    cut.examIds = {1};
    const KeySheetResult refusedCut = WriteKeySheetPdf(cut);
    EXPECT_TRUE(refusedCut.file.empty());
    // The texts have been taken out by now, so the check looks for the path of the picture in the
    // message and not for any wording.
    EXPECT_NE(refusedCut.message.find((cut.formsFolder / whole.filename()).u16string()), std::u16string::npos);
    // No layout for the code.
    KeySheetInputs noLayout = Inputs(13, true);
    noLayout.layout = nullptr;
    noLayout.examIds = {1};
    EXPECT_TRUE(WriteKeySheetPdf(noLayout).file.empty());
    // No model chosen: nothing, silently.
    KeySheetInputs noModel = Inputs(13, true);
    noModel.code = kNoSheetModel;
    // The number of dialogs is compared as well as the file, since an empty file name alone would
    // not tell a silent return from a refusal that is shown.
    const std::size_t shown = dialogs_.shown().size();
    EXPECT_TRUE(WriteKeySheetPdf(noModel).file.empty());
    EXPECT_EQ(dialogs_.shown().size(), shown);
    EXPECT_EQ(opener_.opened.size(), opened);
}

// A key sheet of sections of 30, 24 and 22 questions, held under the
// camera: every mark the reader finds is the key's letter of its question,
// and the questions past a section's 20 places are named, not marked.
TEST_F(KeySheetRun, LongSectionsReadBackAsTheirKey)
{
    std::string letters;
    // A different pattern from the one above, starting ADBED. Neighbouring questions differ there,
    // so a reading shifted by one place does not pass for the right one.
    for (int i = 0; i < 76; ++i) letters += static_cast<char>('A' + (i * 3 + i / 4) % 5);
    const Exam* exam = KeyedExam(lists_, 4, {30, 24, 22}, letters.c_str(), "Uzun bölümler");
    KeySheetInputs in = Inputs(2, true);
    in.examIds = {4};
    std::shared_ptr<TextTableSet> set;
    ASSERT_TRUE(ParseLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data/db/Language_en.xml", set).ok);
    // The English texts are needed while the run builds its message and are taken out right after
    // it, before any check can end the test early.
    InstallTextTables(set);
    const KeySheetResult result = WriteKeySheetPdf(in);
    InstallTextTables(nullptr);
    ASSERT_FALSE(result.file.empty()) << QString::fromStdU16String(result.message).toStdString();
    EXPECT_EQ(QString::fromStdU16String(result.cut).toStdString(),
              "Uzun bölümler:\nQuestions 21–30 of section 1 are not on this sheet.\nQuestions 21–24 of section 2 are "
              "not on this sheet.\nQuestions 21–22 of section 3 are not on this sheet.");
    ASSERT_FALSE(dialogs_.shown().empty());
    EXPECT_EQ(dialogs_.shown().front().text.toStdU16String(), result.cut);

    // Worked out again from the exam, separately from the run, and first compared with the plain
    // letters, so that the readings below are held against a text already known to be right.
    const std::u16string key = KeySheetAnswerText(*FindKeySheetPicture(in.code), *exam);
    ASSERT_EQ(QString::fromStdU16String(key).toStdString(),
              letters.substr(0, 20) + letters.substr(30, 20) + letters.substr(54, 20));
    // A second handle, for reading camera pictures, beside the scanner handle the fixture holds.
    // TearDown does not know of it, so the test releases it itself at the end.
    initialize_zembrik_handle();
    // The run's preview, and its PDF rendered at three resolutions.
    for (const int dpi : {0, 150, 200, 300}) {
        SCOPED_TRACE(dpi);
        QImage grey = result.lastSheet.convertToFormat(QImage::Format_Grayscale8);
        if (dpi > 0) {
            const std::string stem = (dir_.path() / ("card" + std::to_string(dpi))).string();
            const std::string command = "pdftoppm -r " + std::to_string(dpi) + " -gray -png -singlefile '" +
                                        result.file.string() + "' '" + stem + "'";
            ASSERT_EQ(std::system(command.c_str()), 0);
            grey = QImage(QString::fromStdString(stem + ".png")).convertToFormat(QImage::Format_Grayscale8);
            ASSERT_FALSE(grey.isNull());
        }
        // The matrix uses the image's memory without copying it, so `grey` has to live and stay
        // unchanged as long as `page` is used. The line length is passed along because QImage pads
        // its rows to whole groups of four bytes.
        const cv::Mat page(grey.height(), grey.width(), CV_8UC1, const_cast<uchar*>(grey.constBits()),
                           static_cast<std::size_t>(grey.bytesPerLine()));
        // The card is the page's largest dark outline: its thick frame.
        cv::Mat ink;
        // findContours follows what is not zero, so the picture is inverted: pixels of 128 or
        // darker become 255 and the paper becomes 0.
        cv::threshold(page, ink, 128, 255, cv::THRESH_BINARY_INV);
        std::vector<std::vector<cv::Point>> outlines;
        cv::findContours(ink, outlines, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
        cv::Rect card;
        for (const auto& outline : outlines)
            if (const cv::Rect r = cv::boundingRect(outline); r.area() > card.area()) card = r;
        // A broken frame would leave some smaller outline as the largest one. Requiring more than
        // half the page width stops here, before a wrong cut is taken for a reading error.
        ASSERT_GT(card.width, grey.width() / 2);
        // The seed depends on the resolution alone, so a run that fails can be repeated with the
        // same view and the same noise.
        cv::RNG rng(49 + dpi);
        cv::Mat view = sheetgen::placeFrameInCameraView(page, cv::Rect2d(card), 0.5, 0, rng, nullptr, true);
        // A little sensor noise.
        cv::Mat noise(view.size(), CV_16SC1);
        rng.fill(noise, cv::RNG::NORMAL, 0, 4);
        cv::add(view, noise, view, cv::noArray(), CV_8U);
        cv::Mat bgr;
        cv::cvtColor(view, bgr, cv::COLOR_GRAY2BGR);
        char text[1024] = "";
        ASSERT_EQ(evaluate_zembrik_image(bgr.data, bgr.cols, bgr.rows, in.code, 0, nullptr, text, sizeof text), 0);
        // Booklet, digit count and four digits come first.
        EXPECT_EQ(std::string(text).substr(6, 120),
                  QString::fromStdU16String(key).toStdString() + std::string(60, '_'));
    }
    release_zembrik_handle();
}

// The exam code a school sheet's key sheet carries: the exam's instance,
// zeros for one longer than its six digits, and the picture's layout; the
// school's columns stay empty, and the other models get no code.
TEST_F(KeySheetRun, SchoolSheetKeyCarriesItsExamCode)
{
    // Frame and layout stay those of the school sheet for all three rows. The row with code 19
    // thus has exam-code columns at hand and must still leave them unmarked.
    const SheetModel* model = FindSheetModel(1);
    const answer_key* layout = returnAnswerKeyViaKeyNo(model->code);
    ASSERT_NE(layout, nullptr);
    Exam* exam = KeyedExam(lists_, 3, {20}, "ABCDE", "Deneme");
    struct Row {
        int code, iid;
        const char* marked; // the digit of each exam-code column, blank for none
    };
    // 4567 becomes 004567 in columns 7 to 12, followed by 01 for the picture's layout, which is 8
    // discs. 1234567 has seven digits and does not fit, so its six columns read 000000 while the
    // layout digits stay.
    for (const Row& r :
         {Row{'D', 4567, "      00456701"}, Row{'D', 1234567, "      00000001"}, Row{19, 4567, "              "}}) {
        SCOPED_TRACE(r.iid);
        exam->IID = r.iid;
        SheetCanvas canvas(2480, 3508);
        MarkKeySheetExamCode(canvas, *FindKeySheetPicture(r.code), *layout, model->frame, 1.0, *exam);
        std::string marked(14, ' ');
        int discs = 0;
        for (const SheetOp& op : canvas.recording().ops) {
            const auto* d = std::get_if<SheetDiscOp>(&op);
            if (!d) continue;
            // Counted before the disc is looked up, so one that lies on no exam-code bubble leaves
            // the text unchanged but still upsets the total.
            ++discs;
            const int x = (d->box.left + d->box.right) / 2, y = (d->box.top + d->box.bottom) / 2;
            for (const answer_key_item* item = layout->firstItem; item; item = item->next)
                for (const answer_key_choice* c = item->firstChoice; c; c = c->next) {
                    const int cx = static_cast<int>(model->frame.left + 0.5 + model->frame.width * c->centreX);
                    const int cy = static_cast<int>(model->frame.top + 0.5 + model->frame.height * c->centreY);
                    // One pixel of tolerance, since the centre is worked back from box edges that
                    // were cut to whole pixels.
                    if (c->type == 11 && c->itemNumber >= 1 && c->itemNumber <= 14 && std::abs(cx - x) <= 1 &&
                        std::abs(cy - y) <= 1)
                        marked[static_cast<std::size_t>(c->itemNumber - 1)] = static_cast<char>(c->valueCode + 42);
                }
        }
        // The digit bubbles hold values from 6 for '0' to 15 for '9', so adding 42 gives the
        // character: 6 + 42 is 48, which is '0'. Columns without a disc keep their blank.
        EXPECT_EQ(marked, r.marked);
        EXPECT_EQ(discs, r.code == 'D' ? 8 : 0);
    }
}

// The school sheet's key sheet of sections of 30, 24 and 22 questions,
// rendered at three scanner resolutions, fed askew and kept as a plain JPEG:
// the scanner reads it, every printed mark is the key's letter of its
// question, and the sheet names no school and no pupil.
TEST_F(KeySheetRun, SchoolSheetKeyReadsBackThroughTheScanner)
{
    std::string letters;
    for (int i = 0; i < 76; ++i) letters += static_cast<char>('A' + (i * 3 + i / 4) % 5);
    Exam* exam = KeyedExam(lists_, 4, {30, 24, 22}, letters.c_str(), "Uzun bölümler");
    exam->IID = 4567;
    KeySheetInputs in = Inputs(1, true);
    in.examIds = {4};
    const KeySheetResult result = WriteKeySheetPdf(in);
    ASSERT_FALSE(result.file.empty()) << QString::fromStdU16String(result.message).toStdString();
    ASSERT_EQ(result.sheets, 1);
    std::string expected =
        QString::fromStdU16String(KeySheetAnswerText(*FindKeySheetPicture(in.code), *exam)).toStdString();
    ASSERT_EQ(expected, letters.substr(0, 20) + letters.substr(30, 20) + letters.substr(54, 20));
    // The scanner gives a blank for an unanswered place, where the camera reader gives "_", so the
    // 60 key letters are filled up to 120 with spaces.
    expected.resize(120, ' ');
    for (const int dpi : {150, 200, 300}) {
        SCOPED_TRACE(dpi);
        const std::string stem = (dir_.path() / ("key" + std::to_string(dpi))).string();
        const std::string command = "pdftoppm -r " + std::to_string(dpi) + " -gray -png -singlefile '" +
                                    result.file.string() + "' '" + stem + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const QImage page = QImage(QString::fromStdString(stem + ".png")).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(page.isNull());
        // Turning by 0.6 degrees enlarges the picture and leaves wedges at its corners that belong
        // to no page. They are laid on white below, because a JPEG has no transparency and could
        // turn them dark.
        const QImage turned = page.transformed(QTransform().rotate(0.6), Qt::SmoothTransformation);
        QImage paper(turned.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        // The painter is a temporary and finishes at the end of this line, so the drawing is
        // complete before the picture is saved.
        QPainter(&paper).drawImage(0, 0, turned);
        ASSERT_TRUE(paper.save(QString::fromStdString(stem + ".jpg"), "JPEG", 60));

        char output[4096] = "", barcode[64] = "", web[500] = "";
        int counter = 0;
        // The two text files are named relative to the temporary working folder, so what the
        // scanner writes there can be checked after the loop and disappears with the folder.
        ASSERT_EQ(perform_scanner_job_whole_single_file((stem + ".jpg").c_str(), output, sizeof output, barcode,
                                                        sizeof barcode, "result.txt", "correction.txt", &counter, web,
                                                        sizeof web, false, true),
                  THRESHOLD_READ);
        char answers[4096] = "";
        EXPECT_EQ(std::string(getParsedAnswersString(answers, sizeof answers)).substr(0, 120), expected);
        // Nothing is marked in the school and number columns, and the reader reports that as
        // negative values. The exam and layout digits are marked, so 4567 and 1 must come back
        // from the same sheet.
        EXPECT_EQ(getParsedSchoolId(), -1);
        EXPECT_LT(getParsedStudentNumber(), 0);
        EXPECT_EQ(getParsedInstanceId(), 4567);
        EXPECT_EQ(getParsedMaskId(), 1);
    }
    // Set aside for a person to look at, never filed as a pupil's sheet.
    EXPECT_TRUE(fs::exists("correction.txt"));
    EXPECT_FALSE(fs::exists("result.txt"));
}

} // namespace
} // namespace zembrik
