/*
 * Takes a roster or school file from the file dialog to the replaced lists and a closing status
 * text. A roster goes through Read into a separate RosterImport, and Replace then checks, asks,
 * backs up and swaps it in. A school file takes two steps: LoadMySchoolInfo stages it in read_,
 * and AdoptStagedMySchool uses that up. The click handlers assign the users and refresh the window
 * only after the lists have changed. Texts go out through Show, which also keeps the latest one in
 * lastStatus_.
 */
#include "imports/roster_file_commands.h"

#include "imports/exam_file_texts.h"
#include "imports/my_school_file.h"
#include "imports/roster_table.h"
#include "imports/written_workbook.h"

#include "model/database_save.h"
#include "model/message_texts.h"
#include "model/my_school_users.h"
#include "model/own_list_counts.h"
#include "model/roster_identity.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/file_dialog_filter.h"
#include "platform/file_opener.h"
#include "platform/qt_text.h"
#include "platform/wait_cursor.h"

#include <QWidget>

namespace zembrik {
namespace {

QString Text(const UiTextRef& ref) { return toQString(GetText(ref)); }

// Both path conversions go through UTF-16, so Turkish letters in a file name do not depend on the
// locale's narrow encoding.
std::filesystem::path PathOf(const QString& text) { return std::filesystem::path(text.toStdU16String()); }

QString PathText(const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); }

std::tm LocalNow()
{
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct, where std::localtime would hand out a shared
    // buffer.
    localtime_r(&t, &local);
    return local;
}

// Any problem without a case here gets the empty-class text, so a new row fault needs its own
// case. RosterDetail answers the problems of the whole file before it asks for a reason.
UiTextRef ReasonOf(RosterProblem p)
{
    switch (p) {
    case RosterProblem::ClassNotWhole:
        return kClassNotWholeText;
    case RosterProblem::ClassOutOfRange:
        return kClassOutOfRangeText;
    default:
        return kClassEmptyText;
    }
}

// Problems of the whole file return their own text from the switch. The others concern one row and
// fall through to the row texts below, where a text file's message also carries the column title.
QString RosterDetail(const RosterImport& read, const RosterTexts& texts, bool sheet)
{
    switch (read.problem) {
    case RosterProblem::Unreadable:
        return Text(kFileUnreadableText);
    case RosterProblem::NotWorkbook:
        return Text(kNotWorkbookText);
    case RosterProblem::NoRoster:
        return toQString(FormatUiText(GetText(kNoRosterText), {GetText("NoForm", "ExcelColumnsForMySchool", 1),
                                                               GetText("NoForm", "ExcelColumnsForMySchool", 5)}));
    case RosterProblem::NoStudentTable:
        return toQString(FormatUiText(GetText(kNoStudentTableText), {StudentTitlesLookedFor(texts)}));
    default:
        break;
    }
    const std::u16string reason = GetText(ReasonOf(read.problem));
    if (sheet)
        return toQString(FormatUiText(GetText(kSheetRowFaultText), {std::int64_t{read.row}, read.column, reason}));
    const std::u16string title = GetText("NoForm", "ExcelColumnsForMySchool", read.title);
    return toQString(FormatUiText(GetText(kTextLineFaultText), {std::int64_t{read.row}, read.column, title, reason}));
}

// Cases that return have no single line to point at. Those that break only set the reason, and the
// last statement puts the XML line in front of it.
QString SchoolFileDetail(const MySchoolFileRead& read)
{
    std::u16string reason;
    // Widened char by char, which is exact for ASCII element names.
    const std::u16string element(read.element.begin(), read.element.end());
    switch (read.problem) {
    case MySchoolFileProblem::Unreadable:
        return Text(kFileUnreadableText);
    case MySchoolFileProblem::NotXml:
        reason = GetText(kNotXmlText);
        break;
    case MySchoolFileProblem::WrongRoot:
        reason = GetText(kNotSchoolFileText);
        break;
    case MySchoolFileProblem::ResultFirst:
        reason = GetText(kResultFirstText);
        break;
    case MySchoolFileProblem::NoSchool:
        return Text(kNoSchoolText);
    case MySchoolFileProblem::RepeatedIds:
        return toQString(RepeatedStudentIdsText(read.repeatedIds));
    case MySchoolFileProblem::NotWhole:
        reason = FormatUiText(GetText(kElementNotWholeText), {element});
        break;
    case MySchoolFileProblem::IdTooLarge:
        reason = FormatUiText(GetText(kElementIdTooLargeText), {element});
        break;
    case MySchoolFileProblem::None:
        return {};
    }
    return toQString(FormatUiText(GetText(kLineFaultText), {std::int64_t{read.line}, reason}));
}

// The rows a read passed over and the numbers it found twice, for the
// status after the replace.
QString RosterNotes(const RosterImport& read, bool sheet)
{
    QString notes;
    // A negative title marks a wholly blank row. These rows share one sentence, the others get one
    // each: with row 4 (title -1), row 6 (title 2) and row 9 (title -1), blanks becomes "4, 9" and
    // row 6 is reported by the second loop.
    QString blanks;
    for (const SkippedRosterRow& row : read.skipped)
        if (row.title < 0) blanks += (blanks.isEmpty() ? QString() : QStringLiteral(", ")) + QString::number(row.row);
    if (!blanks.isEmpty()) notes += toQString(FormatUiText(GetText(kBlankRowsSkippedText), {toU16(blanks)}));
    for (const SkippedRosterRow& row : read.skipped) {
        if (row.title < 0) continue;
        const std::u16string reason = GetText(kCellEmptyText);
        notes += QLatin1Char(' ');
        if (sheet)
            notes += toQString(FormatUiText(GetText(kSheetRowFaultText), {std::int64_t{row.row}, row.column, reason}));
        else
            notes += toQString(FormatUiText(
                GetText(kTextLineFaultText),
                {std::int64_t{row.row}, row.column, GetText("NoForm", "ExcelColumnsForMySchool", row.title), reason}));
        notes += QLatin1Char('.');
    }
    if (!read.repeatedNumbers.empty())
        notes += toQString(FormatUiText(GetText(kRepeatedNumbersText), {ShortNumberList(read.repeatedNumbers)}));
    return notes;
}

// The name is the object name under which Choose looks the filter up; the filter is a description
// and its patterns, parted by a bar.
struct DialogSpec {
    const char* name;
    const char* filter;
};
// These names must match the ones the click handlers pass on. For a name that is not found, Choose
// opens the dialog with an empty filter.
constexpr DialogSpec kDialogs[] = {{"ExcelFileOpen", "Excel Dosyaları|*.xls;*.xlsx"},
                                   {"OptikFileOpen", "Optik okuyucu dosyaları|*.txt"},
                                   {"DatabaseOpenDialog", "XML Dosyaları|*.xml"}};

} // namespace

