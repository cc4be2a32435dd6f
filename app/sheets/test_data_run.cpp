/*
 * Draws one answered sheet per student id over a template picture and saves each as a numbered
 * JPEG in a new folder. GenerateTestData checks the model, the selection, the layout and the
 * picture in turn and makes the folder after those have passed. Each sheet then goes from a
 * recording of draw steps through TestSheetPicture and EncodeTestSheetJpeg to the disk. One
 * generator, seeded from the inputs, serves the whole run, so the answers depend on the order of
 * the ids. A failed write ends the run and returns what was saved until then.
 */
#include "sheets/test_data_run.h"

#include "sheets/sheet_gates.h"

#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "platform/whole_picture.h"

#include "common/atomic_file.h"

#include "model/file_names.h"
#include "model/list_registry.h"
#include "model/message_texts.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"

#include <QBuffer>
#include <QTransform>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>

namespace zembrik {

namespace {

std::u16string Number(int value)
{
    const std::string s = std::to_string(value);
    return std::u16string(s.begin(), s.end());
}

// The line is kept in the result even without dialogs, so a caller that has no window can still
// read why the run stopped.
void Show(const TestDataInputs& in, TestDataResult& result, const UiTextRef& text, const std::u16string& tail)
{
    std::u16string line = GetText(text);
    if (!tail.empty()) line += (line.empty() ? u"" : u" ") + tail;
    result.message = line;
    if (in.dialogs) in.dialogs->showError(in.parent, toQString(line), toQString(GetText(kWarningCaptionText)));
}

std::string FolderName(const RunMoment& at)
{
    // 5 March 2024, 09:07:02 gives "20240305_090702_Btest". The prefix alone needs cleaning, since
    // it comes from the text tables; the stamp holds just digits, letters and underscores.
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d_Btest", at.year, at.month, at.day, at.hour, at.minute,
                  at.second);
    return CleanFileNamePart(Utf16ToUtf8(GetText(kSheetPrefixText))) + stamp;
}

// Null when neither exam is set; the sheets are then drawn without answers.
const Exam* OwnFirst(const SheetContext& c) { return c.CurrentMyExam ? c.CurrentMyExam : c.CurrentExam; }

} // namespace

QImage TestSheetPicture(const QImage& templ, const SheetRecording& recording, int landscape)
{
    // QImage copies shared pixels on the first write, so the caller's template stays unpainted and
    // can serve the next sheet. Painting comes before turning and scaling because the recording is
    // in the template's own pixels.
    QImage sheet = templ.convertToFormat(QImage::Format_RGB32);
    PaintSheet(recording, sheet);
    // A quarter turn clockwise is exact: no resampling before the one below.
    if (landscape == 1) sheet = sheet.transformed(QTransform().rotate(90));
    return sheet.scaled(kTestPictureWidth, kTestPictureHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB888);
}

