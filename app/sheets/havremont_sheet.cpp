/*
 * Draws one pre-filled sheet on a form's picture and prepares the inputs of a whole run, with
 * DrawHavremontSheet as the function that draws each sheet. A sheet gets its codes first, then
 * names and exam title, and last the bubbles, found by walking the answer key's items and choices.
 * Fixed places are written in pixels at scale 1 and multiplied by SheetScale. Font and brush are
 * state of the canvas that the helpers change and do not restore, so each step sets what it needs.
 * The form codes '@' and 'D' have text places of their own.
 */
#include "sheets/havremont_sheet.h"

#include "sheets/downloaded_forms.h"

#include "model/exam_records.h"
#include "model/roster_records.h"
#include "scoring/scanner_sheet.h"

#include <cmath>

namespace zembrik {

namespace {

// Cuts toward zero: 10.9 gives 10 and -10.9 gives -10. Rounding instead could shift texts by a
// pixel at scales other than 1.
int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

// Picks CurrentMyExam when there is one, else CurrentExam, which may be null as well. `own` tells
// the caller which of the two instances belongs to the exam returned.
const Exam* RunExam(const SheetContext& c, bool* own)
{
    *own = c.CurrentMyExam != nullptr;
    return c.CurrentMyExam ? c.CurrentMyExam : c.CurrentExam;
}

// Writes in the font the caller set last and leaves the brush clear.
void TextAt(SheetCanvas& canvas, const SheetContext& c, int x, int y, std::u16string_view text)
{
    canvas.SetBrushClear();
    canvas.TextOut(Trunc(c.SheetScale * x), Trunc(c.SheetScale * y), text);
}

// The names of all sections in a row; the boxes' left edges step 305
// pixels, their right edges `rightStep`.
void SectionRow(SheetCanvas& canvas, const SheetContext& c, const Exam& exam, SheetBox first, int rightStep)
{
    int i = 0;
    for (const Section* s = exam.sections.head; s; s = s->next, ++i) {
        const double k = c.SheetScale;
        // The two edges step separately, so a `rightStep` below 305 narrows the boxes along the
        // row. With 2115 to 2390 and a step of 300, the second box runs from 2420 to 2690, 270
        // wide instead of 275. A step of 305 keeps the width.
        const SheetBox box{Trunc(k * (305 * i + first.left)), Trunc(k * first.top),
                           Trunc(k * (first.right + rightStep * i)), Trunc(k * first.bottom)};
        canvas.SetFontSize(c.fonts.SmallFontSize);
        canvas.SetBrushClear();
        canvas.TextRect(box, box.left, box.top, s->Name.view());
    }
}

void DrawExamTexts(SheetCanvas& canvas, const SheetContext& c)
{
    bool own = false;
    const Exam* exam = RunExam(c, &own);
    if (exam == nullptr) return;
    // The instance must come from the same side as the exam, or the title would join one exam's
    // name to another's sitting.
    const ExamInstance* instance = own ? c.CurrentMyExamInstance : c.CurrentExamInstance;
    const int code = c.SheetFormType;
    const bool none = c.options.notSessioned;
    if (code != '@' && code != 'D') {
        std::u16string title = exam->ExamName.str();
        if (instance) title += u' ' + instance->ITS.str();
        TextAt(canvas, c, 297, 2331, title);
        return;
    }
    const int x = code == '@' ? 252 : 894, y = code == '@' ? 37 : 1872;
    // Without sessions the title stays bare and the '@' and 'D' forms get the names of all
    // sections here. With a session chosen, the 'D' form's section names come from MarkSession
    // instead.
    if (none) {
        TextAt(canvas, c, x, y, exam->ExamName.view());
        if (code == '@')
            SectionRow(canvas, c, *exam, {2115, 177, 2390, 214}, 300);
        else
            SectionRow(canvas, c, *exam, {465, 2120, 705, 2162}, 305);
        return;
    }
    std::u16string title = exam->ExamName.str();
    // An exam without a session record counts as layout code 0.
    if (exam->sessions.head && exam->sessions.head->SsnCnt >= 2) {
        // Only sessions 1 and 2 have a suffix; another session number leaves the bare exam name.
        if (c.options.session == 1) title += u" (1. Oturum)";
        if (c.options.session == 2) title += u" (2. Oturum)";
    }
    TextAt(canvas, c, x, y, title);
}

// The maker's '@' sheet stands upright on its picture, with its names, class
// and school lines at places of its own; the names of the others are the
// school sheet's.
void DrawNameTexts(SheetCanvas& canvas, const SheetContext& c, const SheetRecords& records)
{
    if (c.SheetFormType != '@') {
        DrawStudentCaptions(canvas, c, records);
        return;
    }
    // Without a student the class and school lines are left out too, not just the names.
    if (!records.student) return;
    TextAt(canvas, c, 627, 730, records.student->Name.view());
    TextAt(canvas, c, 1405, 730, records.student->Last.view());
    canvas.SetBrushColor(kSheetWhite);
    TextAt(canvas, c, 426, 352, records.cls ? records.cls->ClassName.view() : std::u16string_view(u"-"));
    canvas.SetBrushColor(kSheetWhite);
    // One box for each school line, so SchoolLines must give no more than three for this form. The
    // first line starts further right than the other two.
    static constexpr SheetBox kLines[] = {{371, 125, 826, 322}, {252, 200, 826, 322}, {252, 275, 826, 322}};
    const std::vector<std::u16string> lines =
        SchoolLines(records.school ? records.school->Name.view() : std::u16string_view(u"-"), c.SheetFormType);
    const double k = c.SheetScale;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // An empty line keeps its place; the lines after it do not move up.
        if (lines[i].empty()) continue;
        const SheetBox& b = kLines[i];
        const SheetBox box{Trunc(k * b.left), Trunc(k * b.top), Trunc(k * b.right), Trunc(k * b.bottom)};
        canvas.SetBrushClear();
        canvas.TextRect(box, box.left, box.top, lines[i]);
    }
}

// The bubble's centre on the canvas. For a landscape picture the point is turned a quarter turn
// counterclockwise: with a height of 2480, (200, 500) becomes (500, 2280).
SheetPoint Point(const SheetContext& c, const answer_key_choice& choice, int height, bool landscape)
{
    const SheetPoint p = ChoiceMarkCentre(c, choice, height, true);
    return landscape ? SheetPoint{p.y, height - p.x} : p;
}

// One digit field: the column's digit over its 0 bubble, then the bubble
// of the digit filled.
void MarkDigits(SheetCanvas& canvas, const SheetContext& c, const std::u16string& digits, std::size_t most,
                const answer_key_choice& choice, bool landscape)
{
    const SheetPoint p = Point(c, choice, canvas.height(), landscape);
    const std::size_t column = static_cast<std::size_t>(choice.itemNumber - 1);
    // Value code 6 is the 0 bubble, as 6 + 42 is 48, the character '0'. An item number of 0 would
    // wrap `column` round to a huge value, so it is ruled out here along with columns past the
    // text or past `most`.
    if (choice.valueCode == 6 && choice.itemNumber >= 1 && column < digits.size() && column < most) {
        canvas.SetFontSize(c.fonts.DigitFontSize);
        canvas.SetBrushClear();
        canvas.TextOut(Trunc(p.x - 10 * c.SheetScale), Trunc(p.y - 70 * c.SheetScale),
                       std::u16string(1, digits[column]));
    }
    // At most one position fits a choice, its own column. For the text "4071" the third column
    // holds '7', character 55, so the choice with item number 3 and value code 13 is filled.
    for (std::size_t n = 0; n < digits.size() && n < most; ++n)
        if (choice.itemNumber == static_cast<int>(n) + 1 && choice.valueCode + 42 == static_cast<int>(digits[n])) {
            FillChoiceBubble(canvas, c, p);
            canvas.SetBrushColor(kSheetWhite);
        }
}

void MarkSession(SheetCanvas& canvas, const SheetContext& c, const answer_key_choice& choice, bool landscape)
{
    const int j = c.options.notSessioned ? 0 : c.options.session;
    // Session j has value code 24 + j, so session 2 fills the bubble with code 26. A sheet without
    // sessions has j = 0 and stops here.
    if (j < 1 || j > 6 || choice.valueCode != 24 + j || choice.itemNumber != 1) return;
    FillChoiceBubble(canvas, c, Point(c, choice, canvas.height(), landscape));
    canvas.SetBrushColor(kSheetWhite);
    bool own = false;
    const Exam* exam = RunExam(c, &own);
    if (exam == nullptr) return;
    // The section names hang above the first bubble of question 1. If the key has no such bubble,
    // the session stays marked but no names are written.
    const answer_key_item* first =
        returnAnswerKeyItemViaQuestionNumber(const_cast<answer_key*>(c.key), KEY_MODE_QUESTION, 1);
    if (first == nullptr || first->firstChoice == nullptr) return;
    SheetPoint anchor = Point(c, *first->firstChoice, canvas.height(), landscape);
    anchor.y -= Trunc((landscape ? 75 : 100) * c.SheetScale);
    int lowest = 0, highest = 0;
    GetSessionSectionRange(exam, j, 1, lowest, highest);
    const double k = c.SheetScale;
    int i = 0;
    for (const Section* s = exam->sections.head; s; s = s->next) {
        // Sections outside the session are skipped without advancing i, so a later session's names
        // also begin at the first place instead of leaving gaps.
        if (s->SectionID < lowest || s->SectionID > highest) continue;
        const SheetBox box{Trunc(k * (300 * i + anchor.x)), Trunc(k * anchor.y), Trunc(k * (300 * i + anchor.x + 240)),
                           Trunc(k * (anchor.y + 42))};
        canvas.SetFontSize(c.fonts.SmallFontSize);
        canvas.SetBrushClear();
        canvas.TextRect(box, box.left, box.top, s->Name.view());
        ++i;
    }
}

} // namespace

