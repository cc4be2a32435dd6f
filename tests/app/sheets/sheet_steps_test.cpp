/*
 * Checks the single steps that put a sheet together, by drawing on a recording canvas and reading
 * back the list of drawing operations instead of pixels. Most tests build a context for a model
 * code, add exams, options and a key with bubbles at known places, call one drawing step, and
 * compare the recorded texts and discs with expected positions. The number texts come first in
 * that chain: the bubble steps mark whatever digits they hold, and an empty text marks nothing.
 * Gates set in the context can hide or resize labels on the way. The last test covers the order in
 * which students are printed.
 */
#include "sheet_fixtures.h"

#include "app/platform/qt_app.h"
#include "sheets/sheet_gates.h"

#include "sheets/sheet_steps.h"

#include "model/list_registry.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include <variant>

namespace zembrik {
namespace {

using test::ContextFor;
using test::KeyBuilder;
using test::MakeExam;

// Rectangles are left, top, width and height. Choice positions in the key are fractions of this
// frame and not of the page.
constexpr SheetRect kFrameD{82, 338, 2317, 2898};
constexpr SheetRect kFrameAt{81, 209, 2316, 3100};

// Copies the text operations in the order they were drawn; tests index into the result, so a
// changed drawing order makes them fail.
std::vector<SheetTextOp> Texts(const SheetCanvas& canvas)
{
    std::vector<SheetTextOp> out;
    for (const SheetOp& op : canvas.recording().ops)
        if (const auto* t = std::get_if<SheetTextOp>(&op)) out.push_back(*t);
    return out;
}

// Each filled bubble is recorded as a disc, so the number of boxes is the number of marks on the
// sheet.
std::vector<SheetBox> Discs(const SheetCanvas& canvas)
{
    std::vector<SheetBox> out;
    for (const SheetOp& op : canvas.recording().ops)
        if (const auto* d = std::get_if<SheetDiscOp>(&op)) out.push_back(d->box);
    return out;
}

// One student with matching class and school, used wherever a test needs a complete set of
// records.
struct People {
    School school{};
    Class cls{};
    Student student{};
    People()
    {
        school.ScID = 123;
        school.Name.setUtf8("Atatürk Anadolu Lisesi");
        cls.CID = 5;
        cls.ClassName.setUtf8("9-A");
        student.SID = 77;
        student.CID = 5;
        student.ScID = 123;
        student.ZembrikID = 89;
        student.Name.setUtf8("Gülşen");
        student.Last.setUtf8("Öztürk");
    }
    // Hands out pointers to its own members, so the People object must outlive the records and any
    // drawing that uses them.
    SheetRecords records() { return {&student, &school, &cls}; }
};

TEST(SheetTexts, QrTextAndExamCodeOfTheExampleSheet)
{
    People p;
    auto exam = MakeExam({1}, 4567);
    KeyBuilder key(4);
    SheetContext c = ContextFor('D', kFrameD, 5);
    c.CurrentExam = exam.get();
    c.options.session = 1;
    c.key = key.key();
    // The text is school (6 digits), exam instance (6), layout (2), student number (4) and session
    // (1): 000123, 004567, 05, 0089, 1. No current school is set in this context, so the school
    // comes from the student's records.
    EXPECT_EQ(SheetQrText(c, p.records()), u"0001230045670500891");

    SheetContext code = ContextFor('D', kFrameD, 11);
    code.CurrentSchool = &p.school;
    code.CurrentMyExam = exam.get();
    code.key = key.key();
    const SheetNumberTexts texts = MakeSheetNumberTexts(code, p.records());
    // The code joins the current school, the exam instance and the layout as 6, 6 and 2 digits:
    // 000123, 004567, 11.
    EXPECT_EQ(texts.ExamCodeText, u"00012300456711");
    EXPECT_TRUE(texts.ExamCodeMade);
    EXPECT_EQ(texts.StudentNumberText, u"0089");
    EXPECT_FALSE(texts.misfit);
}

TEST(SheetTexts, QrTakesTheCatalogueExamFirstTheCodeTheOwnExam)
{
    People p;
    auto catalogue = MakeExam({1}, 11);
    auto own = MakeExam({1}, 22);
    KeyBuilder key(6);
    SheetContext c = ContextFor('@', kFrameAt, 12);
    c.CurrentSchool = &p.school;
    c.CurrentExam = catalogue.get();
    c.CurrentMyExam = own.get();
    c.key = key.key();
    c.options.session = 4;
    // With both exams set, the QR text carries 000011 from CurrentExam, while the code below
    // carries 000022 from CurrentMyExam.
    EXPECT_EQ(SheetQrText(c, p.records()), u"0001230000111200894");
    const SheetNumberTexts texts = MakeSheetNumberTexts(c, p.records());
    EXPECT_EQ(texts.ExamCodeText, u"00012300002212");
    // The key asks for six digits here, so the number field is padded to six, while the QR text
    // above keeps its fixed four.
    EXPECT_EQ(texts.StudentNumberText, u"000089");
    // No exam: the QR's instance is zero and no code is made.
    c.CurrentExam = c.CurrentMyExam = nullptr;
    c.options = {};
    c.options.notSessioned = true;
    EXPECT_EQ(SheetQrText(c, p.records()), u"0001230000001200891");
    EXPECT_FALSE(MakeSheetNumberTexts(c, p.records()).ExamCodeMade);
}

TEST(SheetTexts, SessionDigitOfTheQrText)
{
    // No session chosen and a sheet without sessions both give 1; a chosen session gives its own
    // digit.
    struct Row {
        int session;
        bool none;
        int digit;
    };
    for (const Row& r : {Row{0, false, 1}, Row{1, false, 1}, Row{2, false, 2}, Row{6, false, 6}, Row{0, true, 1}}) {
        PdfFormOptions o;
        o.session = r.session;
        o.notSessioned = r.none;
        EXPECT_EQ(QrSessionDigit(o), r.digit) << r.session;
    }
}

// One value that is too wide or negative, wherever it comes from, drops both the QR and the exam
// code and flags the sheet as a misfit. The student number field is judged separately, by the
// number length in the key.
TEST(SheetTexts, FieldsThatDoNotFitLeaveNoQrNoCodeAndNamedSheets)
{
    test::QtApp app; // the texts are measured in the sheet font
    struct Row {
        // studentSchool goes into the student's records and currentSchool into the context, so
        // each source can be spoiled without touching the other. The last three members say which
        // parts must still appear.
        const char* what;
        int studentSchool, currentSchool, iid, layout, number, digits;
        bool qr, code, numberMarks;
    };
    const Row rows[] = {
        {"all fit", 123, 123, 4567, 5, 89, 4, true, true, true},
        {"seven-digit school", 1234567, 123, 4567, 5, 89, 4, false, false, true},
        {"negative school", -1, 123, 4567, 5, 89, 4, false, false, true},
        {"current school too wide", 123, 1000000, 4567, 5, 89, 4, false, false, true},
        {"instance too wide", 123, 123, 1000000, 5, 89, 4, false, false, true},
        {"negative instance", 123, 123, -4, 5, 89, 4, false, false, true},
        {"layout too wide", 123, 123, 4567, 100, 89, 4, false, false, true},
        {"five-digit number", 123, 123, 4567, 5, 12345, 4, false, false, false},
        {"five-digit number, six-digit key", 123, 123, 4567, 5, 12345, 6, false, false, true},
        {"negative number", 123, 123, 4567, 5, -7, 4, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        People p;
        p.student.ScID = p.school.ScID = r.studentSchool;
        p.student.ZembrikID = r.number;
        // A copy, so that changing its id leaves the school in the student's records as it is.
        School current = p.school;
        current.ScID = r.currentSchool;
        auto exam = MakeExam({1}, r.iid);
        KeyBuilder key(r.digits);
        key.DigitGrid(5, r.digits);
        // This key has no session bubbles, so session 1 adds no disc and the count below consists
        // of code and number marks only.
        key.DigitGrid(11, 14, 0.0, 0.5);
        SheetContext c = ContextFor('D', kFrameD, r.layout);
        c.CurrentSchool = &current;
        c.CurrentExam = exam.get();
        c.key = key.key();
        c.options.session = 1;
        SheetCanvas canvas(2480, 3508);
        const SheetNumberTexts texts = DrawSheet(canvas, c, p.records());
        bool qr = false;
        for (const SheetOp& op : canvas.recording().ops) qr = qr || std::holds_alternative<SheetCodeOp>(op);
        EXPECT_EQ(qr, r.qr);
        EXPECT_EQ(texts.ExamCodeMade, r.code);
        EXPECT_EQ(texts.misfit, !r.qr);
        EXPECT_EQ(!texts.StudentNumberText.empty(), r.numberMarks);
        // One disc per digit: a sheet where everything fits has 14 + 4 = 18. The number 12345 with
        // a six-digit key is too wide for the QR but fits its own field, which leaves 0 + 6 = 6.
        const std::size_t expected = (r.code ? 14u : 0u) + (r.numberMarks ? static_cast<std::size_t>(r.digits) : 0u);
        EXPECT_EQ(Discs(canvas).size(), expected);
    }
}

TEST(SheetTexts, NumberLengthOtherThanFourOrSixMarksNothing)
{
    test::QtApp app; // the texts are measured in the sheet font
    People p;
    for (int digits : {0, 3, 5, 7}) {
        KeyBuilder key(digits);
        // The grid offers six positions whatever the length says, so the absence of marks comes
        // from the empty number text and not from a lack of bubbles.
        key.DigitGrid(5, 6);
        SheetContext c = ContextFor('C', {0, 0, 2146, 1233});
        c.key = key.key();
        SheetCanvas canvas(2146, 1233);
        const SheetNumberTexts texts = DrawSheet(canvas, c, p.records());
        EXPECT_TRUE(texts.StudentNumberText.empty()) << digits;
        EXPECT_TRUE(Discs(canvas).empty()) << digits;
    }
}

// The key gives centres as fractions, and each model turns them into page points in its own way;
// results are rounded to whole pixels.
TEST(SheetGeometry, ChoiceCentresUprightAndTurned)
{
    answer_key_choice choice{};
    choice.centreX = 0.3137;
    choice.centreY = 0.4521;
    struct Row {
        int code;
        SheetRect frame;
        bool upright;
        SheetPoint centre;
    };
    // 'C' is direct: 100 + 0.3137 * 2000 = 727 and 200 + 0.4521 * 2800 = 1466. '4' swaps the axes:
    // 0.4521 * 1558 = 704 and (1 - 0.3137) * 2171 = 1490. '@' takes the upright point (808, 1611)
    // and turns it on a page 2480 high: x = 1611, y = 2480 - 808 = 1672.
    const Row rows[] = {
        {'C', {100, 200, 2000, 2800}, false, {727, 1466}},
        {'4', {0, 0, 1558, 2171}, false, {704, 1490}},
        {'@', kFrameAt, false, {1611, 1672}},
        {'@', kFrameAt, true, {808, 1611}},
    };
    for (const Row& r : rows) {
        const SheetContext c = ContextFor(r.code, r.frame);
        EXPECT_EQ(ChoiceMarkCentre(c, choice, 2480, r.upright), r.centre) << r.code;
    }
    SheetContext c = ContextFor('C', {100, 200, 2000, 2800});
    SheetCanvas canvas(2480, 3508);
    canvas.SetBrushClear(); // a text before left the brush clear
    FillChoiceBubble(canvas, c, {727, 1466});
    ASSERT_EQ(Discs(canvas).size(), 1u);
    // The disc reaches 20 pixels from the centre on each side: 727 - 20 = 707 and 727 + 20 = 747.
    EXPECT_EQ(Discs(canvas)[0], (SheetBox{707, 1446, 747, 1486}));
}

TEST(SheetGeometry, ExamCodeDigitsOnDAndAt)
{
    KeyBuilder key(4);
    answer_key_item& item = key.Item();
    // Position 4 of the code "00012300456711" is the digit 1. A value code is the digit's
    // character minus 42, so '1' (49) is 7 and '0' (48) is 6; of these two choices only the first
    // may be marked.
    answer_key_choice& one = key.Choice(item, 11, 4, 7, 0.25, 0.5);
    answer_key_choice& zero = key.Choice(item, 11, 4, 6, 0.25, 0.55);
    SheetNumberTexts texts;
    texts.ExamCodeText = u"00012300456711";
    texts.ExamCodeMade = true;
    struct Row {
        int code;
        SheetRect frame;
        SheetBox disc;
        int x, y;
    };
    // On 'D' the centre is 82 + 0.25 * 2317 = 661 and 338 + 0.5 * 2898 = 1787. On '@' the upright
    // point (660, 1759) turns into (1759, 2480 - 660 = 1820). The boxes lie 20 pixels around
    // these.
    for (const Row& r : {Row{'D', kFrameD, {641, 1767, 681, 1807}, 319, 1238},
                         Row{'@', kFrameAt, {1739, 1800, 1779, 1840}, 319, 1238}}) {
        SheetContext c = ContextFor(r.code, r.frame);
        // The '@' page lies on its side. Its height of 2480 enters the turned y, so a canvas of
        // another size would move the disc.
        SheetCanvas canvas(r.code == '@' ? 3508 : 2480, r.code == '@' ? 2480 : 3508);
        MarkExamCodeField(canvas, c, texts, one);
        MarkExamCodeField(canvas, c, texts, zero);
        ASSERT_EQ(Discs(canvas).size(), 1u) << r.code;
        EXPECT_EQ(Discs(canvas)[0], r.disc);
        const auto t = Texts(canvas);
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].text, u"1");
        EXPECT_EQ(t[0].x, r.x);
        EXPECT_EQ(t[0].y, r.y);
        EXPECT_EQ(t[0].sizePt, 22);
        EXPECT_FALSE(t[0].background);
        // '@' writes in the 'D' sheet's box, turned with the sheet.
        EXPECT_EQ(t[0].turned, r.code == '@');
    }
    // Other models and sheets without a code get nothing.
    SheetContext c = ContextFor('C', {0, 0, 2146, 1233});
    SheetCanvas canvas(2146, 1233);
    MarkExamCodeField(canvas, c, texts, one);
    // On 'D' the code would be marked, so this second call shows that the flag alone is enough to
    // stop it, even with the text still filled in.
    texts.ExamCodeMade = false;
    SheetContext d = ContextFor('D', kFrameD);
    MarkExamCodeField(canvas, d, texts, one);
    EXPECT_TRUE(canvas.recording().ops.empty());
}

// Beside each bubble the digit is also written into a box, at an x that depends on the model and
// the position. A model without a box for a position still gets its bubble filled.
TEST(SheetGeometry, StudentNumberWriteInPlaces)
{
    struct Row {
        int code;
        std::vector<int> xs; // -1: no box
        int y;
        bool digitSize;
        // True where the digit is drawn with a background of its own behind it.
        std::vector<bool> white;
    };
    const Row rows[] = {
        {'C', {60, 110, 160, 210, 260, 310}, 323, true, {false, true, false, false, false, false}},
        {'4', {90, 140, 190, 240, 290, 340}, 130, true, {false, false, false, false, false, false}},
        {'@', {220, 270, 320, 370, -1, -1}, 2390, true, {false, false, false, false, false, false}},
        {'D', {220, 270, 320, 370, -1, -1}, 2390, true, {false, false, false, false, false, false}},
        {19, {90, 190, 296, 400, 504, 608}, 607, false, {false, false, false, false, false, false}},
        {'/', {90, 190, 296, 400, 504, 608}, 488, false, {false, true, false, true, true, false}},
        {'6', {-1, -1, -1, -1, -1, -1}, 0, false, {false, false, false, false, false, false}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        SheetContext c = ContextFor(r.code, {0, 0, 1000, 1000});
        SheetNumberTexts texts;
        texts.StudentNumberText = u"123456";
        for (int k = 1; k <= 6; ++k) {
            SheetCanvas canvas(2480, 3508);
            // Models that do not set the digit size write in the size already on the canvas, so a
            // known one is set first.
            canvas.SetFontSize(c.fonts.LargeFontSize);
            answer_key_choice choice{};
            choice.type = 5;
            choice.itemNumber = k;
            // Digit k is asked for at position k, matching the text "123456"; the value code is
            // the character minus 42, which is 7 for '1'.
            choice.valueCode = '0' + k - 42;
            MarkStudentNumberDigit(canvas, c, texts, choice);
            EXPECT_EQ(Discs(canvas).size(), 1u) << k;
            const auto t = Texts(canvas);
            if (r.xs[static_cast<std::size_t>(k - 1)] < 0) {
                EXPECT_TRUE(t.empty()) << k;
                // Without a text operation the checks below have nothing to index, so the position
                // ends here.
                continue;
            }
            ASSERT_EQ(t.size(), 1u) << k;
            EXPECT_EQ(t[0].x, r.xs[static_cast<std::size_t>(k - 1)]) << k;
            EXPECT_EQ(t[0].y, r.y);
            EXPECT_EQ(t[0].text, std::u16string(1, static_cast<char16_t>('0' + k)));
            EXPECT_EQ(t[0].sizePt, r.digitSize ? c.fonts.DigitFontSize : c.fonts.LargeFontSize);
            EXPECT_EQ(t[0].background.has_value(), r.white[static_cast<std::size_t>(k - 1)]) << k;
            EXPECT_EQ(t[0].turned, r.code == '@');
        }
    }
}

TEST(SheetGeometry, NumberBubblesMatchOnlyTheirDigitAndPosition)
{
    KeyBuilder key(4);
    key.DigitGrid(5, 6);
    SheetContext c = ContextFor('4', {0, 0, 1558, 2171});
    c.key = key.key();
    SheetNumberTexts texts;
    texts.StudentNumberText = u"0042";
    SheetCanvas canvas(1558, 2171);
    MarkSheetBubbles(canvas, c, texts);
    // The grid has six positions and the text four digits, so positions 5 and 6 stay empty and
    // each of the first four gets a single mark.
    EXPECT_EQ(Discs(canvas).size(), 4u);
    const auto t = Texts(canvas);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].text + t[1].text + t[2].text + t[3].text, u"0042");
    // The write-in boxes of '4' start at x = 90 and are 50 apart, which puts the third digit at
    // 190 and the fourth at 240.
    EXPECT_EQ(t[2].x, 190);
    EXPECT_EQ(t[3].x, 240);
}

