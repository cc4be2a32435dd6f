/*
 * Runs the database menu's commands against the program's lists, the backup folder and the main
 * window. Load and merge share one path through file dialog, question and reader. The plain
 * backup, the load and the emptying share one backup writer, and the last two go on only when it
 * wrote a copy or found nothing to write. Once a command has changed the lists, the window's
 * selections are reset before the user's rights are applied again.
 */
#include "shell/database_menu.h"

#include "shell/main_win.h"
#include "shell/user_rights.h"

#include "model/database_load.h"
#include "model/database_save.h"
#include "model/list_registry.h"
#include "model/message_texts.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/file_dialog_filter.h"
#include "platform/qt_text.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStatusBar>

namespace zembrik {
namespace {

QString Text(const UiTextRef& ref) { return toQString(GetText(ref)); }

// The hourglass for the length of a command, restored on every way out.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, so a copy's destructor would pop one cursor more than
    // was pushed.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

std::tm LocalNow()
{
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the struct given to it, while std::localtime would hand out one shared by
    // the whole process.
    localtime_r(&t, &local);
    return local;
}

// Building the path from UTF-16 keeps letters outside ASCII from depending on how a narrow string
// would be read.
std::filesystem::path PathOf(const QString& text) { return std::filesystem::path(text.toStdU16String()); }

} // namespace

// The window becomes the QObject parent and so deletes this object. The menu is only borrowed, and
// item() searches it on each call, so it has to live as long as this object is used.
DatabaseMenu::DatabaseMenu(MainWin& window, QMenu* menu) : QObject(&window), window_(window), menu_(menu)
{
    setObjectName(QStringLiteral("DatabaseMenuCommands"));
    localTime = LocalNow;
    struct Item {
        const char* name;
        const char* caption;
        void (DatabaseMenu::*handler)();
    };
    // In each row the object name is the key that item() looks up later, so renaming one here
    // means changing the callers of item() too. The captions are UTF-8 and need fromUtf8; the
    // names are plain ASCII, for which QLatin1String is enough.
    for (const Item& i : {Item{"LoadDataBase", "Yükle ...", &DatabaseMenu::LoadDataBaseClick},
                          Item{"SaveDatabase", "Yedekle", &DatabaseMenu::SaveDatabaseClick},
                          Item{"ZeroizeDatabase", "Sıfırla", &DatabaseMenu::ZeroizeDatabaseClick},
                          Item{"ReloadFromInternet", "İnternetten Geri Yükle", &DatabaseMenu::ReloadFromInternetClick},
                          Item{"MergeRecords", "Birleştir ...", &DatabaseMenu::MergeRecordsClick}}) {
        QAction* action = menu->addAction(QString::fromUtf8(i.caption));
        action->setObjectName(QLatin1String(i.name));
        connect(action, &QAction::triggered, this, i.handler);
    }
    // The reload needs the web client; until it is set the item is shown disabled.
    MarkAwaitingAction(item("ReloadFromInternet"), true);

    // The filter hangs on the window, not on this object, because FileFilter() looks for it among
    // the window's children under this name.
    auto* filter = new FileDialogFilter(&window);
    filter->setObjectName(QStringLiteral("DatabaseOpenDialog"));
    filter->setFilter(ToQtFileFilter(QStringLiteral("XML Dosyaları|*.xml")));
}

// An empty function is allowed and puts the item back into its waiting state. Assigning the public
// member directly would skip that step and leave the item as it was.
void DatabaseMenu::setReloadAllFromInternet(std::function<int(int)> reload)
{
    ReloadAllFromInternet = std::move(reload);
    MarkAwaitingAction(item("ReloadFromInternet"), !ReloadAllFromInternet);
}

// Null when no item bears the name. Direct children are enough, since addAction makes the menu the
// parent of its actions.
QAction* DatabaseMenu::item(const char* objectName) const
{
    return menu_->findChild<QAction*>(QLatin1String(objectName), Qt::FindDirectChildrenOnly);
}

QString DatabaseMenu::FileFilter() const
{
    if (const auto* f = window_.findChild<FileDialogFilter*>(QStringLiteral("DatabaseOpenDialog"))) return f->filter();
    return {};
}

// Uses the first argument only, or an empty text when there is none. PathThenText joins the two
// without a blank, so the text must bring its own; TextThenPath adds one.
void DatabaseMenu::ShowStatus(const StatusMessage& m) const
{
    const QString text = Text(m.text);
    const QString arg = m.args.empty() ? QString() : toQString(m.args[0]);
    switch (m.layout) {
    case StatusLayout::PathThenText:
        window_.ShowStatus(arg + text);
        break;
    case StatusLayout::QuotedHostThenText:
        // Both values go in with one arg call, so a "%2" inside the host is not taken for a place
        // marker. Host "h" and text "t" give "'h' t.".
        window_.ShowStatus(QStringLiteral("'%1' %2.").arg(arg, text));
        break;
    case StatusLayout::TextThenPath:
        window_.ShowStatus(text + QLatin1Char(' ') + arg);
        break;
    }
}

bool DatabaseMenu::WriteBackup(const UiTextRef& failedText) { return WriteBackup(failedText, localTime()); }

// True means that the caller may go on, not that a file exists: an empty database returns true
// with `written` false. The caller passes `now` so that a path it builds later carries the same
// time as the file.
bool DatabaseMenu::WriteBackup(const UiTextRef& failedText, const std::tm& now, bool* written)
{
    const StatusSink status = [this](const StatusMessage& m) { ShowStatus(m); };
    const StoreResult saved =
        SaveDatabaseBackup(Lists(), window_.state.folders.BackupFolder, now, window_.secrets, status);
    if (written != nullptr) *written = saved.ok;
    // An empty database leaves nothing to keep.
    if (saved.ok || saved.nothingWritten) return true;
    const auto path = DatedBackupPath(window_.state.folders.BackupFolder, now);
    ShowStatus({failedText, StatusLayout::TextThenPath, {path.u16string()}});
    return false;
}

void DatabaseMenu::SaveDatabaseClick() { (void)WriteBackup(kDatabaseWriteFailedText); }

void DatabaseMenu::LoadDataBaseClick() { ReadFileClick(Read::Load); }

void DatabaseMenu::MergeRecordsClick() { ReadFileClick(Read::Merge); }

// Every return before the reader is called leaves the lists as they were. Only the load is given
// the options with the backup step; a merge runs without a copy.
void DatabaseMenu::ReadFileClick(Read kind)
{
    const QString folder = QString::fromStdU16String(window_.state.folders.BackupFolder.u16string());
    const QString chosen = AppDialogs().chooseOpenFile(&window_, {}, folder, FileFilter());
    if (chosen.isEmpty()) return;
    // Counted in UTF-16 units: 499 pass, 500 are refused, and the status then shows the first 499.
    if (chosen.size() > kMaxDatabasePath) {
        ShowStatus({kDatabaseReadFailedText, StatusLayout::PathThenText, {toU16(chosen.left(kMaxDatabasePath))}});
        return;
    }
    const bool load = kind == Read::Load;
    const QString question = toQString(load ? ReplaceRecordsQuestion(toU16(chosen))
                                            : FileQuestion(kMergeQuestionText, toU16(chosen), kMergeQuestionTailText));
    if (!AppDialogs().askYesNo(&window_, question, Text(kQuestionCaptionText))) return;

    // Set only after both dialogs were answered, so that they do not appear under the hourglass.
    WaitCursor wait;
    const StatusSink status = [this](const StatusMessage& m) { ShowStatus(m); };
    const auto path = PathOf(chosen);
    // The load replaces every list: the database as it stands is copied
    // first, once the file was read in full, and without that copy nothing
    // is replaced.
    std::filesystem::path backup;
    DatabaseReadOptions options;
    // Holds references to this call's locals, so it may run only while the method is active.
    // `backup` stays empty when there was nothing to write, which keeps the sentence about the
    // copy out of the closing status.
    options.beforeReplace = [&] {
        const std::tm now = localTime();
        bool written = false;
        if (!WriteBackup(kLoadBackupFailedText, now, &written)) return false;
        if (written) backup = DatedBackupPath(window_.state.folders.BackupFolder, now);
        return true;
    };
    const StoreResult read = load ? ReadDatabaseXml(Lists(), path, window_.secrets, status, options)
                                  : MergeDatabaseXml(Lists(), path, window_.secrets, status);
    // A failed read changed nothing; the reader has said why.
    if (!read.ok) return;
    // The lists now hold what was read: the next save writes it.
    window_.databaseLoaded = true;
    window_.ResetSelectionsAndViews();
    window_.ApplyUserRights();
    QString done = chosen + Text(load ? kDatabaseLoadedText : kDatabaseMergedText);
    if (!backup.empty())
        done += QLatin1Char(' ') + Text(kLoadBackupWrittenText) + QLatin1Char(' ') +
                QString::fromStdU16String(backup.u16string());
    window_.ShowStatus(done);
}

// The order matters: question, backup, clearing, selections, file, rights. A "no" or a failed
// backup returns before the first list is touched.
void DatabaseMenu::ZeroizeDatabaseClick()
{
    if (!AppDialogs().askYesNo(&window_, Text(kZeroizeQuestionText), Text(kQuestionCaptionText))) return;
    WaitCursor wait;
    // Without its backup the database is not emptied.
    if (!WriteBackup(kZeroizeBackupFailedText)) return;
    ListRegistry& lists = Lists();
    // With the own school's lists in use, the plain roster lists are views of
    // them: detached first, so the own school's records stay.
    const bool aliased = UsesMySchoolInfo(lists);
    // `aliased` was read before this step, so putting the views back after the clearing does not
    // depend on what the detaching changed.
    if (aliased) DetachMySchoolLists(lists);
    ClearExams(lists);
    ClearClasses(lists);
    ClearSchools(lists);
    ClearStudents(lists);
    ClearTeachers(lists);
    ClearReportHistory(lists.ReportHistory);
    ClearMyExams(lists);
    if (aliased) AliasMySchoolLists(lists);

    // The selections refer to records of the lists just cleared, so they are set to null before
    // the views are cleared and the rights applied.
    CurrentSelections& c = window_.state.current;
    c.CurrentMyExam = nullptr;
    c.CurrentInstance = nullptr;
    c.CurrentExam = nullptr;
    c.CurrentMyInstance = nullptr;
    c.CurrentSchool = nullptr;
    c.CurrentClass = nullptr;
    c.CurrentStudent = nullptr;
    c.CurrentTeacher = nullptr;
    if (window_.listHooks.ClearListViews) window_.listHooks.ClearListViews();

    if (!window_.state.folders.DbFolder.empty()) {
        const StatusSink status = [this](const StatusMessage& m) { ShowStatus(m); };
        DatabaseSaveOptions options;
        // An empty database is otherwise not written; here the empty state itself has to reach the
        // file, or the next start would find the old records.
        options.writeWhenEmpty = true;
        const auto path = window_.state.folders.DbFolder / "ZembrikData.xml";
        const StoreResult saved = SaveDatabaseXml(lists, path, window_.secrets, status, options);
        if (saved.ok)
            window_.databaseLoaded = true;
        else
            ShowStatus({kDatabaseWriteFailedText, StatusLayout::TextThenPath, {path.u16string()}});
    }
    window_.ApplyUserRights();
}

// Only a master user is asked about student updates, and a "no" there still reloads, with 0 as the
// argument. A result other than 1 leaves selections and rights alone and only reports the failure.
void DatabaseMenu::ReloadFromInternetClick()
{
    // Calling an empty std::function would throw, so a direct call of the slot ends here.
    if (!ReloadAllFromInternet) return;
    int studentUpdate = 0;
    if (window_.loggedInUser != nullptr && window_.loggedInUser->IsMasterUser == 1 &&
        AppDialogs().askYesNo(&window_, Text(kReloadStudentsQuestionText), Text(kQuestionCaptionText)))
        studentUpdate = 1;
    WaitCursor wait;
    if (ReloadAllFromInternet(studentUpdate) == 1) {
        window_.ResetSelectionsAndViews();
        window_.ApplyUserRights();
        window_.ShowStatus(Text(kReloadDoneText));
    } else {
        window_.ShowStatus(Text(kReloadFailedText));
    }
}

} // namespace zembrik