bool IsHavremontCodedKind(int code) { return code == 'D'; }

// Sets which options the dialog offers for the form code. The coded form has high resolution and
// single pages ticked and locked, and starts on session 1; for other codes both options are
// unlocked and their ticks stay as they were.
void ApplyHavremontPresets(PdfOptState& s, int code, const Exam* exam)
{
    s.CopyCountEnabled = false;
    if (exam) {
        int sections = 0;
        for (const Section* section = exam->sections.head; section; section = section->next) ++sections;
        const int ssnCnt = exam->sessions.head ? exam->sessions.head->SsnCnt : 0;
        // Seven and eight sections open the buttons six does.
        const std::bitset<6> on = EnabledSessionButtons(sections == 7 || sections == 8 ? 6 : sections, ssnCnt);
        // Starts at 1 because the first button is switched on below whatever the exam says.
        // Without an exam the other five keep the state they came with.
        for (std::size_t k = 1; k < 6; ++k) s.sessionsEnabled[k] = on.test(k);
    }
    s.sessionsEnabled[0] = true;
    if (IsHavremontCodedKind(code)) {
        s.HighResCheck = true;
        s.HighResCheckEnabled = false;
        s.TickSinglePP();
        s.DoublePPEnabled = false;
        s.TickSession(1);
    } else {
        s.HighResCheckEnabled = true;
        s.DoublePPEnabled = true;
    }
    s.NotSessionedEnabled = true;
}

