/*
 * Draws one filled answer sheet onto a canvas from a student, an exam and an answer-key layout,
 * and prepares the run that does so for a batch. MakeGenericSheetTexts first settles the number,
 * QR and code texts; DrawGenericTemplateSheet then writes the label areas, for the generic form
 * only, and walks the layout's choices to fill bubbles, placing each by GenericChoicePoint.
 * GenericTemplateRunInputs hands this drawing to the run as a callback. The canvas's font and
 * brush are shared by all steps, so a step sets what it needs and AreaFont puts the font back.
 */
#include "sheets/generic_template_sheet.h"

#include "sheets/sheet_gates.h"

#include "platform/qr_bitmap.h"

#include "model/answer_codes.h"
#include "model/exam_lookups.h"
#include "model/exam_records.h"
#include "model/roster_records.h"
#include "scoring/scanner_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace zembrik {

// The bytes are read from the low end up: 0xFF8000 gives red 0, green 128 and blue 255.
SheetColor LabelFontColor(int fc)
{
    // Red in the low byte, blue in the third; the top byte picks no colour.
    return {static_cast<std::uint8_t>(fc & 0xFF), static_cast<std::uint8_t>((fc >> 8) & 0xFF),
            static_cast<std::uint8_t>((fc >> 16) & 0xFF)};
}

