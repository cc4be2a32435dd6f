// The maker's row of the pre-filled run: its dialog presets, pages and
// batches, and the drawing that writes digits over their bubble columns and
// turns the bubbles after a landscape template.

#include "sheets/havremont_sheet.h"
#include "sheets/my_forms_tab.h"

#include "app/platform/qt_app.h"
#include "sheet_fixtures.h"

#include "datagen/sheet_rosters.h"
#include "model/exam_records.h"
#include "model/list_registry.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace zembrik {
namespace {

namespace fs = std::filesystem;

// The expected flags follow from `locked` alone: the D sheet closes high resolution and two per
// page, and comes out with one per page and the first session already ticked, while the other two
// codes leave those choices open.
TEST(HavremontRow, DialogLocksOnlyTheDSheet)
{
    struct Row {
        int code;
        bool locked;
    };
    for (const Row& r : {Row{'D', true}, Row{'@', false}, Row{67, false}}) {
        SCOPED_TRACE(r.code);
        PdfOptState s;
        // Two per page is ticked beforehand so that the D preset has a choice to overturn. A
        // preset that merely disabled the button would leave SinglePP false and fail the first
        // row.
        s.TickDoublePP();
        ApplyHavremontPresets(s, r.code, nullptr);
        EXPECT_FALSE(s.CopyCountEnabled);
        EXPECT_EQ(s.HighResCheckEnabled, !r.locked);
        EXPECT_EQ(s.DoublePPEnabled, !r.locked);
        EXPECT_EQ(s.SinglePP, r.locked);
        EXPECT_EQ(s.sessions[0], r.locked);
        // Unlike the my-forms row, "no session" stays open for the D sheet.
        EXPECT_TRUE(s.NotSessionedEnabled);
    }
}

// The rows with 8 and 9 sections share ssnCnt 2, so the fall from six open buttons to one comes
// from the section count alone. The two rows with ssnCnt 1 open three buttons for 5 and for 7
// sections alike.
TEST(HavremontRow, SessionButtonsReachEightSections)
{
    struct Row {
        int sections, ssnCnt;
        std::array<bool, 6> enabled;
    };
    for (const Row& r :
         {Row{8, 2, {true, true, true, true, true, true}}, Row{7, 1, {true, true, true, false, false, false}},
          Row{8, 3, {true, true, false, false, false, false}}, Row{9, 2, {true, false, false, false, false, false}},
          Row{5, 1, {true, true, true, false, false, false}}}) {
        SCOPED_TRACE(r.sections);
        std::vector<int> ids;
        for (int i = 1; i <= r.sections; ++i) ids.push_back(i);
        // The exam starts without sections and gets them by hand below, which lets a row set the
        // section count apart from ssnCnt.
        ExamPtr exam = test::MakeExam({}, 1, r.ssnCnt);
        for (int id : ids) {
            Section* s = NewSection();
            s->SectionID = id;
            AppendSection(exam.get(), s);
        }
        PdfOptState s;
        // Cleared first, so that a true in the result was set by the presets and is not left over
        // from the state's defaults.
        s.sessionsEnabled.fill(false);
        ApplyHavremontPresets(s, 67, exam.get());
        EXPECT_EQ(s.sessionsEnabled, r.enabled);
    }
}

TEST(HavremontRow, PagesBatchesAndFontsByKind)
{
    struct Row {
        int code;
        bool twoUp;
        SheetPageFormat maker, mine;
    };
    // The first figure is the page height and the second its width, in millimetres: `wide` is what
    // the run test below sees as 841.89 x 595.276 points, because 297 mm is 841.89 points.
    const SheetPageFormat wide{210, 297, 0, 0, 0, 0}, tall{297, 210, 0, 0, 0, 0}, inside{297, 210, 5, 10, 5, 5};
    // Code 67 with two a page is the one row where the two page functions part: the maker's sheets
    // go on an upright page, the my-forms sheets on a landscape one.
    for (const Row& r : {Row{'@', true, wide, wide}, Row{'@', false, wide, wide}, Row{'D', false, tall, tall},
                         Row{67, true, tall, wide}, Row{67, false, inside, inside}}) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(HavremontPageFor(r.code, r.twoUp), r.maker);
        EXPECT_EQ(MyFormPageFor(r.code, r.twoUp), r.mine);
    }
    EXPECT_EQ(HavremontPagesPerFile('D'), 25);
    EXPECT_EQ(HavremontPagesPerFile('@'), 100);
    EXPECT_EQ(HavremontFontSizes('D').DigitFontSize, 22);
    EXPECT_EQ(HavremontFontSizes('@').HeaderFontSize, 32);
}

