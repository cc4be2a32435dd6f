// One student's sheet on a generic template: the texts at the template's
// label and crop areas, the digit fields and the session, the points on
// turned pictures, and the pupil's marks of the test-data pictures.

#include "app/platform/qt_app.h"
#include "sheet_fixtures.h"

#include "sheets/generic_template_sheet.h"
#include "sheets/sheet_gates.h"

#include "model/answer_codes.h"
#include "scoring/scanner_sheet.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <deque>
#include <functional>
#include <set>
#include <variant>

namespace zembrik {
namespace {

using test::KeyBuilder;
using test::MakeExam;

// The frame of the upright template picture. The figures expected further down show its left edge
// at 129 and top at 212, with 2195 by 3200 pixels inside, so a bubble at fraction (0.5, 0.1) lands
// at pixel (1227, 532).
constexpr SheetRect kFrame = kOurFormMarkFrame;

// Filters the canvas's recorded operations down to the text ones, copied out in drawing order. The
// tests read the recording and so need no painted picture for checking positions, sizes and clips.
std::vector<SheetTextOp> Texts(const SheetCanvas& canvas)
{
    std::vector<SheetTextOp> out;
    for (const SheetOp& op : canvas.recording().ops)
        if (const auto* t = std::get_if<SheetTextOp>(&op)) out.push_back(*t);
    return out;
}

// Returns the first exact match, or null when no text matches, so callers assert the pointer
// before using it. The pointer leads into the caller's vector: keep that vector in a named
// variable, since passing the result of Texts() directly would leave it dangling.
const SheetTextOp* FindText(const std::vector<SheetTextOp>& texts, std::u16string_view text)
{
    for (const SheetTextOp& t : texts)
        if (t.text == text) return &t;
    return nullptr;
}

// Boxes of the filled bubbles in drawing order. Some tests compare this order as well as the
// places, others only the count or the set of centres.
std::vector<SheetBox> Discs(const SheetCanvas& canvas)
{
    std::vector<SheetBox> out;
    for (const SheetOp& op : canvas.recording().ops)
        if (const auto* d = std::get_if<SheetDiscOp>(&op)) out.push_back(d->box);
    return out;
}

// A filled bubble's box is centred on its choice point, so this value can be compared directly
// with what GenericChoicePoint returns.
SheetPoint Centre(const SheetBox& b) { return {(b.left + b.right) / 2, (b.top + b.bottom) / 2}; }

// A template layout: the fixture's choices plus label and crop areas.
class Template {
public:
    // The number count goes straight to the key builder; the tests of the sheet's texts vary it to
    // get student numbers of 4, 5 or 6 digits.
    explicit Template(int numberCount = 4) : keys(numberCount) {}
    KeyBuilder keys;
    // Appends an area to the key's linked list of labels: the first one becomes firstLabel, later
    // ones hang on the previous one's next, and lastLabel follows. Order of the calls is thus the
    // order of the list. fs and fc are the area's own font size and colour; 0 means it has none.
    void Label(int type, int x, int y, int w = 400, int h = 150, int fs = 0, int fc = 0)
    {
        template_label_info& l = labels_.emplace_back();
        l.type = static_cast<TEMPLATE_LABEL_TYPE>(type);
        l.x = x, l.y = y, l.w = w, l.h = h, l.fs = fs, l.fc = fc;
        answer_key* k = keys.key();
        (k->lastLabel ? k->lastLabel->next : k->firstLabel) = &l;
        k->lastLabel = &l;
    }
    // Appends to the crop list in the same way as Label. The question id holds section and
    // question together, as in 1203 for section 12, question 3; x1 and y1 are grid cells, not
    // pixels or fractions.
    void Crop(int qid, double x1, double y1)
    {
        crop_info& c = crops_.emplace_back();
        c.qid = qid, c.x1 = x1, c.y1 = y1;
        answer_key* k = keys.key();
        (k->lastCrop ? k->lastCrop->next : k->firstCrop) = &c;
        k->lastCrop = &c;
    }
    // Adds an item to the key and returns it by reference, so that the caller can hang choices on
    // it or set further fields such as attachedMode.
    answer_key_item& Item(int mode, int number)
    {
        answer_key_item& item = keys.Item();
        item.mode = static_cast<ANSWER_KEY_MODE>(mode);
        item.number = number;
        return item;
    }

private:
    // Deques, because emplace_back on a deque leaves the addresses of earlier elements valid. The
    // key's lists hold raw pointers to these elements; a vector would move them when it grows and
    // break the chain. The template must also outlive each drawing that uses its key.
    std::deque<template_label_info> labels_;
    std::deque<crop_info> crops_;
};

// The pupil used throughout: number 37 at school 123, class 9-A. The name has a Turkish letter, Ş,
// which the name-letter marks have to find among the template's bubbles.
struct People {
    School school{};
    Class cls{};
    Student student{};
    People()
    {
        school.ScID = 123;
        school.Name.setUtf8("Atatürk Anadolu Lisesi");
        cls.ClassName.setUtf8("9-A");
        student.ScID = 123;
        student.ZembrikID = 37;
        student.Name.setUtf8("AŞE");
        student.Last.setUtf8("KOR");
    }
    // Hands out pointers to this object's own members, so the People object must live as long as
    // the records are in use.
    SheetRecords records() { return {&student, &school, &cls}; }
};

// Builds the least context a generic sheet needs. School, exam and session are left for each test
// to set, as their absence is itself a case: without a school, for example, the sheet code is
// empty.
SheetContext GenericContext(const answer_key* key, int templateNo = 9)
{
    SheetContext c;
    c.SheetFormType = kGenericFormType;
    c.SheetLayoutNo = templateNo;
    c.frame = kFrame;
    // In order the header, digit, large and small font sizes. Tests rely on the first two: names
    // and titles are expected at 26 and the one-character digit headers at 22.
    c.fonts = {26, 22, 38, 18};
    c.key = key;
    return c;
}

// A setup whose cell lookup leaves both outputs untouched. It suits templates without crops only,
// because a crop label takes its place from this callback.
GenericSheetSetup NoGrid()
{
    GenericSheetSetup s;
    s.cellCentre = [](int, int, double&, double&) {};
    return s;
}

TEST(GenericSheetTexts, CodesOfTheSheet)
{
    auto own = MakeExam({1}, 4567);
    auto catalogue = MakeExam({1}, 4567);
    // One case per row: the inputs first, then the expected QR text, sheet code and student
    // digits. An empty string means that the text must be left out.
    struct Row {
        int numberCount, templateNo, number;
        bool school, ownExam;
        int session;
        const char16_t *qr, *code, *digits;
    };
    // The sheet code joins school, exam and template as 000123, 004567 and 09. The QR text adds
    // the number in four digits and the session: 0037 and 3. The QR number stays four digits wide
    // on a six-digit template, while StudentNumberText follows the template's width. With five
    // digits StudentNumberText is empty, yet the QR text and the sheet code are still made.
    const Row rows[] = {
        {4, 9, 37, true, true, 3, u"0001230045670900373", u"00012300456709", u"0037"},
        {6, 9, 37, true, false, 1, u"0001230045670900371", u"00012300456709", u"000037"},
        {4, 9, 37, false, true, 2, u"0001230045670900372", u"", u"0037"},
        {5, 9, 37, true, true, 1, u"0001230045670900371", u"00012300456709", u""},
        // Fields too wide for their digits: no codes at all.
        {4, 100, 37, true, true, 1, u"", u"", u"0037"},
        {4, 9, 12345, true, true, 1, u"", u"", u""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.templateNo * 100000 + r.number);
        KeyBuilder keys(r.numberCount);
        People p;
        p.student.ZembrikID = r.number;
        SheetContext c = GenericContext(keys.key(), r.templateNo);
        // A missing CurrentSchool empties the sheet code but not the QR text, which still begins
        // with 000123 in the third row.
        c.CurrentSchool = r.school ? &p.school : nullptr;
        (r.ownExam ? c.CurrentMyExam : c.CurrentExam) = r.ownExam ? own.get() : catalogue.get();
        c.options.session = r.session;
        const GenericSheetTexts t = MakeGenericSheetTexts(c, p.records());
        EXPECT_EQ(t.StudentQrText, r.qr);
        EXPECT_EQ(t.SheetCodeText, r.code);
        EXPECT_EQ(t.StudentNumberText, r.digits);
        // misfit goes with an empty QR text: template 100 needs three digits where two are kept,
        // and number 12345 needs five where four are kept.
        EXPECT_EQ(t.misfit, std::u16string_view(r.qr).empty());
    }
}

TEST(GenericSheetTexts, CropLabels)
{
    // Section 12 comes before section 1 in the list, so the lookup has to go by SectionID and not
    // by position.
    ExamPtr exam(NewExam());
    for (auto [id, name] : {std::pair{12, "Matematik"}, std::pair{1, "Türkçe"}}) {
        Section* s = NewSection();
        s->SectionID = id;
        s->Name.setUtf8(name);
        AppendSection(exam.get(), s);
    }
    EXPECT_EQ(CropLabelText(exam.get(), 1203), u"Matematik 3. Soru");
    EXPECT_EQ(CropLabelText(exam.get(), 105), u"Türkçe 5. Soru");
    // The last two digits are taken as they are, so 1200 gives question 0 rather than an empty
    // text. An unknown section or a null exam does give an empty text.
    EXPECT_EQ(CropLabelText(exam.get(), 1200), u"Matematik 0. Soru");
    EXPECT_EQ(CropLabelText(exam.get(), 703), u"");
    EXPECT_EQ(CropLabelText(nullptr, 105), u"");
}

TEST(GenericSheetGeometry, PointsUprightAndTurned)
{
    // On the upright frame 0.5 across gives 129 + 0.5 + 1097.5 = 1227, and 0.25 down gives 212 +
    // 800 = 1012. The third argument is the picture's height in pixels.
    answer_key_choice choice{};
    choice.centreX = 0.5;
    choice.centreY = 0.25;
    SheetContext c = GenericContext(nullptr);
    EXPECT_EQ(GenericChoicePoint(c, choice, 3508, 0), (SheetPoint{1227, 1012}));
    c.frame = kOurFormLandscapeMarkFrame;
    EXPECT_EQ(GenericChoicePoint(c, choice, 2480, 0), (SheetPoint{1279, 958}));
    // The same choice on a turned picture: the old y becomes x, and the new y is the picture
    // height less the old x, 2480 - 1279 = 1201.
    EXPECT_EQ(GenericChoicePoint(c, choice, 2480, 1), (SheetPoint{958, 1201}));
}

// The texts of the label areas, crops and captions of one sheet.
TEST(GenericSheetDrawing, TextsAtTheLabelAndCropAreas)
{
    test::QtApp app; // the texts are measured in the sheet font
    Template t;
    auto& letters = t.Item(KEY_MODE_LETTERS, 2);
    t.keys.Choice(letters, CHOICE_TYPE_LETTER, 2, 31, 0.5, 0.1);
    auto& q1 = t.Item(KEY_MODE_QUESTION, 1);
    t.keys.Choice(q1, CHOICE_TYPE_QUESTION, 1, 1, 0.2, 0.5);
    t.Label(LABEL_TYPE_STUDENT_NAME, 0, 0); // no place of its own: over the letters
    t.Label(LABEL_TYPE_CLASS_NAME, 300, 600, 400, 50, 30);
    t.Label(LABEL_TYPE_SCHOOL_NAME, 200, 700, 500, 300);
    t.Label(LABEL_TYPE_EXAM_NAME, 900, 150);
    t.Label(LABEL_TYPE_SECTION_NAME, 1, 1);
    // Crop 1203 belongs to section 12, which is second in the exam below and gets the name
    // Matematik there.
    t.Crop(1203, 7.0, 40.0);
    t.Crop(905, 13.0, 40.0); // no section 9: no label
    People p;
    p.school.Name.setUtf8("w1 w2 w3 w4 w5 w6 w7 w8 w9 w10");
    // Sections 1, 12 and 3, with a session count value of 3. That value makes session 1 show in
    // the title as "(1. Oturum)".
    ExamPtr exam = MakeExam({1, 12, 3}, 4567, 3);
    exam->ExamName.setUtf8("Deneme");
    exam->sections.head->next->Name.setUtf8("Matematik");
    SheetContext c = GenericContext(t.keys.key());
    c.CurrentSchool = &p.school;
    c.CurrentExam = exam.get();
    c.options.session = 1;
    GenericSheetSetup setup;
    // Maps a grid cell to frame fractions by a plain division by 100, so that the expected crop
    // position can be worked out by hand.
    setup.cellCentre = [](int col, int row, double& fx, double& fy) {
        fx = col / 100.0;
        fy = row / 100.0;
    };
    SheetCanvas canvas(2480, 3508);
    DrawGenericTemplateSheet(canvas, c, p.records(), setup);
    const auto texts = Texts(canvas);

    // The letters' bubble is at (1227, 532): the names stand 125 above.
    const SheetTextOp* first = FindText(texts, u"AŞE");
    const SheetTextOp* last = FindText(texts, u"KOR");
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->x, 1227);
    EXPECT_EQ(first->y, 532 - 125);
    // The surname starts 750 pixels to the right of the first name on the same line, whatever
    // place the label area itself gives.
    EXPECT_EQ(last->x, 1227 + 750);
    EXPECT_EQ(last->y, first->y);
    EXPECT_EQ(first->sizePt, 26);
    const SheetTextOp* cls = FindText(texts, u"9-A");
    ASSERT_TRUE(cls);
    EXPECT_EQ(cls->x, 300);
    EXPECT_EQ(cls->sizePt, 30); // the area's own size
    // The school name is wrapped between words to the area's width of 500, and each line keeps the
    // space after its last word. The texts must match exactly, trailing space included.
    const std::u16string lines[] = {u"w1 w2 ", u"w3 w4 w5 ", u"w6 w7 w8 ", u"w9 w10 "};
    for (int i = 0; i < 4; ++i) {
        const SheetTextOp* line = FindText(texts, lines[i]);
        ASSERT_TRUE(line) << i;
        EXPECT_EQ(line->y, 700 + 75 * i);
        // The clip starts at the line's own top but ends at the area's bottom, 700 + 300 = 1000,
        // for each of the lines.
        EXPECT_EQ(line->clip, (SheetBox{200, 700 + 75 * i, 700, 1000}));
        EXPECT_EQ(line->sizePt, 26); // the size comes back after the class
    }
    const SheetTextOp* title = FindText(texts, u"Deneme (1. Oturum)");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->x, 900);
    // Grid cell (7, 40) lies at (0.07, 0.4) of the frame.
    const SheetTextOp* crop = FindText(texts, u"Matematik 3. Soru");
    ASSERT_TRUE(crop);
    // The label stands 140 right of the cell's point and 3 above it. The cast comes before the
    // offset, so the fraction is cut off first: 129 + 0.5 + 153.65 gives 283, and the label's x is
    // 423.
    EXPECT_EQ(crop->x, static_cast<int>(129 + 0.5 + 2195 * 0.07) + 140);
    EXPECT_EQ(crop->y, static_cast<int>(212 + 0.5 + 3200 * 0.4) - 3);
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const SheetTextOp& op) { return op.text.find(u"Soru") != std::u16string::npos; }),
              1);
}