// Models 19 and '/' write the full name as one text, 'D' and '@' write first and last name apart,
// and 'C' and '4' write no identity at all. '@' uses the coordinates of 'D' and leaves the turning
// to the canvas.
TEST(SheetCaptions, IdentityTextsByModel)
{
    test::QtApp app; // the texts are measured in the sheet font
    struct Row {
        int code;
        std::vector<std::pair<std::u16string, SheetPoint>> texts;
    };
    const Row rows[] = {
        {19, {{u"Gülşen Öztürk", {470, 233}}, {u"9-A", {470, 326}}, {u"Atatürk Anadolu Lisesi", {470, 424}}}},
        {'/', {{u"Gülşen Öztürk", {470, 114}}, {u"9-A", {470, 185}}, {u"Atatürk Anadolu Lisesi", {470, 305}}}},
        {'D',
         {{u"Gülşen", {1130, 170}},
          {u"Öztürk", {1850, 170}},
          {u"9-A", {352, 560}},
          {u"Atatürk Anadolu Lisesi", {300, 275}}}},
        {'@',
         {{u"Gülşen", {1130, 170}},
          {u"Öztürk", {1850, 170}},
          {u"9-A", {352, 560}},
          {u"Atatürk Anadolu Lisesi", {300, 275}}}},
        {'C', {}},
        {'4', {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        People p;
        SheetContext c = ContextFor(r.code);
        SheetCanvas canvas(3508, 3508);
        DrawStudentCaptions(canvas, c, p.records());
        const auto t = Texts(canvas);
        ASSERT_EQ(t.size(), r.texts.size());
        for (std::size_t i = 0; i < t.size(); ++i) {
            EXPECT_EQ(t[i].text, r.texts[i].first);
            EXPECT_EQ((SheetPoint{t[i].x, t[i].y}), r.texts[i].second) << i;
            EXPECT_FALSE(t[i].background) << i;
            EXPECT_EQ(t[i].turned, r.code == '@') << i;
        }
    }
    // Missing class and school records read "-".
    People p;
    SheetCanvas canvas(2480, 3508);
    // The null records change only the texts: the three lines are still drawn, in the same order.
    DrawStudentCaptions(canvas, ContextFor('/'), {&p.student, nullptr, nullptr});
    const auto t = Texts(canvas);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1].text, u"-");
    EXPECT_EQ(t[2].text, u"-");
}