struct Drawn {
    std::vector<SheetTextOp> texts;
    std::vector<SheetBox> discs;
};

// Splits a recording into texts and bubbles, each list in drawing order. The tests index into
// these lists, so a change in the order of drawing fails them even when the places stay right.
// Operations of other kinds are dropped.
Drawn Ops(const SheetCanvas& canvas)
{
    Drawn d;
    for (const SheetOp& op : canvas.recording().ops) {
        if (const auto* t = std::get_if<SheetTextOp>(&op)) d.texts.push_back(*t);
        if (const auto* disc = std::get_if<SheetDiscOp>(&op)) d.discs.push_back(disc->box);
    }
    return d;
}

class HavremontDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Type 5 is the four-column number grid and type 11 the 14-column exam code grid. Keeping
        // them in separate corners of the frame lets a bubble's place tell which grid it came
        // from.
        keys_.DigitGrid(5, 4, 0.0, 0.0);
        keys_.DigitGrid(11, 14, 0.3, 0.4);
        keys_.Sessions();
        school_.ScID = 123;
        school_.Name.setUtf8("Deniz Koleji");
        student_.ScID = 123;
        student_.ZembrikID = 42;
        student_.Name.setUtf8("Ada");
        student_.Last.setUtf8("Kaya");
        // A frame of 1000 by 1000 at the origin turns the layout's fractions into plain pixels: a
        // bubble at 0.05 lies at 50. The 18 is the layout number that comes back as the last two
        // digits of the exam code.
        context_ = test::ContextFor('D', SheetRect{0, 0, 1000, 1000}, 18);
        context_.fonts = HavremontFontSizes('D');
        context_.key = keys_.key();
        context_.CurrentSchool = &school_;
    }
    // The records point at the fixture's own student and school, so a test may change those
    // members up to the moment it draws. The third record stays null.
    SheetRecords Records() { return {&student_, &school_, nullptr}; }

    test::QtApp app_; // the texts are measured in the sheet font
    test::KeyBuilder keys_;
    School school_{};
    Student student_{};
    SheetContext context_;
};

TEST_F(HavremontDrawing, DigitsStandOverTheirColumnsAndTheirBubblesFill)
{
    SheetCanvas canvas(2480, 3508);
    DrawHavremontSheet(canvas, context_, Records(), false);
    const Drawn d = Ops(canvas);
    // Column k's 0 bubble sits at (50 k, 50); its digit 10 left of and 70
    // above it, in the mark size.
    std::vector<std::pair<std::u16string, SheetPoint>> digits;
    // The number digits are told from the other texts by the mark size of 22 and a length of one
    // character.
    for (const SheetTextOp& t : d.texts)
        if (t.sizePt == 22 && t.text.size() == 1) digits.push_back({t.text, {t.x, t.y}});
    // At least four, not exactly four: other single characters in the mark size may follow, and
    // the loop below compares the first four alone.
    ASSERT_GE(digits.size(), 4u);
    // ZembrikID 42 filled with zeros to the grid's four columns.
    const std::u16string number = u"0042";
    // k counts from 0 while the columns count from 1, hence k + 1. For k = 2 the digit "4" is
    // expected at (140, -20): the grid touches the top of the frame, so the text runs above it.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(digits[static_cast<std::size_t>(k)].first, number.substr(static_cast<std::size_t>(k), 1));
        EXPECT_EQ(digits[static_cast<std::size_t>(k)].second, (SheetPoint{50 * (k + 1) - 10, 50 - 70}));
    }
    // 4 number bubbles, no code bubbles without an exam, no session ticked.
    ASSERT_EQ(d.discs.size(), 4u);
    // Digit 4 of column 3: (150, 50 + 4 * 50).
    EXPECT_EQ(d.discs[2], (SheetBox{130, 230, 170, 270}));
}