std::string EncodeTestSheetJpeg(const QImage& picture, std::size_t minBytes, int* qualityUsed)
{
    QByteArray bytes;
    int quality = 75;
    // Tries 75, 80 and so on up to 100, at most six encodings. If 75 is too short and 80 long
    // enough, the bytes of 80 are returned. At 100 the loop ends even when the file is still
    // shorter than asked.
    for (;; quality = std::min(100, quality + 5)) {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG", quality);
        if (static_cast<std::size_t>(bytes.size()) >= minBytes || quality >= 100) break;
    }
    if (qualityUsed) *qualityUsed = quality;
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

TestDataInputs TestDataRunInputs(const SheetChoice& choice, const std::filesystem::path& picture,
                                 const PdfFormOptions& options)
{
    TestDataInputs in;
    // Takes just the context of the PDF run. Student ids, lists, log folder, moment, seed and
    // minimum file size keep their defaults until the caller sets them; without ids a run makes no
    // pictures.
    in.context = GenericTemplateRunInputs(choice, picture, options).context;
    in.setup.landscape = choice.OurFormLandscape;
    in.picture = picture;
    return in;
}

TestDataResult GenerateTestData(const TestDataInputs& in)
{
    TestDataResult result;
    const SheetContext& context = in.context;
    // The one check that returns without a message.
    if (context.SheetFormType == kNoSheetModel) return result;
    const int n = static_cast<int>(in.studentIds.size());
    if (n <= 0) {
        Show(in, result, kSheetNoStudentsText, {});
        return result;
    }
    if (!context.key) {
        Show(in, result, kSheetNoLayoutText, Number(context.SheetFormType));
        return result;
    }
    // A cut or damaged picture would give sheets without their answer area.
    const std::optional<WholePicture> whole = ReadWholePicture(in.picture);
    const QImage templ = whole ? whole->image : QImage();
    if (templ.isNull()) {
        Show(in, result, kSheetNoPictureText, in.picture.u16string());
        return result;
    }

    // A folder of the same second gets a counter rather than mixing runs.
    const std::filesystem::path folder = FreeFilePath(in.logFolder, FolderName(in.moment), "");
    std::error_code error;
    // create_directories returns false without an error when the folder already exists. That
    // counts as a failure too, so a folder made by someone else after the name was chosen is not
    // written into.
    if (!std::filesystem::create_directories(folder, error) || error) {
        Show(in, result, kTestDataFolderFailedText, folder.u16string());
        return result;
    }
    result.folder = folder;

    // Built once for the run and declared outside the loops, because each sheet's marks hold a
    // pointer to it.
    std::optional<ChangeListGates> gates;
    if (in.lists) gates.emplace(*in.lists, context.SheetLayoutNo);
    std::mt19937 random(in.seed);
    // Gives 0 to 49. The output of mt19937 is fixed by the standard, while that of the library's
    // distributions is not, so the remainder keeps a seed's draws the same on every platform.
    const auto draw = [&random] { return static_cast<int>(random() % 50); };
    const Exam* exam = OwnFirst(context);
    const int batches = BatchCount(n, kTestDataBatch);
    SheetRecording last;
    for (int b = 1; b <= batches; ++b) {
        if (in.status) in.status(GetText(kSheetProgressText) + u" (" + Number(b) + u" / " + Number(batches) + u")");
        // With 1200 students and batches of 500, the third batch runs from index 1000 and is cut
        // at 1200 instead of 1500.
        const int end = std::min(b * kTestDataBatch, n);
        for (int i = (b - 1) * kTestDataBatch; i < end; ++i) {
            const SheetRecords records = SheetRecordsOf(in.lists, in.studentIds[static_cast<std::size_t>(i)]);
            SheetCanvas canvas(templ.width(), templ.height());
            PrepareSheetCanvas(canvas, context);
            TestSheetMarks marks;
            marks.gates = gates ? &*gates : nullptr;
            // Answers need both a found student and an exam. They are drawn before the sheet is,
            // because the drawing step reads them from the marks.
            if (records.student && exam) marks.answers = TestAnswerText(*exam, QrSessionDigit(context.options), draw);
            const SheetNumberTexts texts = DrawGenericTemplateSheet(canvas, context, records, in.setup, &marks);
            // Only sheets that carry the codes are answered.
            if (texts.ExamCodeText.empty()) marks.answers.clear();
            SheetRecording recording = canvas.take();
            const std::string jpeg =
                EncodeTestSheetJpeg(TestSheetPicture(templ, recording, in.setup.landscape), in.minFileBytes);
            // Files are numbered by position in the selection, not by student number: the first id
            // gives 1.jpg. An id without a student still gets its sheet, so pictures and answers
            // keep the same index as the ids.
            const std::filesystem::path path = folder / (std::to_string(i + 1) + ".jpg");
            if (const FileWriteResult written = WriteWholeFile(path, jpeg); !written) {
                Show(in, result, kTestDataWriteFailedText, path.u16string());
                return result;
            }
            result.pictures.push_back(path);
            result.answers.push_back(std::move(marks.answers));
            // Moved after the JPEG has been made from it; the preview below needs just this last
            // recording.
            if (i == n - 1) last = std::move(recording);
        }
    }
    QImage preview = templ.convertToFormat(QImage::Format_RGB32);
    PaintSheet(last, preview);
    result.lastSheet = in.setup.landscape == 1 ? preview.transformed(QTransform().rotate(90)) : preview;
    return result;
}

} // namespace zembrik
