/*
 * Prints answer-key sheets for a list of exams into one PDF and opens it. WriteKeySheetPdf finds
 * the model's picture row, loads that picture once, then records the texts and black marks of each
 * exam on a canvas of its own and lays them over the shared picture. The letters to mark come from
 * KeySheetAnswerText, and MarkKeyAnswers matches them against the choices of the layout. Positions
 * are kept in pixels of the 300-dpi picture and multiplied by the scale s, so picture, frame and s
 * must belong together. Problems are gathered in KeySheetResult, whose message holds the last one
 * reported.
 */
#include "sheets/key_sheets.h"

#include "sheets/sheet_run.h"
#include "sheets/sheet_steps.h"

#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/pdf_document.h"
#include "platform/pdf_writer.h"
#include "platform/qt_text.h"
#include "platform/whole_picture.h"

#include "model/file_names.h"
#include "model/list_registry.h"
#include "model/message_texts.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace zembrik {

namespace {

// The one choice type MarkKeyAnswers paints; layout choices of other types are passed over there.
constexpr int kQuestionChoice = 3;

// Cuts toward zero, so a caller that wants rounding adds 0.5 first.
int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

pdf::PageSetup SetupOf(const SheetPageFormat& f)
{
    pdf::PageSetup page;
    page.widthMm = f.widthMm;
    page.heightMm = f.heightMm;
    page.marginLeftMm = f.leftMm;
    page.marginTopMm = f.topMm;
    page.marginRightMm = f.rightMm;
    page.marginBottomMm = f.bottomMm;
    return page;
}

// Joins text and tail with a space, or uses the tail alone when the text is empty. The message is
// stored even when there are no dialogs, and each call replaces the one before it.
void Show(const KeySheetInputs& in, KeySheetResult& result, const UiTextRef& text, const UiTextRef& caption,
          const std::u16string& tail)
{
    std::u16string line = GetText(text);
    if (!tail.empty()) line += (line.empty() ? u"" : u" ") + tail;
    result.message = line;
    if (in.dialogs) in.dialogs->showError(in.parent, toQString(line), toQString(GetText(caption)));
}

// Goes through ARGB32 so that a pixel is exactly four bytes and fits one uint32. Rows are copied
// one at a time by scan line, which keeps the result right whatever the image's own row stride is.
std::shared_ptr<const pdf::RenderImage> RasterOf(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_ARGB32);
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(rgb.width()) * rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(&argb[static_cast<std::size_t>(y) * rgb.width()], rgb.constScanLine(y),
                    static_cast<std::size_t>(rgb.width()) * 4);
    return pdf::RenderImage::FromPixels(rgb.width(), rgb.height(), std::move(argb));
}

// A borderless one-cell table, 190 mm wide, that carries the title of stacked sheets as page text
// above the picture; side-by-side sheets get theirs drawn on the canvas instead.
std::shared_ptr<pdf::RenderTable> TitleTable(const std::u16string& text, const pdf::PdfFontSet& fonts)
{
    auto table = std::make_shared<pdf::RenderTable>(std::vector<double>{double(pdf::MmToPoints(190))});
    table->border = pdf::kBorderNone;
    table->padding = {double(pdf::MmToPoints(0.5)), double(pdf::MmToPoints(2)), double(pdf::MmToPoints(0.5)),
                      double(pdf::MmToPoints(2))};
    table->Cell(0, 0).cell->AddText(Utf16ToUtf8(text), fonts.PdfBoldFont, pdf::Align::Left);
    return table;
}

// Digits and the minus sign are ASCII, so widening char by char gives valid UTF-16.
std::u16string Number(int value)
{
    const std::string s = std::to_string(value);
    return std::u16string(s.begin(), s.end());
}

} // namespace