// A label area's colour (red in the low byte) reaches the painted
// picture; areas without one, or with a system colour (negative), keep the
// grey, and the colour never leaks into the next label.
TEST(GenericSheetDrawing, LabelAreasPaintInTheirOwnColour)
{
    test::QtApp app; // the replay sets text
    struct Row {
        int type, x, y, fc;
        QColor painted;
    };
    // Colours are written with blue in the high byte: 0x0000FF paints red and 0xFF0000 blue.
    // 0xFF000008 turns negative as an int and counts as a system colour. Coloured and grey areas
    // alternate, so a colour carried over to the next label would show up.
    const Row rows[] = {
        {LABEL_TYPE_STUDENT_NAME, 200, 300, 0x0000FF, QColor(255, 0, 0)},
        {LABEL_TYPE_CLASS_NAME, 200, 600, 0, QColor(128, 128, 128)},
        {LABEL_TYPE_SCHOOL_NAME, 200, 900, 0xFF0000, QColor(0, 0, 255)},
        {LABEL_TYPE_EXAM_NAME, 200, 1200, static_cast<int>(0xFF000008u), QColor(128, 128, 128)},
        {LABEL_TYPE_SECTION_NAME, 0, 0, 0x00A000, QColor(0, 160, 0)},
    };
    Template t;
    auto& q1 = t.Item(KEY_MODE_QUESTION, 1);
    t.keys.Choice(q1, CHOICE_TYPE_QUESTION, 1, 1, 0.2, 0.5); // section names 100 above: (568, 1712)
    for (const Row& r : rows) t.Label(r.type, r.x, r.y, 600, 250, 0, r.fc);
    People p;
    ExamPtr exam = MakeExam({1, 2}, 4567, 1);
    exam->ExamName.setUtf8("Deneme");
    exam->sections.head->Name.setUtf8("Fen");
    exam->sections.head->next->Name.setUtf8("Tarih");
    SheetContext c = GenericContext(t.keys.key());
    c.CurrentSchool = &p.school;
    c.CurrentMyExam = exam.get();
    // Without sessions the names of both sections are drawn, which fills the wide box counted for
    // the section label below.
    c.options.notSessioned = true;
    SheetCanvas canvas(2480, 3508);
    DrawGenericTemplateSheet(canvas, c, p.records(), NoGrid());
    // The last label has a colour of its own, so this checks that the grey is put back after the
    // final label too and not just between labels.
    EXPECT_EQ(canvas.fontColor(), kSheetGrey);
    QImage picture(2480, 3508, QImage::Format_RGB32);
    picture.fill(Qt::white);
    PaintSheet(canvas.recording(), picture);

    // Counts exact colour matches only; the blended pixels at the edges of smoothed letters don't
    // count. The loops include bottom() and right() because QRect gives the last pixel inside the
    // box there, not the one past it.
    const auto count = [&picture](QRect box, QColor color) {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) n += picture.pixelColor(x, y) == color;
        return n;
    };
    const QColor grey(128, 128, 128);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        // Section names ignore their area's place and stand 100 above the first question. Two
        // names 300 apart, each 240 wide, span 540 pixels. The other boxes cover only the top 60
        // pixels of their areas.
        const QRect box = r.type == LABEL_TYPE_SECTION_NAME ? QRect(568, 1712, 540, 42) : QRect(r.x, r.y, 600, 60);
        EXPECT_GT(count(box, r.painted), 20);
        if (r.painted != grey) {
            // Grey in a coloured area would mean that part of the label was painted with the
            // default colour.
            EXPECT_EQ(count(box, grey), 0);
        }
    }
}