namespace {

int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

// CurrentMyExam comes first when it is set, and `own` tells whether it was taken. The result is
// null when neither exam is set, so callers have to test it.
const Exam* OwnFirst(const SheetContext& c, bool* own = nullptr)
{
    if (own) *own = c.CurrentMyExam != nullptr;
    return c.CurrentMyExam ? c.CurrentMyExam : c.CurrentExam;
}

int FirstSsnCnt(const Exam& exam) { return exam.sessions.head ? exam.sessions.head->SsnCnt : 0; }

// A label area's font for the length of a step: its size and colour when
// it has them; the ones before come back after.
class AreaFont {
public:
    // Size and colour are both saved before either is changed. An fs or fc of 0 or less leaves the
    // canvas's current value in force.
    AreaFont(SheetCanvas& canvas, const template_label_info& area)
        : canvas_(canvas), size_(canvas.fontSize()), color_(canvas.fontColor())
    {
        if (area.fs > 0) canvas.SetFontSize(area.fs);
        if (area.fc > 0) canvas.SetFontColor(LabelFontColor(area.fc));
    }
    // Runs at the end of the scope, also on a break out of it, so a label's font cannot leak into
    // the next step.
    ~AreaFont()
    {
        canvas_.SetFontSize(size_);
        canvas_.SetFontColor(color_);
    }
    AreaFont(const AreaFont&) = delete;
    AreaFont& operator=(const AreaFont&) = delete;

private:
    SheetCanvas& canvas_;
    int size_;
    SheetColor color_;
};

// The point of the first bubble of the item, or none.
std::optional<SheetPoint> FirstBubblePoint(const SheetContext& c, int mode, int number, int height, int landscape)
{
    if (!c.key) return std::nullopt;
    for (const answer_key_item* item = c.key->firstItem; item; item = item->next)
        if (item->mode == mode && item->number == number && item->firstChoice)
            return GenericChoicePoint(c, *item->firstChoice, height, landscape);
    return std::nullopt;
}

// Where the section names start: over the first question's first bubble.
std::optional<SheetPoint> SectionBase(const SheetContext& c, int height, int landscape)
{
    auto p = FirstBubblePoint(c, KEY_MODE_QUESTION, 1, height, landscape);
    // The lift follows the sheet's scale: on an upright sheet at scale 1.0 a bubble at y 600 puts
    // the names at 500.
    if (p) p->y = Trunc(p->y - (landscape == 1 ? 75 : 100) * c.SheetScale);
    return p;
}

void SectionNameAt(SheetCanvas& canvas, SheetPoint base, int i, std::u16string_view name)
{
    // Columns are 300 pixels apart and boxes 240 wide, which leaves 60 between names: with base.x
    // 400, i = 2 spans 1000 to 1240.
    const SheetBox box{base.x + 300 * i, base.y, base.x + 300 * i + 240, base.y + 42};
    canvas.SetBrushClear();
    canvas.TextRect(box, box.left, box.top, name);
}

void FillAt(SheetCanvas& canvas, const SheetContext& c, SheetPoint p)
{
    FillChoiceBubble(canvas, c, p);
    canvas.SetBrushColor(kSheetWhite);
}

// A digit field: the "0" row carries its column's digit written above, and
// the bubble of each column's digit is filled.
void MarkDigitField(SheetCanvas& canvas, const SheetContext& c, const answer_key_choice& choice, SheetPoint p,
                    std::u16string_view text, int columns)
{
    // itemNumber is the column, counted from 1. An empty text, as after a misfit, fails the range
    // test, so the field stays blank.
    const int n = choice.itemNumber;
    if (n < 1 || n > static_cast<int>(text.size())) return;
    const char16_t digit = text[static_cast<std::size_t>(n - 1)];
    // Value codes lie 42 below the character codes: '0' is 48, so its row has code 6, while '7' is
    // 55 and fills the bubble with code 13. Writing only at the '0' row puts each digit down once
    // per column.
    if (choice.valueCode == 6) {
        const int size = canvas.fontSize();
        canvas.SetFontSize(c.fonts.DigitFontSize);
        canvas.SetBrushClear();
        canvas.TextOut(Trunc(p.x - 10 * c.SheetScale), Trunc(p.y - 70 * c.SheetScale), std::u16string(1, digit));
        canvas.SetFontSize(size);
    }
    if (n <= columns && static_cast<int>(digit) == choice.valueCode + 42) FillAt(canvas, c, p);
}

bool Removed(const TestSheetMarks* test, const answer_key_choice& choice)
{
    // Without a test or its gates nothing counts as removed, so an ordinary sheet keeps all its
    // marks.
    return test && test->gates && !test->gates->BubbleFilled(choice.gridX, choice.gridY);
}

// The letter or digit a fixed-answer or name bubble stands for, if any.
std::optional<char16_t> TestLetter(const answer_key_choice& choice, const SheetRecords& records)
{
    const int n = choice.itemNumber;
    if (choice.type == CHOICE_TYPE_LETTER && choice.attachedMode == 0) {
        const std::u16string first = records.student->Name.str();
        const std::u16string last = records.student->Last.str();
        if (n >= 1 && n <= static_cast<int>(first.size())) return first[static_cast<std::size_t>(n - 1)];
        // First name letters start at column 1, last name letters at column 15. With a first name
        // of 3 letters, column 3 gives its last letter, columns 4 to 14 give nothing and column 15
        // gives the last name's first letter.
        if (n > 14 && n <= 14 + static_cast<int>(last.size())) return last[static_cast<std::size_t>(n - 15)];
        return std::nullopt;
    }
    if (choice.type == CHOICE_TYPE_LETTER && choice.mode == KEY_MODE_QUESTION_AUT) {
        static constexpr std::u16string_view kLetters = u"ABCÇDEFGĞH";
        if (n >= 1 && n <= static_cast<int>(kLetters.size())) return kLetters[static_cast<std::size_t>(n - 1)];
        return std::nullopt;
    }
    if (choice.type == CHOICE_TYPE_QUESTION && choice.mode == KEY_MODE_QUESTION_AUN) {
        static constexpr std::u16string_view kDigits = u"186";
        if (n >= 1 && n <= static_cast<int>(kDigits.size())) return kDigits[static_cast<std::size_t>(n - 1)];
    }
    return std::nullopt;
}

void MarkTestChoice(SheetCanvas& canvas, const SheetContext& c, const answer_key_choice& choice, SheetPoint p,
                    const SheetRecords& records, const TestSheetMarks& test)
{
    if (choice.type == CHOICE_TYPE_QUESTION && choice.attachedMode == 0) {
        const int n = choice.itemNumber;
        if (Removed(&test, choice) || n < 1 || n > static_cast<int>(test.answers.size())) return;
        // A letter's value code is its character code less 64: 'C' is 67 and fills code 3.
        // Question n stands at index n - 1.
        if (static_cast<int>(test.answers[static_cast<std::size_t>(n - 1)]) == choice.valueCode + 64)
            FillAt(canvas, c, p);
        return;
    }
    if (const auto letter = TestLetter(choice, records))
        if (choice.valueCode == AnswerCharToCode(*letter, choice.type)) FillAt(canvas, c, p);
}

} // namespace