// The columns follow the field order of KeySheetPicture. Both resolutions share one set of text
// positions, given for the 300-dpi picture. A new row must name both files, since the run picks
// either by in.high.
const std::vector<KeySheetPicture>& KeySheetPictures()
{
    static const std::vector<KeySheetPicture> rows = {
        {17, "ZMB-D20YT_6_300dpi.jpg", "ZMB-D20YT_6_72dpi.jpg", true, -1, -1, 318, 1664, false},
        {19, "ZMBD20_grid.jpg", "ZMBD20_grid_72.jpg", false, 470, 233, 297, 2330, false},
        {21, "ZMB-E20_300dpi.jpg", "ZMB-E20_72dpi.jpg", false, 470, 233, 297, 2330, false},
        {23, "ZMB-C15YT_300dpi.jpg", "ZMB-C15YT_72dpi.jpg", true, -1, -1, 318, 1664, false},
        {24, "ZMB-E20YT_6_300dpi.jpg", "ZMB-E20YT_6_72dpi.jpg", true, -1, -1, 318, 1664, false},
        {26, "ZMB-E30YT_300dpi.jpg", "ZMB-E30YT_72dpi.jpg", true, -1, -1, 318, 1664, false},
        {27, "ZMBD40_grid.jpg", "ZMBD40_grid_72.jpg", false, 470, 114, 297, 2331, false},
        {29, "ZMB-D20DTT_300dpi.jpg", "ZMB-D20DTT_72dpi.jpg", true, -1, -1, 318, 1664, false},
        {30, "ZMB-C15DTT_300dpi.jpg", "ZMB-C15DTT_72dpi.jpg", true, -1, -1, 318, 1664, false},
        {36, "ZMB-E50_300dpi.jpg", "ZMB-E50_72dpi.jpg", false, 470, 233, 297, 2330, false},
        {47, "ZMB-C40_300dpi.jpg", "ZMB-C40_72dpi.jpg", false, 470, 114, 297, 2331, false},
        {52, "ZMB-E_160-YGS-dikey-300dpi.jpg", "ZMB-E_160-YGS-dikey-72dpi.jpg", true, -1, -1, 318, 1664, false},
        {54, "ZMB-E50YT_300dpi.jpg", "ZMB-E50YT_72dpi.jpg", true, -1, -1, 318, 1664, false},
        {66, "ZMB-D10DTT_300dpi.jpg", "ZMB-D10DTT_72dpi.jpg", true, -1, -1, 318, 1664, false},
        {67, "ZMB-D120_300dpi.jpg", "ZMB-D120_72dpi.jpg", true, -1, -1, 318, 1664, true},
        // The school sheet fills its page: one a page, the exam's name where a pupil's sheet has it.
        {'D', "1-3_6_1_A4P_300dpi.jpg", "1-3_6_1_A4P_72dpi.jpg", false, -1, -1, 894, 1872, true, 1},
    };
    return rows;
}

// The pointer goes into the static table, so it stays valid for the rest of the program and must
// not be freed.
const KeySheetPicture* FindKeySheetPicture(int code)
{
    for (const KeySheetPicture& row : KeySheetPictures())
        if (row.code == code) return &row;
    return nullptr;
}

// Gives one character per question place, in the order of the sheet's numbering, or an empty text
// without a key. Take a section-laid sheet with sections of 25 and 10 questions: section 1 gives
// key letters 0 to 19 and a cut of {1, 25}, and section 2 starts at letter 25, giving ten letters
// and ten "_". Question 21 on the sheet is therefore the first of section 2.
std::u16string KeySheetAnswerText(const KeySheetPicture& row, const Exam& exam, std::vector<KeySheetCut>* cuts)
{
    const AnswerKey* key = exam.answerKeys.head;
    if (!key) return {};
    const std::u16string_view letters = key->Answers.view();
    // Len caps the text even when the stored view is longer, so nothing past the key's length gets
    // marked.
    if (!row.bySections) return std::u16string(letters.substr(0, std::min<std::size_t>(letters.size(), key->Len)));
    std::u16string text;
    std::size_t start = 0; // the section's first letter in the key
    int number = 0;
    for (const Section* s = exam.sections.head; s; s = s->next) {
        ++number;
        // The key holds every question of a section, also those past the
        // sheet's 20: the next section's letters start after all of them.
        for (int i = 0; i < kKeySheetSectionSlots; ++i) {
            const std::size_t at = start + static_cast<std::size_t>(i);
            // The second test covers a key shorter than its sections: the missing letters become
            // "_". That is 95 - 64 = 31 in MarkKeyAnswers, beyond the 1 to 26 of A to Z.
            text += i < s->NumQS && at < letters.size() ? letters[at] : u'_';
        }
        if (cuts && s->NumQS > kKeySheetSectionSlots) cuts->push_back({number, s->NumQS});
        // A negative count must not pull the start back into letters already used.
        start += static_cast<std::size_t>(std::max(0, s->NumQS));
    }
    return text;
}

