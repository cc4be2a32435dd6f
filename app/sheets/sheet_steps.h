#pragma once
// The drawing steps of one pre-filled sheet: the QR code, the student,
// class and school captions, the exam and session captions, and the walk
// over the layout's choices that fills the student number, exam code and
// session bubbles. Each step draws on the sheet canvas from the run's
// context and the sheet's records.

#include "sheets/sheet_canvas.h"
#include "sheets/sheet_models.h"

#include <zembrik/zembrik_web_engine.h>

#include <string>
#include <vector>

namespace zembrik {

class SheetDrawGates;

struct ListRegistry;
struct Student;
struct School;
struct Class;
struct Exam;
struct ExamInstance;

// The options of the run's dialog.
struct PdfFormOptions {
    bool doublePP = false;
    bool notSessioned = false;
    int session = 0; // the ticked session button, 1 to 6; 0 for none
    bool econo = false;
};

// What a run fixes before its first sheet.
struct SheetContext {
    int SheetFormType = kNoSheetModel;
    int SheetLayoutNo = 0;
    SheetRect frame;
    double SheetScale = 1.0;
    SheetFontSizes fonts;
    PdfFormOptions options;
    const School* CurrentSchool = nullptr;
    const Exam* CurrentExam = nullptr; // the catalogue exam
    const ExamInstance* CurrentExamInstance = nullptr;
    const Exam* CurrentMyExam = nullptr;
    const ExamInstance* CurrentMyExamInstance = nullptr;
    const answer_key* key = nullptr;
    // The model's change lists; none for the forms tab's models.
    const SheetDrawGates* gates = nullptr;
};

// The records of one sheet; school and class may be missing.
struct SheetRecords {
    const Student* student = nullptr;
    const School* school = nullptr;
    const Class* cls = nullptr;
};

// The student of `studentId` with the school and class it names; all null
// without lists or when the student is gone.
SheetRecords SheetRecordsOf(const ListRegistry* lists, int studentId);

// The order pre-filled sheets are printed in, as a teacher hands them out:
// school by school in the roster's order, class by class by name ("9-A"
// before "10-A"), pupil by pupil by number as a number. Ids of no pupil
// come last, in the order given.
std::vector<int> SheetPrintOrder(const ListRegistry& lists, std::vector<int> studentIds);

// The texts whose digits a sheet marks, and whether each may be marked.
struct SheetNumberTexts {
    std::u16string StudentNumberText; // empty: no number marks
    std::u16string ExamCodeText;      // 14 digits, or empty
    bool ExamCodeMade = false;
    // A field that does not fit its digits left the sheet without its QR
    // code and exam code marks (and number marks, when it was the number).
    bool misfit = false;
};

// The QR text ("%06d%06d%02d%04d%d") of a sheet, or empty when a field is
// negative or too wide for its digits.
std::u16string SheetQrText(const SheetContext& context, const SheetRecords& records);

SheetNumberTexts MakeSheetNumberTexts(const SheetContext& context, const SheetRecords& records);

// The session digit of the QR text: the ticked button 2 to 6, else 1.
int QrSessionDigit(const PdfFormOptions& options);

struct SheetPoint {
    int x = 0, y = 0;
    friend bool operator==(const SheetPoint&, const SheetPoint&) = default;
};
// The pixel centre of a choice on the sheet; `upright` ignores the quarter
// turn of the turned models.
SheetPoint ChoiceMarkCentre(const SheetContext& context, const answer_key_choice& choice, int pictureHeight,
                            bool upright = false);
void FillChoiceBubble(SheetCanvas& canvas, const SheetContext& context, SheetPoint centre);
// The same at the size of `choice`'s own bubble (its share of the frame),
// `kMarkOfBubble` of it across and down, at most the usual mark.
inline constexpr double kMarkOfBubble = 1.0;
void FillChoiceBubble(SheetCanvas& canvas, const SheetContext& context, SheetPoint centre,
                      const answer_key_choice& choice);

// Steps, in the order a sheet runs them. The canvas starts as
// PrepareSheetCanvas leaves it.
void PrepareSheetCanvas(SheetCanvas& canvas, const SheetContext& context);
void DrawSheetQrCodes(SheetCanvas& canvas, const SheetContext& context, const SheetRecords& records,
                      const SheetNumberTexts& texts);
void DrawStudentCaptions(SheetCanvas& canvas, const SheetContext& context, const SheetRecords& records);
void DrawExamCaptions(SheetCanvas& canvas, const SheetContext& context);
void MarkSheetBubbles(SheetCanvas& canvas, const SheetContext& context, const SheetNumberTexts& texts);

void MarkStudentNumberDigit(SheetCanvas& canvas, const SheetContext& context, const SheetNumberTexts& texts,
                            const answer_key_choice& choice);
void MarkExamCodeField(SheetCanvas& canvas, const SheetContext& context, const SheetNumberTexts& texts,
                       const answer_key_choice& choice);
void MarkSessionField(SheetCanvas& canvas, const SheetContext& context, const answer_key_choice& choice);

// The school name's lines on the A4 school models: pieces between blanks,
// 2, 3, 3 (and on 'D' 3) to a line, each followed by a blank.
std::vector<std::u16string> SchoolLines(std::u16string_view school, int code);

// Every step of one sheet whose student was found.
SheetNumberTexts DrawSheet(SheetCanvas& canvas, const SheetContext& context, const SheetRecords& records);

// A number as `width` digits with leading zeros, and whether it fits in
// `digits` of them (never a negative one).
std::u16string SheetDigits(int value, int width);
bool FitsSheetDigits(int value, int digits);

} // namespace zembrik