SheetPageFormat HavremontPageFor(int code, bool doublePP)
{
    // Tested first, so the '@' form stays on an upright A4 page even when two to a page is ticked;
    // the other codes get A4 lying on its side.
    if (code == '@') return {210, 297, 0, 0, 0, 0};
    if (doublePP || code == 'D') return {297, 210, 0, 0, 0, 0};
    return {297, 210, 5, 10, 5, 5};
}

int HavremontPagesPerFile(int code) { return IsHavremontCodedKind(code) ? 25 : 100; }

SheetFontSizes HavremontFontSizes(int code)
{
    if (IsHavremontCodedKind(code)) return {26, 22, 38, 18};
    return {32, 30, 46, 20};
}

// Draws in a fixed order and returns the number texts, so the run can report on them. The canvas
// must already hold the form's picture size, since landscape points are turned using its height.
SheetNumberTexts DrawHavremontSheet(SheetCanvas& canvas, const SheetContext& c, const SheetRecords& records,
                                    bool landscape)
{
    canvas.SetFontSize(c.fonts.HeaderFontSize);
    canvas.SetBrushColor(kSheetWhite);
    SheetNumberTexts texts = MakeSheetNumberTexts(c, records);
    DrawSheetQrCodes(canvas, c, records, texts);
    const int code = c.SheetFormType;
    // Set again so that names and title do not depend on the font that drawing the codes left
    // behind.
    canvas.SetFontSize(c.fonts.HeaderFontSize);
    if (code == '@' || code == 'D') DrawNameTexts(canvas, c, records);
    canvas.SetBrushColor(kSheetWhite);
    DrawExamTexts(canvas, c);
    canvas.SetFontSize(c.fonts.LargeFontSize);
    // Without a layout the sheet still carries its codes and texts, but no bubble can be placed.
    if (c.key == nullptr) return texts;
    for (const answer_key_item* item = c.key->firstItem; item; item = item->next)
        for (const answer_key_choice* choice = item->firstChoice; choice; choice = choice->next) {
            // The choice's type decides which field it belongs to. Type 5 takes up to 6 digits of
            // the student number on any form. Type 11 takes up to 14 digits of the exam code and
            // type 18 the session, both on the 'D' form only; the exam code is skipped when none
            // was made.
            if (choice->type == 5)
                MarkDigits(canvas, c, texts.StudentNumberText, 6, *choice, landscape);
            else if (choice->type == 11 && code == 'D' && texts.ExamCodeMade)
                MarkDigits(canvas, c, texts.ExamCodeText, 14, *choice, landscape);
            else if (choice->type == 18 && code == 'D')
                MarkSession(canvas, c, *choice, landscape);
        }
    return texts;
}