// Long names on the 'D' sheet: each text shrinks to its box, down to the
// readable minimum, and is cut with an ellipsis past it; no school line
// reaches the class line, and a school name too long for four lines ends in
// an ellipsis rather than losing its words unseen.
TEST(SheetCaptions, LongTextsOfTheDSheetStayInTheirBoxes)
{
    test::QtApp app; // the texts are measured in the sheet font
    struct Row {
        const char* last;
        const char* school;
        const char* lastSchoolLine; // how the school's last drawn line ends
    };
    const Row rows[] = {
        {"Karaosmanoğlu",
         "Şehit Piyade Astsubay Üstçavuş Mehmet Ali Karaoğlanoğlu Mesleki ve Teknik Anadolu Lisesi Bilim ve "
         "Sanat Merkezi Müdürlüğü",
         "…"},
        {"Büyükşehirlioğulları Çağlayangillerden", "Atatürk Anadolu Lisesi", "Lisesi"},
        {"Ö", "Gazi Osman Paşa Çok Programlı Anadolu Lisesi", "Lisesi"},
    };
    // The readable minimum at scale 1.0; a text still too wide at this size is cut instead of
    // shrunk further.
    const int min = SheetMinimumFontSize(1.0);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.last);
        People p;
        p.student.Last.setUtf8(r.last);
        p.school.Name.setUtf8(r.school);
        SheetContext c = ContextFor('D');
        SheetCanvas canvas(2480, 3508);
        canvas.SetFontSize(c.fonts.HeaderFontSize);
        DrawStudentCaptions(canvas, c, p.records());
        const auto t = Texts(canvas);
        std::u16string lastSchool;
        for (const SheetTextOp& op : t) {
            SCOPED_TRACE(QString::fromStdU16String(op.text).toStdString());
            EXPECT_GE(op.sizePt, min);
            // Only texts drawn into a box carry a clip, and the width and height checks need one.
            if (!op.clip) continue;
            EXPECT_LE(op.clip->right, 2480);
            // The text is measured again in its final size, so a fit achieved merely by clipping
            // letters off would fail.
            EXPECT_LE(SheetTextWidth(op.text, op.sizePt), op.clip->right - op.clip->left);
            EXPECT_GE(op.clip->bottom - op.clip->top, SheetFontPixels(op.sizePt));
            // School lines end above the class line.
            if (op.x < 1000 && op.y < 560) {
                EXPECT_LE(op.clip->bottom, 560);
                lastSchool = op.text;
            }
        }
        const std::u16string tail = QString::fromUtf8(r.lastSchoolLine).toStdU16String();
        // Guards the subtraction below, which would wrap around for a line shorter than the
        // expected ending.
        ASSERT_GE(lastSchool.size(), tail.size());
        EXPECT_EQ(lastSchool.substr(lastSchool.size() - tail.size()), tail);
    }
}

