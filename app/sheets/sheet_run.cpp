/*
 * Prints answer sheets for a list of students into numbered PDF files. RunSheetBatches first
 * checks what drawing depends on: a model or picture, students, a layout key, a template that
 * holds the mark frame and a supported fill-in set. The template is loaded once and shared by the
 * drawings of every file. For each id a canvas of the template's size is prepared, drawn on and
 * taken as a recording, which SheetPages places with its caption; each batch is written before the
 * next begins. At the end the first file is opened and the last sheet painted for the preview.
 */
#include "sheets/sheet_run.h"

#include "sheets/sheet_pages.h"

#include "exports/common/export_env.h"

#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/pdf_writer.h"
#include "platform/qt_text.h"
#include "platform/whole_picture.h"

#include "model/file_names.h"
#include "model/list_registry.h"
#include "model/message_texts.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"

#include <QBuffer>

#include <cstring>
#include <optional>
#include <sstream>

namespace zembrik {

namespace {

std::u16string Number(int value)
{
    const std::string s = std::to_string(value);
    return std::u16string(s.begin(), s.end());
}

// The line is stored in the result even when there are no dialogs, so a caller without a screen
// still gets it. A later line replaces an earlier one.
void ShowLine(const SheetRunInputs& in, SheetRunResult& result, const std::u16string& line, const UiTextRef& caption)
{
    result.message = line;
    if (in.dialogs) in.dialogs->showError(in.parent, toQString(line), toQString(GetText(caption)));
}

void Show(const SheetRunInputs& in, SheetRunResult& result, const UiTextRef& text, const UiTextRef& caption,
          const std::u16string& tail)
{
    std::u16string line = GetText(text);
    if (!tail.empty()) line += (line.empty() ? u"" : u" ") + tail;
    ShowLine(in, result, line, caption);
}

// Null when neither exam is set, so callers test the result before using it.
const Exam* OwnFirst(const SheetContext& c) { return c.CurrentMyExam ? c.CurrentMyExam : c.CurrentExam; }

} // namespace

std::u16string OpenSheetFile(FileOpener* opener, Dialogs* dialogs, QWidget* parent, const std::filesystem::path& file)
{
    return OpenWrittenFile(opener, dialogs, parent, file, toQString(GetText(kNoPdfViewerText)),
                           toQString(GetText(kInformationBoxTitle)))
        .toStdU16String();
}

// The line keeps its shape when records are missing: a blank for the student's name, a dash for
// the class and empty square brackets for the exam.
std::u16string SheetCaption(const SheetRecords& records, const SheetContext& context)
{
    std::u16string line;
    if (records.student)
        line = records.student->Name.str() + u' ' + records.student->Last.str();
    else
        line = u" ";
    line += u" (" + GetText(kSheetClassLabelText) + u" : ";
    line += records.cls ? records.cls->ClassName.str() : u"-";
    line += u") [";
    if (const Exam* exam = OwnFirst(context)) line += exam->Info.str();
    line += u']';
    return line;
}

SheetRunResult RunSheetBatches(const SheetRunInputs& in)
{
    SheetRunResult result;
    const SheetContext& context = in.context;
    // A picture passed in wins over the built-in entry. The model then stays null, and the picture
    // path below is chosen by that.
    const SheetModel* model = in.picture.empty() ? FindSheetModel(in.formEntry) : nullptr;
    // A model chosen on another tab has no picture here: nothing to draw on.
    if ((!model && in.picture.empty()) || context.SheetFormType == kNoSheetModel) return result;
    // This order holds for the whole run: batches are consecutive slices of it, and its last id is
    // the sheet kept for the preview.
    const std::vector<int> ids = in.lists != nullptr ? SheetPrintOrder(*in.lists, in.studentIds) : in.studentIds;
    const int n = static_cast<int>(ids.size());
    // An exam without a sitting or pupils in the selection: said, not a button that does nothing.
    if (n <= 0) {
        Show(in, result, kSheetNoStudentsText, kWarningCaptionText, {});
        return result;
    }
    if (!context.key) {
        Show(in, result, kSheetNoLayoutText, kWarningCaptionText, Number(context.SheetFormType));
        return result;
    }
    const std::filesystem::path picturePath = model ? in.formsFolder / model->picture : in.picture;
    // A cut or damaged picture would print sheets without their answer area.
    std::optional<WholePicture> whole = ReadWholePicture(picturePath);
    // Dropping the picture leaves the template null, so the run ends in the no-picture message
    // below before a file is written.
    if (whole && !PictureHoldsFrame(whole->image.width(), whole->image.height(), context.frame, context.SheetScale))
        whole.reset();
    const QImage templ = whole ? whole->image : QImage();
    const std::string& jpeg = whole ? whole->bytes : std::string();
    std::shared_ptr<const pdf::RenderImage> templImage;
    if (!templ.isNull()) {
        // Three ways are tried in turn: the file's own bytes as JPEG, a JPEG encoded from the
        // decoded picture, and last the raw pixels.
        templImage = pdf::RenderImage::FromJpeg(jpeg);
        if (!templImage) {
            // Other pictures are carried as JPEG too, encoded once for the
            // run: a file then stores a few hundred kilobytes, not pixels
            // that every file of the run would compress anew.
            QByteArray encoded;
            QBuffer buffer(&encoded);
            buffer.open(QIODevice::WriteOnly);
            const QImage plain = templ.allGray() ? templ.convertToFormat(QImage::Format_Grayscale8)
                                                 : templ.convertToFormat(QImage::Format_RGB888);
            if (plain.save(&buffer, "JPEG", 92))
                templImage = pdf::RenderImage::FromJpeg(std::string(encoded.constData(), encoded.size()));
        }
        if (!templImage) {
            // Not JPEG data the PDF can carry as it stands: its pixels then.
            const QImage rgb = templ.convertToFormat(QImage::Format_ARGB32);
            // One 32-bit value per pixel, filled row by row through constScanLine, so the copy
            // does not rely on how the image lays out its rows. The cast comes before the
            // multiplication to keep the product out of int range limits.
            std::vector<std::uint32_t> argb(static_cast<std::size_t>(rgb.width()) * rgb.height());
            for (int y = 0; y < rgb.height(); ++y)
                std::memcpy(&argb[static_cast<std::size_t>(y) * rgb.width()], rgb.constScanLine(y),
                            static_cast<std::size_t>(rgb.width()) * 4);
            templImage = pdf::RenderImage::FromPixels(rgb.width(), rgb.height(), std::move(argb));
        }
    }
    if (templ.isNull() || !templImage) {
        Show(in, result, kSheetNoPictureText, kWarningCaptionText, picturePath.u16string());
        return result;
    }
    if (const Exam* exam = OwnFirst(context); exam && exam->fibs.head) {
        // Only the first fill-in record is looked at. A set other than 0 or 1 stops the run here,
        // before any file exists.
        const int set = exam->fibs.head->Set;
        if (set != 0 && set != 1) {
            ShowLine(in, result, FormatUiText(GetText(kSheetFillInSetText), {static_cast<std::int64_t>(set)}),
                     kWarningCaptionText);
            return result;
        }
    }

    const int batchSize = in.pagesPerFile > 0 ? in.pagesPerFile : BatchSizeFor(context.SheetFormType);
    const int batches = BatchCount(n, batchSize);
    const int widthPt = SheetWidthPoints(templ.width());
    const std::string prefix = Utf16ToUtf8(GetText(kSheetPrefixText));
    SheetRecording last;
    for (int b = 1; b <= batches; ++b) {
        // Indexes are zero-based and the end is exclusive: 60 students at 25 a file make three
        // batches, the last running from 50 to 60 instead of 75.
        const int first = (b - 1) * batchSize;
        const int end = std::min(first + batchSize, n);
        const std::filesystem::path path = FreeFilePath(in.logFolder, BatchFileStem(prefix, in.moment, b), ".pdf");
        if (in.status) in.status(GetText(kSheetProgressText) + u" (" + Number(b) + u" / " + Number(batches) + u")");
        // A new object for each file, so its page and sheet counters start again at zero.
        SheetPages pages(context.SheetFormType, context.options.doublePP, in.econoX, in.econoY, in.fonts, in.page);
        for (int i = first; i < end; ++i) {
            const SheetRecords records = SheetRecordsOf(in.lists, ids[static_cast<std::size_t>(i)]);
            SheetCanvas canvas(templ.width(), templ.height());
            PrepareSheetCanvas(canvas, context);
            // An id without a student record still gets its page, with the prepared canvas and a
            // caption but no drawn entries.
            if (records.student) {
                const SheetNumberTexts texts =
                    in.drawSheet ? in.drawSheet(canvas, context, records) : DrawSheet(canvas, context, records);
                if (texts.misfit)
                    result.misfits.push_back(records.student->Name.str() + u' ' + records.student->Last.str() + u" (" +
                                             Number(records.student->ZembrikID) + u")");
            }
            SheetRecording recording = canvas.take();
            pages.PlaceSheetOnPage(SheetDrawing(recording, templImage, widthPt), widthPt,
                                   Utf16ToUtf8(SheetCaption(records, context)));
            // The recording may be moved away only now, after the page's drawing has been made
            // from it.
            if (i == n - 1) last = std::move(recording);
        }
        const pdf::PdfResult written = pdf::WritePdf(pages.document(), path);
        // A failed write ends the run at once. Files written earlier stay listed in the result,
        // but none is opened and no preview is painted.
        if (!written) {
            Show(in, result, kSheetWriteFailedText, kWarningCaptionText, path.u16string());
            return result;
        }
        result.files.push_back(path);
        // With two sheets to a page PageSection is the index of the last page, hence the added
        // one: 25 sheets leave it at 12 and make 13 pages. With one to a page, 25 sheets leave it
        // at 25, which is the count already.
        result.pagesPerFile.push_back(pages.PageSection + (pages.SheetsPlaced > 0 && context.options.doublePP));
    }
    // One viewer a run: a school of a thousand makes forty files.
    const std::u16string unopened = OpenSheetFile(in.opener, in.dialogs, in.parent, result.files.front());
    if (!unopened.empty()) result.message = unopened;
    if (result.files.size() > 1) {
        // Says the first is open only when a program took it.
        result.status = FormatUiText(GetText(unopened.empty() ? kSheetFilesWrittenText : kSheetFilesUnopenedText),
                                     {static_cast<std::int64_t>(result.files.size()), in.logFolder.u16string()});
        if (in.status) in.status(result.status);
    }
    // The preview keeps the last sheet, drawn once.
    result.lastSheet = templ.convertToFormat(QImage::Format_RGB32);
    PaintSheet(last, result.lastSheet);
    // Sheets with a misfit are printed all the same; their students are listed once, after the
    // last file, one to a line.
    if (!result.misfits.empty()) {
        std::u16string names;
        for (const std::u16string& name : result.misfits) names += u"\n" + name;
        Show(in, result, kSheetMisfitText, kWarningCaptionText, names);
    }
    return result;
}

} // namespace zembrik