TEST(GenericSheetDrawing, ExamTitleSuffixBySessionAndLayoutCode)
{
    test::QtApp app; // the texts are measured in the sheet font
    struct Row {
        int ssnCnt, session;
        const char16_t* title;
    };
    // The suffix needs both a session count value that splits the exam and a session within it:
    // with 3, sessions 1 and 2 get one and session 3 doesn't. With 1 or -1 the title stays plain
    // even for session 1.
    for (const Row& r : {Row{3, 1, u"Deneme (1. Oturum)"}, Row{3, 2, u"Deneme (2. Oturum)"}, Row{3, 3, u"Deneme"},
                         Row{1, 1, u"Deneme"}, Row{-1, 1, u"Deneme"}}) {
        Template t;
        t.Label(LABEL_TYPE_EXAM_NAME, 900, 150);
        ExamPtr exam = MakeExam({1, 2}, 4567, r.ssnCnt);
        SheetContext c = GenericContext(t.keys.key());
        c.CurrentMyExam = exam.get();
        c.options.session = r.session;
        People p;
        SheetCanvas canvas(2480, 3508);
        DrawGenericTemplateSheet(canvas, c, p.records(), NoGrid());
        const auto texts = Texts(canvas);
        // The title must be the only text, and the assertion also guards the access to texts[0]
        // that follows.
        ASSERT_EQ(texts.size(), 1u) << r.ssnCnt << " " << r.session;
        EXPECT_EQ(texts[0].text, r.title);
    }
}

