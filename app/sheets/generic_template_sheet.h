#pragma once
// One student's sheet on a downloaded generic template: every text, code
// and bubble is placed by the template's layout (its label areas, crop
// areas and choices), nothing by fixed places of the program. The
// test-data pictures add a pupil's answer marks on top.

#include "sheets/pdf_options.h"
#include "sheets/sheet_run.h"
#include "sheets/sheet_steps.h"

#include <filesystem>
#include <functional>
#include <string>

namespace zembrik {

class SheetDrawGates;

inline constexpr int kGenericFormType = 70;
// The mark frames of the template pictures, upright and turned.
inline constexpr SheetRect kOurFormMarkFrame{129, 212, 2195, 3200};
inline constexpr SheetRect kOurFormLandscapeMarkFrame{181, 158, 2195, 3200};

// What the generic drawing needs beyond the run's context.
struct GenericSheetSetup {
    int landscape = 0; // 1: the picture holds the sheet turned a quarter turn
    // A grid cell's centre in fractions of the frame; leaves them as they
    // are when the layout has no bubble there. The engine's by default.
    std::function<void(int column, int row, double& fx, double& fy)> cellCentre;
};

// The answer marks of a test-data picture.
struct TestSheetMarks {
    std::u16string answers; // one character a position, "_" for a blank
    // Bubbles a change list removes stay empty; null for none.
    const SheetDrawGates* gates = nullptr;
};

struct GenericSheetTexts {
    std::u16string StudentQrText; // the QR text without its kind
    std::u16string SheetCodeText; // 14 digits, or empty
    std::u16string StudentNumberText;
    // A field too wide for its digits: the sheet gets no codes.
    bool misfit = false;
};
GenericSheetTexts MakeGenericSheetTexts(const SheetContext& context, const SheetRecords& records);

// A label area's font colour (the layout's 0x00BBGGRR) as a canvas colour.
SheetColor LabelFontColor(int fc);

// The first label area of the type, or null.
const template_label_info* FindLabelArea(const answer_key* key, int type);

// The bubble's point on the picture (turned back for a landscape picture).
SheetPoint GenericChoicePoint(const SheetContext& context, const answer_key_choice& choice, int pictureHeight,
                              int landscape);

// "<section name> <n>. Soru" for a crop's question id (section id times
// 100 plus the question), or empty when the exam has no such section.
std::u16string CropLabelText(const Exam* exam, int qid);

// The test-data answer text of a sheet: 20 positions for each section of
// the session (a section's questions beyond 20 are dropped, fewer are
// padded with blanks), each question its key letter for 45 of 50 draws
// and "A", "B", "C", "D" or a blank for one each. `draw` gives 0 to 49.
// Each section reads the key from its own first question on.
std::u16string TestAnswerText(const Exam& exam, int session, const std::function<int()>& draw);

// Draws the sheet of `records` (nothing without a student). The returned
// texts carry what the run reports about fields that did not fit.
SheetNumberTexts DrawGenericTemplateSheet(SheetCanvas& canvas, const SheetContext& context, const SheetRecords& records,
                                          const GenericSheetSetup& setup, const TestSheetMarks* test = nullptr);

// The pre-filled run on the chosen generic template: the layout the engine
// has current for code 70, the template's frame, font sizes, 25 sheets to
// a file and the page by orientation and options; `picture` is the
// template's picture.
SheetRunInputs GenericTemplateRunInputs(const SheetChoice& choice, const std::filesystem::path& picture,
                                        const PdfFormOptions& options);

// The dialog's presets on the our-forms tab: a generic template prints one
// sheet a page at high resolution from the first session, and may go
// without sessions; exams of 7 and 8 sections get the session buttons of 6.
void ApplyGenericTemplatePresets(PdfOptState& state, int code, const Exam* exam);

} // namespace zembrik