GenericSheetTexts MakeGenericSheetTexts(const SheetContext& c, const SheetRecords& records)
{
    GenericSheetTexts texts;
    if (!records.student) return texts;
    const int number = records.student->ZembrikID;
    const int digits = c.key ? c.key->numberCount : 0;
    // Other digit counts leave the number empty without calling it a misfit, so the QR and sheet
    // codes can still be made.
    if (digits == 4 || digits == 6) {
        if (FitsSheetDigits(number, digits))
            texts.StudentNumberText = SheetDigits(number, digits);
        else
            texts.misfit = true;
    }
    texts.StudentQrText = SheetQrText(c, records);
    if (texts.StudentQrText.empty()) texts.misfit = true;
    const Exam* exam = OwnFirst(c);
    if (c.CurrentSchool && exam) {
        // The parts have fixed widths, 6 + 6 + 2, because the 14 digits are filled by column
        // position; one number that does not fit its part makes the whole code unusable.
        if (FitsSheetDigits(c.CurrentSchool->ScID, 6) && FitsSheetDigits(exam->IID, 6) &&
            FitsSheetDigits(c.SheetLayoutNo, 2))
            texts.SheetCodeText =
                SheetDigits(c.CurrentSchool->ScID, 6) + SheetDigits(exam->IID, 6) + SheetDigits(c.SheetLayoutNo, 2);
        else
            texts.misfit = true;
    }
    // A code that cannot carry its fields would read back as someone
    // else's: the sheet gets none.
    if (texts.misfit) {
        texts.StudentQrText.clear();
        texts.SheetCodeText.clear();
    }
    return texts;
}

const template_label_info* FindLabelArea(const answer_key* key, int type)
{
    if (!key) return nullptr;
    // The first area of a type wins. A missing layout gives null as well, so callers need just one
    // test.
    for (const template_label_info* area = key->firstLabel; area; area = area->next)
        if (area->type == type) return area;
    return nullptr;
}

SheetPoint GenericChoicePoint(const SheetContext& c, const answer_key_choice& choice, int pictureHeight, int landscape)
{
    const double k = c.SheetScale;
    // The 0.5 is added after scaling, so the cut rounds to the nearest output pixel: scale 0.5,
    // left 129, width 2195 and centreX 0.5 give 64.5 + 0.5 + 548.75 = 613.75, so 613.
    const int x = Trunc(c.frame.left * k + 0.5 + k * c.frame.width * choice.centreX);
    const int y = Trunc(c.frame.top * k + 0.5 + k * c.frame.height * choice.centreY);
    if (landscape == 1) return {y, pictureHeight - x};
    return {x, y};
}

std::u16string CropLabelText(const Exam* exam, int qid)
{
    if (!exam) return {};
    // qid packs section and question: 305 is question 5 of section 3 and gives that section's name
    // followed by "5. Soru".
    const Section* section = FindSectionById(exam, qid / 100);
    if (!section) return {};
    const std::string number = std::to_string(qid % 100);
    return section->Name.str() + u' ' + std::u16string(number.begin(), number.end()) + u". Soru";
}

