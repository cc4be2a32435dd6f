/*
 * Draws one student's data onto an answer sheet: the QR code, the names, the exam title and the
 * filled bubbles. DrawSheet first turns the ids into digit texts and hands them to the drawing
 * steps, because one number too wide for its field withholds the QR and exam codes together.
 * Caption positions are unscaled pixels that go through Sc. Brush, font and turn live on the
 * canvas and are shared by the steps, so each step sets what it needs. SheetPrintOrder stands
 * apart and sorts the students.
 */
#include "sheets/sheet_steps.h"

#include "sheets/sheet_gates.h"

#include "platform/qr_bitmap.h"

#include "model/exam_records.h"
#include "model/list_registry.h"
#include "model/roster_records.h"
#include "model/turkish_order.h"
#include "scoring/scanner_sheet.h"

#include "common/sheet_qr_place.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>

namespace zembrik {

namespace {

int Trunc(double v) { return static_cast<int>(std::trunc(v)); }
int Sc(const SheetContext& c, double v) { return Trunc(c.SheetScale * v); }
SheetBox Sc(const SheetContext& c, int l, int t, int r, int b) { return {Sc(c, l), Sc(c, t), Sc(c, r), Sc(c, b)}; }

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

// Models without identity texts (and without a school line).
bool IsQuietModel(int code) { return IsStackedModel(code) || code == '4'; }

// CurrentMyExam wins when both exams are set; own reports which one was taken, so the caller can
// pick the matching instance and section row.
const Exam* OwnFirstExam(const SheetContext& c, bool* own = nullptr)
{
    if (own) *own = c.CurrentMyExam != nullptr;
    return c.CurrentMyExam ? c.CurrentMyExam : c.CurrentExam;
}

int FirstSsnCnt(const Exam& exam) { return exam.sessions.head ? exam.sessions.head->SsnCnt : 0; }

void ClearText(SheetCanvas& canvas, int x, int y, std::u16string_view text)
{
    canvas.SetBrushClear();
    canvas.TextOut(x, y, text);
}

// The '@' sheet is the 'D' sheet lying a quarter turn counter-clockwise on a
// landscape picture: its texts take the 'D' sheet's places and turn with it.
int TextPlacesOf(int code) { return code == '@' ? 'D' : code; }

// Keeps the turn to one scope and puts back the state it found, so an inner guard does not switch
// an outer one off.
class TurnedTexts {
public:
    TurnedTexts(SheetCanvas& canvas, const SheetContext& c) : canvas_(canvas), before_(canvas.textsTurned())
    {
        if (c.SheetFormType == '@') canvas.SetTextsTurned(true);
    }
    ~TurnedTexts() { canvas_.SetTextsTurned(before_); }
    TurnedTexts(const TurnedTexts&) = delete;
    TurnedTexts& operator=(const TurnedTexts&) = delete;

private:
    SheetCanvas& canvas_;
    bool before_;
};

} // namespace

// Sessions 2 to 6 keep their digit and anything else becomes 1: session 3 gives 3, but session 3
// with notSessioned gives 1, and so does session 0.
int QrSessionDigit(const PdfFormOptions& options)
{
    return options.session >= 2 && options.session <= 6 && !options.notSessioned ? options.session : 1;
}

// Builds 19 digits of fixed width, 6 + 6 + 2 + 4 + 1. School 123, instance 45, layout 7, student
// 89 and session 2 give 0001230000450700892. An empty result means there is no student or a number
// does not fit.
std::u16string SheetQrText(const SheetContext& context, const SheetRecords& records)
{
    if (!records.student) return {};
    // A student whose school record is missing still names its school id.
    const int school = records.school ? records.school->ScID : records.student->ScID;
    // CurrentExam comes first here, the reverse of OwnFirstExam, so with both set the QR code
    // carries CurrentExam's IID. No exam at all is written as 000000.
    const Exam* exam = context.CurrentExam ? context.CurrentExam : context.CurrentMyExam;
    const int instance = exam ? exam->IID : 0;
    const int number = records.student->ZembrikID;
    // SheetDigits pads but does not cut, so a number one digit too long would push the later
    // fields out of place.
    if (!FitsSheetDigits(school, 6) || !FitsSheetDigits(instance, 6) || !FitsSheetDigits(context.SheetLayoutNo, 2) ||
        !FitsSheetDigits(number, 4))
        return {};
    return SheetDigits(school, 6) + SheetDigits(instance, 6) + SheetDigits(context.SheetLayoutNo, 2) +
           SheetDigits(number, 4) + SheetDigits(QrSessionDigit(context.options), 1);
}

SheetNumberTexts MakeSheetNumberTexts(const SheetContext& context, const SheetRecords& records)
{
    SheetNumberTexts texts;
    if (!records.student) return texts;
    const int number = records.student->ZembrikID;
    const int digits = context.key ? context.key->numberCount : 0;
    if (digits == 4 || digits == 6) {
        if (FitsSheetDigits(number, digits))
            texts.StudentNumberText = SheetDigits(number, digits);
        else
            texts.misfit = true;
    }
    if (!IsSchoolModel(context.SheetFormType)) return texts;

    // Builds the QR text only to learn whether it can be made. Student 12345 on a six-column key
    // gets 012345 as its number, yet is a misfit here, since the QR code has four digits for it.
    if (SheetQrText(context, records).empty()) texts.misfit = true;
    const Exam* exam = OwnFirstExam(context);
    if (context.CurrentSchool && exam) {
        const int school = context.CurrentSchool->ScID;
        if (FitsSheetDigits(school, 6) && FitsSheetDigits(exam->IID, 6) && FitsSheetDigits(context.SheetLayoutNo, 2)) {
            texts.ExamCodeText =
                SheetDigits(school, 6) + SheetDigits(exam->IID, 6) + SheetDigits(context.SheetLayoutNo, 2);
            texts.ExamCodeMade = true;
        } else {
            texts.misfit = true;
        }
    }
    // The QR code and the exam code stand or fall together: one misfit drops both, while a student
    // number that fitted stays and is still marked.
    if (texts.misfit) {
        texts.ExamCodeText.clear();
        texts.ExamCodeMade = false;
    }
    return texts;
}

// The choice's centre is a fraction of the frame, and the 0.5 added before the cut rounds to the
// nearest pixel. At scale 1, with frame left 100, top 50, width 2000, height 3000 and centre 0.25,
// 0.5, the upright result is 600, 1550. On '@' with a picture height of 2480 the same centre lands
// at 1550, 1880.
SheetPoint ChoiceMarkCentre(const SheetContext& c, const answer_key_choice& choice, int pictureHeight, bool upright)
{
    const double S = c.SheetScale;
    const double L = c.frame.left, T = c.frame.top, W = c.frame.width, H = c.frame.height;
    const double cx = choice.centreX, cy = choice.centreY;
    // Model '4' pairs the frame's height with centreX and its width with centreY, the other way
    // round from '@'.
    if (!upright && c.SheetFormType == '4') {
        const int a = Trunc(L * S + 0.5 + H * S * cx);
        return {Trunc(T * S + 0.5 + W * S * cy), Trunc(H * S - a)};
    }
    if (!upright && c.SheetFormType == '@')
        return {Trunc(T * S + 0.5 + H * S * cy), pictureHeight - Trunc(L * S + 0.5 + W * S * cx)};
    return {Trunc(L * S + 0.5 + W * S * cx), Trunc(T * S + 0.5 + H * S * cy)};
}

void FillChoiceBubble(SheetCanvas& canvas, const SheetContext& c, SheetPoint p)
{
    canvas.SetBrushColor(kSheetBlack);
    const double r = 20 * c.SheetScale;
    canvas.Ellipse({Trunc(p.x - r), Trunc(p.y - r), Trunc(p.x + r), Trunc(p.y + r)});
}

void FillChoiceBubble(SheetCanvas& canvas, const SheetContext& c, SheetPoint p, const answer_key_choice& choice)
{
    // A mark larger than its bubble spills over the printed ring onto the
    // next, and the camera reader refuses such a card: the mark fills the
    // bubble, at most the usual size. The turned models lie across.
    const bool turned = c.SheetFormType == '4' || c.SheetFormType == '@';
    const double across = turned ? choice.height : choice.width, down = turned ? choice.width : choice.height;
    // Bubble sizes are fractions too and must be paired with the frame side that ChoiceMarkCentre
    // uses: across the sheet, '@' takes the frame's height and '4' its width.
    const double wide = across * (c.SheetFormType == '@' ? c.frame.height : c.frame.width) / 2;
    const double high = down * (c.SheetFormType == '@' ? c.frame.width : c.frame.height) / 2;
    // A choice without a size falls back to 20. The cap applies before scaling, so at scale 0.5 a
    // mark reaches at most 10 pixels from its centre.
    const double rx = (wide > 0 ? std::min(20.0, wide * kMarkOfBubble) : 20.0) * c.SheetScale;
    const double ry = (high > 0 ? std::min(20.0, high * kMarkOfBubble) : 20.0) * c.SheetScale;
    canvas.SetBrushColor(kSheetBlack);
    canvas.Ellipse({Trunc(p.x - rx), Trunc(p.y - ry), Trunc(p.x + rx), Trunc(p.y + ry)});
}

void PrepareSheetCanvas(SheetCanvas& canvas, const SheetContext& context)
{
    if (context.options.econo) {
        canvas.SetBrushColor(kSheetWhite);
        canvas.Blank();
    }
    canvas.SetBrushSolid();
    canvas.SetFontSize(context.fonts.HeaderFontSize);
}

void DrawSheetQrCodes(SheetCanvas& canvas, const SheetContext& context, const SheetRecords& records,
                      const SheetNumberTexts& texts)
{
    const int code = context.SheetFormType;
    // The misfit flag also covers the exam code, whose school and exam can differ from those in
    // the QR text, so it is tested beside the empty text.
    if (!IsSchoolModel(code) || texts.misfit) return;
    const std::u16string text = SheetQrText(context, records);
    if (text.empty()) return;
    const QImage modules = MakeQrBitmap(text, static_cast<char>(code), code == '@');
    // Used as they stand: both models draw at 300 dpi. '@' holds the 'D' sheet's square turned.
    constexpr SheetQrPlace q = kSheetQrPlace;
    constexpr SheetBox d{q.left, q.top, q.left + q.side, q.top + q.side};
    const int h = canvas.height();
    // A point x, y of the 'D' sheet lies at y, h - x after the quarter turn, so the old right edge
    // becomes the top. A square from 2000, 100 to 2300, 400 on a picture 2480 high would land at
    // 100, 180 to 400, 480.
    const SheetBox box = code == 'D' ? d : SheetBox{d.top, h - d.right, d.bottom, h - d.left};
    canvas.StretchCode(modules, box);
}

// Puts two words on the first line and three on each later one, and drops what is past the last
// line: 'D' holds 11 words, the others 8. Each word keeps a trailing blank, and two blanks in a
// row count as an empty word between them.
std::vector<std::u16string> SchoolLines(std::u16string_view school, int code)
{
    const int lineCount = code == 'D' ? 4 : 3;
    std::vector<std::u16string> lines(static_cast<std::size_t>(lineCount));
    std::size_t start = 0;
    for (int piece = 0;; ++piece) {
        const std::size_t blank = school.find(u' ', start);
        const std::u16string_view text =
            school.substr(start, blank == std::u16string_view::npos ? std::u16string_view::npos : blank - start);
        const int line = piece < 2 ? 0 : (piece - 2) / 3 + 1;
        if (line < lineCount) (lines[static_cast<std::size_t>(line)] += text) += u' ';
        if (blank == std::u16string_view::npos) break;
        start = blank + 1;
    }
    return lines;
}

namespace {

// An element under the label gate: hidden, or in its own size and colour
// while drawn; the size and colour in use before it come back after it.
class LabelGate {
public:
    // Without gates the element is shown in the canvas's present font. Size and colour are saved
    // before a style is set, so the destructor has the old values to restore.
    LabelGate(SheetCanvas& canvas, const SheetContext& c, int labelId)
        : canvas_(canvas), size_(canvas.fontSize()), color_(canvas.fontColor())
    {
        shown_ = !c.gates || c.gates->ElementShown(labelId);
        if (shown_ && c.gates)
            if (const auto style = c.gates->ElementStyle(labelId)) {
                canvas.SetFontSize(style->sizePt);
                canvas.SetFontColor(style->color);
            }
    }
    ~LabelGate()
    {
        canvas_.SetFontSize(size_);
        canvas_.SetFontColor(color_);
    }
    LabelGate(const LabelGate&) = delete;
    LabelGate& operator=(const LabelGate&) = delete;
    bool shown() const { return shown_; }

private:
    SheetCanvas& canvas_;
    int size_;
    SheetColor color_;
    bool shown_ = true;
};

} // namespace

void DrawStudentCaptions(SheetCanvas& canvas, const SheetContext& c, const SheetRecords& records)
{
    if (!records.student) return;
    const int code = c.SheetFormType;
    const std::u16string first = records.student->Name.str();
    const std::u16string last = records.student->Last.str();
    const std::u16string full = first + u' ' + last;
    const std::u16string cls = records.cls ? records.cls->ClassName.str() : u"-";
    const std::u16string school = records.school ? records.school->Name.str() : u"-";
    if (IsQuietModel(code)) return;
    const TurnedTexts turned(canvas, c);
    const int places = TextPlacesOf(code);

    const bool wide = code == 19 || code == 21 || code == '$';
    if (const LabelGate gate(canvas, c, kSheetLabelStudent); gate.shown()) {
        if (places == 'D') {
            // Each name stays in its own box: the first name before the last, the last inside the page.
            const int min = SheetMinimumFontSize(c.SheetScale);
            canvas.SetBrushClear();
            canvas.FitText(Sc(c, 1130, 170, 1830, 245), first, min);
            canvas.FitText(Sc(c, 1850, 170, 2440, 245), last, min);
        } else {
            ClearText(canvas, Sc(c, 470), Sc(c, wide ? 233 : 114), full);
        }
    }
    canvas.SetBrushColor(kSheetWhite);
    if (const LabelGate gate(canvas, c, kSheetLabelClass); gate.shown()) {
        if (places == 'D')
            ClearText(canvas, Sc(c, 352), Sc(c, 560), cls);
        else
            ClearText(canvas, Sc(c, 470), Sc(c, wide ? 326 : 185), cls);
    }
    canvas.SetBrushColor(kSheetWhite);

    const LabelGate schoolGate(canvas, c, kSheetLabelSchool);
    if (!schoolGate.shown()) return;
    if (places == 'D') {
        // Four lines of 75 px above the class line; what the last cannot hold ends in an ellipsis.
        static constexpr SheetBox kD[] = {
            {300, 275, 736, 350}, {181, 350, 736, 425}, {181, 425, 736, 500}, {181, 500, 736, 560}};
        const int min = SheetMinimumFontSize(c.SheetScale);
        std::u16string_view rest = school;
        for (std::size_t i = 0; i < std::size(kD) && !rest.empty(); ++i) {
            const SheetBox box = Sc(c, kD[i].left, kD[i].top, kD[i].right, kD[i].bottom);
            std::u16string_view line = rest;
            if (i + 1 < std::size(kD)) {
                // As many whole words as the line holds; a word longer than the line alone.
                std::size_t end = rest.find(u' ');
                // Grows the line by one word at a time. If "Aaa Bbb" fits and "Aaa Bbb Ccc" does
                // not, end moves from 3 to 7, the loop breaks, and "Ccc" goes to the next box.
                // When next is npos and the text still fits, the whole rest is taken.
                for (std::size_t next = end; next != std::u16string_view::npos;) {
                    next = rest.find(u' ', next + 1);
                    if (SheetTextWidth(rest.substr(0, next), canvas.fontSize()) > box.right - box.left) break;
                    end = next;
                }
                line = rest.substr(0, end);
            }
            canvas.SetBrushClear();
            canvas.FitText(box, line, min);
            rest = line.size() < rest.size() ? rest.substr(line.size() + 1) : std::u16string_view();
        }
    } else {
        ClearText(canvas, Sc(c, 470), Sc(c, wide ? 424 : 305), school);
    }
}

namespace {

enum class SectionRow { COwn, CCatalogue, FourOwn, DOwn, DCatalogue };

// Writes the section names side by side, one column per section. In row DOwn the third section has
// i = 2, so its box runs from 1075 to 1315 before scaling. The small font is still set on return.
void DrawSectionRow(SheetCanvas& canvas, const SheetContext& c, const Exam& exam, SectionRow row)
{
    int i = 0;
    for (const Section* s = exam.sections.head; s; s = s->next, ++i) {
        SheetBox box;
        int x = 0, y = 0;
        switch (row) {
        case SectionRow::COwn:
            box = {333 + 300 * i, 70, 560 + 300 * i, 118};
            x = box.left, y = 70;
            break;
        case SectionRow::CCatalogue:
            box = {275 + 300 * i, 45, 550 + 300 * i, 110};
            x = 300 + 300 * i, y = 60;
            break;
        case SectionRow::FourOwn:
            box = {360 + 290 * i, 92, 608 + 290 * i, 131};
            x = box.left, y = 92;
            break;
        case SectionRow::DOwn:
            box = {465 + 305 * i, 2120, 705 + 305 * i, 2162};
            x = box.left, y = 2120;
            break;
        case SectionRow::DCatalogue:
            box = {465 + 300 * i, 2120, 705 + 300 * i, 2162};
            x = box.left, y = 2120;
            break;
        }
        canvas.SetFontSize(c.fonts.SmallFontSize);
        canvas.SetBrushClear();
        canvas.TextRect(Sc(c, box.left, box.top, box.right, box.bottom), Sc(c, x), Sc(c, y), s->Name.view());
    }
}

} // namespace

void DrawExamCaptions(SheetCanvas& canvas, const SheetContext& c)
{
    bool own = false;
    const Exam* exam = OwnFirstExam(c, &own);
    if (!exam) return;
    // The instance must come from the same side as the exam, or the title would join one exam's
    // name to another's ITS.
    const ExamInstance* instance = own ? c.CurrentMyExamInstance : c.CurrentExamInstance;
    std::u16string title = exam->ExamName.str();
    if (instance) title += u' ' + instance->ITS.str();
    const bool none = c.options.notSessioned;
    auto titleAt = [&](int x, int y) { ClearText(canvas, Sc(c, x), Sc(c, y), title); };

    switch (c.SheetFormType) {
    case 17:
    case 23:
    case 24:
    case 26:
    case 29:
    case 30:
    case '6':
    case 'B':
        titleAt(318, 1664);
        return;
    case 19:
    case 21:
    case '$':
        titleAt(297, 2330);
        return;
    case 'C':
        if (!none) break;
        titleAt(318, 1664);
        DrawSectionRow(canvas, c, *exam, own ? SectionRow::COwn : SectionRow::CCatalogue);
        return;
    case '4':
        // Only an own exam with sessions has its title at 2331; an own exam without sessions, and
        // CurrentExam in either case, has it at 2373.
        titleAt(297, own && !none ? 2331 : 2373);
        if (own && none) DrawSectionRow(canvas, c, *exam, SectionRow::FourOwn);
        return;
    case '@':
    case 'D':
        // A variable declared in the if lasts through the else as well, so the title turns on '@'
        // just like the section names.
        if (const TurnedTexts turned(canvas, c); none) {
            const LabelGate gate(canvas, c, kSheetLabelSections);
            if (gate.shown()) DrawSectionRow(canvas, c, *exam, own ? SectionRow::DOwn : SectionRow::DCatalogue);
        } else {
            const LabelGate gate(canvas, c, kSheetLabelExamTitle);
            if (!gate.shown()) return;
            std::u16string session = exam->ExamName.str();
            // An exam without a session record counts as layout code 0.
            if (FirstSsnCnt(*exam) >= 2) {
                if (c.options.session == 1)
                    session += u" (1. Oturum)";
                else if (c.options.session == 2)
                    session += u" (2. Oturum)";
            }
            // Up to the sheet's edge; past it the title shrinks, then ends in an ellipsis.
            canvas.SetBrushClear();
            canvas.FitText(Sc(c, 894, 1872, 2440, 1947), session, SheetMinimumFontSize(c.SheetScale));
        }
        return;
    default:
        break;
    }
    titleAt(297, 2331);
}

void MarkSheetBubbles(SheetCanvas& canvas, const SheetContext& context, const SheetNumberTexts& texts)
{
    canvas.SetFontSize(context.fonts.LargeFontSize);
    if (!context.key) return;
    // Offers each choice of the key to the step for its type, and that step decides whether this
    // is the one to fill. Other types stay untouched.
    for (const answer_key_item* item = context.key->firstItem; item; item = item->next)
        for (const answer_key_choice* choice = item->firstChoice; choice; choice = choice->next) {
            if (choice->type == 5)
                MarkStudentNumberDigit(canvas, context, texts, *choice);
            else if (choice->type == 11)
                MarkExamCodeField(canvas, context, texts, *choice);
            else if (choice->type == 18)
                MarkSessionField(canvas, context, *choice);
        }
}

namespace {

// A negative x means the model has no place for the digit: the bubble is filled but nothing is
// written.
struct WriteIn {
    int x = -1, y = 0;
    bool digitSize = false;
    bool white = false;
};

WriteIn WriteInPlace(int code, int k)
{
    static constexpr int kWide[] = {90, 190, 296, 400, 504, 608};
    const int i = k - 1;
    switch (code) {
    case 19:
    case 21:
    case '$':
        return {kWide[i], 607, false, false};
    case '4':
        return {90 + 50 * i, 130, true, false};
    case 'C':
        return {60 + 50 * i, 323, true, k == 2};
    case '@':
    case 'D':
        // Only four digits are written here; a fifth or sixth still fills its bubble.
        if (k >= 5) return {};
        return {220 + 50 * i, 2390, true, false};
    case 17:
    case 23:
    case 24:
    case 26:
    case 29:
    case 30:
    case '6':
    case 'B':
        return {};
    default:
        return {kWide[i], 488, false, k == 2 || k == 4 || k == 5};
    }
}

} // namespace

namespace {
bool GateLetsFill(const SheetContext& c, const answer_key_choice& choice)
{
    return !c.gates || c.gates->BubbleFilled(choice.gridX, choice.gridY);
}
} // namespace

void MarkStudentNumberDigit(SheetCanvas& canvas, const SheetContext& c, const SheetNumberTexts& texts,
                            const answer_key_choice& choice)
{
    // A gated bubble stays empty, and its digit unwritten.
    if (!GateLetsFill(c, choice)) return;
    const std::u16string& number = texts.StudentNumberText;
    for (int k = 1; k <= 6 && k <= static_cast<int>(number.size()); ++k) {
        const char16_t digit = number[static_cast<std::size_t>(k - 1)];
        // The item number is the digit's position and the value code is the character minus 42, so
        // '0' is 6 and '7' is 13. For the number 0123, the choice with item 3 and value 8 is
        // filled.
        if (choice.itemNumber != k || choice.valueCode != static_cast<int>(digit) - 42) continue;
        FillChoiceBubble(canvas, c, ChoiceMarkCentre(c, choice, canvas.height()), choice);
        canvas.SetBrushColor(kSheetWhite);
        const WriteIn place = WriteInPlace(c.SheetFormType, k);
        // Turned only now: ChoiceMarkCentre has already given the bubble's place on the lying
        // sheet.
        const TurnedTexts turned(canvas, c);
        if (place.x >= 0) {
            if (place.digitSize) canvas.SetFontSize(c.fonts.DigitFontSize);
            if (!place.white) canvas.SetBrushClear();
            canvas.TextOut(Sc(c, place.x), Sc(c, place.y), std::u16string(1, digit));
        }
        return;
    }
}

void MarkExamCodeField(SheetCanvas& canvas, const SheetContext& c, const SheetNumberTexts& texts,
                       const answer_key_choice& choice)
{
    const int code = c.SheetFormType;
    if (choice.type != 11 || !IsSchoolModel(code) || !texts.ExamCodeMade || !GateLetsFill(c, choice)) return;
    const std::u16string& text = texts.ExamCodeText;
    // Positions 1 to 6 hold the school, 7 to 12 the exam's IID, 13 and 14 the layout.
    for (int k = 1; k <= 14 && k <= static_cast<int>(text.size()); ++k) {
        const char16_t digit = text[static_cast<std::size_t>(k - 1)];
        if (choice.itemNumber != k || choice.valueCode != static_cast<int>(digit) - 42) continue;
        FillChoiceBubble(canvas, c, ChoiceMarkCentre(c, choice, canvas.height()), choice);
        canvas.SetBrushColor(kSheetWhite);
        canvas.SetFontSize(c.fonts.DigitFontSize);
        canvas.SetBrushClear();
        const TurnedTexts turned(canvas, c);
        canvas.TextOut(Sc(c, 169 + 50 * (k - 1)), Sc(c, 1238), std::u16string(1, digit));
        return;
    }
}

namespace {

SheetBox SessionNameBox(int code, int n)
{
    auto cBox = [](int i) { return SheetBox{333 + 300 * i, 70, 560 + 300 * i, 118}; };
    switch (code) {
    case 'C':
        return cBox(n);
    case '4':
        // From the fifth name on, '4' uses the boxes of 'C', higher up: n = 4 starts at 1533, 70
        // instead of 1520, 92.
        if (n >= 4) return cBox(n);
        return {360 + 290 * n, 92, 612 + 290 * n, 126};
    default: // 'D', and '@' turned
        return {465 + 300 * n, 2120, 705 + 300 * n, 2162};
    }
}

} // namespace

void MarkSessionField(SheetCanvas& canvas, const SheetContext& c, const answer_key_choice& choice)
{
    const int code = c.SheetFormType;
    const int k = c.options.notSessioned ? 0 : c.options.session;
    if (choice.type != 18 || (code != 'C' && code != '@' && code != 'D' && code != '4') || k < 1 || k > 6) return;
    // Session k is item 1 with value 24 + k, so session 2 looks for 26. Without sessions k is 0
    // and the method has already returned.
    if (choice.valueCode != 24 + k || choice.itemNumber != 1) return;
    // The gate holds back the bubble alone; the section names below follow their own label gate.
    // Sessions 5 and 6 take the unturned centre even on '4' and '@'.
    if (GateLetsFill(c, choice))
        FillChoiceBubble(canvas, c, ChoiceMarkCentre(c, choice, canvas.height(), k >= 5), choice);
    const Exam* exam = OwnFirstExam(c);
    if (!exam) return;
    if (c.gates && !c.gates->ElementShown(kSheetLabelSections)) return;
    const auto style = c.gates ? c.gates->ElementStyle(kSheetLabelSections) : std::nullopt;
    const int size = style ? style->sizePt : c.fonts.SmallFontSize;
    int first = 0, last = 0;
    GetSessionSectionRange(exam, k, 1, first, last);
    canvas.SetBrushColor(kSheetWhite);
    const SheetColor colour = canvas.fontColor();
    if (style) canvas.SetFontColor(style->color);
    const TurnedTexts turned(canvas, c);
    int n = 0;
    for (const Section* s = exam->sections.head; s && n <= 5; s = s->next) {
        // n moves only for sections inside the range, so the names fill the columns from the
        // first: with a range of 3 to 4, section 3 goes to column 0. At most six names are
        // written.
        if (s->SectionID < first || s->SectionID > last) continue;
        const SheetBox b = SessionNameBox(code, n);
        const SheetBox box = Sc(c, b.left, b.top, b.right, b.bottom);
        canvas.SetFontSize(size);
        canvas.SetBrushClear();
        canvas.TextRect(box, box.left, box.top, s->Name.view());
        ++n;
    }
    canvas.SetFontColor(colour);
}

SheetNumberTexts DrawSheet(SheetCanvas& canvas, const SheetContext& context, const SheetRecords& records)
{
    canvas.SetFontSize(context.fonts.HeaderFontSize);
    canvas.SetBrushColor(kSheetWhite);
    SheetNumberTexts texts = MakeSheetNumberTexts(context, records);
    DrawSheetQrCodes(canvas, context, records, texts);
    DrawStudentCaptions(canvas, context, records);
    DrawExamCaptions(canvas, context);
    MarkSheetBubbles(canvas, context, texts);
    return texts;
}

// The width is a minimum: 7 at width 4 gives 0007, but 12345 stays five digits long. Check with
// FitsSheetDigits first.
std::u16string SheetDigits(int value, int width)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return Ascii(buf);
}