RosterFileCommands::RosterFileCommands(RosterFileHost host, QObject* parent) : QObject(parent), host_(std::move(host))
{
    setObjectName(QStringLiteral("RosterFileCommands"));
    for (const DialogSpec& d : kDialogs) {
        // Other commands of the window may have made the same dialogs.
        if (host_.parent == nullptr || host_.parent->window()->findChild<FileDialogFilter*>(QLatin1String(d.name)))
            continue;
        // The parent widget owns the filter and deletes it. The check above and Choose both search
        // from the window down, so one filter serves all commands of that window.
        auto* filter = new FileDialogFilter(host_.parent);
        filter->setObjectName(QLatin1String(d.name));
        filter->setFilter(ToQtFileFilter(QString::fromUtf8(d.filter)));
    }
}

std::tm RosterFileCommands::Now() const { return host_.localTime ? host_.localTime() : LocalNow(); }

// The text is kept even when the host has no status display, so lastStatus() works without one.
void RosterFileCommands::Show(const QString& text)
{
    lastStatus_ = text;
    if (host_.showStatus) host_.showStatus(text);
}

// The callers take an empty path as no choice made and stop there.
QString RosterFileCommands::Choose(const char* dialogName)
{
    QString filter;
    if (host_.parent != nullptr)
        if (const auto* f = host_.parent->window()->findChild<FileDialogFilter*>(QLatin1String(dialogName)))
            filter = f->filter();
    return AppDialogs().chooseOpenFile(host_.parent, {}, PathText(host_.workFolder), filter);
}