// Leaves the school, exam and instance pointers of the context for the caller to set before the
// run.
SheetRunInputs HavremontRunInputs(const SheetChoice& choice, const PdfFormOptions& options,
                                  const std::filesystem::path& picture)
{
    SheetRunInputs in;
    SheetContext& c = in.context;
    c.SheetFormType = choice.SheetFormType;
    c.SheetLayoutNo = choice.SheetLayoutNo;
    c.frame = kHavremontFormMarkFrame;
    c.SheetScale = 1.0;
    c.fonts = HavremontFontSizes(choice.SheetFormType);
    c.options = options;
    // The layout is looked up by the form code, not by SheetLayoutNo, so the right one must be
    // current under that code when this is called.
    c.key = returnAnswerKeyViaKeyNo(choice.SheetFormType);
    in.picture = picture;
    in.page = HavremontPageFor(choice.SheetFormType, options.doublePP);
    in.pagesPerFile = HavremontPagesPerFile(choice.SheetFormType);
    const bool landscape = choice.OurFormLandscape == 1;
    // The orientation is captured by value, so a later change of the choice cannot turn the sheets
    // of a run already prepared.
    in.drawSheet = [landscape](SheetCanvas& canvas, const SheetContext& context, const SheetRecords& records) {
        return DrawHavremontSheet(canvas, context, records, landscape);
    };
    return in;
}

} // namespace zembrik