std::u16string TestAnswerText(const Exam& exam, int session, const std::function<int()>& draw)
{
    int first = 0, last = 0;
    GetSessionSectionRange(&exam, session, 1, first, last);
    // Only the first answer key is read. Its letters run through all sections in order, so `start`
    // has to move on even for sections outside the session.
    const std::u16string_view key = exam.answerKeys.head ? exam.answerKeys.head->Answers.view() : u"";
    std::size_t start = 0; // the section's first letter in the key
    std::u16string text;
    for (const Section* s = exam.sections.head; s; s = s->next) {
        const int q = s->NumQS;
        std::size_t i = start;
        // The key holds every question of a section, also those past the
        // 20 drawn: the next section's letters start after all of them.
        start += static_cast<std::size_t>(std::max(0, q));
        if (s->SectionID < first || s->SectionID > last) continue;
        // Each section in range adds exactly 20 characters, so the next one begins at a multiple
        // of 20: a section with 12 questions gives 12 letters and 8 '_'.
        for (int p = 1; p <= 20; ++p) {
            if (p > q) {
                text += u'_';
                continue;
            }
            // One draw is made per question used and none for padding or skipped sections, which
            // keeps a repeatable draw sequence in step with the questions.
            const int r = draw();
            // A key shorter than the exam leaves its missing letters blank.
            const char16_t keyLetter = i < key.size() ? key[i] : u'_';
            ++i;
            static constexpr char16_t kDrawn[] = u"ABCD_";
            // 0 to 3 give A to D and 4 a blank; any other number takes the key's letter. `i` has
            // moved on in each case, so a drawn letter does not shift the key letters after it.
            text += r >= 0 && r <= 4 ? kDrawn[r] : keyLetter;
        }
    }
    return text;
}