// The student number's headers over its "0" row and its bubbles, the sheet
// code's bubbles, and the session bubble with its sections' names.
TEST(GenericSheetDrawing, DigitFieldsAndSession)
{
    test::QtApp app; // the texts are measured in the sheet font
    Template t;
    t.keys.DigitGrid(CHOICE_TYPE_NUMBER, 4);
    auto& code = t.Item(KEY_MODE_BINARY, 9);
    // The choices carry the digit's answer code, which is the digit plus 6; the ten bubbles run
    // down the column in steps of 0.05.
    for (int d = 0; d <= 9; ++d) t.keys.Choice(code, CHOICE_TYPE_BINARY, 9, d + 6, 0.6, 0.05 + 0.05 * d);
    t.keys.Sessions();
    auto& q1 = t.Item(KEY_MODE_QUESTION, 1);
    t.keys.Choice(q1, CHOICE_TYPE_QUESTION, 1, 1, 0.2, 0.5);
    t.Label(LABEL_TYPE_SECTION_NAME, 1, 1);
    ExamPtr exam = MakeExam({1, 2, 3, 4}, 4567, 2); // session n: section n
    People p;

    struct Row {
        bool notSessioned;
        int session;
        std::vector<std::u16string> sections;
    };
    // Three cases: an exam without sessions names all four sections, session 2 names only its own,
    // and session 0 of an exam with sessions names none and fills no session bubble.
    for (const Row& r : {Row{true, 0, {u"S1", u"S2", u"S3", u"S4"}}, Row{false, 2, {u"S2"}}, Row{false, 0, {}}}) {
        SCOPED_TRACE(r.session);
        SheetContext c = GenericContext(t.keys.key());
        c.CurrentSchool = &p.school;
        c.CurrentMyExam = exam.get();
        c.options.notSessioned = r.notSessioned;
        c.options.session = r.session;
        SheetCanvas canvas(2480, 3508);
        DrawGenericTemplateSheet(canvas, c, p.records(), NoGrid());
        const auto texts = Texts(canvas);
        std::vector<SheetPoint> filled;
        for (const SheetBox& b : Discs(canvas)) filled.push_back(Centre(b));

        // Number 37 as 0037: headers 0, 0, 3, 7 over the columns' "0" rows.
        std::u16string headers;
        // One-character texts in the digit size are the field headers; joined in drawing order
        // they give the student number first and then the sheet code's column.
        for (const SheetTextOp& op : texts)
            if (op.sizePt == 22 && op.text.size() == 1) headers += op.text;
        EXPECT_EQ(headers.substr(0, 4), u"0037");
        // Sheet code 00012300456709: column 9 holds "4".
        EXPECT_EQ(headers.substr(4), u"4");
        // The bubbles expected, in drawing order: student number columns from left to right, then
        // the sheet code, then the session. The vectors are compared whole, so an extra disc or a
        // changed order fails too.
        std::vector<SheetPoint> want;
        answer_key_choice bubble{};
        const int digits[] = {0, 0, 3, 7};
        for (int k = 1; k <= 4; ++k) {
            bubble.centreX = 0.05 * k;
            // The "0" row lies at 0.05 and each further digit is 0.05 lower, so 7 in the fourth
            // column lies at 0.4.
            bubble.centreY = 0.05 + 0.05 * digits[k - 1];
            want.push_back(GenericChoicePoint(c, bubble, 3508, 0));
        }
        bubble.centreX = 0.6;
        bubble.centreY = 0.05 + 0.05 * 4;
        want.push_back(GenericChoicePoint(c, bubble, 3508, 0));
        if (r.session) {
            bubble.centreX = 0.9;
            bubble.centreY = 0.1 + 0.02 * r.session;
            want.push_back(GenericChoicePoint(c, bubble, 3508, 0));
        }
        EXPECT_EQ(filled, want);

        // Section names side by side over the first question, 300 apart.
        bubble.centreX = 0.2;
        bubble.centreY = 0.5;
        const SheetPoint q = GenericChoicePoint(c, bubble, 3508, 0);
        std::vector<std::u16string> names;
        for (const SheetTextOp& op : texts) {
            // Picks out the section names S1 to S4 from the other texts: two characters, the first
            // an S.
            if (op.text.size() != 2 || op.text[0] != u'S') continue;
            EXPECT_EQ(op.x, q.x + 300 * static_cast<int>(names.size()));
            EXPECT_EQ(op.y, q.y - 100);
            EXPECT_EQ(op.clip, (SheetBox{op.x, op.y, op.x + 240, op.y + 42}));
            names.push_back(op.text);
        }
        EXPECT_EQ(names, r.sections);
    }
}