// A cut of section 1 with 25 questions fills the text with "21–25" and "1", in that order, so the
// stored wording must take the range first. Lines are parted by a newline with none at the end.
std::u16string KeySheetCutText(const std::vector<KeySheetCut>& cuts)
{
    std::u16string text;
    const std::u16string line = GetText(kKeySheetCutText);
    for (const KeySheetCut& cut : cuts) {
        const std::u16string range =
            QStringLiteral("%1–%2").arg(kKeySheetSectionSlots + 1).arg(cut.questions).toStdU16String();
        if (!text.empty()) text += u'\n';
        text += FormatUiText(line, {range, QString::number(cut.section).toStdU16String()});
    }
    return text;
}

// Walks the layout rather than the key, so a question without a bubble on the sheet is left out
// without notice, and a letter with no matching choice marks nothing.
void MarkKeyAnswers(SheetCanvas& canvas, const answer_key& layout, const SheetRect& frame, double s,
                    std::u16string_view key)
{
    const int L = static_cast<int>(key.size());
    for (const answer_key_item* item = layout.firstItem; item; item = item->next)
        for (const answer_key_choice* c = item->firstChoice; c; c = c->next) {
            // Item numbers start at 1. This range check has to stand before the key is indexed on
            // the next line.
            if (c->type != kQuestionChoice || c->itemNumber < 1 || c->itemNumber > L) continue;
            // 'A' is 65, so A matches value code 1, B 2 and C 3; lower-case letters would give 33
            // and up.
            if (static_cast<int>(key[static_cast<std::size_t>(c->itemNumber - 1)]) - 64 != c->valueCode) continue;
            // Centres are fractions of the frame, and the 0.5 turns the cut into rounding. With
            // left 100, width 2000, centreX 0.25 and s 0.24 this is 24 + 0.5 + 120 = 144.5, so x
            // is 144.
            const int x = Trunc(frame.left * s + 0.5 + frame.width * s * c->centreX);
            const int y = Trunc(frame.top * s + 0.5 + frame.height * s * c->centreY);
            canvas.SetBrushColor(kSheetBlack);
            // At s 0.24 the radius is 4.8, so a centre of 144 spans 139 to 148.
            canvas.Ellipse({Trunc(x - 20 * s), Trunc(y - 20 * s), Trunc(x + 20 * s), Trunc(y + 20 * s)});
        }
}

// Builds the same 14-character code a pupil's sheet carries: six blanks for the school, six digits
// of the exam's instance and two of the layout. Each choice of the layout is then handed to
// MarkExamCodeField with that text. Models other than the school ones return at once.
void MarkKeySheetExamCode(SheetCanvas& canvas, const KeySheetPicture& row, const answer_key& layout,
                          const SheetRect& frame, double s, const Exam& exam)
{
    if (!IsSchoolModel(row.code) || !FitsSheetDigits(row.layoutNo, 2)) return;
    SheetContext c;
    c.SheetFormType = row.code;
    c.frame = frame;
    c.SheetScale = s;
    c.fonts = FontSizesFor(row.code);
    // The digit font shrinks with the picture but never below 1; a size of 40 at s 0.24 becomes
    // 10.
    c.fonts.DigitFontSize = std::max(1, static_cast<int>(std::lround(c.fonts.DigitFontSize * s)));
    SheetNumberTexts texts;
    // Without a readable school a key sheet is never filed for a pupil.
    texts.ExamCodeText = std::u16string(6, u' ') + SheetDigits(FitsSheetDigits(exam.IID, 6) ? exam.IID : 0, 6) +
                         SheetDigits(row.layoutNo, 2);
    texts.ExamCodeMade = true;
    for (const answer_key_item* item = layout.firstItem; item; item = item->next)
        for (const answer_key_choice* choice = item->firstChoice; choice; choice = choice->next)
            MarkExamCodeField(canvas, c, texts, *choice);
}

