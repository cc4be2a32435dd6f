#pragma once
// The answer-key sheets of exams on the forms tab's model: the exam's text
// written on the sheet and each key letter marked, the exams asked for in
// one PDF file of the log folder, which is then opened.

#include "sheets/pdf_options.h"
#include "sheets/sheet_canvas.h"
#include "sheets/sheet_models.h"

#include "platform/pdf_font_set.h"

#include "model/store_status.h"

#include <zembrik/zembrik_web_engine.h>

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

class QWidget;

namespace zembrik {

class Dialogs;
class FileOpener;
struct Exam;
struct ListRegistry;

inline constexpr UiTextRef kKeySheetTitleText{"NoForm", "MiscItems", 25};
// A model without a key-sheet picture, the model's code after it.
inline constexpr UiTextRef kNoKeySheetText{"NoForm", "SheetTabTexts", 0};
inline constexpr UiTextRef kKeySheetChooseExamText{"NoForm", "ReadingListTexts", 4};
inline constexpr UiTextRef kKeySheetProgressText{"NoForm", "Message", 51};
inline constexpr UiTextRef kKeySheetSkippedText{"NoForm", "Message", 117};
inline constexpr UiTextRef kKeySheetCutText{"NoForm", "Message", 125, "ss"};

// A section-laid key sheet has this many places a section.
inline constexpr int kKeySheetSectionSlots = 20;

struct KeySheetPicture {
    int code = 0;
    const char* high = "";        // 300 dpi
    const char* low = "";         // 72 dpi
    bool stacked = false;         // two to a portrait page, else side by side
    int titleX = -1, titleY = -1; // none when negative
    int infoX = 0, infoY = 0;
    bool bySections = false; // the key laid out 20 questions a section
    int layoutNo = 0;        // the school sheets' layout digits of the picture
};
// The picture row of a form-type code; null for the codes without one.
const KeySheetPicture* FindKeySheetPicture(int code);
const std::vector<KeySheetPicture>& KeySheetPictures();

struct KeySheetCut {
    int section = 0;   // 1-based, in the exam's order
    int questions = 0; // the section's count, more than the sheet's places
};

// The key text an exam's sheet is marked from: the first key's letters, or
// for the section-laid models 20 slots a section, "_" past its questions;
// each section's slots take its own letters. The sections with questions
// past their 20 places go to `cuts`.
std::u16string KeySheetAnswerText(const KeySheetPicture& row, const Exam& exam,
                                  std::vector<KeySheetCut>* cuts = nullptr);
// One line a cut section, naming its questions left off the sheet.
std::u16string KeySheetCutText(const std::vector<KeySheetCut>& cuts);

// Marks every letter choice of `layout` whose question's key letter names
// it, as a black disc of radius 20 s around its centre in `frame`.
void MarkKeyAnswers(SheetCanvas& canvas, const answer_key& layout, const SheetRect& frame, double s,
                    std::u16string_view key);

// On the school sheets, the exam code's bubbles the reader takes the layout
// from: the exam's instance (zeros when it has more than six digits) and
// the picture's layout number; the school's columns stay empty.
void MarkKeySheetExamCode(SheetCanvas& canvas, const KeySheetPicture& row, const answer_key& layout,
                          const SheetRect& frame, double s, const Exam& exam);

SheetPageFormat KeySheetPageFormat(const KeySheetPicture& row, bool twoPerPage);

struct KeySheetInputs {
    int code = kNoSheetModel; // the forms tab's model
    SheetRect frame;          // and its mark frame
    const answer_key* layout = nullptr;
    bool twoPerPage = false, high = true;
    std::vector<int> examIds; // the exams list's rows, in order
    const ListRegistry* lists = nullptr;
    std::filesystem::path formsFolder, logFolder;
    RunMoment moment;
    pdf::PdfFontSet fonts = pdf::CreatePdfFonts();
    FileOpener* opener = nullptr;
    Dialogs* dialogs = nullptr;
    QWidget* parent = nullptr;
};

struct KeySheetResult {
    std::filesystem::path file;
    int sheets = 0, sections = 0;
    std::vector<int> skipped; // exams not found or without a key
    std::u16string cut;       // the questions left off the sheets, if any
    QImage lastSheet;         // the preview of the last sheet drawn
    std::u16string message;   // what the run showed last, if anything
};

KeySheetResult WriteKeySheetPdf(const KeySheetInputs& inputs);

} // namespace zembrik