// A model chosen on another tab draws only its student-number marks.
TEST(GenericSheetDrawing, OtherKindsGetOnlyTheNumberMarks)
{
    test::QtApp app; // the texts are measured in the sheet font
    Template t;
    t.keys.DigitGrid(CHOICE_TYPE_NUMBER, 4);
    t.keys.Sessions();
    t.Label(LABEL_TYPE_QRCODE_1, 380, 920);
    t.Label(LABEL_TYPE_CLASS_NAME, 300, 600);
    People p;
    ExamPtr exam = MakeExam({1}, 4567);
    SheetContext c = GenericContext(t.keys.key());
    // Everything a generic sheet needs for its QR code and session bubble is present, so only the
    // form type can keep them off this sheet.
    c.SheetFormType = 'D';
    c.CurrentSchool = &p.school;
    c.CurrentExam = exam.get();
    c.options.session = 1;
    SheetCanvas canvas(2480, 3508);
    DrawGenericTemplateSheet(canvas, c, p.records(), NoGrid());
    // One disc for each of the four number columns. The session bubble would make a fifth, though
    // session 1 is chosen and the template has session bubbles.
    EXPECT_EQ(Discs(canvas).size(), 4u);
    for (const SheetOp& op : canvas.recording().ops) EXPECT_FALSE(std::holds_alternative<SheetCodeOp>(op));

    // On the generic kind the QR code fills its area's 200-pixel square.
    c.SheetFormType = kGenericFormType;
    SheetCanvas generic(2480, 3508);
    DrawGenericTemplateSheet(generic, c, p.records(), NoGrid());
    int codes = 0;
    for (const SheetOp& op : generic.recording().ops)
        if (const auto* code = std::get_if<SheetCodeOp>(&op)) {
            ++codes;
            // The area is 400 by 150, but the code takes just its top left corner and is drawn as
            // a 200 by 200 square.
            EXPECT_EQ(code->box, (SheetBox{380, 920, 580, 1120}));
        }
    EXPECT_EQ(codes, 1);
}