// School models are tested first, so their page is the same whatever twoPerPage says. Stacked
// models also keep one page for one or two sheets; only side-by-side pairs swap the two page sizes
// and drop the margins.
SheetPageFormat KeySheetPageFormat(const KeySheetPicture& row, bool twoPerPage)
{
    if (IsSchoolModel(row.code)) return {297, 210, 0, 0, 0, 0};
    if (twoPerPage && !row.stacked) return {210, 297, 0, 0, 0, 0};
    return {297, 210, 5, 10, 5, 5};
}

// All checks that can refuse the run come before the document is built, and each return on that
// way leaves result.file empty. Exams that cannot be printed do not stop the run; they are listed
// in result.skipped.
KeySheetResult WriteKeySheetPdf(const KeySheetInputs& in)
{
    KeySheetResult result;
    // No model chosen ends without a message, unlike a chosen code that has no picture row.
    if (in.code == kNoSheetModel) return result;
    const KeySheetPicture* row = FindKeySheetPicture(in.code);
    if (!row) {
        // Not a picture that failed: the model has none to print.
        Show(in, result, kNoKeySheetText, kWarningCaptionText, Number(in.code));
        return result;
    }
    if (!in.layout) {
        Show(in, result, kSheetNoLayoutText, kWarningCaptionText, Number(in.code));
        return result;
    }
    const std::filesystem::path picturePath = in.formsFolder / (in.high ? row->high : row->low);
    // 72 / 300 = 0.24, which takes 300-dpi positions to the low picture: a titleX of 470 lands at
    // 112.
    const double s = in.high ? 1.0 : 0.24;
    // A cut or damaged picture would print sheets without their answer area.
    std::optional<WholePicture> whole = ReadWholePicture(picturePath);
    // Dropping the picture here leaves templ null, so a picture too small for the frame ends in
    // the same message as an unreadable one.
    if (whole && !PictureHoldsFrame(whole->image.width(), whole->image.height(), in.frame, s)) whole.reset();
    const QImage picture = whole ? whole->image : QImage();
    std::shared_ptr<const pdf::RenderImage> templ;
    if (whole) {
        // The file's own JPEG bytes are tried first; the decoded pixels serve only when FromJpeg
        // gives nothing.
        templ = pdf::RenderImage::FromJpeg(whole->bytes);
        if (!templ) templ = RasterOf(picture);
    }
    if (!templ) {
        Show(in, result, kSheetNoPictureText, kWarningCaptionText, picturePath.u16string());
        return result;
    }
    const int textSize = in.high ? 32 : 8;
    // At 72 dpi one pixel is one point, so the low picture's width needs no conversion.
    const int widthPt = in.high ? SheetWidthPoints(picture.width()) : picture.width();
    const std::u16string title = GetText(kKeySheetTitleText);

    const bool twoPerPage = in.twoPerPage && !IsSchoolModel(row->code);
    pdf::PdfDocument document(SetupOf(KeySheetPageFormat(*row, twoPerPage)));
    document.hasHeader = false;
    document.hasFooter = false;
    // placed counts sheets drawn, not ids visited, so a skipped exam leaves no gap and does not
    // upset the pairing of two sheets to a page.
    int placed = 0, section = 0;
    SheetRecording last;
    for (const int id : in.examIds) {
        const Exam* exam = in.lists ? FindExam(*in.lists, id) : nullptr;
        // Without the exam or its key there is nothing to print for it.
        if (!exam || !exam->answerKeys.head) {
            result.skipped.push_back(id);
            continue;
        }
        SheetCanvas canvas(picture.width(), picture.height());
        canvas.SetBrushSolid();
        canvas.SetFontSize(textSize);
        canvas.SetBrushColor(kSheetWhite);
        if (!row->stacked) {
            canvas.SetBrushClear();
            canvas.TextOut(Trunc(row->titleX * s), Trunc(row->titleY * s), title);
        }
        canvas.SetBrushClear();
        canvas.TextOut(Trunc(row->infoX * s), Trunc(row->infoY * s), exam->Info.view());
        std::vector<KeySheetCut> cuts;
        MarkKeyAnswers(canvas, *in.layout, in.frame, s, KeySheetAnswerText(*row, *exam, &cuts));
        MarkKeySheetExamCode(canvas, *row, *in.layout, in.frame, s, *exam);
        if (!cuts.empty()) {
            // Each exam with cut sections adds its name and a colon, then its own lines; the
            // newline goes only between exams.
            if (!result.cut.empty()) result.cut += u'\n';
            result.cut += exam->Info.str();
            result.cut += u":\n";
            result.cut += KeySheetCutText(cuts);
        }
        SheetRecording recording = canvas.take();
        // The template enters the file once; each exam's texts and marks are drawn over it.
        const std::shared_ptr<const pdf::Drawing> image = SheetDrawing(recording, templ, widthPt);
        const bool even = placed % 2 == 0;
        if (twoPerPage) {
            // With two to a page the section moves on before the third, fifth and later odd
            // sheets: sheets 0 and 1 share section 0, 2 and 3 section 1. With one to a page it
            // moves on after each sheet, at the end of the other branch.
            if (placed > 0 && even) ++section;
            pdf::RenderCell& cell = *document.Section(section).cell;
            if (!row->stacked) {
                // The second sheet starts one sheet width to the right, in points.
                cell.AddItem(even ? 0 : widthPt, 0, image);
            } else {
                auto table = TitleTable(title + u" (" + exam->Info.str() + u")", in.fonts);
                if (even) {
                    cell.AddParagraph().AddItem(0, 0, table);
                    cell.AddParagraph().AddItem(0, 0, image);
                } else {
                    // The lower half sits at fixed heights, the title at 142 mm and its sheet 7 mm
                    // under it, so it does not depend on how tall the upper half came out.
                    cell.AddItem(0, pdf::MmToPoints(142), table);
                    cell.AddItem(0, pdf::MmToPoints(149), image);
                }
            }
        } else {
            pdf::RenderCell& cell = *document.Section(section).cell;
            if (row->stacked) cell.AddParagraph().AddItem(0, 0, TitleTable(title, in.fonts));
            cell.AddParagraph().AddItem(0, 0, image);
            ++section;
        }
        ++placed;
        // Moved only now, after SheetDrawing has read it; the last one kept is painted for the
        // preview.
        last = std::move(recording);
    }
    if (placed > 0) {
        // Works on a converted copy of the picture. When every exam was skipped, lastSheet stays
        // null.
        result.lastSheet = picture.convertToFormat(QImage::Format_RGB32);
        PaintSheet(last, result.lastSheet);
    }
    result.sheets = placed;
    result.sections = static_cast<int>(document.sections().size());

    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d", in.moment.year, in.moment.month, in.moment.day,
                  in.moment.hour, in.moment.minute, in.moment.second);
    const std::string prefix = Utf16ToUtf8(GetText(kSheetPrefixText));
    // Without a prefix text the stem is the time stamp alone.
    const std::string stem = (prefix.empty() ? std::string() : CleanFileNamePart(prefix, 80)) + stamp;
    const std::filesystem::path path = FreeFilePath(in.logFolder, stem, ".pdf");
    // result.file is set only past this point, so an empty path tells the caller nothing was
    // written. The skipped and cut lists are already filled then, but not shown.
    if (!pdf::WritePdf(document, path)) {
        Show(in, result, kSheetWriteFailedText, kWarningCaptionText, path.u16string());
        return result;
    }
    result.file = path;
    // Three reports may follow, and each overwrites message: first the opening, then the cut
    // questions, then the skipped exams. With both cut and skipped, two dialogs appear and message
    // keeps the skipped one.
    const std::u16string unopened = OpenSheetFile(in.opener, in.dialogs, in.parent, path);
    if (!unopened.empty()) result.message = unopened;
    if (!result.cut.empty()) {
        // A scanned key sheet sets the key of the questions it shows only.
        result.message = result.cut;
        if (in.dialogs)
            in.dialogs->showError(in.parent, toQString(result.cut), toQString(GetText(kWarningCaptionText)));
    }
    if (!result.skipped.empty()) {
        std::u16string ids;
        for (int id : result.skipped) ids += (ids.empty() ? u"" : u", ") + Number(id);
        Show(in, result, kKeySheetSkippedText, kWarningCaptionText, ids);
    }
    return result;
}

} // namespace zembrik