// Used for the school file only, and before it is read. A roster is read first, so that Replace
// can put its counts into the question.
bool RosterFileCommands::AskReplace(const QString& path)
{
    const QString question = toQString(ReplaceRecordsQuestion(toU16(path)));
    return AppDialogs().askYesNo(host_.parent, question, Text(kQuestionCaptionText));
}

bool RosterFileCommands::AssignUsers()
{
    const auto file = host_.dbFolder / "Users.xml";
    // With an empty folder the path above would be a bare "Users.xml" in the current directory, so
    // leave before it is used.
    if (host_.dbFolder.empty()) return true;
    User* login = host_.loginUser ? host_.loginUser() : nullptr;
    const MySchoolUsersResult done =
        AssignUsersToMySchool(Lists(), login, file, host_.secrets != nullptr ? *host_.secrets : DefaultStoreSecrets());
    // When no user was assigned there was nothing to save, which counts as success. Only a failed
    // write after an assignment gives false.
    return !done.assigned || done.saved.ok;
}

// ---- the routines ----

int RosterFileCommands::ExportMyStudentInfoToNativeExcel()
{
    const RosterExport written =
        WriteRosterWorkbook(Lists(), LoadRosterTexts(), GetText(kRosterFileNameText), host_.logFolder, Now());
    return ShowWrittenWorkbook(written.written, written.path, host_.parent, [this](const QString& s) { Show(s); });
}

// The order matters: everything that can refuse the file, the question and the backup come before
// the first change to the lists. Results 2 and 3 therefore leave the roster as it was.
int RosterFileCommands::Replace(const QString& path, RosterImport& read, bool sheet)
{
    // Emptied first, so that a refused file cannot leave the notes of an earlier import behind.
    rosterNotes_.clear();
    if (!read.ok()) {
        Show(path + Text(kExamFileReadFailedText) + QLatin1Char(' ') +
             RosterDetail(read, LoadRosterTexts(host_.dbFolder), sheet));
        return 3;
    }
    // A file that would lose own records is refused; any other is shown
    // with its counts before it replaces the roster.
    const RosterReplacePlan plan = PlanRosterReplace(Lists(), read);
    auto title = [](int n) { return GetText("NoForm", "ExcelColumnsForMySchool", n); };
    switch (plan.verdict) {
    case RosterReplacePlan::Verdict::NoTeacherTable:
        Show(path + toQString(FormatUiText(GetText(kRosterNoTeacherTableText),
                                           {title(1), std::int64_t{Lists().MyTeachers.count}})));
        return 3;
    case RosterReplacePlan::Verdict::RemovesStudents:
        Show(path + toQString(FormatUiText(GetText(kRosterRemovesStudentsText),
                                           {static_cast<std::int64_t>(plan.removedNumbers.size()),
                                            ShortNumberList(plan.removedNumbers)})));
        return 3;
    // The only verdict that goes on to the question; the other two have returned 3.
    case RosterReplacePlan::Verdict::Ask:
        break;
    }
    const QString question =
        toQString(FormatUiText(GetText(kRosterReplaceQuestionText), {toU16(path), OwnListCountsText(plan.counts)}));
    if (!AppDialogs().askYesNo(host_.parent, question, Text(kQuestionCaptionText))) {
        Show(path + Text(kRosterNotLoadedText));
        return 2;
    }
    // Set after the answer, so the hourglass does not stand over the question.
    WaitCursor wait;
    // The own lists go: without a copy of them nothing is replaced.
    if (!host_.backupFolder.empty()) {
        // The error code keeps create_directories from throwing. It is not looked at, since the
        // result of the backup itself decides.
        std::error_code ec;
        std::filesystem::create_directories(host_.backupFolder, ec);
        const StatusSink sink = [this](const StatusMessage& m) {
            QString text = toQString(GetText(m.text));
            for (const std::u16string& arg : m.args) text += QLatin1Char(' ') + toQString(arg);
            Show(text);
        };
        const StoreResult backup =
            SaveDatabaseBackup(Lists(), host_.backupFolder, Now(),
                               host_.secrets != nullptr ? *host_.secrets : DefaultStoreSecrets(), sink);
        // An empty database writes no backup and has nothing to lose, so nothingWritten does not
        // stop the import.
        if (!backup.ok && !backup.nothingWritten) {
            Show(Text(kRosterBackupFailedText) + QLatin1Char(' ') +
                 PathText(DatedBackupPath(host_.backupFolder, Now())));
            return 3;
        }
    }
    // Must stay between the backup and the replace. Earlier, a failed backup would have emptied
    // the views for nothing; later, they could still point at freed records.
    if (host_.beforeRosterReplace) host_.beforeRosterReplace();
    (void)ReplaceMySchoolRoster(Lists(), read);
    // Built from read after the replace has used it, so ReplaceMySchoolRoster must leave the
    // skipped rows and repeated numbers in place.
    rosterNotes_ = RosterNotes(read, sheet);
    return 1;
}