TEST(TestAnswers, TwentyPositionsASectionAndTheKeyIndex)
{
    ExamPtr exam = MakeExam({1, 2}, 4567);
    // 15 and 25 questions lie on either side of the 20 positions each section gets: the first
    // section is padded with five underscores, and the second shows only its first 20 key letters.
    exam->sections.head->NumQS = 15;
    exam->sections.tail->NumQS = 25;
    AnswerKey* key = NewAnswerKey();
    key->Answers.setUtf8("ABCDEABCDEABCDEEDCBAEDCBAEDCBAEDCBAEDCBA");
    AppendAnswerKey(exam.get(), key);
    // Draws of 5 and over keep the key's letter.
    const std::u16string keep = TestAnswerText(*exam, 1, [] { return 27; });
    EXPECT_EQ(keep, u"ABCDEABCDEABCDE_____EDCBAEDCBAEDCBAEDCBA");
    // 0 to 4 give A, B, C, D and a blank.
    int r = 0;
    // Cycling draws make the outcome predictable: question 5 draws a 4 and is left blank, and
    // question 6 starts again at A.
    const std::u16string drawn = TestAnswerText(*exam, 1, [&r] { return r++ % 5; });
    EXPECT_EQ(drawn.size(), 40u);
    EXPECT_EQ(drawn.substr(0, 6), u"ABCD_A");
    EXPECT_EQ(drawn.substr(15, 5), u"_____");
    EXPECT_EQ(drawn.substr(20, 5), u"ABCD_");

    // A section of more than 20 questions: the next one still starts at its
    // own first key letter, not at the 21st of the one before.
    std::swap(exam->sections.head->NumQS, exam->sections.tail->NumQS);
    EXPECT_EQ(TestAnswerText(*exam, 1, [] { return 27; }), u"ABCDEABCDEABCDEEDCBAEDCBAEDCBAEDCBA_____");
}

TEST(TestAnswers, OtherSessionsMoveTheKeyIndexOnly)
{
    ExamPtr exam = MakeExam({1, 2, 3, 4}, 4567, 3); // two sessions: sections 1-2, 3-4
    int n = 10;
    std::string letters;
    // Unequal lengths of 10, 11, 12 and 13 questions, so that counting a wrong section moves the
    // key index to another letter.
    for (Section* s = exam->sections.head; s; s = s->next) s->NumQS = n++;
    for (int i = 0; i < 10 + 11 + 12 + 13; ++i) letters += static_cast<char>('A' + i % 26);
    AnswerKey* key = NewAnswerKey();
    key->Answers.setUtf8(letters);
    AppendAnswerKey(exam.get(), key);
    int first = 0, last = 0;
    GetSessionSectionRange(exam.get(), 2, 1, first, last);
    // Makes sure that session 2 really starts at section 3; the expected letters below depend on
    // it.
    ASSERT_EQ(first, 3);
    const std::u16string text = TestAnswerText(*exam, 2, [] { return 9; });
    // The text has 20 positions for each section of the asked session only. Sections of session 1
    // take no room in it, although their questions still count in the key.
    ASSERT_EQ(text.size(), 40u);
    // Section 3 starts at key letter 21 ("V"), after the 10 and 11 before it.
    EXPECT_EQ(text[0], u'V');
    EXPECT_EQ(text.substr(12, 8), u"________");
    // Section 4 starts at key index 10 + 11 + 12 = 33. The letters start over after Z, so 33 % 26
    // = 7 gives H.
    EXPECT_EQ(text[20], static_cast<char16_t>('A' + 33 % 26));
}

// Gates that remove the bubbles of the cells they name.
class RemovedCells final : public SheetDrawGates {
public:
    std::set<std::pair<int, int>> cells;
    bool ElementShown(int) const override { return true; }
    std::optional<SheetLabelStyle> ElementStyle(int) const override { return std::nullopt; }
    bool BubbleFilled(int x, int y) const override { return !cells.count({x, y}); }
};