SheetNumberTexts DrawGenericTemplateSheet(SheetCanvas& canvas, const SheetContext& c, const SheetRecords& records,
                                          const GenericSheetSetup& setup, const TestSheetMarks* test)
{
    SheetNumberTexts result;
    if (!records.student) return result;
    const GenericSheetTexts texts = MakeGenericSheetTexts(c, records);
    result.StudentNumberText = texts.StudentNumberText;
    result.ExamCodeText = texts.SheetCodeText;
    result.ExamCodeMade = !texts.SheetCodeText.empty();
    result.misfit = texts.misfit;

    const int height = canvas.height();
    const int landscape = setup.landscape;
    const bool generic = c.SheetFormType == kGenericFormType;
    bool own = false;
    const Exam* exam = OwnFirst(c, &own);
    const answer_key* key = c.key;
    const template_label_info* sectionArea = FindLabelArea(key, LABEL_TYPE_SECTION_NAME);

    if (generic) {
        if (!texts.StudentQrText.empty()) {
            // One bitmap is made and stretched into each QR area the layout has; after a misfit
            // the text is empty and none is drawn.
            const QImage modules = MakeQrBitmap(texts.StudentQrText, 'F', false);
            for (int type = LABEL_TYPE_QRCODE_1; type <= LABEL_TYPE_QRCODE_4; ++type)
                if (const template_label_info* area = FindLabelArea(key, type))
                    canvas.StretchCode(modules, {area->x, area->y, area->x + 200, area->y + 200});
        }
        canvas.SetFontSize(c.fonts.HeaderFontSize);
        canvas.SetBrushColor(kSheetWhite);

        if (const template_label_info* area = FindLabelArea(key, LABEL_TYPE_STUDENT_NAME)) {
            std::optional<SheetPoint> at;
            // An area without a positive place falls back to the letter field: 125 scaled pixels
            // above the first bubble of item 2. With neither, `at` stays empty and no name is
            // written.
            if (area->x > 0 && area->y > 0) {
                at = SheetPoint{area->x, area->y};
            } else if ((at = FirstBubblePoint(c, KEY_MODE_LETTERS, 2, height, landscape))) {
                at->y = Trunc(at->y - 125 * c.SheetScale);
            }
            if (at && at->x > 0 && at->y > 0) {
                const AreaFont font(canvas, *area);
                canvas.SetBrushClear();
                canvas.TextOut(at->x, at->y, records.student->Name.view());
                canvas.TextOut(at->x + 750, at->y, records.student->Last.view());
            }
        }
        if (const template_label_info* area = FindLabelArea(key, LABEL_TYPE_CLASS_NAME)) {
            const AreaFont font(canvas, *area);
            canvas.SetBrushClear();
            canvas.TextOut(area->x, area->y, records.cls ? records.cls->ClassName.str() : u"-");
        }
        if (const template_label_info* area = FindLabelArea(key, LABEL_TYPE_SCHOOL_NAME)) {
            const AreaFont font(canvas, *area);
            // Words beyond the eleventh have no line and are dropped.
            const std::vector<std::u16string> lines =
                SchoolLines(records.school ? records.school->Name.str() : u"-", 'D');
            // Line i starts 75 * i below the area's top, and an empty line keeps its place: with
            // area y 300 the third line is at 450. The bottom of the box stays that of the area.
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (lines[i].empty()) continue;
                const int top = area->y + 75 * static_cast<int>(i);
                canvas.SetBrushClear();
                canvas.TextRect({area->x, top, area->x + area->w, area->y + area->h}, area->x, top, lines[i]);
            }
        }
        if (sectionArea) {
            const AreaFont font(canvas, *sectionArea);
            const auto base = SectionBase(c, height, landscape);
            // All section names are written here only when the sheet is not split into sessions;
            // otherwise the session bubble's case below writes those of its session.
            if (base && c.options.notSessioned && exam) {
                int i = 0;
                for (const Section* s = exam->sections.head; s; s = s->next, ++i) {
                    if (!own) canvas.SetFontSize(c.fonts.SmallFontSize);
                    SectionNameAt(canvas, *base, i, s->Name.view());
                }
            }
        }
        if (const template_label_info* area = FindLabelArea(key, LABEL_TYPE_EXAM_NAME); area && exam) {
            const AreaFont font(canvas, *area);
            std::u16string title = exam->ExamName.str();
            if (FirstSsnCnt(*exam) > 1 && !c.options.notSessioned) {
                if (c.options.session == 1)
                    title += u" (1. Oturum)";
                else if (c.options.session == 2)
                    title += u" (2. Oturum)";
            }
            canvas.SetBrushClear();
            canvas.TextOut(area->x, area->y, title);
        }
        for (const crop_info* crop = key ? key->firstCrop : nullptr; crop; crop = crop->next) {
            double rx = 0.0, ry = 0.0;
            // setup.cellCentre, when given, takes the place of the standard conversion; both
            // answer with fractions of the frame, used just as a choice's centre is.
            if (setup.cellCentre)
                setup.cellCentre(Trunc(crop->x1), Trunc(crop->y1), rx, ry);
            else
                convertFormCoordinatesToRelative(Trunc(crop->x1), Trunc(crop->y1), &rx, &ry);
            // Upright places: the labels are not turned with landscape pictures.
            const int x = Trunc(c.frame.left + 0.5 + c.frame.width * rx);
            const int y = Trunc(c.frame.top + 0.5 + c.frame.height * ry);
            const std::u16string label = CropLabelText(exam, crop->qid);
            if (label.empty()) continue;
            canvas.SetBrushClear();
            canvas.TextOut(x + 140, y - 3, label);
        }
    }

    canvas.SetFontSize(c.fonts.LargeFontSize);
    const int session = c.options.notSessioned ? 0 : c.options.session;
    const bool testMarks = generic && test && !texts.SheetCodeText.empty();
    for (const answer_key_item* item = key ? key->firstItem : nullptr; item; item = item->next)
        for (const answer_key_choice* choice = item->firstChoice; choice; choice = choice->next) {
            const SheetPoint p = GenericChoicePoint(c, *choice, height, landscape);
            switch (choice->type) {
            case CHOICE_TYPE_NUMBER:
                // The number is filled whatever the form type; the code, session and test marks
                // need the generic form.
                if (!Removed(test, *choice)) MarkDigitField(canvas, c, *choice, p, texts.StudentNumberText, 6);
                break;
            case CHOICE_TYPE_BINARY:
                if (generic && !texts.SheetCodeText.empty() && !Removed(test, *choice))
                    MarkDigitField(canvas, c, *choice, p, texts.SheetCodeText, 14);
                break;
            case CHOICE_TYPE_SESSION: {
                if (!generic || session < 1 || session > 6) break;
                // Session s has value code 24 + s, so session 2 fills code 26; the field's other
                // choices are left open.
                if (choice->valueCode != 24 + session || choice->itemNumber != 1) break;
                if (!Removed(test, *choice)) {
                    canvas.SetBrushColor(kSheetBlack);
                    canvas.SetBrushSolid();
                    FillChoiceBubble(canvas, c, p);
                }
                // From here on the section names are written even if the bubble itself was
                // removed.
                if (!sectionArea) {
                    canvas.SetBrushColor(kSheetWhite);
                    break;
                }
                const AreaFont font(canvas, *sectionArea);
                if (!exam) break;
                int first = 0, last = 0;
                GetSessionSectionRange(exam, session, 1, first, last);
                canvas.SetBrushColor(kSheetWhite);
                const auto base = SectionBase(c, height, landscape);
                if (!base) break;
                // i counts the names written, not the sections, so a session that starts at the
                // fifth section still begins in the first column.
                int i = 0;
                for (const Section* s = exam->sections.head; s; s = s->next)
                    if (s->SectionID >= first && s->SectionID <= last)
                        SectionNameAt(canvas, *base, i++, s->Name.view());
                break;
            }
            default:
                if (testMarks) MarkTestChoice(canvas, c, *choice, p, records, *test);
                break;
            }
        }
    return result;
}