RosterImport RosterFileCommands::Read(const QString& fileName, bool sheet) const
{
    // Lasts only for the read, so the normal cursor is back when Replace asks its question.
    WaitCursor wait;
    const RosterTexts texts = LoadRosterTexts(host_.dbFolder);
    return sheet ? ReadRosterSheet(PathOf(fileName), texts) : ReadRosterText(PathOf(fileName), texts);
}

int RosterFileCommands::LoadMyStudentInfoFromNativeExcel(const QString& fileName)
{
    // Read and Replace must get the same flag: it picks the reader here and the wording of faults
    // and notes there.
    RosterImport read = Read(fileName, true);
    return Replace(fileName, read, true);
}

int RosterFileCommands::LoadMyStudentInfoFromUnicodeText(const QString& fileName)
{
    RosterImport read = Read(fileName, false);
    return Replace(fileName, read, false);
}

int RosterFileCommands::LoadMySchoolInfo(const QString& fileName)
{
    // A new read drops any file staged before, and the live lists are not touched. A failed read
    // is kept too, but its result bars it from adoption. The shared_ptr takes its deleter here,
    // where the type is complete, so the header can do with a forward declaration.
    read_ = std::make_shared<MySchoolFileRead>(ReadMySchoolFile(PathOf(fileName)));
    if (read_->result != 1)
        Show(fileName + Text(kExamFileReadFailedText) + QLatin1Char(' ') + SchoolFileDetail(*read_));
    return read_->result;
}

