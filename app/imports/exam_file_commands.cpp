/*
 * Runs the user's commands on the own exams: three imports, one export and the clearing of the
 * whole list. Each import slot goes through RunImport, which lets the user choose and confirm a
 * file, calls the matching loader and builds the final status. The loaders report back through
 * their return value and three members: failed_, lastStatus_ and skippedNote_, which RunImport
 * resets before each run. Folders, callbacks and the dialogs' parent come from host_. Its
 * showStatus is called without a test and so must be set, while the callbacks for the tab, the
 * listed ids and the clearing may be left empty.
 */
#include "imports/exam_file_commands.h"

#include "imports/exam_export.h"
#include "imports/exam_file_texts.h"
#include "imports/exam_import.h"
#include "imports/own_exam_clearing.h"
#include "imports/semicolon_exams.h"
#include "imports/written_workbook.h"

#include "model/list_registry.h"
#include "model/message_texts.h"
#include "model/number_text.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/file_dialog_filter.h"
#include "platform/file_opener.h"
#include "platform/qt_text.h"
#include "platform/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

namespace zembrik {
namespace {

QString Text(const UiTextRef& ref) { return toQString(GetText(ref)); }

QString Format(const UiTextRef& ref, const std::vector<UiTextArg>& args)
{
    return toQString(FormatUiText(GetText(ref), args));
}

std::filesystem::path PathOf(const QString& text) { return std::filesystem::path(text.toStdU16String()); }

// The default clock for a host that gives none. localtime_r fills the caller's own struct, so the
// result does not sit in a buffer that another call could overwrite.
std::tm LocalNow()
{
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

// Any problem without a case of its own reads as a number too large.
UiTextRef ReasonOf(TableProblem problem)
{
    switch (problem) {
    case TableProblem::GradeNotWhole:
        return kGradeNotWholeText;
    case TableProblem::TooManyEntries:
        return kTooManyEntriesText;
    case TableProblem::OrderOutOfRange:
        return kOrderOutOfRangeText;
    default:
        return kNumberTooLargeText;
    }
}

// Why the table was refused, for the status bar.
QString Detail(const ExamImport& read, const ExamTableTexts& texts, bool sheet)
{
    // The three cases here concern the whole file and have no row to name. A bad row leaves the
    // switch and is described by its position below.
    switch (read.problem) {
    case ImportProblem::Unreadable:
        return Text(kFileUnreadableText);
    case ImportProblem::NotWorkbook:
        return Text(kNotWorkbookText);
    case ImportProblem::NoHeader:
        return Text(kNoHeaderText);
    default:
        break;
    }
    // For a sheet, read.column holds column letters, which the user can find at once. For a text
    // table it is a field number counted from 1, so the fifth field reads "5", and the column's
    // title is added to make it recognisable.
    const std::u16string reason = GetText(ReasonOf(read.rowProblem));
    if (sheet) return Format(kSheetRowFaultText, {std::int64_t{read.row}, read.column, reason});
    // A title of -1 means no column is known; it gives an empty name instead of an index outside
    // the titles.
    const std::u16string title = read.title >= 0 ? texts.titles[static_cast<std::size_t>(read.title)] : u"";
    return Format(kTextLineFaultText, {std::int64_t{read.row}, read.column, title, reason});
}

// "n exams were read and m rows were skipped: Row 2, column E: ..." or
// nothing when no row was skipped.
QString SkippedNote(const ExamImport& read, const ExamTableTexts& texts, bool sheet)
{
    if (read.skipped.empty()) return {};
    // The first number counts the exams read, before any are left out because their names are
    // already held.
    QString note = Format(kExamsReadSkippedText, {static_cast<std::int64_t>(read.exams.size()),
                                                  static_cast<std::int64_t>(read.skipped.size())});
    for (std::size_t i = 0; i < read.skipped.size(); ++i) {
        const SkippedExamRow& row = read.skipped[i];
        note += QLatin1String(i == 0 ? " " : "; ");
        // A title of -1 marks a blank row between rows of the table; it has no column to name,
        // only its row or line number.
        if (row.title < 0) {
            note +=
                Format(sheet ? kRowNoteText : kLineFaultText, {std::int64_t{row.row}, GetText(kBlankRowInTableText)});
            continue;
        }
        // The formula is tested first because its cell may also be the grade's: a formula in title
        // 1 must not be reported as an empty grade. Without a formula, the reader skips a row only
        // for title 1, the grade, or title 4, the booklet A key.
        const std::u16string reason = GetText(row.formula      ? kFormulaCellText
                                              : row.title == 1 ? kGradeEmptyText
                                                               : kKeyAEmptyText);
        if (sheet)
            note += Format(kSheetRowFaultText, {std::int64_t{row.row}, row.column, reason});
        else
            note += Format(kTextLineFaultText, {std::int64_t{row.row}, row.column,
                                                texts.titles[static_cast<std::size_t>(row.title)], reason});
    }
    return note;
}

struct DialogSpec {
    const char* name;
    const char* filter;
};
// The names are the keys that the click slots pass to RunImport. A name changed in only one of the
// two places leaves that dialog without a filter.
constexpr DialogSpec kDialogs[] = {{"ExcelFileOpen", "Excel Dosyaları|*.xls;*.xlsx"},
                                   {"OptikFileOpen", "Optik okuyucu dosyaları|*.txt"},
                                   {"CSVOpenDialog", "CSV Dosyaları|*.csv"}};

} // namespace

ExamFileCommands::ExamFileCommands(ExamFileHost host, QObject* parent) : QObject(parent), host_(std::move(host))
{
    setObjectName(QStringLiteral("ExamFileCommands"));
    // The export and the clearing call localTime without testing it, so it is filled here once.
    if (!host_.localTime) host_.localTime = LocalNow;
    for (const DialogSpec& d : kDialogs) {
        auto* filter = new FileDialogFilter(host_.parent);
        filter->setObjectName(QLatin1String(d.name));
        filter->setFilter(ToQtFileFilter(QString::fromUtf8(d.filter)));
    }
}

// Finds the filter object by its name below the host's parent and reads its present text. Without
// a parent or a match the result is empty.
QString ExamFileCommands::Filter(const char* dialogName) const
{
    if (host_.parent != nullptr)
        if (const auto* f = host_.parent->findChild<FileDialogFilter*>(QLatin1String(dialogName))) return f->filter();
    return {};
}

// Shows the failure at once, which serves direct callers of the public loaders, and also keeps it,
// so that RunImport can show it again after the tab has been refreshed.
void ExamFileCommands::Failed(const QString& fileName, const QString& detail)
{
    failed_ = true;
    lastStatus_ = fileName + Text(kExamFileReadFailedText) + QLatin1Char(' ') + detail;
    host_.showStatus(lastStatus_);
}

// Uses only the first argument of the message; a message without arguments gives an empty one.
QString ExamFileCommands::Status(const StatusMessage& m)
{
    const QString text = Text(m.text);
    const QString arg = m.args.empty() ? QString() : toQString(m.args[0]);
    switch (m.layout) {
    case StatusLayout::PathThenText:
        return arg + text;
    case StatusLayout::QuotedHostThenText:
        // The two-argument form of arg replaces both marks in one pass, so a "%2" inside the
        // host's name stays as it is.
        return QStringLiteral("'%1' %2.").arg(arg, text);
    case StatusLayout::TextThenPath:
        break;
    }
    return text + QLatin1Char(' ') + arg;
}

// One bad row refuses the whole sheet: the reader then returns no exams, and nothing has been
// appended yet. Skipped rows do not stop the import and end up in the note.
int ExamFileCommands::LoadMyExamsFromNativeExcel(const QString& fileName)
{
    const ExamTableTexts texts = LoadExamTableTexts(host_.dbFolder);
    ExamImport read = ReadExamSheet(PathOf(fileName), texts);
    if (!read.ok()) {
        Failed(fileName, Detail(read, texts, true));
        return 0;
    }
    // The note must be made before the append, which empties read.exams and would turn its count
    // into 0.
    skippedNote_ = SkippedNote(read, texts, true);
    return AppendUnlessHeld(read.exams);
}

// Takes the same path as the sheet loader with the text reader; the false flag selects line and
// field wording in the messages.
int ExamFileCommands::LoadMyExamsFromUnicodeText(const QString& fileName)
{
    const ExamTableTexts texts = LoadExamTableTexts(host_.dbFolder);
    ExamImport read = ReadExamTextTable(PathOf(fileName), texts);
    if (!read.ok()) {
        Failed(fileName, Detail(read, texts, false));
        return 0;
    }
    skippedNote_ = SkippedNote(read, texts, false);
    return AppendUnlessHeld(read.exams);
}

// Returns the number really appended: of five exams read, two with held names, a No gives 3. The
// vector is empty afterwards, as the lists take over the exams.
int ExamFileCommands::AppendUnlessHeld(std::vector<ExamPtr>& exams)
{
    // Exams whose names My Exams already hold are copies only when the
    // user says so; else they are left out and named.
    const std::vector<std::u16string> held = HeldExamNames(Lists(), exams);
    // Each held name occurs once here, even if several exams of the file share it.
    if (!held.empty()) {
        std::u16string names;
        for (const std::u16string& name : held) names += (names.empty() ? u"" : u", ") + name;
        // The command's hourglass gives way to the pointer while it asks.
        const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
        // Override cursors form a stack: the arrow goes on top of the hourglass, and the restore
        // below takes off only the arrow. Both need the same condition to stay paired.
        if (gui) QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        const bool copies =
            AppDialogs().askYesNo(host_.parent, Format(kHeldExamsQuestionText, {names}), Text(kQuestionCaptionText));
        if (gui) QGuiApplication::restoreOverrideCursor();
        if (!copies) {
            DropHeldExams(Lists(), exams);
            const QString leftOut = Format(kHeldExamsLeftOutText, {names});
            // RunImport puts a space before the note, so a note standing alone loses any leading
            // space of its own.
            skippedNote_ = skippedNote_.isEmpty() ? leftOut.trimmed() : skippedNote_ + leftOut;
        }
    }
    return AppendImportedExams(Lists(), exams);
}

// Returns the lines read, not the exams appended, and does not ask about held names or fill the
// skipped note. Any problem ends the import before the append.
int ExamFileCommands::CreateMyExamsFromCSV(const QString& fileName)
{
    SemicolonImport read = ReadSemicolonExams(PathOf(fileName), GetText("NoForm", "MiscItems", 6));
    switch (read.problem) {
    case SemicolonProblem::None:
        break;
    case SemicolonProblem::Unreadable:
        Failed(fileName, Text(kFileUnreadableText));
        return 0;
    case SemicolonProblem::NoHeader:
        Failed(fileName, Format(kNoSemicolonHeaderText, {}));
        return 0;
    case SemicolonProblem::GradeTooLarge:
    case SemicolonProblem::TooManyAnswers: {
        const UiTextRef why =
            read.problem == SemicolonProblem::TooManyAnswers ? kTooManyAnswersText : kNumberTooLargeText;
        Failed(fileName, Format(kLineFaultText, {std::int64_t{read.line}, GetText(why)}));
        return 0;
    }
    }
    AppendImportedExams(Lists(), read.exams);
    return read.linesRead;
}

void ExamFileCommands::RunImport(const char* dialogName, Routine routine)
{
    const QString chosen = AppDialogs().chooseOpenFile(
        host_.parent, {}, QString::fromStdU16String(host_.workFolder.u16string()), Filter(dialogName));
    // Cancelling the dialog, or answering No below, leaves the lists and the status line as they
    // were.
    if (chosen.isEmpty()) return;
    const QString question = Format(kImportQuestionText, {toU16(chosen)});
    if (!AppDialogs().askYesNo(host_.parent, question, Text(kQuestionCaptionText))) return;
    QString status;
    {
        WaitCursor wait;
        // Cleared for each run; otherwise an earlier failure or note would appear in this file's
        // status.
        failed_ = false;
        lastStatus_.clear();
        skippedNote_.clear();
        int result = 0;
        switch (routine) {
        case Routine::Sheet:
            result = LoadMyExamsFromNativeExcel(chosen);
            break;
        case Routine::Text:
            result = LoadMyExamsFromUnicodeText(chosen);
            break;
        case Routine::Semicolon:
            result = CreateMyExamsFromCSV(chosen);
            break;
        }
        // A readable file without an exam still ends with a word.
        status = failed_ ? lastStatus_ : chosen + Text(result != 0 ? kExamFileLoadedText : kNoExamFoundText);
        if (!failed_ && !skippedNote_.isEmpty()) status += QLatin1Char(' ') + skippedNote_;
    }
    // Showing the tab saves and refreshes; the command's word comes last.
    if (host_.showMyExams) host_.showMyExams();
    host_.showStatus(status);
}

void ExamFileCommands::CreateFromExcelFileClick() { RunImport("ExcelFileOpen", Routine::Sheet); }
void ExamFileCommands::LoadExamsFromExcelBtnClick() { RunImport("ExcelFileOpen", Routine::Sheet); }
void ExamFileCommands::LoadMyExamsFromTextBtnClick() { RunImport("OptikFileOpen", Routine::Text); }
void ExamFileCommands::CreateFromCSVClick() { RunImport("CSVOpenDialog", Routine::Semicolon); }

int ExamFileCommands::ExportMyExamsToNativeExcel()
{
    const ExamTableTexts texts = LoadExamTableTexts();
    // Without the callback the list of ids is empty.
    const std::vector<int> ids = host_.listedExamIds ? host_.listedExamIds() : std::vector<int>{};
    const ExamExport written =
        WriteExamWorkbook(Lists(), ids, texts, GetText(kExamFileNameText), host_.logFolder, host_.localTime());
    return ShowWrittenWorkbook(written.written, written.path, host_.parent, host_.showStatus);
}

void ExamFileCommands::ExportExamsToExcelClick()
{
    WaitCursor wait;
    (void)ExportMyExamsToNativeExcel();
}

void ExamFileCommands::ZeroizeMyExamsClick()
{
    if (!AppDialogs().askYesNo(host_.parent, Text(kClearOwnExamsQuestionText), Text(kQuestionCaptionText))) return;
    // Outlives the block below, so the text can be shown again once the hourglass is gone.
    QString status;
    {
        WaitCursor wait;
        // The backup's notice, or the writer's complaint.
        const StatusSink sink = [&](const StatusMessage& m) {
            // A later message replaces an earlier one, so the last word of the clearing is what
            // remains.
            status = Status(m);
            host_.showStatus(status);
        };
        const OwnExamClearing done =
            ClearOwnExams(Lists(), host_.backupFolder, host_.dbFolder, host_.localTime(),
                          host_.secrets != nullptr ? *host_.secrets : DefaultStoreSecrets(), sink);
        // Returns before any host callback runs: the tab is not refreshed and the database is not
        // reported as written.
        if (done.outcome == OwnExamClearing::Outcome::BackupFailed) {
            host_.showStatus(Text(kClearBackupFailedText) + QLatin1Char(' ') +
                             QString::fromStdU16String(done.backupPath.u16string()));
            return;
        }
        // Runs after a failed save too, so the host drops its current exam and sitting in both
        // cases.
        if (host_.afterClearing) host_.afterClearing();
        if (done.outcome == OwnExamClearing::Outcome::SaveFailed) {
            status = Text(kClearSaveFailedText) + QLatin1Char(' ') +
                     QString::fromStdU16String(done.databasePath.u16string());
        } else {
            // Only a successful save may tell the host that the file now holds the lists.
            if (host_.databaseWritten) host_.databaseWritten();
            // A notice kept by the sink takes precedence over the plain success text.
            if (status.isEmpty()) status = Text(kOwnExamsClearedText);
        }
    }
    if (host_.showMyExams) host_.showMyExams();
    // Repeats the text because showing the tab may have put other words on the status line.
    host_.showStatus(status);
}

void ExamFileCommands::ZeroizeMyExamsBtnClick() { ZeroizeMyExamsClick(); }

} // namespace zembrik