// The pupil's marks: answers by the text, name letters, the fixed letter
// and digit answers, and removed answer bubbles left empty.
TEST(TestMarks, AnswersNamesAndFixedAnswers)
{
    test::QtApp app; // the texts are measured in the sheet font
    Template t;
    // Gives a choice its grid cell, which is what the gates are asked about. The fractions passed
    // to Choice decide only where the bubble is drawn.
    auto cell = [](answer_key_choice& c, int x, int y) {
        c.gridX = x;
        c.gridY = y;
    };
    // Questions 1-3, choices A-D in columns 1-4 of rows 1-3.
    for (int q = 1; q <= 3; ++q) {
        auto& item = t.Item(KEY_MODE_QUESTION, q);
        for (int a = 1; a <= 4; ++a) cell(t.keys.Choice(item, CHOICE_TYPE_QUESTION, q, a, 0.01 * a, 0.01 * q), a, q);
    }
    // Name letters 1-4 and 15-17 with the letters A, E, K, O, R, Ş; rows 11-15.
    const std::u16string alphabet = u"AEKORŞ";
    // The first name starts at item 1 and the surname at item 15. Item 4 has bubbles too, but AŞE
    // has three letters, so nothing may be filled there.
    for (int n : {1, 2, 3, 4, 15, 16, 17}) {
        auto& item = t.Item(KEY_MODE_LETTERS, n);
        for (std::size_t i = 0; i < alphabet.size(); ++i)
            cell(t.keys.Choice(item, CHOICE_TYPE_LETTER, n, AnswerCharToCode(alphabet[i], 14), 0.3 + 0.01 * n,
                               0.01 * static_cast<double>(i)),
                 n, 11 + static_cast<int>(i));
    }
    // Fixed letters: items 1-10 over "ABCÇDEFGĞH"; fixed digits 1-3 over 0-9.
    const std::u16string letters = u"ABCÇDEFGĞH";
    for (int n = 1; n <= 10; ++n) {
        auto& item = t.Item(KEY_MODE_QUESTION_AUT, n);
        // The fixed answers are recognised by an automatic mode attached to questions; item and
        // choices both carry the pair of modes.
        item.attachedMode = KEY_MODE_QUESTION;
        for (std::size_t i = 0; i < letters.size(); ++i) {
            auto& c = t.keys.Choice(item, CHOICE_TYPE_LETTER, n, AnswerCharToCode(letters[i], 14), 0.6 + 0.01 * n,
                                    0.01 * static_cast<double>(i));
            c.mode = KEY_MODE_QUESTION_AUT;
            c.attachedMode = KEY_MODE_QUESTION;
        }
    }
    for (int n = 1; n <= 3; ++n) {
        auto& item = t.Item(KEY_MODE_QUESTION_AUN, n);
        for (int d = 0; d <= 9; ++d) {
            auto& c = t.keys.Choice(item, CHOICE_TYPE_QUESTION, n, d + 6, 0.8 + 0.01 * n, 0.01 * d);
            c.mode = KEY_MODE_QUESTION_AUN;
            c.attachedMode = KEY_MODE_QUESTION;
        }
    }
    People p;
    ExamPtr exam = MakeExam({1}, 4567);
    SheetContext c = GenericContext(t.keys.key());
    c.CurrentSchool = &p.school;
    c.CurrentExam = exam.get();
    RemovedCells removed;
    // Question 2, and the name letters A of item 1 and Ş of item 2.
    removed.cells = {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {1, 11}, {2, 16}};
    TestSheetMarks marks;
    // One letter per question, by position: question 1 gets B, question 2 gets D and question 3
    // gets C.
    marks.answers = u"BDC";
    marks.gates = &removed;

    SheetCanvas canvas(2480, 3508);
    DrawGenericTemplateSheet(canvas, c, p.records(), NoGrid(), &marks);
    // Compared as a set of centres, so the order in which the kinds of marks are drawn is free
    // here.
    std::set<std::pair<int, int>> filled;
    for (const SheetBox& b : Discs(canvas)) filled.insert({Centre(b).x, Centre(b).y});
    std::set<std::pair<int, int>> want;
    // Turns fractions into the expected pixel with the sheet's own function. The fractions below
    // are written with the same arithmetic as in the template, so that both sides are cut to the
    // same whole pixel.
    auto expect = [&](double fx, double fy) {
        answer_key_choice bubble{};
        bubble.centreX = fx;
        bubble.centreY = fy;
        const SheetPoint at = GenericChoicePoint(c, bubble, 3508, 0);
        want.insert({at.x, at.y});
    };
    expect(0.02, 0.01); // question 1: B
    expect(0.03, 0.03); // question 3: C; question 2 (D) is removed
    const int nameLetters[][2] = {{1, 0}, {2, 5}, {3, 1}, {15, 2}, {16, 3}, {17, 4}}; // A Ş E / K O R
    for (const auto& [n, i] : nameLetters) expect(0.3 + 0.01 * n, 0.01 * i);
    // The fixed letters run along the alphabet of the template: item 1 takes its first letter, A,
    // and item 10 its tenth, H.
    for (int n = 1; n <= 10; ++n) expect(0.6 + 0.01 * n, 0.01 * (n - 1));
    // Fixed digits 1, 8 and 6 for items 1 to 3, whatever the answer text says.
    const int fixedDigits[] = {1, 8, 6};
    for (int n = 1; n <= 3; ++n) expect(0.8 + 0.01 * n, 0.01 * fixedDigits[n - 1]);
    EXPECT_EQ(filled, want);

    // Without a school the sheet has no code, and no pupil's marks.
    c.CurrentSchool = nullptr;
    SheetCanvas bare(2480, 3508);
    DrawGenericTemplateSheet(bare, c, p.records(), NoGrid(), &marks);
    // Not a single disc may be left, although the answers, names and fixed marks are passed just
    // as before.
    EXPECT_TRUE(Discs(bare).empty());
}

} // namespace
} // namespace zembrik