TEST_F(HavremontDrawing, LandscapeTemplateTurnsTheBubblesOnly)
{
    // The height of 3508 enters the result: the turn takes (x, y) to (y, 3508 - x), so another
    // canvas size needs other expected boxes.
    SheetCanvas canvas(2480, 3508);
    DrawHavremontSheet(canvas, context_, Records(), true);
    const Drawn d = Ops(canvas);
    ASSERT_EQ(d.discs.size(), 4u);
    // (150, 250) turned: (250, 3508 - 150).
    EXPECT_EQ(d.discs[2], (SheetBox{230, 3338, 270, 3378}));
    // The names stay at their fixed places.
    bool first = false;
    for (const SheetTextOp& t : d.texts) first |= t.text == u"Ada" && t.x == 1130 && t.y == 170;
    EXPECT_TRUE(first);
}

// The maker's '@' picture stands upright: its names keep their own places,
// unturned, unlike the school sheet's turned '@'.
TEST_F(HavremontDrawing, MakersAtSheetKeepsItsUprightNamePlaces)
{
    // The kind alone is changed; the fonts stay those of the D sheet from SetUp. That is why the
    // filter below can still tell the digits by size 22.
    context_.SheetFormType = '@';
    SheetCanvas canvas(2480, 3508);
    DrawHavremontSheet(canvas, context_, Records(), false);
    std::vector<std::pair<std::u16string, SheetPoint>> texts;
    for (const SheetTextOp& t : Ops(canvas).texts) {
        EXPECT_FALSE(t.turned);
        if (t.sizePt != 22) texts.push_back({t.text, {t.x, t.y}});
    }
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0].second, (SheetPoint{627, 730}));
    EXPECT_EQ(texts[1].second, (SheetPoint{1405, 730}));
    EXPECT_EQ(texts[2], (std::pair<std::u16string, SheetPoint>{u"-", {426, 352}}));
}

TEST_F(HavremontDrawing, ExamCodeAndSessionNeedTheDSheetAndAnExam)
{
    // School 123, exam 4567 and layout 18 make the code: 000123, 004567 and 18, which is 14
    // digits, one for each column of the grid.
    ExamPtr exam = test::MakeExam({1, 2, 3}, 4567, 3);
    context_.CurrentExam = exam.get();
    context_.options.session = 2;
    struct Row {
        int code;
        std::size_t discs;
    };
    // The D sheet: 4 number, 14 code and 1 session bubble; the turned
    // sheet has neither code nor session bubbles in this row.
    for (const Row& r : {Row{'D', 19}, Row{'@', 4}}) {
        SCOPED_TRACE(r.code);
        context_.SheetFormType = r.code;
        SheetCanvas canvas(2480, 3508);
        const SheetNumberTexts texts = DrawHavremontSheet(canvas, context_, Records(), false);
        // The code text is expected for both kinds, although the '@' sheet marks none of it. The
        // returned texts therefore do not show whether bubbles were drawn; the count below does.
        EXPECT_EQ(QString::fromStdU16String(texts.ExamCodeText).toStdString(), "00012300456718");
        EXPECT_EQ(Ops(canvas).discs.size(), r.discs);
    }
}

TEST_F(HavremontDrawing, ExamTitleAndSectionRowByKindAndSession)
{
    ExamPtr exam = test::MakeExam({1, 2}, 4567, 3);
    context_.CurrentExam = exam.get();
    struct Row {
        int code;
        bool none;
        int session;
        const char16_t* title;
        SheetPoint at;
        std::vector<SheetPoint> sections;
    };
    // The session is added to the title for session 2 but not for 3, since ssnCnt 3 opens two
    // sessions in the preset rows above. Section names are expected in the two notSessioned rows
    // of 'D' and '@', 305 apart, and not for code 67.
    for (const Row& r :
         {Row{'D', true, 0, u"Deneme", {894, 1872}, {{465, 2120}, {770, 2120}}},
          Row{'@', true, 0, u"Deneme", {252, 37}, {{2115, 177}, {2420, 177}}},
          Row{'D', false, 2, u"Deneme (2. Oturum)", {894, 1872}, {}}, Row{'D', false, 3, u"Deneme", {894, 1872}, {}},
          Row{67, true, 0, u"Deneme", {297, 2331}, {}}}) {
        SCOPED_TRACE(r.code);
        context_.SheetFormType = r.code;
        // Without a key there are no bubble places to work from, so the title and the section
        // names have to come from the fixed places of each kind.
        context_.key = nullptr;
        context_.options.notSessioned = r.none;
        context_.options.session = r.session;
        SheetCanvas canvas(2480, 3508);
        DrawHavremontSheet(canvas, context_, Records(), false);
        const Drawn d = Ops(canvas);
        bool title = false;
        std::vector<SheetPoint> sections;
        for (const SheetTextOp& t : d.texts) {
            // Text and place must match in the same operation; the right title elsewhere, or
            // another text at the title's place, does not count.
            title |= t.text == r.title && SheetPoint{t.x, t.y} == r.at;
            if (t.text == u"S1" || t.text == u"S2") sections.push_back({t.x, t.y});
        }
        EXPECT_TRUE(title);
        EXPECT_EQ(sections, r.sections);
    }
}