SheetRunInputs GenericTemplateRunInputs(const SheetChoice& choice, const std::filesystem::path& picture,
                                        const PdfFormOptions& options)
{
    // Students, school, exam and output folder are not set here; the caller has to add them before
    // the run.
    SheetRunInputs in;
    SheetContext& c = in.context;
    c.SheetFormType = choice.SheetFormType;
    c.SheetLayoutNo = choice.SheetLayoutNo;
    c.frame = choice.OurFormMarkFrame;
    c.options = options;
    c.key = returnAnswerKeyViaKeyNo(choice.SheetFormType);
    // The templates are 300-dpi pictures, drawn at their own scale.
    c.SheetScale = 1.0;
    const bool generic = choice.SheetFormType == kGenericFormType;
    c.fonts = generic ? SheetFontSizes{26, 22, 38, 18} : FontSizesFor(choice.SheetFormType);
    in.pagesPerFile = generic ? 25 : 100;
    in.picture = picture;
    if (options.doublePP || choice.OurFormLandscape == 1)
        in.page = SheetPageFormat{210, 297, 0, 0, 0, 0};
    else
        in.page = SheetPageFormat{297, 210, 0, 0, 0, 0};
    GenericSheetSetup setup;
    setup.landscape = choice.OurFormLandscape;
    // `setup` is captured by value, since the callback is called after this function has returned.
    in.drawSheet = [setup](SheetCanvas& canvas, const SheetContext& context, const SheetRecords& records) {
        return DrawGenericTemplateSheet(canvas, context, records, setup);
    };
    return in;
}

void ApplyGenericTemplatePresets(PdfOptState& state, int code, const Exam* exam)
{
    ApplyPdfPresets(state, code, exam);
    if (exam) {
        int sections = 0;
        for (const Section* s = exam->sections.head; s; s = s->next) ++sections;
        // With 7 or 8 sections, session buttons 1 to 5 are set anew from the exam's session count;
        // button 0 keeps the common preset.
        if (sections == 7 || sections == 8) {
            const std::bitset<6> on = EnabledSessionButtons(6, FirstSsnCnt(*exam));
            for (std::size_t k = 1; k < 6; ++k) state.sessionsEnabled[k] = on.test(k);
        }
    }
    if (code != kGenericFormType) return;
    // The generic form is locked to one sheet a page and starts on session 1, whatever the common
    // presets chose; the undivided sheet can still be picked.
    state.TickSinglePP();
    state.DoublePPEnabled = false;
    state.TickSession(1);
    state.NotSessionedEnabled = true;
}

} // namespace zembrik