namespace zembrik {
namespace {

// Checks what a run derives from the chosen form and the options: page size, pages per file, fonts
// and frame. No sheet is drawn; it's only checked that a draw function is set.
TEST(GenericRun, PageBatchAndFontsOfTheRun)
{
    struct Row {
        int code, landscape;
        bool doublePP;
        SheetPageFormat page;
        int batch;
        SheetFontSizes fonts;
    };
    // A turned template and the doublePP option each swap the first two page values. Files hold 25
    // pages for code 70 and 100 for 'C', which also takes its fonts from FontSizesFor.
    const Row rows[] = {
        {70, 0, false, {297, 210, 0, 0, 0, 0}, 25, {26, 22, 38, 18}},
        {70, 1, false, {210, 297, 0, 0, 0, 0}, 25, {26, 22, 38, 18}},
        {70, 0, true, {210, 297, 0, 0, 0, 0}, 25, {26, 22, 38, 18}},
        // A model of another tab, printed on our template's picture.
        {'C', 0, false, {297, 210, 0, 0, 0, 0}, 100, FontSizesFor('C')},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code * 10 + r.landscape);
        SheetChoice choice;
        choice.SheetFormType = r.code;
        choice.SheetLayoutNo = 50;
        choice.OurFormMarkFrame = r.landscape ? kOurFormLandscapeMarkFrame : kOurFormMarkFrame;
        choice.OurFormLandscape = r.landscape;
        PdfFormOptions options;
        options.doublePP = r.doublePP;
        const SheetRunInputs in = GenericTemplateRunInputs(choice, "ourforms/t.png", options);
        // Must stop the test on failure, because the next line reads the optional's value.
        ASSERT_TRUE(in.page.has_value());
        EXPECT_EQ(*in.page, r.page);
        EXPECT_EQ(in.pagesPerFile, r.batch);
        EXPECT_EQ(in.context.fonts.HeaderFontSize, r.fonts.HeaderFontSize);
        EXPECT_EQ(in.context.fonts.DigitFontSize, r.fonts.DigitFontSize);
        EXPECT_EQ(in.context.fonts.LargeFontSize, r.fonts.LargeFontSize);
        EXPECT_EQ(in.context.fonts.SmallFontSize, r.fonts.SmallFontSize);
        EXPECT_EQ(in.context.frame, choice.OurFormMarkFrame);
        EXPECT_EQ(in.context.SheetScale, 1.0);
        EXPECT_TRUE(in.drawSheet);
    }
}

TEST(GenericRun, DialogPresets)
{
    struct Row {
        int code, sections, ssnCnt;
        bool doubleEnabled, single, first;
        std::array<bool, 6> enabled;
    };
    // The number of enabled session boxes depends on the section count as well as on ssnCnt: with
    // ssnCnt 2, eight sections enable six boxes but nine enable only the first. For 'C' the
    // double-page choice is open and neither SinglePP nor the first session is preset.
    const Row rows[] = {
        {70, 5, 1, false, true, true, {true, true, true, false, false, false}},
        {70, 8, 2, false, true, true, {true, true, true, true, true, true}},
        {70, 7, 1, false, true, true, {true, true, true, false, false, false}},
        {70, 9, 2, false, true, true, {true, false, false, false, false, false}},
        {'C', 8, 3, true, false, false, {true, true, false, false, false, false}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code * 100 + r.sections * 10 + r.ssnCnt);
        std::vector<int> ids;
        for (int i = 1; i <= r.sections; ++i) ids.push_back(i);
        ExamPtr exam = MakeExam({}, 1, r.ssnCnt);
        for (int id : ids) {
            Section* s = NewSection();
            s->SectionID = id;
            AppendSection(exam.get(), s);
        }
        // A fresh state for each row, so that no setting is left over from the row before.
        PdfOptState state;
        ApplyGenericTemplatePresets(state, r.code, exam.get());
        EXPECT_EQ(state.DoublePPEnabled, r.doubleEnabled);
        EXPECT_EQ(state.SinglePP, r.single);
        EXPECT_EQ(state.sessions[0], r.first);
        EXPECT_TRUE(state.NotSessionedEnabled);
        // The high-resolution box is ticked and locked in each case, for code 70 and 'C' alike.
        EXPECT_TRUE(state.HighResCheck);
        EXPECT_FALSE(state.HighResCheckEnabled);
        EXPECT_EQ(state.sessionsEnabled, r.enabled);
    }
}

} // namespace
} // namespace zembrik