// Returns what the command prints on its standard output. A command that cannot start gives an
// empty string, and its exit status is dropped, so callers must check for a text they expect, not
// for the absence of an error.
std::string RunTool(const std::string& command)
{
    std::string out;
    // The tools print numbers as the locale does.
    FILE* pipe = popen(("LC_ALL=C.UTF-8 " + command).c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    pclose(pipe);
    return out;
}

// The maker's row through the run: files, pages, page size and the shift.
class HavremontRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories("log");
        // A wholly black picture makes the placing visible: wherever the finished page is white,
        // the picture does not reach.
        QImage black(2480, 3508, QImage::Format_RGB32);
        black.fill(Qt::black);
        ASSERT_TRUE(black.save("maker.jpg", "JPEG", 80));
        keys_.DigitGrid(5, 4, 0.05, 0.0);
        keys_.DigitGrid(11, 14, 0.3, 0.4);
        keys_.Sessions();
    }
    // The rosters of the test's runs gather in lists_ and are released together here, after the
    // last run has used them.
    void TearDown() override { FreeDatabase(lists_); }
    // `second` must differ between the runs of a test. It goes into the roster's figures, 71 and
    // 1001 for second 1, and into the run's moment, so that no two runs share them.
    SheetRunResult Run(int code, int students, bool twoUp, int shift, int second)
    {
        const datagen::SheetRoster roster = datagen::SheetSchool(lists_, 70 + second, 123, students, 1 + 1000 * second);
        SheetChoice choice;
        choice.SheetFormType = code;
        choice.SheetLayoutNo = 18;
        PdfFormOptions options;
        options.doublePP = twoUp;
        options.session = 1;
        SheetRunInputs in = HavremontRunInputs(choice, options, dir_.path() / "maker.jpg");
        in.context.key = keys_.key();
        in.context.CurrentSchool = roster.school;
        in.logFolder = dir_.path() / "log";
        in.lists = &lists_;
        in.studentIds = roster.studentIds;
        // One value shifts both directions, so a negative shift moves the picture up and left at
        // once.
        in.econoX = in.econoY = shift;
        in.moment = {2026, 12, 14, 1, 0, second};
        in.opener = &opener_;
        in.dialogs = &dialogs_;
        return RunSheetBatches(in);
    }
    test::QtApp app_;
    test::TempWorkDir dir_;
    ListRegistry lists_;
    test::KeyBuilder keys_;
    RecordingFileOpener opener_;
    ScriptedDialogs dialogs_;
};

TEST_F(HavremontRun, TheDSheetGoesTwentyFiveToAFileOtherKindsAHundred)
{
    struct Row {
        int code, students;
        bool twoUp;
        std::vector<int> pages;
        const char* size;
    };
    int second = 0;
    // The counts sit at the limits: 25 students fill one D file and the 26th opens a second, as
    // the 101st does for '@'. Three students two a page need two pages, the second half empty.
    for (const Row& r :
         {Row{'D', 25, false, {25}, "595.276 x 841.89"}, Row{'D', 26, false, {25, 1}, "595.276 x 841.89"},
          Row{'@', 101, false, {100, 1}, "841.89 x 595.276"}, Row{67, 3, true, {2}, "595.276 x 841.89"}}) {
        SCOPED_TRACE(r.students);
        const SheetRunResult result = Run(r.code, r.students, r.twoUp, 0, ++second);
        ASSERT_EQ(result.pagesPerFile, r.pages) << QString::fromStdU16String(result.message).toStdString();
        ASSERT_EQ(result.files.size(), r.pages.size());
        // The last file is the one looked at, so in the rows that overflow the page size is
        // checked on the file opened for the remainder.
        const std::string info = RunTool("pdfinfo '" + result.files.back().string() + "'");
        EXPECT_NE(info.find(r.size), std::string::npos) << info;
    }
}