int RosterFileCommands::AdoptStagedMySchool()
{
    // Also the answer to a second call without a new read, because the first one drops read_.
    if (read_ == nullptr || read_->result != 1) return 3;
    // The backup's notice; the outcome's text follows it.
    const StatusSink sink = [this](const StatusMessage& m) {
        QString text = toQString(GetText(m.text));
        for (const std::u16string& arg : m.args) text += QLatin1Char(' ') + toQString(arg);
        Show(text);
    };
    const MySchoolAdoption done = AdoptMySchoolFile(Lists(), *read_, host_.backupFolder, host_.dbFolder, Now(),
                                                    host_.secrets != nullptr ? *host_.secrets : DefaultStoreSecrets(),
                                                    sink, host_.beforeDatabaseReplace);
    // The staged school is given up whatever the outcome. After a failed backup the file has to be
    // read again.
    read_.reset();
    // Two outcomes return 3, and this flag tells them apart: after BackupFailed the lists are the
    // old ones, after SaveFailed they are already the new ones.
    replaced_ = done.outcome != MySchoolAdoption::Outcome::BackupFailed;
    switch (done.outcome) {
    case MySchoolAdoption::Outcome::BackupFailed:
        Show(Text(kSchoolFileBackupFailedText) + QLatin1Char(' ') + PathText(done.backupPath));
        return 3;
    case MySchoolAdoption::Outcome::SaveFailed:
        Show(Text(kClearSaveFailedText) + QLatin1Char(' ') + PathText(done.databasePath));
        return 3;
    case MySchoolAdoption::Outcome::Adopted:
        // Not called after a failed save, since the host would then take the file to hold the new
        // lists.
        if (host_.databaseWritten) host_.databaseWritten();
        return 1;
    }
    return 3;
}

// ---- the handlers ----

void RosterFileCommands::ExportMyStudentInfoToNativeExcelBtnClick()
{
    WaitCursor wait;
    (void)ExportMyStudentInfoToNativeExcel();
}

void RosterFileCommands::RunRosterImport(const char* dialogName, bool sheet)
{
    const QString path = Choose(dialogName);
    if (path.isEmpty()) return;
    // The question comes after the read, with what the file holds.
    const int result = sheet ? LoadMyStudentInfoFromNativeExcel(path) : LoadMyStudentInfoFromUnicodeText(path);
    // A refused or declined file changed nothing: the users and the lists stay as they are.
    if (result != 1) return;
    WaitCursor wait;
    // The roster is already replaced here, so a failed write of Users.xml is only added to the
    // status and undoes nothing.
    const bool usersSaved = AssignUsers();
    if (host_.fillSchoolSelectors) host_.fillSchoolSelectors();
    // Shown last, so it takes the place of the backup's notice. Replace has just filled
    // rosterNotes_ for this file.
    QString status = path + Text(kExamFileLoadedText) + rosterNotes_;
    if (!usersSaved)
        status +=
            QLatin1Char(' ') + Text(kUsersWriteFailedText) + QLatin1Char(' ') + PathText(host_.dbFolder / "Users.xml");
    Show(status);
}

// The dialog name and the flag belong together: the first offers workbooks for the sheet reader,
// the second .txt files for the text reader.
void RosterFileCommands::LoadSchoolInfoFromExcelBtnClick() { RunRosterImport("ExcelFileOpen", true); }
void RosterFileCommands::LoadSchoolInfoFromTextBtnClick() { RunRosterImport("OptikFileOpen", false); }

// Unlike a roster import, this can go on after a result of 3: when only the save failed, the lists
// are new, and the users and rights must still follow them.
void RosterFileCommands::LoadMySchoolClick()
{
    const QString path = Choose("DatabaseOpenDialog");
    if (path.isEmpty() || !AskReplace(path)) return;
    WaitCursor wait;
    // Only a file that gave a school replaces the database.
    if (LoadMySchoolInfo(path) != 1) return;
    const int adopted = AdoptStagedMySchool();
    if (!replaced_) return; // the backup failed: nothing changed
    const bool usersSaved = AssignUsers();
    if (host_.applyUserRights) host_.applyUserRights();
    // The calls above may have changed what the host displays, while lastStatus_ still holds the
    // save failure, as only Show sets it.
    if (adopted != 1) {
        // The database file was not written; its status stays.
        Show(lastStatus_);
        return;
    }
    QString status = path + Text(kExamFileLoadedText);
    if (!usersSaved)
        status +=
            QLatin1Char(' ') + Text(kUsersWriteFailedText) + QLatin1Char(' ') + PathText(host_.dbFolder / "Users.xml");
    Show(status);
}

} // namespace zembrik