// With 4 digits the limit is 10000, so 9999 fits and 10000 does not; a negative value never fits.
// The limit is an int, so digits must stay at 9 or below.
bool FitsSheetDigits(int value, int digits)
{
    int limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    return value >= 0 && value < limit;
}

SheetRecords SheetRecordsOf(const ListRegistry* lists, int studentId)
{
    SheetRecords records;
    // With null lists the student is null too, and the test below then keeps lists from being
    // dereferenced.
    records.student = lists ? FindStudent(*lists, studentId) : nullptr;
    if (records.student) {
        records.school = FindSchool(*lists, records.student->ScID);
        records.cls = FindClass(*lists, records.student->CID);
    }
    return records;
}

// Returns the same ids, repeated ones included, by school in list order, then class name, class id
// and number. The maps are built first so that the sort does not search the lists.
std::vector<int> SheetPrintOrder(const ListRegistry& lists, std::vector<int> studentIds)
{
    std::unordered_map<int, int> schoolAt;
    int n = 0;
    // A repeated ScID keeps its first place; n still advances, which leaves a gap in the ranks but
    // does not change the order.
    for (const School* s = lists.Schools.head; s != nullptr; s = s->next) schoolAt.try_emplace(s->ScID, n++);
    std::unordered_map<int, const Class*> classes;
    for (const Class* c = lists.Classes.head; c != nullptr; c = c->next) classes.try_emplace(c->CID, c);
    std::unordered_map<int, const Student*> students;
    students.reserve(studentIds.size());
    for (int id : studentIds) students.try_emplace(id, nullptr);
    for (const Student* s = lists.Students.head; s != nullptr; s = s->next)
        if (auto it = students.find(s->SID); it != students.end() && it->second == nullptr) it->second = s;

    struct Key {
        int id = 0;
        int school = std::numeric_limits<int>::max();
        std::u16string className;
        int classId = 0;
        int number = 0;
    };
    std::vector<Key> keys;
    keys.reserve(studentIds.size());
    for (int id : studentIds) {
        Key k;
        k.id = id;
        if (const Student* s = students[id]) {
            const auto school = schoolAt.find(s->ScID);
            // n is past the rank of each listed school, so students of an unlisted school follow
            // the others. Ids without a student keep the largest int and come last.
            k.school = school != schoolAt.end() ? school->second : n;
            const auto c = classes.find(s->CID);
            if (c != classes.end()) k.className = c->second->ClassName.str();
            k.classId = s->CID;
            k.number = s->ZembrikID;
        }
        keys.push_back(std::move(k));
    }
    // Class names as a teacher reads them: "9-A" before "10-A".
    std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.school != b.school) return a.school < b.school;
        if (const int r = CompareTurkish(a.className, b.className); r != 0) return r < 0;
        if (a.classId != b.classId) return a.classId < b.classId;
        // Equal keys keep the incoming order because the sort is stable; ids without a student
        // have equal keys and rely on that.
        return a.number < b.number;
    });
    for (std::size_t i = 0; i < keys.size(); ++i) studentIds[i] = keys[i].id;
    return studentIds;
}

} // namespace zembrik