TEST_F(HavremontRun, OnePerPageImagesMoveByTheStoredShift)
{
    struct Row {
        int shift;
        bool cornerInked;
    };
    // Counting from 10 gives the prefixes page11 and page12, neither of which begins the other, so
    // the search by prefix below cannot pick up the other row's picture.
    int second = 10;
    for (const Row& r : {Row{0, true}, Row{-1150, false}}) {
        SCOPED_TRACE(r.shift);
        const SheetRunResult result = Run('D', 1, false, r.shift, ++second);
        ASSERT_EQ(result.files.size(), 1u);
        const fs::path prefix = dir_.path() / ("page" + std::to_string(second));
        ASSERT_EQ(
            std::system(
                ("pdftoppm -r 72 -gray -png '" + result.files[0].string() + "' '" + prefix.string() + "'").c_str()),
            0);
        QImage page;
        // pdftoppm adds a page number to the prefix, so the file is found by its beginning instead
        // of by a full name.
        for (const auto& e : fs::directory_iterator(dir_.path()))
            if (e.path().filename().string().starts_with(prefix.filename().string()))
                page.load(QString::fromStdString(e.path().string()));
        ASSERT_FALSE(page.isNull());
        // 11.5 mm up and left: 32 points of white at the right and bottom.
        EXPECT_LT(qGray(page.pixel(10, 10)), 60);
        // At 72 dpi a pixel is a point. A place 12 pixels in from the corner lies inside the 32
        // points left white by the shift, and on the black picture without it.
        EXPECT_EQ(qGray(page.pixel(page.width() - 12, page.height() - 12)) < 60, r.cornerInked);
    }
}

class HavremontSessionNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The template file has to stand at its relative path in the temporary folder before the
        // scanner handle is opened. TearDown releases that handle.
        fs::create_directories("templates");
        fs::copy_file(fs::path(ZEMBRIK_SOURCE_DIR) / "data/templates/templeyt.tmt", "templates/templeyt.tmt");
        initialize_scanner_handle();
    }
    void TearDown() override { release_scanner_handle(); }
    test::QtApp app_; // the texts are measured in the sheet font
    test::TempWorkDir dir_;
};

// The names of the chosen session's sections stand a row above question 1.
TEST_F(HavremontSessionNames, RowStandsAboveTheFirstQuestion)
{
    test::KeyBuilder keys;
    keys.Sessions(0.9, 0.1);
    answer_key_item& q1 = keys.Item();
    q1.mode = KEY_MODE_QUESTION;
    q1.number = 1;
    keys.Choice(q1, 1, 1, 1, 0.2, 0.5);
    ExamPtr exam = test::MakeExam({1, 2, 3, 4}, 7, 2); // a session per section
    SheetContext c = test::ContextFor('D', SheetRect{0, 0, 1000, 1000}, 18);
    c.fonts = HavremontFontSizes('D');
    c.key = keys.key();
    c.CurrentExam = exam.get();
    c.options.session = 2;
    // The student has a number but the key has no number grid, so the session bubble is the one
    // disc expected at the end of each row.
    Student student{};
    student.ZembrikID = 5;
    struct Row {
        bool landscape;
        SheetPoint at;
    };
    // Question 1's first choice at (200, 500): 100 above, or turned to
    // (500, 3308) and 75 above.
    for (const Row& r : {Row{false, {200, 400}}, Row{true, {500, 3233}}}) {
        SheetCanvas canvas(2480, 3508);
        // Without a school and with the student's names left blank, a text starting with S can
        // only be a section name.
        DrawHavremontSheet(canvas, c, SheetRecords{&student, nullptr, nullptr}, r.landscape);
        std::vector<std::pair<std::u16string, SheetPoint>> names;
        for (const SheetTextOp& t : Ops(canvas).texts)
            if (t.text.starts_with(u"S")) names.push_back({t.text, {t.x, t.y}});
        ASSERT_EQ(names.size(), 1u) << r.landscape;
        EXPECT_EQ(names[0].first, u"S2");
        EXPECT_EQ(names[0].second, r.at);
        EXPECT_EQ(Ops(canvas).discs.size(), 1u);
    }
}

} // namespace
} // namespace zembrik