TEST(SheetCaptions, SchoolLinesSplitAtEveryBlank)
{
    struct Row {
        const char16_t* name;
        int code;
        std::vector<std::u16string> lines;
    };
    const Row rows[] = {
        {u"Bir İki Üç", '@', {u"Bir İki ", u"Üç ", u""}},
        {u"A B C D E F G H I J", '@', {u"A B ", u"C D E ", u"F G H "}},
        {u"A B C D E F G H I", 'D', {u"A B ", u"C D E ", u"F G H ", u"I "}},
        {u"Kara  Deniz", 'D', {u"Kara  ", u"Deniz ", u"", u""}},
        {u"-", 'D', {u"- ", u"", u"", u""}},
        {u"Tek", '@', {u"Tek ", u"", u""}},
    };
    for (const Row& r : rows) EXPECT_EQ(SchoolLines(r.name, r.code), r.lines) << std::string(r.name, r.name + 3).size();
}

// Where the exam title goes depends on the model, on whether the exam is the own or the catalogue
// one, and on whether the sheet has sessions. Without sessions some models write the section names
// here as well, instead of beside a session bubble.
TEST(SheetCaptions, ExamTitlesAndSectionRows)
{
    test::QtApp app; // the texts are measured in the sheet font
    struct Row {
        const char* what;
        int code;
        bool own, none;
        int session, ssnCnt;
        std::vector<std::pair<std::u16string, SheetPoint>> texts;
    };
    // 'D' leaves out the instance text and adds the session only when the exam has more than one,
    // so session 1 of 1 reads just "Deneme"; '@' adds none even for 3 of 3. Without sessions both
    // drop the title for section names, which start at the same x but differ in their step: 305
    // for the own exam, 300 for the catalogue one on 'D'.
    const Row rows[] = {
        {"'/' title with instance", '/', true, false, 1, 0, {{u"Deneme 01.01", {297, 2331}}}},
        {"27 title", 27, false, false, 0, 0, {{u"Deneme 01.01", {297, 2331}}}},
        {"stacked", 17, false, false, 0, 0, {{u"Deneme 01.01", {318, 1664}}}},
        {"19", 19, false, false, 0, 0, {{u"Deneme 01.01", {297, 2330}}}},
        {"D session 1 of 3", 'D', true, false, 1, 3, {{u"Deneme (1. Oturum)", {894, 1872}}}},
        {"D session 2 of 2", 'D', false, false, 2, 2, {{u"Deneme (2. Oturum)", {894, 1872}}}},
        {"D session 1 of code 1", 'D', true, false, 1, 1, {{u"Deneme", {894, 1872}}}},
        {"@ session 3", '@', true, false, 3, 3, {{u"Deneme", {894, 1872}}}},
        {"@ none", '@', true, true, 0, 3, {{u"S1", {465, 2120}}, {u"S2", {770, 2120}}}},
        {"D own none", 'D', true, true, 0, 0, {{u"S1", {465, 2120}}, {u"S2", {770, 2120}}}},
        {"D catalogue none", 'D', false, true, 0, 0, {{u"S1", {465, 2120}}, {u"S2", {765, 2120}}}},
        {"C catalogue none",
         'C',
         false,
         true,
         0,
         0,
         {{u"Deneme 01.01", {318, 1664}}, {u"S1", {300, 60}}, {u"S2", {600, 60}}}},
        {"C own none", 'C', true, true, 0, 0, {{u"Deneme 01.01", {318, 1664}}, {u"S1", {333, 70}}, {u"S2", {633, 70}}}},
        {"C session", 'C', true, false, 1, 0, {{u"Deneme 01.01", {297, 2331}}}},
        {"4 own none", '4', true, true, 0, 0, {{u"Deneme 01.01", {297, 2373}}, {u"S1", {360, 92}}, {u"S2", {650, 92}}}},
        {"4 own session", '4', true, false, 1, 0, {{u"Deneme 01.01", {297, 2331}}}},
        {"4 catalogue none", '4', false, true, 0, 0, {{u"Deneme 01.01", {297, 2373}}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        auto exam = MakeExam({1, 2}, 9, r.ssnCnt);
        // The instance text "01.01" is what follows the exam name in the titles that show it.
        ExamInstance instance{};
        instance.ITS.setUtf8("01.01");
        SheetContext c = ContextFor(r.code);
        (r.own ? c.CurrentMyExam : c.CurrentExam) = exam.get();
        (r.own ? c.CurrentMyExamInstance : c.CurrentExamInstance) = &instance;
        c.options.session = r.session;
        c.options.notSessioned = r.none;
        SheetCanvas canvas(3508, 3508);
        DrawExamCaptions(canvas, c);
        const auto t = Texts(canvas);
        // Fatal on purpose in its effect: the loop below indexes both lists by the same i.
        ASSERT_EQ(t.size(), r.texts.size());
        for (std::size_t i = 0; i < t.size(); ++i) {
            EXPECT_EQ(t[i].text, r.texts[i].first) << i;
            EXPECT_EQ((SheetPoint{t[i].x, t[i].y}), r.texts[i].second) << i;
            EXPECT_EQ(t[i].turned, r.code == '@') << i;
        }
    }
    // No exam: nothing.
    SheetCanvas canvas(100, 100);
    DrawExamCaptions(canvas, ContextFor('D'));
    EXPECT_TRUE(canvas.recording().ops.empty());
}

// Choosing a session fills its bubble and writes the names of the sections it covers in a row of
// boxes beneath.
TEST(SheetSessions, BubbleOfTheChosenSessionAndItsSectionNames)
{
    KeyBuilder key(4);
    key.Sessions(0.5, 0.1);
    struct Row {
        const char* what;
        int code;
        int session;
        bool none;
        std::initializer_list<int> sections;
        std::vector<std::pair<std::u16string, SheetBox>> names;
        int discs;
    };
    // Boxes are 240 wide and start 300 apart: 465, 765, 1065 and so on. There is room for six, so
    // the seventh section has no name on the sheet.
    const Row rows[] = {
        {"D session 1, seven sections",
         'D',
         1,
         false,
         {1, 2, 3, 4, 5, 6, 7},
         {{u"S1", {465, 2120, 705, 2162}},
          {u"S2", {765, 2120, 1005, 2162}},
          {u"S3", {1065, 2120, 1305, 2162}},
          {u"S4", {1365, 2120, 1605, 2162}},
          {u"S5", {1665, 2120, 1905, 2162}},
          {u"S6", {1965, 2120, 2205, 2162}}},
         1},
        {"@ five names, turned as the 'D' sheet's",
         '@',
         1,
         false,
         {1, 2, 3, 4, 5},
         {{u"S1", {465, 2120, 705, 2162}},
          {u"S2", {765, 2120, 1005, 2162}},
          {u"S3", {1065, 2120, 1305, 2162}},
          {u"S4", {1365, 2120, 1605, 2162}},
          {u"S5", {1665, 2120, 1905, 2162}}},
         1},
        {"not sessioned", 'D', 0, true, {1, 2}, {}, 0},
        {"no session ticked", 'C', 0, false, {1, 2}, {}, 0},
        {"model B", 'B', 1, false, {1, 2}, {}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        auto exam = MakeExam(r.sections, 9);
        SheetContext c = ContextFor(r.code, kFrameD);
        c.CurrentMyExam = exam.get();
        c.key = key.key();
        c.options.session = r.session;
        c.options.notSessioned = r.none;
        SheetCanvas canvas(3508, 3508);
        // The number texts are left empty, so no number or code digit adds a disc and the count is
        // that of the session bubble alone.
        MarkSheetBubbles(canvas, c, {});
        EXPECT_EQ(static_cast<int>(Discs(canvas).size()), r.discs);
        const auto t = Texts(canvas);
        ASSERT_EQ(t.size(), r.names.size());
        for (std::size_t i = 0; i < t.size(); ++i) {
            EXPECT_EQ(t[i].text, r.names[i].first);
            // The clip is optional and is dereferenced on the next line, so a missing one has to
            // end the test here.
            ASSERT_TRUE(t[i].clip);
            EXPECT_EQ(*t[i].clip, r.names[i].second) << i;
            EXPECT_EQ(t[i].sizePt, 18);
            EXPECT_EQ(t[i].turned, r.code == '@') << i;
        }
    }
}

TEST(SheetSessions, RangeFromTheGroupOneRecordInListOrder)
{
    // Session 2 of a three-session record without a section list covers
    // sections 4 to 6 of six.
    auto exam = MakeExam({6, 5, 4, 3, 2, 1}, 9, 3);
    KeyBuilder key(4);
    key.Sessions();
    SheetContext c = ContextFor('C', {0, 0, 2146, 1233});
    c.CurrentExam = exam.get();
    c.key = key.key();
    c.options.session = 2;
    SheetCanvas canvas(2146, 1233);
    MarkSheetBubbles(canvas, c, {});
    const auto t = Texts(canvas);
    std::u16string names;
    for (const auto& text : t) names += text.text;
    ASSERT_EQ(t.size(), 3u);
    // The section numbers decide what is covered, and the list decides the order. Taking entries 4
    // to 6 of the reversed list would give "S3S2S1" instead.
    EXPECT_EQ(names, u"S6S5S4");
    EXPECT_EQ(t[0].x, 333);
    EXPECT_EQ(t[1].x, 633);
    // No exam: the bubble alone.
    c.CurrentExam = nullptr;
    SheetCanvas bare(2146, 1233);
    MarkSheetBubbles(bare, c, {});
    EXPECT_EQ(Discs(bare).size(), 1u);
    EXPECT_TRUE(Texts(bare).empty());
}

TEST(SheetSessions, FifthAndSixthSessionsUseTheUprightCentreOnTurnedModels)
{
    KeyBuilder key(4);
    answer_key_item& item = key.Item();
    // Both choices lie at the same place in the key, so the different centres expected below come
    // from the session number alone.
    key.Choice(item, 18, 1, 29, 0.3137, 0.4521);
    key.Choice(item, 18, 1, 28, 0.3137, 0.4521);
    for (int session : {5, 4}) {
        SheetContext c = ContextFor('@', kFrameAt);
        c.key = key.key();
        c.options.session = session;
        SheetCanvas canvas(3508, 2480);
        MarkSheetBubbles(canvas, c, {});
        ASSERT_EQ(Discs(canvas).size(), 1u);
        const SheetBox b = Discs(canvas)[0];
        // The disc is symmetric around its centre, so the middle of its box gives the point back
        // exactly.
        const SheetPoint centre{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
        // Session 5 lands at (808, 1611) as if the page were upright. Session 4 is turned like the
        // sheet's other marks, to x = 1611 and y = 2480 - 808 = 1672.
        EXPECT_EQ(centre, session == 5 ? (SheetPoint{808, 1611}) : (SheetPoint{1611, 2480 - 808}));
    }
}

// Gates standing in for a model's change lists.
class FixedGates final : public SheetDrawGates {
public:
    // Ids listed here are not drawn. The context holds only a pointer to the gates, so a test can
    // change the set between two drawings.
    std::set<int> hidden;
    std::map<int, SheetLabelStyle> styles;
    bool ElementShown(int id) const override { return !hidden.count(id); }
    // An id without an entry gives no style, and its text is then drawn in the size the canvas
    // already has. The explicit optional type is needed because nullopt and a plain style have no
    // common type.
    std::optional<SheetLabelStyle> ElementStyle(int id) const override
    {
        const auto it = styles.find(id);
        return it == styles.end() ? std::nullopt : std::optional<SheetLabelStyle>(it->second);
    }
    // Lets every bubble through, so tests with these gates see the effect of the label settings
    // only.
    bool BubbleFilled(int, int) const override { return true; }
};

// A hidden element is not written; a styled one is written in its own size
// and the next element in the size before it.
TEST(SheetCaptions, LabelGateHidesAndSizesTheStudentsTexts)
{
    test::QtApp app; // the texts are measured in the sheet font
    People p;
    FixedGates gates;
    gates.hidden = {kSheetLabelClass};
    gates.styles[kSheetLabelStudent] = {40, kSheetBlack};
    SheetContext c = ContextFor('D');
    c.gates = &gates;
    SheetCanvas canvas(2480, 3508);
    // Sets the size that unstyled texts should use, so the 26 expected for the school shows that
    // the student's 40 was undone.
    canvas.SetFontSize(26);
    DrawStudentCaptions(canvas, c, p.records());
    const auto t = Texts(canvas);
    ASSERT_EQ(t.size(), 3u); // two names, the school on one line; no class
    EXPECT_EQ(t[0].text, u"Gülşen");
    EXPECT_EQ(t[0].sizePt, 40);
    // First and last name belong to one label, so a single style entry sizes both.
    EXPECT_EQ(t[1].sizePt, 40);
    EXPECT_EQ(t[2].text, u"Atatürk Anadolu Lisesi");
    EXPECT_EQ(t[2].sizePt, 26);
    EXPECT_EQ(canvas.fontSize(), 26);

    // Replaces the whole set, so the class is shown again. The student's style entry is still
    // there, which shows that hiding wins over a style.
    gates.hidden = {kSheetLabelSchool, kSheetLabelStudent};
    SheetCanvas second(2480, 3508);
    DrawStudentCaptions(second, c, p.records());
    const auto u = Texts(second);
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0].text, u"9-A");
}

// The session's section names follow the sections label: hidden with it,
// in its size when it has one; the session bubble is filled either way.
TEST(SheetCaptions, LabelGateOfTheSessionsSectionNames)
{
    auto exam = MakeExam({1, 2}, 4567, 0);
    KeyBuilder key(4);
    key.Sessions();
    FixedGates gates;
    SheetContext c = ContextFor('D', kFrameD, 5);
    c.key = key.key();
    c.CurrentExam = exam.get();
    c.options.session = 1;
    c.gates = &gates;
    for (int round = 0; round < 2; ++round) {
        if (round == 0)
            gates.styles[kSheetLabelSections] = {33, kSheetBlack};
        else
            gates.hidden = {kSheetLabelSections};
        SheetCanvas canvas(2480, 3508);
        MarkSheetBubbles(canvas, c, {});
        EXPECT_EQ(Discs(canvas).size(), 1u);
        const auto t = Texts(canvas);
        if (round == 0) {
            ASSERT_EQ(t.size(), 2u);
            EXPECT_EQ(t[0].text, u"S1");
            EXPECT_EQ(t[0].sizePt, 33);
        } else {
            EXPECT_TRUE(t.empty());
        }
    }
}

// Ids that name no pupil (a roster changed since the list was made) keep
// their order after the pupils; a pupil of a class that is gone comes
// before the named classes of his school, by number.
TEST(SheetPrintOrder, UnknownIdsLastClasslessPupilsFirstInTheirSchool)
{
    ListRegistry lists;
    School* school = NewSchool();
    school->ScID = 1;
    AppendSchool(lists, school);
    Class* c = NewClass();
    c->CID = 7;
    c->ScID = 1;
    c->ClassName.setUtf8("5-A");
    AppendClass(lists, c);
    // No class record has the id 99, so pupils 12 and 14 count as having none.
    const int pupils[][3] = {{11, 7, 30}, {12, 99, 8}, {13, 7, 4}, {14, 99, 2}}; // SID, CID, number
    for (const auto& p : pupils) {
        Student* s = NewStudent();
        s->SID = p[0];
        s->ScID = 1;
        s->CID = p[1];
        s->ZembrikID = p[2];
        AppendStudent(lists, s);
    }
    // Class 99's pupils come first by number (14 with 2, 12 with 8), then "5-A" (13 with 4, 11
    // with 30). 900 and 800 match no pupil and close the list in the order given, not sorted.
    EXPECT_EQ(SheetPrintOrder(lists, {900, 11, 12, 800, 13, 14}), (std::vector<int>{14, 12, 13, 11, 900, 800}));
    EXPECT_TRUE(SheetPrintOrder(lists, {}).empty());
    // There is no fixture here to release the appended records, so the test does it itself once
    // the checks are done.
    FreeDatabase(lists);
}

} // namespace
} // namespace zembrik
